// The line component against the simulated modem.
#include "modemline/tapiline.h"

#include "application.h"
#include "exceptions.h"
#include "fakeseam.h"
#include "hayessim.h"
#include "logcapture.h"
#include "modemline/checklineresult.h"
#include "modemline/formdialing.h"
#include "tapiline_peer.h"
#include "tempdir.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace plat;
using testing_support::addModem;
using testing_support::fake;
using testing_support::HayesSim;
using testing_support::pump;
using testing_support::waitUntil;
using Peer = TTAPILinePeer;

namespace {

// The box text the tests expect whenever the chosen device is already held by another program;
// VerifyUsableLine returns 5 alongside it.
const QString kMessage5 =
    QStringLiteral("VerifyUsableLine: \r\nLine is already in use by a non-TAPI app or\r\nanother Service Provider.");

// Runs f and returns the Message of the Exception it throws, or "(nothing)" if it returns
// normally, so each EXPECT_EQ prints readable text on failure; exceptions of other types are not
// caught here and reach gtest.
QString raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message;
    }
    return QStringLiteral("(nothing)");
}

class LineTest : public ::testing::Test {
protected:
    // Saves the global timing table and replaces it with one fixed set for every test, so the
    // waits in pump and waitUntil end in time; a simulator that failed to start stops the test
    // before anything runs.
    void SetUp() override {
        saved = tapiTimings();
        tapiTimings() = TapiTimings{400, 300, 20, 300, 50, 150};
        ASSERT_TRUE(sim.ok());
    }
    void TearDown() override {
        // The component goes first, because its destruction raises OnDropCall and may still use
        // the old timings; pump then lets queued events finish before the timings are restored.
        line.reset();
        pump(20);
        tapiTimings() = saved;
    }
    // Registers the simulator as device 0 unless withModem is false, then builds the component,
    // whose constructor also creates the global formDialing window.
    void create(bool withModem = true) {
        if (withModem) addModem(0, QStringLiteral("Modem testowy"), sim.slavePath());
        line = std::make_unique<TTAPILine>(nullptr);
    }
    // A voice call to number on device 0.
    void dial(const QString& number) {
        // The order matters: MakeCall raises if no device was chosen or the line is not open (see
        // CallsNeedALineAndAnOpenLine).
        line->SetDevIdToInitialize(0);
        line->SetPhoneNumber(number);
        line->OpenLine();
        ASSERT_TRUE(line->MakeCall());
    }
    // Searches every box the fake recorded, in any position, so earlier boxes do not hide the one
    // looked for.
    bool boxShown(const QString& text) const {
        for (const auto& b : fake().boxes)
            if (b.text == text) return true;
        return false;
    }

    testing_support::LockDir locks;
    testing_support::TempRegistry registry;
    // A reference into registry, valid because registry is declared and built before it.
    testing_support::TempDir& dir = registry.store;
    HayesSim sim;
    TapiTimings saved;
    // What the line's events saw. The component outlives the test's body
    // (TearDown destroys it, and its drop raises OnDropCall once more), so
    // its handlers keep their state here, never in the body's locals.
    int drops = 0;
    QObject* dropSender = nullptr;
    // Declared last, so by C++ rules it would be destroyed before sim, registry and locks even
    // without TearDown.
    std::unique_ptr<TTAPILine> line;
};

// --- creation and line selection -----------------------------------------

TEST_F(LineTest, OneComponentPerProcess) {
    // The constructor sets both globals: TAPILineInstance and the dialing window.
    create();
    TformDialing* window = formDialing;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TAPILineInstance, line.get());
    // The second component is a lambda local whose constructor throws, so it never exists and the
    // first keeps both globals unchanged.
    EXPECT_EQ(raised([] { TTAPILine second(nullptr); }),
              QStringLiteral("Komponent TAPILine dla tego procesu już istnieje."));
    EXPECT_EQ(TAPILineInstance, line.get());
    EXPECT_EQ(formDialing, window);
    EXPECT_EQ(line->LineDeviceCount(), 1u);
    dial(QStringLiteral("1")); // the first one still works
    EXPECT_TRUE(sim.waitForCommand("ATDT1;"));
    // Destroying the only component clears both globals, and a new one creates a fresh window.
    line.reset();
    EXPECT_EQ(TAPILineInstance, nullptr);
    EXPECT_EQ(formDialing, nullptr);
    line = std::make_unique<TTAPILine>(nullptr);
    EXPECT_NE(formDialing, nullptr);
}

