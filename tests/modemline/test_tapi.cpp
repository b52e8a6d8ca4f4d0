// The telephony layer against a simulated Hayes modem.
#include "tapi.h"

#include "hayessim.h"
#include "registry.h"
#include "tempdir.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <vector>

#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

using namespace plat;
using testing_support::addModem;
using testing_support::HayesSim;
using testing_support::modemKey;
using testing_support::OtherProcess;
using testing_support::pump;
using testing_support::waitUntil;

namespace {

// Holds the arguments of one callback invocation, plus whether it ran on the Qt application's main
// thread.
struct Msg {
    DWORD hDevice, message, instance, p1, p2, p3;
    bool onUiThread;
};
// This is global because the callback is a plain function with no context argument. It is cleared
// in SetUp and before each table case.
std::vector<Msg> g_msgs;

// This is the callback handed to lineInitialize. Tests read onUiThread to check which thread the
// layer delivers its messages on.
void collect(DWORD hDevice, DWORD message, DWORD instance, DWORD p1, DWORD p2, DWORD p3) {
    g_msgs.push_back({hDevice, message, instance, p1, p2, p3, QThread::currentThread() == qApp->thread()});
}

// Members are built in declaration order. dir is a reference into registry.store, so it must be
// declared after registry. The lock directory, temporary registry and simulated modem live for
// exactly one test.
class TapiTest : public ::testing::Test {
protected:
    // Replaces the process-wide tapiTimings with fixed values for the test, and keeps the old ones
    // so TearDown can put them back.
    void SetUp() override {
        saved = tapiTimings();
        tapiTimings() = TapiTimings{400, 300, 20, 300, 50, 150};
        g_msgs.clear();
        ASSERT_TRUE(sim.ok());
    }
    // Tests that shut down on their own set app to 0, so it is not shut down twice. pump lets
    // queued work run before the timings are restored.
    void TearDown() override {
        if (app) lineShutdown(app);
        pump(20);
        tapiTimings() = saved;
    }
    void init() { ASSERT_EQ(lineInitialize(&app, GetModuleHandle(nullptr), collect, "test", &devices), 0); }
    // The instance value 7 is passed here and comes back in each message's instance field, as the
    // dialing test checks. EXPECT rather than ASSERT is used because an ASSERT cannot be used in a
    // function that returns a value; on failure the returned handle is 0.
    HLINE open(DWORD dev = 0, DWORD priv = LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR) {
        HLINE h = 0;
        EXPECT_EQ(lineOpen(app, dev, &h, 0x00020000, 0, 7, priv, LINEMEDIAMODE_DATAMODEM, nullptr), 0);
        return h;
    }
    static LINECALLPARAMS params(DWORD bearer) {
        LINECALLPARAMS p{};
        // dwTotalSize is set to the struct's own size, so the parameters carry no variable-length
        // part.
        p.dwTotalSize = sizeof p;
        p.dwBearerMode = bearer;
        p.dwMediaMode = LINEMEDIAMODE_DATAMODEM;
        return p;
    }
    // Returns the first matching message in arrival order. The pointer points into g_msgs, so a
    // push_back or clear makes it invalid; the tests use it right away.
    static const Msg* find(DWORD message, DWORD p1) {
        for (const Msg& m : g_msgs)
            if (m.message == message && m.p1 == p1) return &m;
        return nullptr;
    }
    static bool waitFor(DWORD message, DWORD p1, int ms = 3000) {
        return waitUntil([&] { return find(message, p1) != nullptr; }, ms);
    }
    // For LINE_CALLSTATE, p1 is the new state and p2 the detail. For LINE_REPLY, p1 is the request
    // id and p2 the result.
    static bool waitState(DWORD state) { return waitFor(LINE_CALLSTATE, state); }
    static bool waitReply(LONG request) { return waitFor(LINE_REPLY, DWORD(request)); }
    // LINE_CLOSE is matched on hDevice, the line handle, rather than on p1 as in waitFor.
    static bool waitClosed(HLINE line) {
        return waitUntil([&] {
            for (const Msg& m : g_msgs)
                if (m.message == LINE_CLOSE && m.hDevice == line) return true;
            return false;
        });
    }
    // Another program could take the device now.
    bool deviceFree() {
        const int fd = ::open(sim.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        // An exclusive non-blocking flock succeeds only if no other descriptor holds such a lock
        // on the device. The device counts as free only if that succeeds and the lock directory
        // also holds no file for it.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free && !locks.held(sim.slavePath());
    }
    static void writeModemValue(int index, const QString& subkey, const QString& name, const QString& value) {
        TRegistry r;
        r.RootKey = HKEY_LOCAL_MACHINE;
        // Passing true to OpenKey creates the modem key and the subkey if they are missing.
        r.OpenKey(modemKey(index) + subkey, true);
        r.WriteString(name, value);
    }

    testing_support::LockDir locks;
    testing_support::TempRegistry registry;
    testing_support::TempDir& dir = registry.store;
    HayesSim sim;
    TapiTimings saved;
    HLINEAPP app = 0;
    DWORD devices = 0;
};

// --- line devices from the registry store --------------------------------

TEST_F(TapiTest, NoModemKeyMeansNoLineDevices) {
    // With no numbered modem key the count is 0, so even device 0 is a bad device id.
    init();
    EXPECT_EQ(devices, 0u);
    DWORD v;
    LINEEXTENSIONID ext;
    EXPECT_EQ(lineNegotiateAPIVersion(app, 0, 0x10004, 0x10004, &v, &ext), LINEERR_BADDEVICEID);
}

// The keys numbered 2 and 10 become devices 0 and 1, in numeric order. The Properties subkey has
// no number and is not counted, which gives a count of 2.
TEST_F(TapiTest, NumberedModemKeysAreTheDevicesInTheirOrder) {
    addModem(10, QStringLiteral("Dziesiąty"), QStringLiteral("/dev/null"));
    addModem(2, QStringLiteral("Drugi"), sim.slavePath());
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    r.OpenKey(QStringLiteral("\\System\\CurrentControlSet\\Services\\Class\\Modem\\Properties"), true);
    r.WriteString(QStringLiteral("x"), QStringLiteral("y"));
    init();
    ASSERT_EQ(devices, 2u);
    // The buffer is larger than LINEDEVCAPS, so the line name fits in the variable part that
    // follows the fixed part.
    alignas(4) unsigned char buf[1276] = {};
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buf);
    caps->dwTotalSize = sizeof buf;
    ASSERT_EQ(lineGetDevCaps(app, 1, 0x10004, 0, caps), 0);
    // The non-ASCII name comes back in code page 1250, so it is decoded with fromCp1250 before the
    // comparison.
    EXPECT_EQ(fromCp1250(reinterpret_cast<const char*>(buf) + caps->dwLineNameOffset), QStringLiteral("Dziesiąty"));
    ASSERT_EQ(lineGetDevCaps(app, 0, 0x10004, 0, caps), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(buf) + caps->dwLineNameOffset, "Drugi");
    EXPECT_EQ(caps->dwStringFormat, STRINGFORMAT_ASCII);
    EXPECT_TRUE(caps->dwBearerModes & LINEBEARERMODE_VOICE);
    EXPECT_TRUE(caps->dwBearerModes & LINEBEARERMODE_PASSTHROUGH);
    EXPECT_TRUE(caps->dwMediaModes & LINEMEDIAMODE_DATAMODEM);
    EXPECT_TRUE(caps->dwLineFeatures & LINEFEATURE_MAKECALL);
}

// A store file that cannot be parsed makes lineInitialize fail with LINEERR_INIFILECORRUPT.
TEST_F(TapiTest, CorruptStoreIsReportedAsACorruptConfiguration) {
    dir.write(QStringLiteral("HKEY_LOCAL_MACHINE.reg"), "this is not a registry file\n[[[\n");
    HLINEAPP a = 0;
    DWORD n = 0;
    EXPECT_EQ(lineInitialize(&a, nullptr, collect, "test", &n), LINEERR_INIFILECORRUPT);
}

// The name size counts the terminating NUL: "Modem" gives 5 + 1 = 6 and an empty name gives 1. The
// key added with the extra flag reports 0, so no name bytes at all.
TEST_F(TapiTest, LineNameSizesTellNamedEmptyAndUnnamedApart) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    addModem(1, QString(), sim.slavePath());
    addModem(2, QString(), sim.slavePath(), true);
    init();
    alignas(4) unsigned char buf[1276] = {};
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buf);
    struct Case {
        DWORD dev, size;
    } cases[] = {{0, 6}, {1, 1}, {2, 0}};
    for (const Case& c : cases) {
        caps->dwTotalSize = sizeof buf;
        ASSERT_EQ(lineGetDevCaps(app, c.dev, 0x10004, 0, caps), 0);
        EXPECT_EQ(caps->dwLineNameSize, c.size) << c.dev;
        if (c.size) {
            EXPECT_EQ(buf[caps->dwLineNameOffset + c.size - 1], 0) << c.dev;
        }
    }
    // Too small for the name: the fixed part only, and the size it needs.
    caps->dwTotalSize = sizeof(LINEDEVCAPS) + 2;
    ASSERT_EQ(lineGetDevCaps(app, 0, 0x10004, 0, caps), 0);
    EXPECT_EQ(caps->dwLineNameSize, 0u);
    EXPECT_EQ(caps->dwNeededSize, sizeof(LINEDEVCAPS) + 6);
    // Eight bytes do not even hold the fixed part, so the call fails instead of filling in a
    // partial structure.
    caps->dwTotalSize = 8;
    EXPECT_EQ(lineGetDevCaps(app, 0, 0x10004, 0, caps), LINEERR_STRUCTURETOOSMALL);
}

