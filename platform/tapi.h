#pragma once
// Telephone lines over Hayes-compatible modems, with the line functions,
// structures and constants of the telephony interface the modem line uses.
//
// Line devices are the modems listed in the registry store under
// HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Class\Modem, in the
// order of their numbered subkeys (0000, 0001, ...): "FriendlyName" is the
// line's name and "AttachedTo" the absolute path of its serial device
// (e.g. /dev/ttyACM0). lineInitialize reads that list once.
//
// The modem key may hold "MaximumPortSpeed" (a number, in bits per second:
// the port's speed, 115200 when missing or not a speed the port knows), the
// initialisation commands of its "Init" subkey (values "1", "2", ... in
// numeric order; "<cr>" ends a command) and "UserInit" (one more command,
// "AT" added when it lacks one).
//
// Opening a line opens the device exclusively, under the UUCP lock files
// (see uucplock.h): a device another program holds answers
// LINEERR_ALLOCATED. The port is set to raw 8N1 with RTS/CTS flow control
// and no XON/XOFF. Before the first voice call on an opened device the
// modem is initialised: "ATE0Q0V1" (no echo, result codes on, as words),
// then the key's commands, each waiting for OK. A voice call dials
// ATDT<number>; and the modem's answers (words, or the numeric codes 0-8)
// become call states: OK -> PROCEEDING (dialing done, the call stays with
// the handset), CONNECT -> CONNECTED, BUSY -> BUSY, NO CARRIER /
// NO DIALTONE / NO ANSWER / ERROR -> DISCONNECTED. A dial that fails (one
// of these, an ERROR to an initialisation command, or no answer in time)
// is hung up (ATH) and releases the device: its lines close (LINE_CLOSE).
// Dropping a call hangs up and leads to IDLE; a modem that may be online
// first drops DTR and, while the carrier may still be up, gets the "+++"
// escape between two guard times. The pass-through bearer connects the
// application straight to the port without dialing. A device that goes
// away disconnects its call and closes its lines (LINE_CLOSE).
//
// Every function must be called on the thread of the Qt application object.
// Requests answer at once with a request identifier and later with
// LINE_REPLY; every message reaches the callback from that thread's event
// loop, never from inside a line function.
#include "cp1250.h"
#include "serial.h"

#include <cstddef>
#include <cstdint>