TEST_F(LineTest, DialingWindowAsLaidOut) {
    create();
    TformDialing* w = formDialing;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wybieranie..."));
    // Size, flags, texts and button geometry are fixed values the window is expected to keep
    // exactly.
    EXPECT_EQ(w->size(), QSize(264, 120));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint); // no close box
    EXPECT_EQ(w->bHangUp->text(), QStringLiteral("Odłącz modem"));
    EXPECT_EQ(w->bHangUp->geometry(), QRect(8, 68, 249, 29));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Po wybraniu numeru naciśnij przycisk Odłącz modem"));
    EXPECT_EQ(w->RxLabel1->text(), QStringLiteral("Kestrova"));
    EXPECT_EQ(w->Image->pixmap().size(), QSize(41, 41));
    EXPECT_TRUE(w->ModemName->text().isEmpty());
    // Image1 is expected to show the application's icon once the window is shown, so the icon is
    // set before show and cleared afterwards.
    QApplication::setWindowIcon(QIcon(TformDialing::TelephonePicture()));
    w->show();
    EXPECT_FALSE(w->Image1->pixmap().isNull()); // the application's icon
    w->hide();
    QApplication::setWindowIcon(QIcon());
}

TEST_F(LineTest, WindowClosedBeforeItsComponentAtTheProgramsEnd) {
    create();
    // Deleting the window clears formDialing; the component must then dial without it and must not
    // delete it again on reset.
    delete formDialing; // as the entry point does with the windows left
    EXPECT_EQ(formDialing, nullptr);
    dial(QStringLiteral("1")); // a call without the window still works
    EXPECT_TRUE(sim.waitForCommand("ATDT1;"));
    line.reset(); // no second deletion
}

TEST_F(LineTest, StartsWithItsDefaults) {
    create();
    EXPECT_TRUE(line->WaitForCall);
    EXPECT_FALSE(line->DeviceDirectAccess);
    // 0xFFFFFFFF is the starting value and the value left after a refused device.
    EXPECT_EQ(line->DevIdToInitialize(), 0xFFFFFFFFu);
    EXPECT_EQ(line->Timeout, 20u);
    EXPECT_TRUE(line->PhoneNumber().isEmpty());
    EXPECT_TRUE(line->DirectAccessScript().isEmpty());
    EXPECT_FALSE(formDialing->isVisible());
    // No port handle exists until a call takes the port.
    EXPECT_EQ(Peer::CommHandle(*line), INVALID_HANDLE_VALUE);
}

TEST_F(LineTest, NoModemIsACountOfZero) {
    create(false);
    EXPECT_EQ(line->LineDeviceCount(), 0u);
}

TEST_F(LineTest, RefusedRegistrationRaisesItsTextAndLeavesNothing) {
    // A corrupt registry file makes construction throw LINEERR_INIFILECORRUPT and leaves neither
    // global set.
    dir.write(QStringLiteral("HKEY_LOCAL_MACHINE.reg"), "garbage\n[[[\n");
    EXPECT_EQ(raised([] { TTAPILine l(nullptr); }), QStringLiteral("TAPI Line: LINEERR_INIFILECORRUPT"));
    EXPECT_EQ(TAPILineInstance, nullptr);
    EXPECT_EQ(formDialing, nullptr);
}

TEST_F(LineTest, AssigningTheCurrentDeviceAgainDoesNothing) {
    create();
    // Assigning the value already held shows no box.
    line->SetDevIdToInitialize(0xFFFFFFFFu); // what loading the stored form does
    EXPECT_TRUE(fake().boxes.empty());
    line->SetDevIdToInitialize(0);
    EXPECT_EQ(line->DevIdToInitialize(), 0u);
    EXPECT_EQ(formDialing->ModemName->text(), QStringLiteral("Modem testowy"));
    formDialing->ModemName->setText(QStringLiteral("x"));
    // After the device is locked, assigning 0 again runs no test. No box appears and the name
    // stays "x", which shows the window was not updated either.
    ASSERT_TRUE(sim.lockByOtherProgram()); // a test would now refuse it
    line->SetDevIdToInitialize(0);
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(formDialing->ModemName->text(), QStringLiteral("x"));
}