// The result is the highest version that lies both in the caller's range and in the layer's. For
// example, the range 0x10003 to 0x30000 gives 0x20000, the highest the layer accepts. Ranges
// wholly above or below the layer's fail with LINEERR_INCOMPATIBLEAPIVERSION.
TEST_F(TapiTest, VersionNegotiation) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    struct Case {
        DWORD lo, hi;
        LONG result;
        DWORD version;
    } cases[] = {
        {0x10004, 0x10004, 0, 0x10004},
        {0x10004, 0x20000, 0, 0x20000},
        {0x10003, 0x30000, 0, 0x20000},
        {0x30000, 0x30000, LINEERR_INCOMPATIBLEAPIVERSION, 0},
        {0x10000, 0x10003, LINEERR_INCOMPATIBLEAPIVERSION, 0},
    };
    for (const Case& c : cases) {
        DWORD v = 0;
        LINEEXTENSIONID ext;
        EXPECT_EQ(lineNegotiateAPIVersion(app, 0, c.lo, c.hi, &v, &ext), c.result) << std::hex << c.lo;
        if (c.result == 0) {
            EXPECT_EQ(v, c.version);
        }
    }
    DWORD v;
    LINEEXTENSIONID ext;
    EXPECT_EQ(lineNegotiateAPIVersion(app, 0xFFFFFFFFu, 0x10004, 0x10004, &v, &ext), LINEERR_BADDEVICEID);
    EXPECT_EQ(lineNegotiateAPIVersion(app + 100, 0, 0x10004, 0x10004, &v, &ext), LINEERR_INVALAPPHANDLE);
}