namespace plat {

using LONG = std::int32_t;
using HLINEAPP = std::uint32_t;
using HLINE = std::uint32_t;
using HCALL = std::uint32_t;
using HINSTANCE = void*;
using LINECALLBACK = void (*)(DWORD hDevice, DWORD dwMessage, DWORD dwCallbackInstance, DWORD dwParam1, DWORD dwParam2,
                              DWORD dwParam3);

// Results: 0 success, a positive request identifier, or one of these.
constexpr LONG lineErr(std::uint32_t v) { return static_cast<LONG>(v); }
constexpr LONG LINEERR_ALLOCATED = lineErr(0x80000001);
constexpr LONG LINEERR_BADDEVICEID = lineErr(0x80000002);
constexpr LONG LINEERR_CALLUNAVAIL = lineErr(0x80000005);
constexpr LONG LINEERR_INCOMPATIBLEAPIVERSION = lineErr(0x8000000C);
constexpr LONG LINEERR_INCOMPATIBLEEXTVERSION = lineErr(0x8000000D);
constexpr LONG LINEERR_INIFILECORRUPT = lineErr(0x8000000E);
constexpr LONG LINEERR_INVALADDRESS = lineErr(0x80000010);
constexpr LONG LINEERR_INVALADDRESSID = lineErr(0x80000011);
constexpr LONG LINEERR_INVALAPPHANDLE = lineErr(0x80000014);
constexpr LONG LINEERR_INVALBEARERMODE = lineErr(0x80000016);
constexpr LONG LINEERR_INVALCALLHANDLE = lineErr(0x80000018);
constexpr LONG LINEERR_INVALCALLPARAMS = lineErr(0x80000019);
constexpr LONG LINEERR_INVALCALLPRIVILEGE = lineErr(0x8000001A);
constexpr LONG LINEERR_INVALCALLSELECT = lineErr(0x8000001B);
constexpr LONG LINEERR_INVALCALLSTATE = lineErr(0x8000001C);
constexpr LONG LINEERR_INVALDEVICECLASS = lineErr(0x80000023);
constexpr LONG LINEERR_INVALLINEHANDLE = lineErr(0x8000002B);
constexpr LONG LINEERR_INVALMEDIAMODE = lineErr(0x8000002F);
constexpr LONG LINEERR_INVALPOINTER = lineErr(0x80000035);
constexpr LONG LINEERR_NODEVICE = lineErr(0x80000042);
constexpr LONG LINEERR_OPERATIONFAILED = lineErr(0x80000048);
constexpr LONG LINEERR_OPERATIONUNAVAIL = lineErr(0x80000049);
constexpr LONG LINEERR_RESOURCEUNAVAIL = lineErr(0x8000004B);
constexpr LONG LINEERR_STRUCTURETOOSMALL = lineErr(0x8000004D);
constexpr LONG LINEERR_UNINITIALIZED = lineErr(0x80000050);

// Messages.
constexpr DWORD LINE_CALLSTATE = 2;
constexpr DWORD LINE_CLOSE = 3;
constexpr DWORD LINE_REPLY = 12;

// Call states (dwParam1 of LINE_CALLSTATE; dwParam2 the detail).
constexpr DWORD LINECALLSTATE_IDLE = 0x00000001;
constexpr DWORD LINECALLSTATE_OFFERING = 0x00000002;
constexpr DWORD LINECALLSTATE_BUSY = 0x00000040;
constexpr DWORD LINECALLSTATE_CONNECTED = 0x00000100;
constexpr DWORD LINECALLSTATE_PROCEEDING = 0x00000200;
constexpr DWORD LINECALLSTATE_DISCONNECTED = 0x00004000;

// The detail of DISCONNECTED.
constexpr DWORD LINEDISCONNECTMODE_NORMAL = 0x00000001;
constexpr DWORD LINEDISCONNECTMODE_NOANSWER = 0x00000040;
constexpr DWORD LINEDISCONNECTMODE_UNAVAIL = 0x00000800;
constexpr DWORD LINEDISCONNECTMODE_NODIALTONE = 0x00001000;

constexpr DWORD LINEBEARERMODE_VOICE = 0x00000001;
constexpr DWORD LINEBEARERMODE_PASSTHROUGH = 0x00000040;
constexpr DWORD LINEMEDIAMODE_INTERACTIVEVOICE = 0x00000004;
constexpr DWORD LINEMEDIAMODE_DATAMODEM = 0x00000010;
constexpr DWORD LINEFEATURE_MAKECALL = 0x00000008;
constexpr DWORD LINEADDRFEATURE_MAKECALL = 0x00000002;
constexpr DWORD LINECALLPRIVILEGE_NONE = 0x00000001;
constexpr DWORD LINECALLPRIVILEGE_MONITOR = 0x00000002;
constexpr DWORD LINECALLPRIVILEGE_OWNER = 0x00000004;
constexpr DWORD LINECALLSELECT_LINE = 0x00000001;
constexpr DWORD LINECALLSELECT_ADDRESS = 0x00000002;
constexpr DWORD LINECALLSELECT_CALL = 0x00000004;
constexpr DWORD STRINGFORMAT_ASCII = 0x00000001;
constexpr DWORD STRINGFORMAT_BINARY = 0x00000004;

// The versions this layer speaks.
constexpr DWORD TAPI_LOWEST_VERSION = 0x00010004;
constexpr DWORD TAPI_HIGHEST_VERSION = 0x00020000;

struct LINEEXTENSIONID {
    DWORD dwExtensionID0 = 0, dwExtensionID1 = 0, dwExtensionID2 = 0, dwExtensionID3 = 0;
};

// Variable-size structures: the caller sets dwTotalSize to the size of its
// buffer; texts follow the fixed part at their offsets from its start, and
// dwNeededSize tells what would have been needed when they do not fit.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwPermanentLineID;
    DWORD dwLineNameSize; // with the terminating zero; 0 = no name
    DWORD dwLineNameOffset;
    DWORD dwStringFormat;
    DWORD dwNumAddresses;
    DWORD dwBearerModes;
    DWORD dwMaxRate;
    DWORD dwMediaModes;
    DWORD dwLineFeatures;
};