TEST_F(LineTest, DeviceHeldByAnotherProgramIsRefused) {
    create();
    ASSERT_TRUE(sim.lockByOtherProgram());
    // A refused first choice raises, shows exactly one box and leaves the id unset.
    EXPECT_EQ(raised([&] { line->SetDevIdToInitialize(0); }), QStringLiteral("TAPI Line: LINEERR_BADDEVICEID"));
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, kMessage5);
    EXPECT_EQ(line->DevIdToInitialize(), 0xFFFFFFFFu);
}

TEST_F(LineTest, RefusedDeviceKeepsTheEarlierChoice) {
    // A second simulator becomes device 1. Locking it makes the switch from device 0 fail. Unlike
    // in DeviceHeldByAnotherProgramIsRefused, the call is not wrapped in raised, so any exception
    // escaping it would fail the test.
    HayesSim other;
    addModem(1, QStringLiteral("Drugi"), other.slavePath());
    create();
    line->SetDevIdToInitialize(0);
    ASSERT_TRUE(other.lockByOtherProgram());
    line->SetDevIdToInitialize(1);
    EXPECT_TRUE(boxShown(kMessage5));
    EXPECT_EQ(line->DevIdToInitialize(), 0u);
    EXPECT_EQ(formDialing->ModemName->text(), QStringLiteral("Modem testowy"));
}

TEST_F(LineTest, MissingDeviceRaisesItsText) {
    // A path that does not exist raises LINEERR_NODEVICE, and the id stays unset.
    addModem(0, QStringLiteral("Nie ma"), QStringLiteral("/nonexistent/ttyACM0"));
    line = std::make_unique<TTAPILine>(nullptr);
    EXPECT_EQ(raised([&] { line->SetDevIdToInitialize(0); }), QStringLiteral("TAPI Line: LINEERR_NODEVICE"));
    EXPECT_EQ(line->DevIdToInitialize(), 0xFFFFFFFFu);
}

TEST_F(LineTest, DevicesInUseLackTheMakeCallFeature) {
    HayesSim other;
    // Device 1 uses the same modem path as device 0. Once device 0 is dialing, verifying device 1
    // returns 6 and the make-call box.
    addModem(1, QStringLiteral("Drugi"), sim.slavePath()); // the same modem twice
    create();
    dial(QStringLiteral("1"));
    EXPECT_EQ(line->VerifyUsableLine(1), 6);
    EXPECT_TRUE(boxShown(QStringLiteral("VerifyUsableLine: \r\nLine make call feature is not available.")));
}

TEST_F(LineTest, LineNames) {
    // A null caps pointer gives the unavailable-modem text.
    EXPECT_EQ(TTAPILine::LineName(nullptr), QStringLiteral("Modem niedostępny"));
    alignas(4) unsigned char buf[64] = {};
    // The 4-byte alignment lets the buffer be read as a LINEDEVCAPS. Each name sits right after
    // the struct, at dwLineNameOffset.
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buf);
    struct Case {
        const char* bytes;
        DWORD size;
        DWORD format;
        const char* name;
    } cases[] = {
        {"Hayes\0", 6, STRINGFORMAT_ASCII, "Hayes"},
        {"ABC", 3, STRINGFORMAT_ASCII, "AB"}, // no terminator of its own: the last one goes
        {"\0", 1, STRINGFORMAT_ASCII, "Line Name is Empty"},
        {"Hayes\0", 6, STRINGFORMAT_BINARY, "Line Unnamed"},
        {"", 0, STRINGFORMAT_ASCII, "Line Unnamed"},
        {"Hayes and more", 40, STRINGFORMAT_ASCII, "Hayes and more"}, // clipped to the buffer
    };
    for (const Case& c : cases) {
        // Clearing the buffer for each case keeps old bytes out. Without it, the "Hayes" left
        // behind would follow "ABC".
        std::memset(buf, 0, sizeof buf);
        caps->dwTotalSize = sizeof buf;
        caps->dwStringFormat = c.format;
        caps->dwLineNameOffset = sizeof(LINEDEVCAPS);
        // Worked case: "ABC" with size 3 gives "AB", because the last byte of the size is dropped
        // as the terminator. Size 0 and the binary format give "Line Unnamed". Size 1 holding only
        // a zero gives "Line Name is Empty". With size 40 the result stops at the copied
        // terminator.
        caps->dwLineNameSize = c.size;
        std::memcpy(buf + sizeof(LINEDEVCAPS), c.bytes,
                    std::min<size_t>(std::strlen(c.bytes) + 1, sizeof buf - sizeof(LINEDEVCAPS)));
        // Streaming c.bytes names the failing case.
        EXPECT_EQ(TTAPILine::LineName(caps), QString::fromUtf8(c.name)) << c.bytes;
    }
}