// A missing path, a regular file, the relative name "ttyS0" and an empty path each give
// LINEERR_NODEVICE. A real device held by another program gives LINEERR_ALLOCATED instead.
TEST_F(TapiTest, OpeningADeviceThatCannotBeUsed) {
    dir.write(QStringLiteral("plain"), "not a terminal");
    addModem(0, QStringLiteral("a"), QStringLiteral("/nonexistent/ttyACM9"));
    addModem(1, QStringLiteral("b"), dir.file(QStringLiteral("plain")));
    addModem(2, QStringLiteral("c"), QStringLiteral("ttyS0"));
    addModem(3, QStringLiteral("d"), QString());
    addModem(4, QStringLiteral("e"), sim.slavePath());
    ASSERT_TRUE(sim.lockByOtherProgram());
    init();
    const LONG expected[] = {LINEERR_NODEVICE, LINEERR_NODEVICE, LINEERR_NODEVICE, LINEERR_NODEVICE, LINEERR_ALLOCATED};
    for (DWORD dev = 0; dev < 5; ++dev) {
        HLINE h = 0;
        EXPECT_EQ(lineOpen(app, dev, &h, 0x10004, 0, 0, LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_DATAMODEM, nullptr),
                  expected[dev])
            << dev;
    }
}

// --- dialing ---------------------------------------------------------------

TEST(TapiDialString, OnlyDialableAndFormattingCharactersPass) {
    // The formatting characters space, parentheses, hyphen and dot are dropped, and w, p and a to
    // d are upper-cased. Any other character refuses the whole number, including ';', CR, LF, tab,
    // control bytes, non-ASCII bytes and letters such as e or x. A number that is empty, or holds
    // nothing but formatting, is refused too.
    struct Case {
        const char* number;
        bool ok;
        const char* dial;
    } cases[] = {
        {"0,12", true, "0,12"},
        {"+48 (22) 123-45.67", true,
         "+4822123456"
         "7"},
        {"*#,WPT!@$", true, "*#,WPT!@$"},
        {"12w3p", true, "12W3P"},
        {"12ABCD", true, "12ABCD"}, // the DTMF letters
        {"*a#b c-d", true, "*A#BCD"},
        {" 012", true, "012"},
        {"12;ATH", false, ""},
        {"12\r", false, ""},
        {"12\nATZ", false, ""},
        {"abe", false, ""},
        {"xyz", false, ""},
        {"12\x01", false, ""},
        {"1 2\t3", false, ""},
        {"12\xb9", false, ""},
        {"", false, ""},
        {" - ( ) .", false, ""},
    };
    // The length is given explicitly so the NUL byte stays inside the string; a plain char pointer
    // would end at it.
    EXPECT_FALSE(IsDialableAddress(std::string("12\0", 3))); // a NUL byte is a control character too
    for (const Case& c : cases) {
        EXPECT_EQ(IsDialableAddress(c.number), c.ok) << c.number;
        if (c.ok) {
            EXPECT_EQ(DialString(c.number), c.dial) << c.number;
        }
    }
}

// Each bad number is refused synchronously with LINEERR_INVALADDRESS. Nothing is written to the
// modem and no callback fires. A null address without call params is refused the same way, unlike
// the pass-through call below.
TEST_F(TapiTest, RefusedNumberNeverReachesTheModem) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    for (const char* number : {"12;ATH", "12\rATZ", "X", ""}) {
        HCALL call = 0;
        EXPECT_EQ(lineMakeCall(line, &call, number, 0, nullptr), LINEERR_INVALADDRESS) << number;
    }
    HCALL call = 0;
    EXPECT_EQ(lineMakeCall(line, &call, nullptr, 0, nullptr), LINEERR_INVALADDRESS);
    pump(50);
    EXPECT_EQ(sim.received(), "");
    EXPECT_TRUE(g_msgs.empty());
}

// lineMakeCall returns a positive request id and sets the call handle at once, but reports nothing
// from inside the call. The reply and the states arrive later through the callback. ATE0Q0V1 turns
// echo off and result codes on in words, and the trailing ';' of the dial leaves the modem in
// command mode.
TEST_F(TapiTest, VoiceDialSendsTheNumberAndAnswersLaterOnTheUiThread) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    const LINECALLPARAMS p = params(LINEBEARERMODE_VOICE);
    const LONG request = lineMakeCall(line, &call, "0,12", 0, &p);
    ASSERT_GT(request, 0);
    EXPECT_NE(call, 0u);
    EXPECT_TRUE(g_msgs.empty()); // nothing from inside the call
    ASSERT_TRUE(waitReply(request));
    EXPECT_EQ(find(LINE_REPLY, DWORD(request))->p2, 0u);
    ASSERT_TRUE(waitState(LINECALLSTATE_PROCEEDING));
    EXPECT_EQ(find(LINE_CALLSTATE, LINECALLSTATE_PROCEEDING)->hDevice, call);
    EXPECT_EQ(find(LINE_CALLSTATE, LINECALLSTATE_PROCEEDING)->instance, 7u);
    for (const Msg& m : g_msgs) EXPECT_TRUE(m.onUiThread);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"ATE0Q0V1", "ATDT0,12;"}));
    // The call stays with the handset until it is dropped.
    pump(100);
    EXPECT_EQ(find(LINE_CALLSTATE, LINECALLSTATE_CONNECTED), nullptr);
}

// LINE_REPLY carries 0 for every case, so the dial request itself succeeds; how the call went is
// carried only by the call state and its p2 detail. Each case opens a fresh line and closes it
// afterwards.
TEST_F(TapiTest, ModemAnswersBecomeCallStates) {
    struct Case {
        const char* reply;
        DWORD state;
        DWORD detail;
    } cases[] = {
        {"BUSY", LINECALLSTATE_BUSY, 0},
        {"NO CARRIER", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL},
        {"NO DIALTONE", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE},
        {"ERROR", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL},
        {"CONNECT 9600", LINECALLSTATE_CONNECTED, 0},
    };
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    for (const Case& c : cases) {
        g_msgs.clear();
        sim.answer("ATD", c.reply);
        const HLINE line = open();
        HCALL call = 0;
        const LONG request = lineMakeCall(line, &call, "5", 0, nullptr);
        ASSERT_GT(request, 0);
        ASSERT_TRUE(waitState(c.state)) << c.reply;
        EXPECT_EQ(find(LINE_CALLSTATE, c.state)->p2, c.detail) << c.reply;
        ASSERT_NE(find(LINE_REPLY, DWORD(request)), nullptr);
        EXPECT_EQ(find(LINE_REPLY, DWORD(request))->p2, 0u);
        lineClose(line);
    }
}

