// The connected call's serial port and the receive watch.
#include "tapiline.h"

#include "checklineresult.h"
#include "cp1250.h"
#include "exceptions.h"
#include "formdialing.h"
#include "shell/kestrovalog.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace plat;

namespace {

// Size in bytes of the VARSTRING that lineGetID fills. OpenPort copies the port handle out of it
// only when the handle lies wholly inside these bytes.
constexpr DWORD kVarStringSize = 1026;

// Converts in 64 bits so a large Timeout cannot wrap, then caps below INFINITE so every wait has
// an end. For example, 20 s gives 20000 ms, while 5000000 s gives 5000000000, which is capped to
// INFINITE - 1.
DWORD waitMs(DWORD seconds) {
    const unsigned long long ms = static_cast<unsigned long long>(seconds) * 1000u;
    return ms >= INFINITE ? INFINITE - 1 : DWORD(ms);
}

// The texts one direction of the port raises, as the two operations word them.
struct PortTexts {
    // Text raised when the port handle has gone; CommErrorText of the cleared error flags is
    // appended to it.
    const char16_t* comError;
    const char16_t* failed;
    const char16_t* timeout;
    const char16_t* badWait;
    const char16_t* broken;
    const char16_t* failedWaiting;
};

const PortTexts kReadTexts = {u"Błąd COM: ",
                              u"Błąd czytania z portu com.",
                              u"Błąd czasu oczkiwania przy operacji odczytu.",
                              u"Nieoczekiwana wartość zwrócona przez Wait",
                              u"Połączenie zerwane podczas czytania.",
                              u"Błąd odczytu z portu com podczas oczekiwania."};
const PortTexts kWriteTexts = {u"COM Error: ",
                               u"Error to writing to com port.",
                               u"Timeout during write operation.",
                               u"Unexpected Wait return value ",
                               u"Connection has been broken during write.",
                               u"Error writing to com port while waiting"};

// Moves count bytes through overlapped transfers of the port, waiting for
// each pending one at most the time-out. start() begins one transfer of
// the bytes from an offset on.
template <class Start>
void transfer(HANDLE h, HANDLE event, DWORD count, DWORD timeoutSeconds, const PortTexts& texts, Start start) {
    // done is both the count moved so far and the offset the next start() begins at, so a partial
    // transfer resumes where it stopped. A count of 0 moves nothing.
    DWORD done = 0;
    while (done < count) {
        // A fresh OVERLAPPED each round: a reused one could still carry the previous transfer's
        // state. The event is the component's ReadEvent or WriteEvent.
        OVERLAPPED ov{};
        ov.hEvent = event;
        DWORD n = 0;
        // Finished at once: n bytes moved and no wait is needed.
        if (start(done, &n, &ov)) {
            done += n;
            continue;
        }
        const DWORD err = GetLastError();
        // The handle is no longer valid, for example because the line released the port.
        // ClearCommError collects and clears the error flags so the text can name them.
        if (err == ERROR_INVALID_HANDLE) {
            DWORD errors = 0;
            COMSTAT stat{};
            ClearCommError(h, &errors, &stat);
            throw Exception(QString::fromUtf16(texts.comError) + TTAPILine::CommErrorText(errors));
        }
        if (err != ERROR_IO_PENDING) throw Exception(QString::fromUtf16(texts.failed));
        const DWORD w = WaitForSingleObject(event, waitMs(timeoutSeconds));
        // The pending transfer is aborted before raising, because the buffer it writes into or
        // reads from may end with the throw.
        if (w == WAIT_TIMEOUT) {
            PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT);
            throw Exception(QString::fromUtf16(texts.timeout));
        }
        if (w != WAIT_OBJECT_0) {
            // The transfer must not outlive the buffer it uses.
            PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT);
            throw Exception(QString::fromUtf16(texts.badWait));
        }
        // The event has fired, so waiting here returns at once. n may be less than was asked, and
        // the loop then starts the rest from the new offset.
        if (!GetOverlappedResult(h, &ov, &n, TRUE)) {
            if (GetLastError() == ERROR_INVALID_HANDLE) throw Exception(QString::fromUtf16(texts.broken));
            throw Exception(QString::fromUtf16(texts.failedWaiting));
        }
        done += n;
    }
}

} // namespace

void TTAPILine::OpenPort() {
    PortOpen = true;
    // Words, not bytes, so the VARSTRING is 4-byte aligned. (1026 + 3) / 4 = 257 words, which is
    // 1028 bytes, enough for the stated size.
    std::vector<std::uint32_t> words((kVarStringSize + 3) / 4, 0);
    auto* id = reinterpret_cast<VARSTRING*>(words.data());
    id->dwTotalSize = kVarStringSize;
    CheckLineResult(lineGetID(LineHandle, 0, CallHandle, LINECALLSELECT_CALL, id, "comm/datamodem"));
    HANDLE h = INVALID_HANDLE_VALUE;
    // Otherwise h stays INVALID_HANDLE_VALUE, and the port is marked closed below.
    if (id->dwStringOffset + sizeof h <= kVarStringSize && id->dwStringSize >= sizeof h)
        std::memcpy(&h, reinterpret_cast<const char*>(id) + id->dwStringOffset, sizeof h);
    CommHandle = h;
    // With PortOpen false, ReadPort returns 0, WritePort returns false and no watch starts.
    if (h == INVALID_HANDLE_VALUE) {
        qCDebug(lcKestrovaModem) << "the telephony layer gave no port for call" << CallHandle;
        PortOpen = false;
        return;
    }
    qCDebug(lcKestrovaModem) << "port" << h << "taken for call" << CallHandle;
    // Only the gap between two received characters is limited, to 250 ms. The other time-outs stay
    // zero, so the total wait is bounded by transfer()'s Timeout.
    COMMTIMEOUTS to{};
    to.ReadIntervalTimeout = 250;
    SetCommTimeouts(h, &to);
    // The mask the receive watch's WaitCommEvent waits on.
    SetCommMask(h, EV_RXCHAR);
    if (OnNewData) StartNewDataWatch();
}