TEST_F(LineTest, DialingWindowNamesTheDevice) {
    addModem(0, QString(), sim.slavePath(), true);
    addModem(1, QString(), sim.slavePath());
    line = std::make_unique<TTAPILine>(nullptr);
    // The two devices differ only in how they were added. The window shows each device's fallback
    // name.
    line->SetDevIdToInitialize(0);
    EXPECT_EQ(formDialing->ModemName->text(), QStringLiteral("Line Unnamed"));
    line->SetDevIdToInitialize(1);
    EXPECT_EQ(formDialing->ModemName->text(), QStringLiteral("Line Name is Empty"));
    // Plain-text format shows any markup in a device name literally.
    EXPECT_EQ(formDialing->ModemName->textFormat(), Qt::PlainText); // "<b>" in a name is text
}

// --- calls ----------------------------------------------------------------

TEST_F(LineTest, CallsNeedALineAndAnOpenLine) {
    create();
    // Without a chosen device, OpenLine and MakeCall both raise the choose-a-line text. With a
    // device but no open line, MakeCall raises the open-first text, and closing the line returns
    // it to that state. The window is never shown on these paths.
    EXPECT_EQ(raised([&] { line->OpenLine(); }), QStringLiteral("TAPILine: Musisz wybrać linię kompatybilną z TAPI"));
    EXPECT_EQ(raised([&] { line->MakeCall(); }), QStringLiteral("TAPILine: Musisz wybrać linię kompatybilną z TAPI"));
    line->SetDevIdToInitialize(0);
    EXPECT_EQ(raised([&] { line->MakeCall(); }), QStringLiteral("TAPILine: Najpierw musisz otworzyć linię"));
    line->OpenLine();
    line->CloseLine();
    EXPECT_EQ(raised([&] { line->MakeCall(); }), QStringLiteral("TAPILine: Najpierw musisz otworzyć linię"));
    EXPECT_FALSE(formDialing->isVisible());
}

TEST_F(LineTest, SecondMakeCallWhileTheReplyIsPendingDoesNothing) {
    // An empty answer keeps the simulator from replying to ATD, so the make-call request stays
    // pending.
    sim.answer("ATD", "");
    create();
    dial(QStringLiteral("12"));
    EXPECT_TRUE(formDialing->isVisible());
    formDialing->hide();
    // A second MakeCall returns false, does not show the window again and sends no second ATD.
    EXPECT_FALSE(line->MakeCall());
    EXPECT_FALSE(formDialing->isVisible());
    pump(50);
    EXPECT_EQ(sim.count("ATD"), 1);
}

TEST_F(LineTest, NumberThatCouldCarryACommandIsRefused) {
    create();
    line->SetDevIdToInitialize(0);
    // The ';' would let the number carry a further command, so MakeCall raises
    // LINEERR_INVALADDRESS. The window is already shown, the request id stays 0 and nothing
    // reaches the modem.
    line->SetPhoneNumber(QStringLiteral("12;H0"));
    line->OpenLine();
    EXPECT_EQ(raised([&] { line->MakeCall(); }), QStringLiteral("TAPI Line: LINEERR_INVALADDRESS"));
    EXPECT_TRUE(formDialing->isVisible());
    EXPECT_EQ(Peer::MakeCallRequest(*line), 0);
    pump(50);
    EXPECT_EQ(sim.received(), "");
    // After reopening, a plain number dials normally, so the refusal left no pending state behind.
    line->SetPhoneNumber(QStringLiteral("12"));
    line->OpenLine();
    EXPECT_TRUE(line->MakeCall());
    EXPECT_TRUE(sim.waitForCommand("ATDT12;"));
}