// With no answer to ATD the request fails with LINEERR_OPERATIONFAILED and the call handle is
// released.
TEST_F(TapiTest, SilentModemFailsTheDial) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    sim.answer("ATD", "");
    init();
    const HLINE line = open();
    HCALL call = 0;
    const LONG request = lineMakeCall(line, &call, "12", 0, nullptr);
    ASSERT_TRUE(waitReply(request));
    EXPECT_EQ(LONG(find(LINE_REPLY, DWORD(request))->p2), LINEERR_OPERATIONFAILED);
    EXPECT_EQ(lineDrop(call, nullptr, 0), LINEERR_INVALCALLHANDLE); // a failed call is gone
    // The dial was broken off and the line takes the next one.
    sim.answer("ATD", "OK");
    const LONG again = lineMakeCall(line, &call, "12", 0, nullptr);
    ASSERT_TRUE(waitReply(again));
    EXPECT_EQ(find(LINE_REPLY, DWORD(again))->p2, 0u);
}

// Deallocation is refused while the call is active. A drop sends ATH exactly once and brings the
// call to IDLE. After that a second drop is refused, and deallocation succeeds only once.
TEST_F(TapiTest, DropHangsUpAndEndsIdle) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    lineMakeCall(line, &call, "12", 0, nullptr);
    ASSERT_TRUE(waitState(LINECALLSTATE_PROCEEDING));
    EXPECT_EQ(lineDeallocateCall(call), LINEERR_INVALCALLSTATE);
    const LONG drop = lineDrop(call, nullptr, 0);
    ASSERT_GT(drop, 0);
    ASSERT_TRUE(waitState(LINECALLSTATE_IDLE));
    ASSERT_TRUE(waitReply(drop));
    EXPECT_EQ(sim.count("ATH"), 1);
    EXPECT_EQ(lineDrop(call, nullptr, 0), LINEERR_INVALCALLSTATE);
    EXPECT_EQ(lineDeallocateCall(call), 0);
    EXPECT_EQ(lineDeallocateCall(call), LINEERR_INVALCALLHANDLE);
}

// When a drop arrives while ATD is still unanswered, the make request is completed successfully
// first. Traced bytes: the init, "ATDT12;\r", a lone "\r" that breaks off the dial, then "ATH\r".
TEST_F(TapiTest, DropWhileDialingBreaksTheDialOffFirst) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    sim.answer("ATD", "");
    init();
    const HLINE line = open();
    HCALL call = 0;
    const LONG make = lineMakeCall(line, &call, "12", 0, nullptr);
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    const LONG drop = lineDrop(call, nullptr, 0);
    ASSERT_TRUE(waitReply(drop));
    ASSERT_NE(find(LINE_REPLY, DWORD(make)), nullptr);
    EXPECT_EQ(find(LINE_REPLY, DWORD(make))->p2, 0u);
    EXPECT_TRUE(find(LINE_CALLSTATE, LINECALLSTATE_IDLE));
    EXPECT_EQ(sim.received(), "ATE0Q0V1\rATDT12;\r\rATH\r");
}

// lineClose hangs up by sending ATH, but no callback for that line fires afterwards, so the
// message count stays the same.
TEST_F(TapiTest, ClosingTheLineHangsUpWithoutFurtherMessages) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    lineMakeCall(line, &call, "12", 0, nullptr);
    ASSERT_TRUE(waitState(LINECALLSTATE_PROCEEDING));
    const size_t before = g_msgs.size();
    EXPECT_EQ(lineClose(line), 0);
    EXPECT_TRUE(sim.waitForCommand("ATH"));
    pump(100);
    EXPECT_EQ(g_msgs.size(), before);
    EXPECT_EQ(lineClose(line), LINEERR_INVALLINEHANDLE);
    // The device is free again for another program.
    EXPECT_TRUE(waitUntil([&] { return sim.lockByOtherProgram(); }, 2000));
}

// The line has a single address, id 0. It offers MAKECALL only while no call exists, and a second
// lineMakeCall gives LINEERR_CALLUNAVAIL.
TEST_F(TapiTest, OneCallAtATimeOnTheAddress) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    alignas(4) unsigned char buf[1088] = {};
    auto* st = reinterpret_cast<LINEADDRESSSTATUS*>(buf);
    st->dwTotalSize = sizeof buf;
    ASSERT_EQ(lineGetAddressStatus(line, 0, st), 0);
    EXPECT_EQ(st->dwAddressFeatures, LINEADDRFEATURE_MAKECALL);
    HCALL first = 0, second = 0;
    lineMakeCall(line, &first, "1", 0, nullptr);
    EXPECT_EQ(lineMakeCall(line, &second, "2", 0, nullptr), LINEERR_CALLUNAVAIL);
    ASSERT_EQ(lineGetAddressStatus(line, 0, st), 0);
    EXPECT_EQ(st->dwAddressFeatures, 0u);
    EXPECT_EQ(lineGetAddressStatus(line, 1, st), LINEERR_INVALADDRESSID);
}

