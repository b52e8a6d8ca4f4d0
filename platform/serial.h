#pragma once
// Kernel objects and serial I/O as the modem line uses them: manual- and
// auto-reset events, overlapped reads, writes and event waits on a serial
// port with their time-outs, the port's error word and input count. Ports
// are termios devices watched with poll() by one worker thread per handle;
// every call may come from any thread.
#include <cstdint>

namespace plat {

using DWORD = std::uint32_t;
using BOOL = int;
// A kernel object: a 32-bit number, INVALID_HANDLE_VALUE (-1) for none.
using HANDLE = std::int32_t;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD MAXDWORD = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x000;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;

// Event mask of SetCommMask and WaitCommEvent.
constexpr DWORD EV_RXCHAR = 0x0001;

// PurgeComm.
constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

// The error word of ClearCommError.
constexpr DWORD CE_RXOVER = 0x0001;
constexpr DWORD CE_OVERRUN = 0x0002;
constexpr DWORD CE_RXPARITY = 0x0004;
constexpr DWORD CE_FRAME = 0x0008;
constexpr DWORD CE_BREAK = 0x0010;
constexpr DWORD CE_TXFULL = 0x0100;
constexpr DWORD CE_PTO = 0x0200;
constexpr DWORD CE_IOE = 0x0400;
constexpr DWORD CE_DNS = 0x0800;
constexpr DWORD CE_OOP = 0x1000;
constexpr DWORD CE_MODE = 0x8000;

// One outstanding operation. Internal holds the result code while the
// operation is done (STATUS_PENDING while it runs), InternalHigh the bytes
// moved; hEvent is reset when it starts and set when it ends.
struct OVERLAPPED {
    std::uintptr_t Internal = 0;
    std::uintptr_t InternalHigh = 0;
    DWORD Offset = 0;
    DWORD OffsetHigh = 0;
    HANDLE hEvent = 0;
};
constexpr std::uintptr_t STATUS_PENDING = 0x103;

struct COMSTAT {
    DWORD fFlags = 0;
    DWORD cbInQue = 0;  // bytes received and not yet read
    DWORD cbOutQue = 0; // bytes not yet sent
};

// Milliseconds. A read ends when its count is reached, when the gap after
// a received byte exceeds ReadIntervalTimeout, or at its total limit
// (multiplier × count + constant; none when both are 0). Interval MAXDWORD
// with both totals 0 returns at once with what is waiting.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

DWORD GetLastError(); // of the calling thread
void SetLastError(DWORD error);
// Milliseconds since an arbitrary start, from a clock that never goes back.
DWORD GetTickCount();
// The running program (the telephony registration asks for it).
void* GetModuleHandle(const char* moduleName);

HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a handle that is no event.
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
// Closes an event or a port; a port's outstanding operations end with
// ERROR_OPERATION_ABORTED.
BOOL CloseHandle(HANDLE object);

// Overlapped only (a null OVERLAPPED is ERROR_INVALID_PARAMETER): TRUE when
// done at once, else FALSE with ERROR_IO_PENDING (running), or with
// ERROR_INVALID_HANDLE for a handle that is not an open port or a port whose
// device has gone.
BOOL ReadFile(HANDLE port, void* buffer, DWORD count, DWORD* bytesRead, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE port, const void* buffer, DWORD count, DWORD* bytesWritten, OVERLAPPED* overlapped);
// FALSE with ERROR_IO_INCOMPLETE while running and not waiting; with the
// operation's own error when it failed; with ERROR_INVALID_HANDLE once the
// port is closed.
BOOL GetOverlappedResult(HANDLE port, OVERLAPPED* overlapped, DWORD* bytesTransferred, BOOL wait);
// The error word since the last call (CE_IOE while the device is gone) and
// the queue counts.
BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* stat);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts);
// Ends a running WaitCommEvent with an empty mask.
BOOL SetCommMask(HANDLE port, DWORD mask);
// Ends when a character arrives (EV_RXCHAR).
BOOL WaitCommEvent(HANDLE port, DWORD* eventMask, OVERLAPPED* overlapped);

// A port handle over an open terminal device (the descriptor is
// duplicated; the caller keeps its own). INVALID_HANDLE_VALUE on failure.
HANDLE OpenCommFromFd(int fd);

} // namespace plat