TEST_F(LineTest, HangUpButtonDropsTheCallAndHides) {
    create();
    // The handler writes to fixture fields because the component's destruction in TearDown raises
    // this event again.
    line->OnDropCall = [this](QObject* s) {
        dropSender = s;
        ++drops;
    };
    dial(QStringLiteral("0,12"));
    ASSERT_TRUE(sim.waitForCommand("ATDT0,12;"));
    // Waiting until the reply has cleared the make-call request makes the click drop an
    // established call.
    ASSERT_TRUE(waitUntil([&] { return Peer::MakeCallRequest(*line) == 0; }));
    EXPECT_TRUE(formDialing->isVisible()); // dialed: the user takes the handset now
    formDialing->bHangUp->click();
    // One event with the component as sender. Then the window hides, the call handle is cleared,
    // ATH is sent, and the drop request clears when its reply arrives.
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(dropSender, line.get());
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_EQ(Peer::CallHandle(*line), 0u);
    EXPECT_TRUE(sim.waitForCommand("ATH"));
    ASSERT_TRUE(waitUntil([&] { return Peer::DropRequest(*line) == 0; }));
}

TEST_F(LineTest, HangUpButtonWithoutACallStillRaisesTheEventAndSwallowsItsError) {
    create();
    // The handler's exception is swallowed: no box appears and the window still hides. With no
    // call there is no drop request.
    line->OnDropCall = [this](QObject*) {
        ++drops;
        throw Exception(QStringLiteral("zepsute"));
    };
    formDialing->show();
    formDialing->bHangUpClick();
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_EQ(Peer::DropRequest(*line), 0); // no call: nothing dropped
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(LineTest, SwallowedErrorsAreLoggedWithTheirText) {
    // Enabling the debug category lets the capture see how the swallowed error is logged. Each
    // entry carries its context word and the exception text.
    testing_support::LogCapture log(QStringLiteral("kestrova.modem.debug=true"));
    create();
    line->OnDropCall = [this](QObject*) {
        ++drops;
        throw Exception(QStringLiteral("zepsute"));
    };
    formDialing->show();
    formDialing->bHangUpClick();
    EXPECT_TRUE(log.has(QStringLiteral("kestrova.modem"), {QStringLiteral("hang-up"), QStringLiteral("zepsute")}))
        << log.dump();
    // Destruction raises the drop event a second time, so drops reaches 2 and a second entry
    // marked "destruction" appears.
    line.reset(); // its drop raises once more
    EXPECT_EQ(drops, 2);
    EXPECT_TRUE(log.has(QStringLiteral("kestrova.modem"), {QStringLiteral("destruction"), QStringLiteral("zepsute")}))
        << log.dump();
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(LineTest, BusyRaisesOnBusyBeforeTheWindowHides) {
    // With a BUSY reply, OnBusy must run while the window is still visible, and the window hides
    // afterwards.
    sim.answer("ATD", "BUSY");
    create();
    bool visibleInside = false;
    int busy = 0;
    line->OnBusy = [&](QObject*) {
        ++busy;
        visibleInside = formDialing->isVisible();
    };
    dial(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return busy == 1; }));
    EXPECT_TRUE(visibleInside);
    EXPECT_FALSE(formDialing->isVisible());
}

TEST_F(LineTest, SilentModemEndsInTheDialingMessage) {
    // A silent modem ends, once the shortened timings run out, in the fixed dialing-error box with
    // the window hidden.
    sim.answer("ATD", "");
    create();
    dial(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return !fake().boxes.empty(); }));
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("Wystąpił błąd przy próbie wybierania."));
    EXPECT_FALSE(formDialing->isVisible());
    sim.answer("ATD", "OK");
    // A later MakeCall is accepted, so the timed-out request no longer counts as pending.
    line->OpenLine();
    EXPECT_TRUE(line->MakeCall()); // accepted again
}