// A pass-through call needs no address. It becomes CONNECTED without sending a byte, and the
// application then uses the port directly.
TEST_F(TapiTest, PassThroughConnectsTheApplicationToThePort) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    const LINECALLPARAMS p = params(LINEBEARERMODE_PASSTHROUGH);
    const LONG request = lineMakeCall(line, &call, nullptr, 0, &p);
    ASSERT_TRUE(waitState(LINECALLSTATE_CONNECTED));
    EXPECT_TRUE(find(LINE_REPLY, DWORD(request)));
    EXPECT_EQ(sim.received(), ""); // nothing dialed

    alignas(4) unsigned char buf[1026] = {};
    auto* id = reinterpret_cast<VARSTRING*>(buf);
    id->dwTotalSize = sizeof buf;
    EXPECT_EQ(lineGetID(line, 0, call, LINECALLSELECT_CALL, id, "wave/in"), LINEERR_INVALDEVICECLASS);
    ASSERT_EQ(lineGetID(line, 0, call, LINECALLSELECT_CALL, id, "comm/datamodem"), 0);
    HANDLE port;
    // For "comm/datamodem" the string data begins with the port handle, and the device path
    // follows from byte 4, as the next check reads it.
    std::memcpy(&port, buf + id->dwStringOffset, sizeof port);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(reinterpret_cast<const char*>(buf) + id->dwStringOffset + 4,
                 sim.slavePath().toLocal8Bit().constData());

    const HANDLE ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = ev;
    DWORD n = 0;
    // The application itself writes ATI on the port. The simulator's reply stays queued on that
    // port for the application to read.
    ASSERT_TRUE(WriteFile(port, "ATI\r", 4, &n, &ov));
    ASSERT_TRUE(sim.waitForCommand("ATI"));
    pump(50);
    COMSTAT cs{};
    DWORD e = 0;
    ClearCommError(port, &e, &cs);
    EXPECT_EQ(cs.cbInQue, 6u); // "\r\nOK\r\n" is the application's, not the layer's
    CloseHandle(port);
    CloseHandle(ev);
}

// When the device disappears, the call is reported DISCONNECTED, and that message comes before
// LINE_CLOSE; the pointer differences compare their positions in g_msgs. The dead line refuses new
// calls, but lineClose on it still returns 0.
TEST_F(TapiTest, UnpluggedModemDisconnectsTheCallAndClosesTheLine) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    lineMakeCall(line, &call, "12", 0, nullptr);
    ASSERT_TRUE(waitState(LINECALLSTATE_PROCEEDING));
    sim.unplug();
    ASSERT_TRUE(waitFor(LINE_CLOSE, 0));
    const Msg* disc = find(LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED);
    ASSERT_NE(disc, nullptr);
    EXPECT_LT(disc - g_msgs.data(), find(LINE_CLOSE, 0) - g_msgs.data());
    EXPECT_EQ(find(LINE_CLOSE, 0)->hDevice, line);
    HCALL again = 0;
    EXPECT_EQ(lineMakeCall(line, &again, "12", 0, nullptr), LINEERR_INVALLINEHANDLE);
    EXPECT_EQ(lineClose(line), 0);
}

TEST_F(TapiTest, RingOffersACallThatAnswerConnects) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    open(0, LINECALLPRIVILEGE_MONITOR); // a monitor alone is offered nothing
    const HLINE line = open();
    // The short pump gives the newly opened line time to start listening before RING is sent.
    pump(30);
    sim.send("\r\nRING\r\n");
    ASSERT_TRUE(waitState(LINECALLSTATE_OFFERING));
    // The OFFERING message carries the new call's handle in hDevice.
    const HCALL call = find(LINE_CALLSTATE, LINECALLSTATE_OFFERING)->hDevice;
    const LONG request = lineAnswer(call, nullptr, 0);
    ASSERT_GT(request, 0);
    ASSERT_TRUE(waitState(LINECALLSTATE_CONNECTED));
    EXPECT_TRUE(find(LINE_REPLY, DWORD(request)));
    EXPECT_EQ(sim.count("ATA"), 1);
    (void)line;
}

// Shutting down straight after the pass-through request drops the reply and the state changes that
// were queued but not yet delivered. app is zeroed so TearDown does not shut down again.
TEST_F(TapiTest, ShutdownDropsMessagesNotYetDelivered) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    const LINECALLPARAMS p = params(LINEBEARERMODE_PASSTHROUGH);
    lineMakeCall(line, &call, nullptr, 0, &p);
    EXPECT_EQ(lineShutdown(app), 0);
    app = 0;
    pump(50);
    EXPECT_TRUE(g_msgs.empty());
}

// --- what the modem is told before it dials ---------------------------------

TEST_F(TapiTest, ModemLeftInAnotherModeStillDials) {
    // The modem is left with echo on, numeric codes or quiet mode, in several combinations. In
    // every case the same ATE0Q0V1 goes first and the dial succeeds, so the layer has to cope with
    // an echoed command and with a missing or numeric reply to that first command.
    struct Case {
        const char* name;
        bool echo, verbose, quiet;
    } cases[] = {
        {"numeric codes", false, false, false},
        {"quiet", false, true, true},
        {"quiet, numeric, echo", true, false, true},
        {"echo", true, true, false},
    };
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    for (const Case& c : cases) {
        g_msgs.clear();
        sim.clear();
        sim.setEcho(c.echo);
        sim.setVerbose(c.verbose);
        sim.setQuiet(c.quiet);
        const HLINE line = open();
        HCALL call = 0;
        const LONG request = lineMakeCall(line, &call, "5", 0, nullptr);
        ASSERT_TRUE(waitReply(request)) << c.name;
        EXPECT_EQ(find(LINE_REPLY, DWORD(request))->p2, 0u) << c.name;
        EXPECT_TRUE(waitState(LINECALLSTATE_PROCEEDING)) << c.name;
        EXPECT_EQ(sim.commands(), (std::vector<std::string>{"ATE0Q0V1", "ATDT5;"})) << c.name;
        lineClose(line);
        // Each case waits until the device is released before the next case opens it again.
        ASSERT_TRUE(waitUntil([&] { return deviceFree(); })) << c.name;
    }
}