struct LINEADDRESSSTATUS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwNumInUse;
    DWORD dwNumActiveCalls;
    DWORD dwAddressFeatures;
};

struct VARSTRING {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwStringFormat;
    DWORD dwStringSize;
    DWORD dwStringOffset;
};

// 176 bytes.
struct LINECALLPARAMS {
    DWORD dwTotalSize;
    DWORD dwBearerMode;
    DWORD dwMinRate;
    DWORD dwMaxRate;
    DWORD dwMediaMode;
    DWORD dwCallParamFlags;
    DWORD dwAddressMode;
    DWORD dwAddressID;
    DWORD dwReserved[36];
};
static_assert(sizeof(LINECALLPARAMS) == 176);

LONG lineInitialize(HLINEAPP* lphLineApp, HINSTANCE hInstance, LINECALLBACK lpfnCallback, const char* lpszAppName,
                    DWORD* lpdwNumDevs);
// Closes the application's lines; its messages not yet delivered are dropped.
LONG lineShutdown(HLINEAPP hLineApp);
LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPILowVersion, DWORD dwAPIHighVersion,
                             DWORD* lpdwAPIVersion, LINEEXTENSIONID* lpExtensionID);
LONG lineGetDevCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD dwExtVersion,
                    LINEDEVCAPS* lpLineDevCaps);
LONG lineOpen(HLINEAPP hLineApp, DWORD dwDeviceID, HLINE* lphLine, DWORD dwAPIVersion, DWORD dwExtVersion,
              DWORD dwCallbackInstance, DWORD dwPrivileges, DWORD dwMediaModes, const LINECALLPARAMS* lpCallParams);
// Hangs up a call still on the line (no further messages for the line).
LONG lineClose(HLINE hLine);
LONG lineGetAddressStatus(HLINE hLine, DWORD dwAddressID, LINEADDRESSSTATUS* lpAddressStatus);
// The destination must be dialable (see IsDialableAddress) and its dial
// command short enough for any modem (see DialCommandFits): anything else
// answers LINEERR_INVALADDRESS before a byte reaches the modem.
LONG lineMakeCall(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress, DWORD dwCountryCode,
                  const LINECALLPARAMS* lpCallParams);
LONG lineAnswer(HCALL hCall, const char* lpsUserUserInfo, DWORD dwSize);
LONG lineDrop(HCALL hCall, const char* lpsUserUserInfo, DWORD dwSize);
LONG lineDeallocateCall(HCALL hCall);
// Device class "comm/datamodem": a VARSTRING whose string starts with the
// 4-byte handle of the call's serial port (the caller closes it with
// CloseHandle), followed by the device path.
LONG lineGetID(HLINE hLine, DWORD dwAddressID, HCALL hCall, DWORD dwSelect, VARSTRING* lpDeviceID,
               const char* lpszDeviceClass);

// True when every character is one a modem dials (digits, * # + , W P T !
// @ $ and the DTMF letters A B C D, the letters in either case) or a
// formatting character it ignores
// (blank - ( ) .), and at least one is dialable. CR, LF, ";", other letters
// and control characters are refused, so no number can carry a command.
bool IsDialableAddress(const Bytes& address);
// The dialable characters only, the letters upper-cased: the argument of
// the dial command.
Bytes DialString(const Bytes& address);
// Every modem takes a command line of 40 characters: "ATDT" and the dial
// string must fit in it.
constexpr std::size_t kMaxCommandLine = 40;
bool DialCommandFits(const Bytes& address);

// A call state's name for the log ("other" for a state the layer does not use).
const char* CallStateName(DWORD state);

// How long the layer waits for the modem, in milliseconds (tests shorten them).
struct TapiTimings {
    int dialMs = 60000;   // for the answer to a dial or answer command
    int commandMs = 3000; // for the answer to a hang-up
    int dtrDropMs = 500;  // DTR held low to end a data connection
    int ringMs = 8000;    // an offered call ends when the rings stop this long
    int statusMs = 500;   // how often a connected port is checked for a hang-up
    int guardMs = 1200;   // silence before and after the "+++" escape
};
TapiTimings& tapiTimings();

} // namespace plat