TEST_F(LineTest, RepliesMatchOnlyTheirOwnRequests) {
    create();
    // The peer sets the three request ids directly. A reply with id 99 matches none of them and
    // changes nothing.
    Peer::AnswerRequest(*line) = 5;
    Peer::MakeCallRequest(*line) = 6;
    Peer::DropRequest(*line) = 7;
    int answered = 0;
    line->OnCallAnswering = [&](QObject*) { ++answered; };
    line->HandleReply(99, 0);
    EXPECT_EQ(Peer::AnswerRequest(*line), 5);
    EXPECT_EQ(Peer::MakeCallRequest(*line), 6);
    EXPECT_EQ(Peer::DropRequest(*line), 7);
    // A failed reply to the make-call id raises its error name and clears that id.
    EXPECT_EQ(raised([&] { line->HandleReply(6, DWORD(LINEERR_OPERATIONFAILED)); }),
              QStringLiteral("TAPI Line: LINEERR_OPERATIONFAILED"));
    EXPECT_EQ(Peer::MakeCallRequest(*line), 0);
    line->HandleReply(5, 0);
    EXPECT_EQ(answered, 1);
    formDialing->show();
    // The drop reply hides the window and leaves both the answer and drop ids at 0.
    line->HandleReply(7, 0);
    EXPECT_EQ(Peer::AnswerRequest(*line), 0);
    EXPECT_EQ(Peer::DropRequest(*line), 0);
    EXPECT_FALSE(formDialing->isVisible());
    // Through the callback a failure becomes the fixed message.
    Peer::MakeCallRequest(*line) = 8;
    formDialing->show();
    Peer::Message(*line, 0, LINE_REPLY, 8, DWORD(LINEERR_CALLUNAVAIL));
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("Wystąpił błąd przy próbie wybierania."));
    EXPECT_FALSE(formDialing->isVisible());
}

TEST_F(LineTest, OfferedCallIsAnsweredOnlyWhenWaitingForCalls) {
    create();
    line->SetDevIdToInitialize(0);
    int offered = 0, answering = 0, connected = 0;
    line->OnCallOffering = [&](QObject*) { ++offered; };
    line->OnCallAnswering = [&](QObject*) { ++answering; };
    line->OnConnection = [&](QObject*) { ++connected; };
    // With WaitForCall false, RING raises only OnCallOffering: no ATA is sent and the window stays
    // hidden. The pump after OpenLine lets the line start listening before RING arrives.
    line->WaitForCall = false;
    line->OpenLine();
    pump(30);
    sim.send("\r\nRING\r\n");
    ASSERT_TRUE(waitUntil([&] { return offered == 1; }));
    pump(50);
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_EQ(sim.count("ATA"), 0);
    line->CloseLine();

    // With WaitForCall true, the second RING raises the offering event again (2 in all), answers
    // once with ATA and connects, taking the port.
    line->WaitForCall = true;
    line->OpenLine();
    pump(30);
    sim.send("\r\nRING\r\n");
    ASSERT_TRUE(waitUntil([&] { return connected == 1; }));
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(answering, 1);
    EXPECT_EQ(sim.count("ATA"), 1);
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_TRUE(Peer::PortOpen(*line)); // a connected call takes the port
}

TEST_F(LineTest, UnpluggedModemClosesTheLineUnexpectedly) {
    create();
    int closed = 0, disconnected = 0;
    line->OnUnexpectedClose = [&](QObject*) { ++closed; };
    line->OnDisconnect = [&](QObject*) { ++disconnected; };
    dial(QStringLiteral("12"));
    ASSERT_TRUE(waitUntil([&] { return Peer::MakeCallRequest(*line) == 0; }));
    // Unplugging after the dial completes raises OnUnexpectedClose and OnDisconnect once each and
    // hides the window.
    sim.unplug();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(disconnected, 1);
    EXPECT_FALSE(formDialing->isVisible());
}

// --- the call's port --------------------------------------------------------