TEST_F(TapiTest, NumericResultCodesBecomeCallStates) {
    // The key's own initialisation leaves the modem answering in digits.
    struct Case {
        const char* reply;
        DWORD state;
        DWORD detail;
    } cases[] = {
        {"OK", LINECALLSTATE_PROCEEDING, 0},
        {"CONNECT 1200", LINECALLSTATE_CONNECTED, 0},
        {"CONNECT 33600", LINECALLSTATE_CONNECTED, 0},
        {"NO CARRIER", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL},
        {"ERROR", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL},
        {"NO DIALTONE", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE},
        {"BUSY", LINECALLSTATE_BUSY, 0},
        {"NO ANSWER", LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER},
    };
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    // "<cr>" in a registry value is sent as a carriage return, as the received bytes checked below
    // show.
    writeModemValue(0, QStringLiteral("\\Init"), QStringLiteral("1"), QStringLiteral("ATV0<cr>"));
    init();
    for (const Case& c : cases) {
        g_msgs.clear();
        sim.clear();
        sim.answer("ATD", c.reply);
        const HLINE line = open();
        HCALL call = 0;
        const LONG request = lineMakeCall(line, &call, "5", 0, nullptr);
        ASSERT_TRUE(waitState(c.state)) << c.reply;
        EXPECT_EQ(find(LINE_CALLSTATE, c.state)->p2, c.detail) << c.reply;
        EXPECT_EQ(find(LINE_REPLY, DWORD(request))->p2, 0u) << c.reply;
        EXPECT_NE(sim.received().find("ATV0\r"), std::string::npos);
        lineClose(line);
        ASSERT_TRUE(waitUntil([&] { return deviceFree(); })) << c.reply;
    }
}

// Init values are sent in the numeric order of their names, so 1, 2, 10, and not in text order. A
// value with two "<cr>" marks yields two commands, upper-case "<CR>" works as well, and the
// non-numeric name "Opis" is skipped. UserInit has "AT" put in front of it and follows the init
// values. All of this comes after ATE0Q0V1 and before the dial.
TEST_F(TapiTest, TheModemKeysInitialisationFollowsInItsOrder) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    const QString sub = QStringLiteral("\\Init");
    writeModemValue(0, sub, QStringLiteral("2"), QStringLiteral("ATS7=60<CR>"));
    writeModemValue(0, sub, QStringLiteral("10"), QStringLiteral("ATX4<cr>ATM0<cr>"));
    writeModemValue(0, sub, QStringLiteral("1"), QStringLiteral("AT&F<cr>")); // echo comes back on
    writeModemValue(0, sub, QStringLiteral("Opis"), QStringLiteral("ATNOTACOMMAND<cr>"));
    writeModemValue(0, QString(), QStringLiteral("UserInit"), QStringLiteral("+MS=V34"));
    init();
    const HLINE line = open();
    HCALL call = 0;
    const LONG request = lineMakeCall(line, &call, "5", 0, nullptr);
    ASSERT_TRUE(waitState(LINECALLSTATE_PROCEEDING));
    EXPECT_EQ(find(LINE_REPLY, DWORD(request))->p2, 0u);
    EXPECT_EQ(sim.commands(),
              (std::vector<std::string>{"ATE0Q0V1", "AT&F", "ATS7=60", "ATX4", "ATM0", "AT+MS=V34", "ATDT5;"}));

    // Once per opened device: the next dial on it goes straight out.
    const LONG drop = lineDrop(call, nullptr, 0);
    ASSERT_TRUE(waitReply(drop));
    sim.clear();
    lineMakeCall(line, &call, "6", 0, nullptr);
    ASSERT_TRUE(sim.waitForCommand("ATDT6;"));
    EXPECT_EQ(sim.commands(), std::vector<std::string>{"ATDT6;"});
}

// If the UserInit command gets ERROR, the request still reports 0. If it gets no answer, the
// request fails with LINEERR_OPERATIONFAILED. Either way no dial is sent, the line hangs up with
// ATH and is closed, and the device is released.
TEST_F(TapiTest, InitialisationTheModemRefusesFailsTheDial) {
    struct Case {
        const char* name;
        const char* reply;
        LONG result;
    } cases[] = {
        {"ERROR", "ERROR", 0},
        {"no answer", "", LINEERR_OPERATIONFAILED},
    };
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    writeModemValue(0, QString(), QStringLiteral("UserInit"), QStringLiteral("AT+FOO"));
    init();
    for (const Case& c : cases) {
        g_msgs.clear();
        sim.clear();
        sim.answer("AT+FOO", c.reply);
        const HLINE line = open();
        HCALL call = 0;
        const LONG request = lineMakeCall(line, &call, "5", 0, nullptr);
        ASSERT_TRUE(waitReply(request)) << c.name;
        EXPECT_EQ(LONG(find(LINE_REPLY, DWORD(request))->p2), c.result) << c.name;
        ASSERT_TRUE(waitClosed(line)) << c.name;
        EXPECT_EQ(sim.count("ATD"), 0) << c.name;
        EXPECT_EQ(sim.commands().back(), "ATH") << c.name;
        EXPECT_TRUE(deviceFree()) << c.name;
        EXPECT_EQ(lineClose(line), 0);
    }
}

// --- a dial that does not go through ----------------------------------------

TEST_F(TapiTest, FailedDialHangsUpAndLetsTheDeviceGo) {
    struct Case {
        const char* reply;
        LONG result;
        DWORD state;
        const char* tail;
    } cases[] = {
        {"ERROR", 0, LINECALLSTATE_DISCONNECTED, "ATDT5;\rATH\r"},
        {"NO CARRIER", 0, LINECALLSTATE_DISCONNECTED, "ATDT5;\rATH\r"},
        {"NO DIALTONE", 0, LINECALLSTATE_DISCONNECTED, "ATDT5;\rATH\r"},
        {"BUSY", 0, LINECALLSTATE_BUSY, "ATDT5;\rATH\r"},
        // No answer in time: the dial is broken off before the hang-up.
        {"", LINEERR_OPERATIONFAILED, 0, "ATDT5;\r\rATH\r"},
    };
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    for (const Case& c : cases) {
        g_msgs.clear();
        sim.clear();
        sim.answer("ATD", c.reply);
        const HLINE line = open();
        // The lock file exists while the line is open, and deviceFree must report the device free
        // only after the line has been closed.
        EXPECT_TRUE(locks.held(sim.slavePath()));
        HCALL call = 0;
        const LONG request = lineMakeCall(line, &call, "5", 0, nullptr);
        ASSERT_TRUE(waitReply(request)) << c.reply;
        EXPECT_EQ(LONG(find(LINE_REPLY, DWORD(request))->p2), c.result) << c.reply;
        if (c.state) {
            EXPECT_TRUE(waitState(c.state)) << c.reply;
        }
        ASSERT_TRUE(waitClosed(line)) << c.reply;
        const std::string got = sim.received();
        // The last strlen(tail) bytes are compared with the tail. std::min keeps substr in range
        // if fewer bytes were received.
        EXPECT_EQ(got.substr(got.size() - std::min(got.size(), std::strlen(c.tail))), c.tail) << c.reply;
        EXPECT_FALSE(sim.offHook()) << c.reply;
        EXPECT_TRUE(deviceFree()) << c.reply;
        HCALL again = 0;
        EXPECT_EQ(lineMakeCall(line, &again, "5", 0, nullptr), LINEERR_INVALLINEHANDLE);
        EXPECT_EQ(lineClose(line), 0);
    }
}

