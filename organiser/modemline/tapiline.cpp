// The line component: construction, line selection, calls and line messages.
#include "tapiline.h"

#include "application.h"
#include "checklineresult.h"
#include "cp1250.h"
#include "exceptions.h"
#include "formdialing.h"
#include "shell/kestrovalog.h"
#include "seam.h"

#include <QLabel>

#include <cstring>
#include <vector>

using namespace plat;

// The constructor refuses a second instance, and the static callback reaches the component only
// through this pointer.
TTAPILine* TAPILineInstance = nullptr;
// The dialing window that the show and hide helpers act on; its own destructor resets it to
// nullptr.
TformDialing* formDialing = nullptr;
// Atomic because it is reached from the watch thread as well as the GUI thread; OpenLine resets
// it.
std::atomic<TNewData*> NewDataThread{nullptr};

namespace {

// No device selected; MakeCall and OpenLine throw while this is the selection.
constexpr DWORD kNoLine = 0xFFFFFFFFu;
constexpr DWORD kDevCapsSize = 1276;
constexpr DWORD kAddressStatusSize = 1088;

// A zeroed, aligned buffer of the given size for a variable-size structure.
template <class T>
struct Buffer {
    // The size is rounded up to whole 32-bit words, so 1276 bytes gives 319 words. The word vector
    // provides zero fill and 4-byte alignment, and dwTotalSize tells TAPI how much room it has.
    explicit Buffer(DWORD size) : words((size + 3) / 4, 0) { get()->dwTotalSize = size; }
    T* get() { return reinterpret_cast<T*>(words.data()); }
    std::vector<std::uint32_t> words;
};

// A stay-on-top window: showing it puts it in front.
void showDialing() {
    if (formDialing) formDialing->show();
}

void hideDialing() {
    if (formDialing) formDialing->hide();
}

// A TAPI result or state as the TAPI header writes it.
QString hex(std::uint32_t v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

} // namespace

// lineInitialize runs before the instance is registered. If it throws, no instance is left behind,
// and callbacks arriving before registration find none and are dropped.
TTAPILine::TTAPILine(QObject* AOwner) : QObject(AOwner) {
    if (TAPILineInstance) throw Exception(QStringLiteral("Komponent TAPILine dla tego procesu już istnieje."));
    const Bytes appName = toCp1250(Application::Title());
    CheckLineResult(lineInitialize(&LineApp, GetModuleHandle(nullptr), &TTAPILine::LineCallback, appName.c_str(),
                                   &FLineDeviceCount));
    ApiVersion = 0;
    FDevIdToInitialize = kNoLine;
    WaitForCall = true;
    Timeout = 20;
    TAPILineInstance = this;
    // Both events are manual-reset and start in the signalled state.
    WriteEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ReadEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    CommHandle = INVALID_HANDLE_VALUE;
    // A window that already exists is reused; ownDialing_ records only the window this component
    // made, so only that one is deleted.
    if (!formDialing) {
        ownDialing_ = new TformDialing(this);
        formDialing = ownDialing_;
    }
    DeviceDirectAccess = false;
    FDirectAccessScript.clear();
    qCDebug(lcKestrovaModem) << "line component registered," << FLineDeviceCount << "line device(s)";
}

TTAPILine::~TTAPILine() {
    // Nothing is dispatched any more: the windows around us are going too.
    destroying_ = true;
    // A failed drop or close is only logged, so the shutdown steps below still run.
    try {
        DropCall();
        CloseLine();
    } catch (const std::exception& e) {
        qCDebug(lcKestrovaModem) << "closing the line on destruction failed:" << e.what();
    } catch (...) {
        qCDebug(lcKestrovaModem) << "closing the line on destruction failed";
    }
    // The watches are joined before lineShutdown and before the event handles are closed.
    joinWatches();
    try {
        // A failed shutdown is shown to the user rather than thrown out of the destructor.
        CheckLineResult(lineShutdown(LineApp));
    } catch (const std::exception& e) {
        Application::ShowException(e);
    }
    CloseHandle(WriteEvent);
    CloseHandle(ReadEvent);
    if (TAPILineInstance == this) TAPILineInstance = nullptr;
    // The program's end may have closed the window already (formDialing is then nullptr).
    if (ownDialing_ && formDialing == ownDialing_) delete ownDialing_;
}

void TTAPILine::raise(const TNotifyEvent& event) {
    if (event) event(this);
}

void TTAPILine::SetPhoneNumber(const QString& Value) {
    if (Value != FPhoneNumber) FPhoneNumber = Value;
}

void TTAPILine::SetDirectAccessScript(const QStringList* Value) {
    // A null list leaves the script unchanged.
    if (Value) FDirectAccessScript = *Value;
}

void TTAPILine::SetDevIdToInitialize(DWORD Value) {
    // Selecting the same device again runs no checks and shows no messages.
    if (Value == FDevIdToInitialize) return;
    const int reason = VerifyUsableLine(Value);
    if (reason == 0) FDevIdToInitialize = Value;
    if (reason == 0) qCDebug(lcKestrovaModem) << "line device" << Value << "accepted";
    else qCDebug(lcKestrovaModem) << "line device" << Value << "refused, reason" << reason;
    // After a refusal the earlier selection stays, and the name shown is the name of whichever
    // device is now selected.
    const DWORD version = NegotiateVersion(FDevIdToInitialize);
    Buffer<LINEDEVCAPS> caps(kDevCapsSize);
    CheckLineResult(lineGetDevCaps(LineApp, FDevIdToInitialize, version, 0, caps.get()));
    if (formDialing) formDialing->ModemName->setText(LineName(caps.get()));
}

// Returns 0 when the line is usable; 1 to 6 mark the failed check in order: no negotiable version,
// no voice bearer, no data-modem media, no make-call feature, line taken by others, and no
// make-call on the address. Any other TAPI error throws.
int TTAPILine::VerifyUsableLine(DWORD DeviceId) {
    const DWORD version = NegotiateVersion(DeviceId);
    if (version == 0) return 1;
    Buffer<LINEDEVCAPS> caps(kDevCapsSize);
    CheckLineResult(lineGetDevCaps(LineApp, DeviceId, version, 0, caps.get()));
    if (!(caps.get()->dwBearerModes & LINEBEARERMODE_VOICE)) {
        ShowMessage(QStringLiteral("VerifyUsableLine: doesn't support LINEBEARERMODE_VOICE"));
        return 2;
    }
    if (!(caps.get()->dwMediaModes & LINEMEDIAMODE_DATAMODEM)) {
        ShowMessage(QStringLiteral("VerifyUsableLine: doesn't support LINEMEDIAMODE_DATAMODEM"));
        return 3;
    }
    if (!(caps.get()->dwLineFeatures & LINEFEATURE_MAKECALL)) {
        ShowMessage(QStringLiteral("VerifyUsableLine: doesn't support LINEFEATURE_MAKECALL"));
        return 4;
    }
    HLINE trial = 0;
    // The trial open asks for no call privileges; it exists only to read the address status.
    const LONG r =
        lineOpen(LineApp, DeviceId, &trial, version, 0, 0, LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_DATAMODEM, nullptr);
    if (r == LINEERR_ALLOCATED) {
        ShowMessage(QStringLiteral(
            "VerifyUsableLine: \r\nLine is already in use by a non-TAPI app or\r\nanother Service Provider."));
        return 5;
    }
    CheckLineResult(r);
    // The trial line is closed on every way out.
    struct Closer {
        HLINE h;
        ~Closer() { lineClose(h); }
    } closer{trial};
    Buffer<LINEADDRESSSTATUS> status(kAddressStatusSize);
    CheckLineResult(lineGetAddressStatus(trial, 0, status.get()));
    if (!(status.get()->dwAddressFeatures & LINEADDRFEATURE_MAKECALL)) {
        ShowMessage(QStringLiteral("VerifyUsableLine: \r\nLine make call feature is not available."));
        return 6;
    }
    return 0;
}

DWORD TTAPILine::NegotiateVersion(DWORD DeviceId) {
    DWORD version = 0;
    LINEEXTENSIONID ext;
    // The low and high versions are equal, so any other version reports incompatibility, which
    // becomes 0 rather than an exception.
    const LONG r = lineNegotiateAPIVersion(LineApp, DeviceId, 0x00010004, 0x00010004, &version, &ext);
    if (r == LINEERR_INCOMPATIBLEAPIVERSION) return 0;
    CheckLineResult(r);
    return version;
}

QString TTAPILine::LineName(const LINEDEVCAPS* DevCaps) {
    if (!DevCaps) return QStringLiteral("Modem niedostępny");
    DWORD size = DevCaps->dwLineNameSize;
    const DWORD offset = DevCaps->dwLineNameOffset;
    if (size != 0 && offset != 0 && DevCaps->dwStringFormat == STRINGFORMAT_ASCII && offset < DevCaps->dwTotalSize) {
        // Never past the end of the caller's buffer.
        size = std::min(size, DevCaps->dwTotalSize - offset);
        Bytes name(reinterpret_cast<const char*>(DevCaps) + offset, size);
        if (name[0] == '\0') return QStringLiteral("Line Name is Empty");
        // The last byte is overwritten with the terminator, so the conversion stops there at the
        // latest.
        name.back() = '\0';
        return fromCp1250(name.c_str());
    }
    return QStringLiteral("Line Unnamed");
}

void TTAPILine::OpenLine() {
    if (FDevIdToInitialize == kNoLine)
        throw Exception(QStringLiteral("TAPILine: Musisz wybrać linię kompatybilną z TAPI"));
    // A line still held from an earlier call is let go, or it would keep
    // the modem busy until the program ends.
    if (LineHandle != 0) {
        qCDebug(lcKestrovaModem) << "line" << LineHandle << "still open: closed first";
        lineClose(LineHandle);
        LineHandle = 0;
    }
    ApiVersion = 0;
    LINEEXTENSIONID ext;
    // The upper bound here is higher than in NegotiateVersion, so the version used for the call
    // can differ from the one used in the checks.
    CheckLineResult(lineNegotiateAPIVersion(LineApp, FDevIdToInitialize, 0x00010004, 0x00020000, &ApiVersion, &ext));
    // Owner and monitor privileges let incoming data-modem calls arrive as LINECALLSTATE_OFFERING.
    CheckLineResult(lineOpen(LineApp, FDevIdToInitialize, &LineHandle, ApiVersion, 0, 0,
                             LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM, nullptr));
    HangUpRequested = false;
    NewDataThread = nullptr;
    qCDebug(lcKestrovaModem) << "line opened: device" << FDevIdToInitialize << "handle" << LineHandle << "version"
                             << hex(ApiVersion);
    raise(OnOpen);
}

bool TTAPILine::MakeCall() {
    if (FDevIdToInitialize == kNoLine)
        throw Exception(QStringLiteral("TAPILine: Musisz wybrać linię kompatybilną z TAPI"));
    if (LineHandle == 0) throw Exception(QStringLiteral("TAPILine: Najpierw musisz otworzyć linię"));
    // Only one make-call request can be pending; its LINE_REPLY in HandleReply clears it.
    if (MakeCallRequest != 0) {
        qCDebug(lcKestrovaModem) << "call not placed: request" << MakeCallRequest << "still pending";
        return false;
    }
    showDialing();
    LINECALLPARAMS params{};
    params.dwTotalSize = sizeof params;
    // In pass-through mode no number is sent, because the script talks to the device directly.
    params.dwBearerMode = DeviceDirectAccess ? LINEBEARERMODE_PASSTHROUGH : LINEBEARERMODE_VOICE;
    params.dwMediaMode = LINEMEDIAMODE_DATAMODEM;
    HangUpRequested = false;
    // The drop of an earlier call may still be on its way: its reply must
    // not hide this call's window nor forget this request.
    DropRequest = 0;
    const Bytes number = toCp1250(FPhoneNumber);
    const LONG r = lineMakeCall(LineHandle, &CallHandle, DeviceDirectAccess ? nullptr : number.c_str(), 0, &params);
    // A non-negative result is an asynchronous request id. Its outcome arrives later as
    // LINE_REPLY, so true means only that the request was accepted.
    if (r >= 0) {
        MakeCallRequest = r;
        qCDebug(lcKestrovaModem) << "call placed to"
                                 << (DeviceDirectAccess ? QStringLiteral("(pass-through)") : FPhoneNumber) << "call"
                                 << CallHandle << "request" << r;
        return true;
    }
    qCDebug(lcKestrovaModem) << "call refused at once:" << hex(std::uint32_t(r));
    CheckLineResult(r);
    return false;
}

void TTAPILine::DropCall() {
    // PortOpen and HangUpRequested are set before the drop, so a CONNECTED state arriving later
    // does not open the port.
    PortOpen = false;
    HangUpRequested = true;
    if (CallHandle != 0) {
        DropRequest = lineDrop(CallHandle, nullptr, 0);
        qCDebug(lcKestrovaModem) << "drop of call" << CallHandle << "requested, request" << DropRequest;
        // Zeroing the handle now means a later IDLE state skips lineDeallocateCall.
        CallHandle = 0;
    } else {
        qCDebug(lcKestrovaModem) << "drop without a call";
    }
    // OnDropCall is raised even when there was no call.
    raise(OnDropCall);
}

void TTAPILine::closePortHandle() {
    // The exchange lets only one caller close the handle, even when the IDLE and DISCONNECTED
    // states both reach this point.
    const HANDLE h = CommHandle.exchange(INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

void TTAPILine::CloseLine() {
    // Queued events are processed before the port and line are closed, except during destruction.
    if (!destroying_) Application::ProcessMessages();
    PortOpen = false;
    const HANDLE h = CommHandle;
    if (h != INVALID_HANDLE_VALUE) {
        // Pending reads and writes are aborted before the handle is closed.
        PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT);
        CloseHandle(h);
        CommHandle = INVALID_HANDLE_VALUE;
    }
    if (FLineDeviceCount != 0) {
        const LONG r = lineClose(LineHandle);
        if (LineHandle != 0)
            qCDebug(lcKestrovaModem) << "line" << LineHandle << "closed, result" << hex(std::uint32_t(r));
        LineHandle = 0;
    }
    raise(OnClose);
}

void TTAPILine::LineCallback(DWORD hDevice, DWORD dwMessage, DWORD, DWORD dwParam1, DWORD dwParam2, DWORD) {
    TTAPILine* self = TAPILineInstance;
    // Messages arriving while no component is registered are dropped.
    if (!self) return;
    // Exceptions of the event handlers go to the standard error box.
    Guarded([&] { self->lineMessage(hDevice, dwMessage, dwParam1, dwParam2); });
}

void TTAPILine::lineMessage(DWORD hDevice, DWORD dwMessage, DWORD dwParam1, DWORD dwParam2) {
    switch (dwMessage) {
    case LINE_CALLSTATE:
        qCDebug(lcKestrovaModem) << "call" << hDevice << "state" << plat::CallStateName(dwParam1) << hex(dwParam1)
                                 << "detail" << hex(dwParam2);
        switch (dwParam1) {
        // If lineDeallocateCall fails, the method returns before the call handle and port are
        // cleared.
        case LINECALLSTATE_IDLE:
            if (CallHandle != 0) {
                try {
                    CheckLineResult(lineDeallocateCall(CallHandle));
                } catch (const std::exception& e) {
                    qCDebug(lcKestrovaModem) << "call" << CallHandle << "not released:" << e.what();
                    ShowMessage(QStringLiteral("Nie można rozłączyć połączenia."));
                    hideDialing();
                    return;
                }
            }
            CallHandle = 0;
            closePortHandle();
            break;
        case LINECALLSTATE_OFFERING:
            // An offer that arrives while a port is open is ignored.
            if (PortOpen) break;
            CallHandle = hDevice;
            raise(OnCallOffering);
            // With WaitForCall the call is answered at once; the answer's reply raises
            // OnCallAnswering in HandleReply.
            if (WaitForCall) {
                showDialing();
                const LONG r = lineAnswer(CallHandle, nullptr, 0);
                if (r >= 0) {
                    AnswerRequest = r;
                } else {
                    qCDebug(lcKestrovaModem) << "answer refused:" << hex(std::uint32_t(r));
                    ShowMessage(QStringLiteral("Nie moża odebrać połączenia."));
                    hideDialing();
                    return;
                }
            }
            break;
        case LINECALLSTATE_BUSY:
            raise(OnBusy);
            hideDialing();
            break;
        case LINECALLSTATE_CONNECTED:
            // CONNECTED is ignored after a hang-up request, with no device selected, or when the
            // port is already open, so a repeated state does not reopen it.
            if (HangUpRequested || FDevIdToInitialize == kNoLine || PortOpen) break;
            try {
                OpenPort();
            } catch (const std::exception& e) {
                qCDebug(lcKestrovaModem) << "the call's port not taken:" << e.what();
                ShowMessage(QStringLiteral("Wystąpił wewnetrzny błąd połączeniaon."));
                hideDialing();
                return;
            }
            // The script runs only in pass-through mode and only when one is set.
            if (DeviceDirectAccess && !FDirectAccessScript.isEmpty()) {
                try {
                    RunDirectAccessScript();
                } catch (const Exception& e) {
                    // A bad answer raises the script error itself; a port
                    // failure leaves it stale, so its own text is shown.
                    qCDebug(lcKestrovaModem) << "script failed:" << e.Message;
                    ShowMessage(e.Message);
                    hideDialing();
                    return;
                } catch (const std::exception& e) {
                    qCDebug(lcKestrovaModem) << "script failed:" << e.what();
                    ShowMessage(LastScriptError);
                    hideDialing();
                    return;
                }
            }
            qCDebug(lcKestrovaModem) << "connected, port" << CommHandle.load();
            // The window is hidden before OnConnection runs.
            hideDialing();
            raise(OnConnection);
            break;
        case LINECALLSTATE_DISCONNECTED:
            closePortHandle();
            raise(OnDisconnect);
            hideDialing();
            break;
        default: break;
        }
        break;
    case LINE_CLOSE:
        qCDebug(lcKestrovaModem) << "line" << hDevice << "closed by the telephony layer";
        // The line handle is left as it is; only the event is raised.
        raise(OnUnexpectedClose);
        break;
    case LINE_REPLY:
        qCDebug(lcKestrovaModem) << "reply to request" << dwParam1 << "result" << hex(dwParam2);
        try {
            // Any failed reply is shown as one dialing error, and the window is hidden.
            HandleReply(dwParam1, dwParam2);
        } catch (const std::exception& e) {
            qCDebug(lcKestrovaModem) << "request" << dwParam1 << "failed:" << e.what();
            ShowMessage(QStringLiteral("Wystąpił błąd przy próbie wybierania."));
            hideDialing();
        }
        break;
    default: break;
    }
}

void TTAPILine::HandleReply(DWORD RequestId, DWORD Result) {
    const LONG id = static_cast<LONG>(RequestId);
    const LONG result = static_cast<LONG>(Result);
    // Each stored id is cleared before its result is checked, so a failed request no longer counts
    // as pending. For example, if MakeCall stored request 5, LINE_REPLY(5, error) clears
    // MakeCallRequest and then throws, and the next MakeCall can proceed.
    if (id == AnswerRequest) {
        AnswerRequest = 0;
        CheckLineResult(result);
        raise(OnCallAnswering);
    }
    if (id == MakeCallRequest) {
        MakeCallRequest = 0;
        CheckLineResult(result);
    }
    // A drop's reply also cancels the answer and make-call requests still recorded, and hides the
    // window whatever its result.
    if (id == DropRequest) {
        AnswerRequest = 0;
        MakeCallRequest = 0;
        DropRequest = 0;
        hideDialing();
        CheckLineResult(result);
    }
}