TEST_F(LineTest, CommErrorTexts) {
    // Only the start of each text is checked, so the full wording can change. The value 0, the
    // two-flag combination and 0x20 each give an empty text.
    struct Case {
        DWORD flags;
        const char* start;
    } cases[] = {
        {CE_RXOVER, "An input buffer overflow"},
        {CE_OVERRUN, "A character-buffer overrun"},
        {CE_RXPARITY, "The hardware detected a parity error."},
        {CE_FRAME, "The hardware detected a framing error."},
        {CE_BREAK, "The hardware detected a break condition."},
        {CE_TXFULL, "The application tried to transmit"},
        {CE_PTO, "Windows 95 only: A time-out"},
        {CE_IOE, "An I/O error occurred"},
        {CE_DNS, "Windows 95 only: A parallel device is not selected."},
        {CE_OOP, "Windows 95 only: A parallel device signaled"},
        {CE_MODE, "The requested mode is not supported"},
        {0, ""},
        {CE_FRAME | CE_BREAK, ""},
        {0x20, ""},
    };
    for (const Case& c : cases) {
        const QString t = TTAPILine::CommErrorText(c.flags);
        if (*c.start) EXPECT_TRUE(t.startsWith(QLatin1String(c.start))) << c.flags;
        else EXPECT_TRUE(t.isEmpty()) << c.flags;
    }
}

// With no port, each operation returns zero, empty or false rather than raising.
TEST_F(LineTest, PortOperationsWithoutAPortDoNothing) {
    create();
    char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(line->BytesAvailable(), 0u);
    EXPECT_EQ(line->ReadPort(buf, 4), 0u);
    EXPECT_EQ(line->ReadPortText(0), QString());
    EXPECT_FALSE(line->WritePort("AT", 2));
    EXPECT_FALSE(line->WritePortText(QStringLiteral("AT")));
}

class PortTest : public LineTest {
protected:
    // A pass-through call without a script: connected, the port taken.
    void connect() {
        create();
        line->DeviceDirectAccess = true;
        line->Timeout = 1;
        line->SetDevIdToInitialize(0);
        line->OpenLine();
        ASSERT_TRUE(line->MakeCall());
        ASSERT_TRUE(waitUntil([&] { return Peer::PortOpen(*line); }));
    }
};