// A modem that went online gets the "+++" escape before ATH. The simulator sees the escape as data
// and ATH as a command.
TEST_F(TapiTest, ModemThatWentOnlineIsEscapedBeforeTheHangUp) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    // A voice dial the modem took for a data call: connected, then dropped.
    sim.answer("ATD", "CONNECT 9600");
    HLINE line = open();
    HCALL call = 0;
    lineMakeCall(line, &call, "5", 0, nullptr);
    ASSERT_TRUE(waitState(LINECALLSTATE_CONNECTED));
    ASSERT_TRUE(sim.online());
    const LONG drop = lineDrop(call, nullptr, 0);
    ASSERT_TRUE(waitReply(drop));
    EXPECT_EQ(sim.escapes(), 1);
    EXPECT_EQ(sim.commands().back(), "ATH"); // a command, not data sent to the other side
    EXPECT_EQ(sim.data(), "+++");
    EXPECT_FALSE(sim.offHook());
    lineClose(line);
    ASSERT_TRUE(waitUntil([&] { return deviceFree(); }));

    // An offered call whose CONNECT got lost: the answer is given up.
    g_msgs.clear();
    sim.clear();
    sim.answer("ATA", "");
    // The simulator goes online on ATA but never sends CONNECT. The answer request fails with
    // LINEERR_OPERATIONFAILED, and the line is escaped, hung up and closed.
    sim.goOnlineOn("ATA");
    line = open();
    pump(30);
    sim.send("\r\nRING\r\n");
    ASSERT_TRUE(waitState(LINECALLSTATE_OFFERING));
    const LONG answer = lineAnswer(find(LINE_CALLSTATE, LINECALLSTATE_OFFERING)->hDevice, nullptr, 0);
    ASSERT_TRUE(waitReply(answer));
    EXPECT_EQ(LONG(find(LINE_REPLY, DWORD(answer))->p2), LINEERR_OPERATIONFAILED);
    ASSERT_TRUE(waitClosed(line));
    EXPECT_EQ(sim.escapes(), 2);
    EXPECT_EQ(sim.commands().back(), "ATH");
    EXPECT_FALSE(sim.offHook());
    EXPECT_TRUE(deviceFree());
}

// The voice call never went online, so no '+' byte is sent and the drop goes straight to ATH.
TEST_F(TapiTest, VoiceCallHangsUpWithoutTheEscape) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    lineMakeCall(line, &call, "5", 0, nullptr);
    ASSERT_TRUE(waitState(LINECALLSTATE_PROCEEDING));
    const LONG drop = lineDrop(call, nullptr, 0);
    ASSERT_TRUE(waitReply(drop));
    EXPECT_EQ(sim.received().find('+'), std::string::npos);
    EXPECT_EQ(sim.commands().back(), "ATH");
}

// --- dial strings -------------------------------------------------------------

TEST(TapiDialString, TheDialCommandFitsInFortyCharacters) {
    const std::string d36(36, '1');
    struct Case {
        std::string number;
        bool fits;
    } cases[] = {
        {d36, true}, // "ATDT" and 36 digits: 40
        {d36 + "2", false},
        {"+48 (22) 123-45-67", true},
        {"(" + d36 + ")  - ", true}, // what the modem never sees does not count
        {d36.substr(0, 35) + "ABCD", false},
        {std::string(20, '1') + std::string(40, ' ') + "2", true},
    };
    for (const Case& c : cases) EXPECT_EQ(DialCommandFits(c.number), c.fits) << c.number;
}

// Thirty-seven digits are refused before anything is sent. "0," + 30 nines + "ABCD" is 36
// characters, exactly the limit, so it is dialed in full.
TEST_F(TapiTest, TooLongANumberIsRefusedBeforeAByteIsSent) {
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const HLINE line = open();
    HCALL call = 0;
    EXPECT_EQ(lineMakeCall(line, &call, std::string(37, '5').c_str(), 0, nullptr), LINEERR_INVALADDRESS);
    pump(50);
    EXPECT_EQ(sim.received(), "");
    EXPECT_TRUE(g_msgs.empty());
    const std::string longest = "0," + std::string(30, '9') + "ABCD";
    const LONG request = lineMakeCall(line, &call, longest.c_str(), 0, nullptr);
    ASSERT_GT(request, 0);
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    EXPECT_EQ(sim.commands().back(), "ATDT" + longest + ";");
}

// --- the serial line ----------------------------------------------------------

