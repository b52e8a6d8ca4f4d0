#pragma once
// The modem line component: one telephone line through the telephony
// layer, voice or pass-through calls placed and answered, the call's serial
// port, the modem command script with its log, and the receive watch. One
// per process; its dialing window shows while a call is placed.
#include "newdatalink.h"
#include "serial.h"
#include "tapi.h"
#include "tlogfile.h"
#include "tnewdata.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class TformDialing;
class TNewData;
class TTAPILine;

using TNotifyEvent = std::function<void(QObject* Sender)>;

// Messages of the dialing window, posted as Qt events of type
// QEvent::User + the message number.
constexpr int WM_USER = 0x0400;
constexpr int WM_NEWDATA_START = WM_USER + 777; // starts the receive watch
constexpr int WM_NEWDATA = WM_USER + 778;       // characters have arrived

// The one component of the process, or nullptr.
extern TTAPILine* TAPILineInstance;
// The one dialing window, or nullptr.
extern TformDialing* formDialing;
// The running receive watch, or nullptr (the watch clears it from its own thread).
extern std::atomic<TNewData*> NewDataThread;

class TTAPILine : public QObject {
public:
    // Create: raises when the process already has a component, or the
    // telephony layer's text when it refuses the registration.
    explicit TTAPILine(QObject* AOwner);
    // Destroy: drops the call, closes the line, ends the registration.
    ~TTAPILine() override;

    // Published properties.
    bool WaitForCall = true;
    bool DeviceDirectAccess = false;
    const QString& PhoneNumber() const { return FPhoneNumber; }
    void SetPhoneNumber(const QString& Value);
    plat::DWORD DevIdToInitialize() const { return FDevIdToInitialize; }
    void SetDevIdToInitialize(plat::DWORD Value);
    QStringList& DirectAccessScript() { return FDirectAccessScript; }
    void SetDirectAccessScript(const QStringList* Value);
    QString DirectAccessLogFile;
    plat::DWORD Timeout = 20; // seconds one serial read or write may wait

    TNotifyEvent OnConnection;
    TNotifyEvent OnCallOffering;
    TNotifyEvent OnCallAnswering;
    TNotifyEvent OnDisconnect;
    TNotifyEvent OnBusy;
    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TNotifyEvent OnDropCall;
    TNotifyEvent OnUnexpectedClose;
    TNotifyEvent OnNewData; // Sender: the dialing window

    // Line devices the telephony layer reported at Create; 0 = no modem.
    plat::DWORD LineDeviceCount() const { return FLineDeviceCount; }

    // Line selection: 0 when the device can dial, else the reason (1..6).
    int VerifyUsableLine(plat::DWORD DeviceId);
    // The version agreed for exactly 1.4, or 0.
    plat::DWORD NegotiateVersion(plat::DWORD DeviceId);
    static QString LineName(const plat::LINEDEVCAPS* DevCaps);

    // Calls.
    void OpenLine();
    // False while an earlier make-call request is pending.
    bool MakeCall();
    void DropCall();
    void CloseLine();
    static void LineCallback(plat::DWORD hDevice, plat::DWORD dwMessage, plat::DWORD dwCallbackInstance,
                             plat::DWORD dwParam1, plat::DWORD dwParam2, plat::DWORD dwParam3);
    void HandleReply(plat::DWORD RequestId, plat::DWORD Result);

    // The call's serial port.
    void OpenPort();
    plat::DWORD BytesAvailable();
    plat::DWORD ReadPort(void* Buffer, plat::DWORD Count);
    QString ReadPortText(plat::DWORD Count);
    bool WritePort(const void* Data, plat::DWORD Count);
    bool WritePortText(const QString& Text);
    static QString CommErrorText(plat::DWORD Errors);
    void StartNewDataWatch();

    // The modem command script of a pass-through call.
    void RunDirectAccessScript();

private:
    friend class TNewData;
    friend class TformDialing;
    friend struct TTAPILinePeer; // tests

    void lineMessage(plat::DWORD hDevice, plat::DWORD dwMessage, plat::DWORD dwParam1, plat::DWORD dwParam2);
    void raise(const TNotifyEvent& event);
    void closePortHandle();
    // Waits for the watch threads to end, and frees them.
    static void joinWatches();

    QString FPhoneNumber;
    plat::DWORD FDevIdToInitialize = 0xFFFFFFFFu;
    QStringList FDirectAccessScript;

    QString LastScriptError;
    plat::HLINEAPP LineApp = 0;
    plat::HANDLE WriteEvent = 0;
    plat::HANDLE ReadEvent = 0;
    plat::LONG AnswerRequest = 0;
    plat::LONG MakeCallRequest = 0;
    plat::LONG DropRequest = 0;
    plat::HLINE LineHandle = 0;
    plat::HCALL CallHandle = 0;
    bool HangUpRequested = false;
    plat::DWORD ApiVersion = 0;
    plat::DWORD FLineDeviceCount = 0;
    // Read by the receive watch as well, through the link it holds.
    std::shared_ptr<NewDataLink> link_ = std::make_shared<NewDataLink>();
    std::atomic<bool>& PortOpen = link_->PortOpen;
    std::atomic<plat::HANDLE>& CommHandle = link_->CommHandle;

    TformDialing* ownDialing_ = nullptr;
    bool destroying_ = false;
};