TEST_F(PortTest, ReadsAndWritesTheConnectedPort) {
    connect();
    EXPECT_NE(Peer::CommHandle(*line), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(formDialing->isVisible());
    // Zero-length and empty operations do nothing. ATI makes the simulator reply "\r\nOK\r\n": CR,
    // LF, O, K, CR, LF, which is the 6 bytes waited for.
    EXPECT_EQ(line->ReadPortText(0), QString());
    char buf[8];
    EXPECT_EQ(line->ReadPort(buf, 0), 0u);
    EXPECT_FALSE(line->WritePortText(QString()));
    EXPECT_TRUE(line->WritePortText(QStringLiteral("ATI\r\n")));
    ASSERT_TRUE(sim.waitForCommand("ATI"));
    ASSERT_TRUE(waitUntil([&] { return line->BytesAvailable() == 6; }));
    EXPECT_EQ(line->ReadPortText(0), QStringLiteral("\r\nOK\r\n"));
}

TEST_F(PortTest, SilentModemTimesTheReadOut) {
    connect();
    char buf[10];
    // Reading 10 bytes with nothing arriving raises the read-timeout text.
    EXPECT_EQ(raised([&] { line->ReadPort(buf, 10); }), QStringLiteral("Błąd czasu oczkiwania przy operacji odczytu."));
}

TEST_F(PortTest, ReceivedCharactersRaiseOnNewDataOnTheUiThread) {
    QString got;
    QObject* sender = nullptr;
    bool uiThread = false;
    create();
    // The handler reads the port from inside the event. The sender is the window, not the
    // component, and the event runs on the UI thread.
    line->OnNewData = [&](QObject* s) {
        sender = s;
        uiThread = QThread::currentThread() == qApp->thread();
        got += line->ReadPortText(0);
    };
    line->DeviceDirectAccess = true;
    line->SetDevIdToInitialize(0);
    line->OpenLine();
    line->MakeCall();
    ASSERT_TRUE(waitUntil([&] { return NewDataThread != nullptr; }));
    sim.send("hello");
    ASSERT_TRUE(waitUntil([&] { return got == QStringLiteral("hello"); }));
    EXPECT_EQ(sender, formDialing);
    EXPECT_TRUE(uiThread);
    // A second start while the watch runs must not add another watch. DropCall then ends it, so
    // NewDataThread returns to null within the 3000 ms wait.
    line->StartNewDataWatch(); // one watch at a time
    pump(20);
    line->DropCall();
    EXPECT_TRUE(waitUntil([&] { return NewDataThread == nullptr; }, 3000));
}

TEST_F(LineTest, DestroyingTheComponentRaisesItsDropOnceMore) {
    create();
    // Destruction raises OnDropCall even with no call placed.
    line->OnDropCall = [this](QObject*) { ++drops; };
    line.reset();
    EXPECT_EQ(drops, 1);
}

TEST_F(LineTest, FailedDialReleasesTheDeviceAndClosesTheLine) {
    sim.answer("ATD", "NO CARRIER");
    create();
    int closed = 0;
    // The handler closes the line from inside the event. It is cleared after the wait because it
    // captures the local closed, and the component outlives the test body.
    line->OnUnexpectedClose = [this, &closed](QObject*) {
        ++closed;
        line->CloseLine();
    };
    dial(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    line->OnUnexpectedClose = nullptr;
    EXPECT_FALSE(formDialing->isVisible());
    // After NO CARRIER the last command is ATH, the modem is on hook, the lock is released and no
    // box appears.
    EXPECT_EQ(sim.commands().back(), "ATH");
    EXPECT_FALSE(sim.offHook());
    EXPECT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); }));
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(LineTest, LineAnotherProgramLockedIsInUse) {
    create();
    line->SetDevIdToInitialize(0);
    testing_support::OtherProcess other;
    // The lock names another live process, so OpenLine raises LINEERR_ALLOCATED and no line handle
    // is set.
    locks.hold(sim.slavePath(), other.pid());
    EXPECT_EQ(raised([&] { line->OpenLine(); }), QStringLiteral("TAPI Line: LINEERR_ALLOCATED"));
    EXPECT_EQ(Peer::LineHandle(*line), 0u);
    // Testing the device finds it in use.
    EXPECT_EQ(line->VerifyUsableLine(0), 5);
    EXPECT_TRUE(boxShown(kMessage5));
    pump(30);
    EXPECT_EQ(sim.received(), "");
    // The lock file is left as written: the pid right-justified to 10 characters plus a newline,
    // e.g. pid 1234 gives six spaces, "1234" and "\n".
    EXPECT_EQ(locks.content(sim.slavePath()),
              QByteArray::number(qlonglong(other.pid())).rightJustified(10, ' ').toStdString() + "\n");
}

// --- the receive watch and what it outlives -----------------------------------

TEST_F(PortTest, WatchOutlivesTheDialingWindowWithoutTouchingIt) {
    create();
    int got = 0;
    line->OnNewData = [&got](QObject*) { ++got; };
    line->DeviceDirectAccess = true;
    line->SetDevIdToInitialize(0);
    line->OpenLine();
    line->MakeCall();
    ASSERT_TRUE(waitUntil([&] { return NewDataThread != nullptr; }));
    // Data keeps arriving after the window is deleted, but OnNewData is never raised, because its
    // events go through the window.
    delete formDialing; // as the program's end may do before the component goes
    ASSERT_EQ(formDialing, nullptr);
    for (int i = 0; i < 5; ++i) {
        sim.send("data");
        pump(30);
    }
    EXPECT_EQ(got, 0); // the window is gone: nobody to tell
    line->OnNewData = nullptr;
    // Reset ends the watch during destruction: NewDataThread is null as soon as reset returns.
    line.reset();
    EXPECT_EQ(NewDataThread, nullptr);
}

TEST_F(PortTest, DestroyingTheComponentEndsItsWatch) {
    create();
    line->OnNewData = [](QObject*) {};
    line->DeviceDirectAccess = true;
    line->SetDevIdToInitialize(0);
    line->OpenLine();
    line->MakeCall();
    ASSERT_TRUE(waitUntil([&] { return NewDataThread != nullptr; }));
    sim.send("data");
    // The watch is destroyed with data still pending. Further data and pumping afterwards must
    // reach nothing.
    line.reset();
    // Joined, not abandoned: nothing of it runs once the component is gone.
    EXPECT_EQ(NewDataThread, nullptr);
    sim.send("more");
    pump(50);
}

} // namespace