TEST_F(TapiTest, ThePortIsSetWhateverTheLastProgramLeft) {
    struct Case {
        const char* name;
        bool set;
        bool text;
        const char* value;
        speed_t speed;
    } cases[] = {
        {"no speed", false, false, "", B115200},         {"a number", true, false, "9600", B9600},
        {"a text", true, true, "57600", B57600},         {"not a speed", true, false, "12345", B115200},
        {"not a number", true, true, "szybko", B115200},
    };
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    for (const Case& c : cases) {
        TRegistry r;
        r.RootKey = HKEY_LOCAL_MACHINE;
        r.OpenKey(modemKey(0), true);
        r.DeleteValue(QStringLiteral("MaximumPortSpeed"));
        if (c.set && c.text) r.WriteString(QStringLiteral("MaximumPortSpeed"), QString::fromLatin1(c.value));
        if (c.set && !c.text) r.WriteInteger(QStringLiteral("MaximumPortSpeed"), QByteArray(c.value).toInt());
        // The app is started again in each case and shut down at the end of it, so every case's
        // registry value is read afresh.
        init();
        // Another program left two stop bits, odd parity, XON/XOFF, no RTS/CTS and its own speed.
        termios t = sim.lineSettings();
        t.c_cflag |= CSTOPB | PARODD;
        t.c_cflag &= ~tcflag_t(CRTSCTS);
        t.c_iflag |= IXON | IXOFF | IXANY | INPCK;
        cfsetispeed(&t, B2400);
        cfsetospeed(&t, B2400);
        sim.setLineSettings(t);
        const HLINE line = open();
        // A pseudo-terminal keeps these; it forces 8 data bits without parity on its own.
        const termios u = sim.lineSettings();
        EXPECT_FALSE(u.c_cflag & CSTOPB) << c.name;
        EXPECT_FALSE(u.c_cflag & PARODD) << c.name;
        EXPECT_FALSE(u.c_cflag & PARENB) << c.name;
        EXPECT_EQ(u.c_cflag & CSIZE, tcflag_t(CS8)) << c.name;
        EXPECT_TRUE(u.c_cflag & CRTSCTS) << c.name;
        EXPECT_FALSE(u.c_iflag & (IXON | IXOFF | IXANY | INPCK)) << c.name;
        EXPECT_EQ(cfgetospeed(&u), c.speed) << c.name;
        EXPECT_EQ(cfgetispeed(&u), c.speed) << c.name;
        lineClose(line);
        lineShutdown(app);
        app = 0;
        ASSERT_TRUE(waitUntil([&] { return deviceFree(); })) << c.name;
    }
}

// --- locks of the serial device -----------------------------------------------

TEST_F(TapiTest, LockFilesOfOtherProgramsAreHonoured) {
    OtherProcess other;
    const long ended = OtherProcess::ended();
    const long self = long(::getpid());
    struct Case {
        const char* name;
        std::string content;
        LONG result;
    } cases[] = {
        {"a live program", QByteArray::number(qlonglong(other.pid())).rightJustified(10, ' ').toStdString() + "\n",
         LINEERR_ALLOCATED},
        {"a live program, no padding", std::to_string(other.pid()) + "\n", LINEERR_ALLOCATED},
        {"a live program, binary", std::string(), LINEERR_ALLOCATED},
        {"an ended program", std::to_string(ended) + "\n", 0},
        {"an earlier process of our id", std::to_string(self) + "\n", 0},
        {"garbage", "zajęte\n", 0},
        {"empty", "", 0},
    };
    std::int32_t binary = std::int32_t(other.pid());
    // The binary case is filled in here because it needs the pid's four raw bytes, in the host's
    // byte order.
    cases[2].content = std::string(reinterpret_cast<const char*>(&binary), 4);
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    const QString lockFile = locks.fileFor(sim.slavePath());
    char own[16];
    std::snprintf(own, sizeof own, "%10ld\n", self);
    for (const Case& c : cases) {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content.data(), qint64(c.content.size()));
        f.close();
        HLINE h = 0;
        EXPECT_EQ(lineOpen(app, 0, &h, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM, nullptr),
                  c.result)
            << c.name;
        if (c.result == 0) {
            EXPECT_EQ(locks.content(sim.slavePath()), own) << c.name; // the stale lock gave way to ours
            HCALL call = 0;
            lineMakeCall(h, &call, "5", 0, nullptr);
            EXPECT_TRUE(sim.waitForCommand("ATD")) << c.name;
            lineClose(h);
            EXPECT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); })) << c.name;
        } else {
            EXPECT_EQ(locks.content(sim.slavePath()), c.content) << c.name; // left alone
        }
        sim.clear();
    }
    // No command reaches the modem after the last case cleared the simulator, so nothing is sent
    // once its line has been closed.
    pump(30);
    EXPECT_EQ(sim.count("AT"), 0);
}

// The device is reached through a symbolic link. A lock taken by another program under the real
// path blocks the open, and no lock is created under the link's name. Once that lock is removed,
// the open locks both names, and closing the line releases both.
TEST_F(TapiTest, ADeviceReachedThroughALinkIsLockedUnderBothNames) {
    const QString link = dir.file(QStringLiteral("modem"));
    ASSERT_TRUE(QFile::link(sim.slavePath(), link));
    addModem(0, QStringLiteral("Modem"), link);
    init();
    OtherProcess other;
    locks.hold(sim.slavePath(), other.pid()); // another program took the device under its own name
    HLINE h = 0;
    EXPECT_EQ(lineOpen(app, 0, &h, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM, nullptr),
              LINEERR_ALLOCATED);
    EXPECT_FALSE(locks.held(link));
    QFile::remove(locks.fileFor(sim.slavePath()));
    ASSERT_EQ(lineOpen(app, 0, &h, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM, nullptr), 0);
    EXPECT_TRUE(locks.held(link));
    EXPECT_TRUE(locks.held(sim.slavePath()));
    lineClose(h);
    EXPECT_TRUE(waitUntil([&] { return !locks.held(link) && !locks.held(sim.slavePath()); }));
}

// SERIAL_LOCK_DIR points at a directory that does not exist. The device still opens, and the
// directory is not created.
TEST_F(TapiTest, WithoutALockFolderTheDeviceIsStillUsed) {
    qputenv("SERIAL_LOCK_DIR", QFile::encodeName(dir.file(QStringLiteral("brak"))));
    addModem(0, QStringLiteral("Modem"), sim.slavePath());
    init();
    HLINE h = 0;
    EXPECT_EQ(lineOpen(app, 0, &h, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM, nullptr), 0);
    EXPECT_FALSE(QDir(dir.file(QStringLiteral("brak"))).exists());
    lineClose(h);
}

} // namespace