// The number of bytes queued for reading, as ClearCommError reports it; this also clears the
// port's error flags. It is 0 when the port is not open or the call fails, and counts above 1000
// raise.
DWORD TTAPILine::BytesAvailable() {
    if (!PortOpen) return 0;
    DWORD errors = 0;
    COMSTAT stat{};
    const DWORD count = ClearCommError(CommHandle, &errors, &stat) ? stat.cbInQue : 0;
    if (count > 1000)
        throw Exception(
            QStringLiteral("It seems that ClearCommError function failed.\rOr you try to get more than 1000 kB."));
    return count;
}

DWORD TTAPILine::ReadPort(void* Buffer, DWORD Count) {
    // Taken once, so the whole transfer uses one handle even if the link changes it meanwhile.
    const HANDLE h = CommHandle;
    if (!PortOpen || h == INVALID_HANDLE_VALUE) return 0;
    auto* p = static_cast<unsigned char*>(Buffer);
    if (Count > 0) std::memset(p, 0, Count);
    // A count of 0 means "read whatever is queued". The buffer must then hold BytesAvailable()
    // bytes, and that part is not zeroed first.
    if (Count == 0) {
        Count = BytesAvailable();
        if (Count == 0) return 0;
    }
    transfer(h, ReadEvent, Count, Timeout, kReadTexts,
             [&](DWORD from, DWORD* n, OVERLAPPED* ov) { return ReadFile(h, p + from, Count - from, n, ov); });
    // Always the full count: a short or failed transfer raises instead.
    return Count;
}

QString TTAPILine::ReadPortText(DWORD Count) {
    if (Count == 0) Count = BytesAvailable();
    if (Count == 0) return QString();
    // Ten spare zero bytes, so the data is always followed by a NUL.
    std::vector<char> buf(size_t(Count) + 10, 0);
    ReadPort(buf.data(), Count);
    // The text stops at the first NUL received. For example, 6 bytes "OK\0abc" give "OK".
    const size_t len = strnlen(buf.data(), Count);
    return fromCp1250(std::string_view(buf.data(), len));
}

bool TTAPILine::WritePort(const void* Data, DWORD Count) {
    const HANDLE h = CommHandle;
    // False only when there is no port; a failed transfer raises. A count of 0 returns true and
    // writes nothing.
    if (!PortOpen || h == INVALID_HANDLE_VALUE) return false;
    const auto* p = static_cast<const unsigned char*>(Data);
    transfer(h, WriteEvent, Count, Timeout, kWriteTexts,
             [&](DWORD from, DWORD* n, OVERLAPPED* ov) { return WriteFile(h, p + from, Count - from, n, ov); });
    return true;
}

bool TTAPILine::WritePortText(const QString& Text) {
    if (Text.isEmpty()) return false;
    Bytes bytes = toCp1250(Text);
    const DWORD length = DWORD(bytes.size());
    // The padding NULs are not sent: only length bytes are written.
    bytes.resize(bytes.size() + 10, '\0');
    return WritePort(bytes.data(), length);
}

QString TTAPILine::CommErrorText(DWORD Errors) {
    // Matches a single flag only; a combination of flags, or an unknown flag, gives an empty text.
    switch (Errors) {
    case CE_RXOVER:
        return QStringLiteral("An input buffer overflow has occurred. There is either no room in the input buffer, or "
                              "a character was received after the end-of-file (EOF) character.");
    case CE_OVERRUN: return QStringLiteral("A character-buffer overrun has occurred. The next character is lost.");
    case CE_RXPARITY: return QStringLiteral("The hardware detected a parity error.");
    case CE_FRAME: return QStringLiteral("The hardware detected a framing error.");
    case CE_BREAK: return QStringLiteral("The hardware detected a break condition.");
    case CE_TXFULL:
        return QStringLiteral("The application tried to transmit a character, but the output buffer was full.");
    case CE_PTO: return QStringLiteral("Windows 95 only: A time-out occurred on a parallel device.");
    case CE_IOE: return QStringLiteral("An I/O error occurred during communications with the device.");
    case CE_DNS: return QStringLiteral("Windows 95 only: A parallel device is not selected.");
    case CE_OOP: return QStringLiteral("Windows 95 only: A parallel device signaled that it is out of paper.");
    case CE_MODE:
        return QStringLiteral("The requested mode is not supported, or the hFile parameter is invalid. If this value "
                              "is specified, it is the only valid error.");
    default: return QString();
    }
}

void TTAPILine::StartNewDataWatch() {
    // The watch is not started here: the dialing window is asked to start it. Nothing is asked
    // while one is running, the port is closed or there is no window.
    if (PortOpen && NewDataThread == nullptr && formDialing)
        QCoreApplication::postEvent(formDialing, new QEvent(QEvent::Type(QEvent::User + WM_NEWDATA_START)));
}

// Waits for and frees every watch still alive; see TNewData::JoinAll.
void TTAPILine::joinWatches() { TNewData::JoinAll(); }
