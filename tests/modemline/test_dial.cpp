// The main window's dial entry and quick-dial items with the modem line.
#include "application.h"
#include "fakeseam.h"
#include "hayessim.h"
#include "logcapture.h"
#include "logging.h"
#include "modemline/formdialing.h"
#include "modemline/tapiline.h"
#include "shell/kestrovalog.h"
#include "shell/unit_main.h"
#include "tapiline_peer.h"
#include "tempdir.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace plat;
using testing_support::addModem;
using testing_support::fake;
using testing_support::HayesSim;
using testing_support::LogCapture;
using testing_support::pump;
using testing_support::TempDir;
using testing_support::waitUntil;
using Peer = TTAPILinePeer;

namespace {

// The exact no-modem message; it also comes up when a second dial is attempted while a call's
// window is shown.
const QString kNoModem = QStringLiteral("W tym komputerze nie zainstalowano modemu!");

// Members are built in declaration order, so the temporary folders, the lock folder and the
// registry store exist before the simulated modem, and all of them before start() registers the
// modem's slave path.
class Dialing : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the fake seam's program folder and program file into this test's temporary
        // folder.
        fake().programFolder = folder.folder();
        fake().programFile = folder.file(QStringLiteral("Kestrova"));
        // The line's timings are global: the current ones are saved and put back in TearDown, and
        // short ones are used meanwhile.
        saved = tapiTimings();
        tapiTimings() = TapiTimings{400, 300, 20, 300, 50, 150};
        // Without a pseudo-terminal master the modem cannot be reached, so setup stops here.
        ASSERT_TRUE(sim.ok());
    }
    void TearDown() override {
        // The window goes first and the event loop runs briefly, so queued line events are handled
        // before the timings are restored.
        delete main;
        pump(20);
        tapiTimings() = saved;
    }
    // Registers the simulated modem as key 0 unless withModem is false, then builds the main
    // window, whose line component must exist; beeps and boxes from construction are discarded so
    // each test sees only its own.
    void start(bool withModem = true) {
        if (withModem) addModem(0, QStringLiteral("Modem"), sim.slavePath());
        main = new TForm_Main;
        ASSERT_NE(main->TAPILine1, nullptr);
        fake().beeps.clear();
        fake().boxes.clear();
    }
    TTAPILine& line() { return *main->TAPILine1; }
    // A dial as the menu starts it: an error goes to the standard error box.
    void dial(const QString& number) {
        // Tests that expect the line to refuse use this; a direct Dzwon call would let the
        // exception leave the test.
        Guarded([&] { main->Dzwon(number); });
    }
    // The user presses "Odłącz modem"; the line is closed through the drop event.
    void hangUp() {
        formDialing->bHangUp->click();
        // The click closes the line at once: the handle is already zero before the modem has
        // answered anything.
        EXPECT_EQ(Peer::LineHandle(line()), 0u);
        // A dial still running is broken off first: the modem's answer comes through the event loop.
        // (Under load the short test time-out can break the dial first and
        // send one hang-up of its own.)
        ASSERT_TRUE(waitUntil([&] { return sim.count("ATH") >= 1; }, 15000)) << sim.count("ATH");
        // Once ATH has arrived the dialing window must already be gone; the short pump lets the
        // rest of the hang-up finish before the next step.
        EXPECT_FALSE(formDialing->isVisible());
        pump(50);
    }
    // Object names of the popup menu's visible actions, in menu order.
    std::vector<QString> visibleItems() const {
        std::vector<QString> out;
        for (QAction* a : main->PopupMenu1->actions())
            if (a->isVisible()) out.push_back(a->objectName());
        return out;
    }

    TempDir folder;
    // Keeps the test's own lock folder in force for the whole test, so lock files of the slave
    // device land where hold() and held() look.
    testing_support::LockDir locks;
    // Temporary registry store that the modem keys are written into.
    testing_support::TempRegistry registry;
    HayesSim sim;
    // Timings in force before SetUp, put back in TearDown.
    TapiTimings saved;
    // Owned by the test: null until start(), deleted in TearDown.
    TForm_Main* main = nullptr;
};

// The stored settings: waiting for calls, no direct access, a timeout of 5, and the device id
// 0xFFFFFFFF it keeps while no device has been accepted (a dial sets 0); only the busy, drop and
// unexpected-close handlers are set.
TEST_F(Dialing, TheLineIsPlacedOnTheMainWindowAsStored) {
    start();
    TTAPILine& l = line();
    EXPECT_EQ(l.objectName(), QStringLiteral("TAPILine1"));
    EXPECT_EQ(l.parent(), main);
    EXPECT_TRUE(l.WaitForCall);
    EXPECT_FALSE(l.DeviceDirectAccess);
    EXPECT_EQ(l.DevIdToInitialize(), 0xFFFFFFFFu);
    EXPECT_EQ(l.Timeout, 5u);
    EXPECT_TRUE(l.OnBusy && l.OnDropCall && l.OnUnexpectedClose);
    EXPECT_FALSE(l.OnConnection || l.OnDisconnect || l.OnOpen || l.OnClose || l.OnNewData || l.OnCallOffering);
    EXPECT_TRUE(fake().boxes.empty()); // no device test at start
}

// Each case gives the number as typed, as the line stores it, and the command the modem gets. A
// leading 0 gets a pause comma ("012" becomes "0,12", "0" becomes "0,"), one already there is not
// doubled, and a leading blank stops it; the command keeps digits and commas only, between "ATDT"
// and ";".
TEST_F(Dialing, NumbersAsDialed) {
    struct Case {
        const char* number;
        const char* phone;
        const char* command;
    } cases[] = {
        {"012", "0,12", "ATDT0,12;"},
        {"0,12", "0,12", "ATDT0,12;"},
        {"12", "12", "ATDT12;"},
        {"0", "0,", "ATDT0,;"},
        {" 012", " 012", "ATDT012;"}, // the blank stays in the number; the modem gets digits only
        {"0 22 (123) 45-67", "0, 22 (123) 45-67",
         "ATDT0,22123456"
         "7;"},
    };
    start();
    for (const Case& c : cases) {
        // Clearing the modem's record makes commands().back() the dial of this case; hangUp() has
        // closed the line of the one before.
        sim.clear();
        main->Dzwon(QString::fromLatin1(c.number));
        EXPECT_EQ(line().PhoneNumber(), QString::fromLatin1(c.phone)) << c.number;
        // Dialing switches the line from waiting for calls to device 0.
        EXPECT_FALSE(line().WaitForCall);
        EXPECT_EQ(line().DevIdToInitialize(), 0u);
        EXPECT_TRUE(formDialing->isVisible());
        // Waits up to the default 3 s for the dial command to reach the modem.
        ASSERT_TRUE(sim.waitForCommand("ATD")) << c.number;
        EXPECT_EQ(sim.commands().back(), c.command);
        hangUp();
    }
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_TRUE(fake().beeps.empty());
}

// Empty and whitespace-only numbers, tab and CR included, each give one exclamation beep and
// nothing else: no box, no window, not a byte to the modem.
TEST_F(Dialing, EmptyNumberOnlyBeeps) {
    start();
    for (const char* number : {"", "   ", "\t \r"}) {
        fake().beeps.clear();
        main->Dzwon(QString::fromLatin1(number));
        EXPECT_EQ(fake().beeps, std::vector<unsigned>{MB_ICONEXCLAMATION}) << number;
    }
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_FALSE(formDialing->isVisible());
    pump(30);
    EXPECT_EQ(sim.received(), "");
}

// Without a modem the no-modem box comes before any check of the number: even the empty number
// gets it, with a single beep and the "Błąd!" caption.
TEST_F(Dialing, WithoutAModemTheMessageComesFirst) {
    start(false);
    for (const char* number : {"", "123"}) {
        fake().beeps.clear();
        fake().boxes.clear();
        main->Dzwon(QString::fromLatin1(number));
        EXPECT_EQ(fake().beeps, std::vector<unsigned>{MB_ICONEXCLAMATION});
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].text, kNoModem);
        EXPECT_EQ(fake().boxes[0].caption, QStringLiteral("Błąd!"));
        EXPECT_EQ(fake().boxes[0].flags, 0x30u);
    }
}

// A second Dzwon while the first call's window shows is refused with the no-modem box; the modem
// sees only the setup command and the first dial, and the stored number stays "12".
TEST_F(Dialing, WhileTheDialingWindowShowsTheRunningCallIsLeftAlone) {
    start();
    main->Dzwon(QStringLiteral("12"));
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    main->Dzwon(QStringLiteral("34"));
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{MB_ICONEXCLAMATION});
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, kNoModem);
    pump(50);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"ATE0Q0V1", "ATDT12;"}));
    EXPECT_EQ(line().PhoneNumber(), QStringLiteral("12"));
    hangUp();
}

// The modem stays silent on ATDT12, so the hang-up click lands while that dial is still waiting,
// and the second Dzwon comes while the modem is still hanging up.
TEST_F(Dialing, DialRightAfterAHangUpKeepsItsWindow) {
    sim.answer("ATDT12", ""); // the first dial is broken off before the modem answers
    start();
    main->Dzwon(QStringLiteral("12"));
    ASSERT_TRUE(sim.waitForCommand("ATDT12;"));
    formDialing->bHangUp->click();
    main->Dzwon(QStringLiteral("34")); // while the modem still hangs up
    ASSERT_TRUE(waitUntil([&] { return sim.count("ATDT34;") == 1; }));
    // Waits until the second dial's request is no longer pending, then pumps so late events of the
    // first call can arrive.
    ASSERT_TRUE(waitUntil([&] { return Peer::MakeCallRequest(line()) == 0; }));
    pump(50);
    // The earlier call's drop reply must not hide the window of this one.
    EXPECT_TRUE(formDialing->isVisible());
    EXPECT_TRUE(fake().boxes.empty());
    // Without clearing, the first call's ATH would already satisfy hangUp()'s count.
    sim.clear();
    hangUp();
}

// BUSY closes the line by itself, with no window left and no box; the answer is then set back to
// OK and a new dial must work on the same component.
TEST_F(Dialing, BusyNumberClosesTheLineAndTheNextDialWorks) {
    sim.answer("ATD", "BUSY");
    start();
    main->Dzwon(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return Peer::LineHandle(line()) == 0; }));
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_TRUE(fake().boxes.empty());
    sim.answer("ATD", "OK");
    sim.clear();
    main->Dzwon(QStringLiteral("6"));
    ASSERT_TRUE(sim.waitForCommand("ATDT6;"));
    hangUp();
}

// Closing the master side after the dial has been accepted must close the line and hide the window
// without any action by the user.
TEST_F(Dialing, UnpluggedModemClosesTheLine) {
    start();
    main->Dzwon(QStringLiteral("5"));
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    // The unplug waits until the dial request is no longer pending, so it hits an established call
    // rather than the dial itself.
    ASSERT_TRUE(waitUntil([&] { return Peer::MakeCallRequest(line()) == 0; }));
    sim.unplug();
    ASSERT_TRUE(waitUntil([&] { return Peer::LineHandle(line()) == 0; }));
    EXPECT_FALSE(formDialing->isVisible());
}

// An entry's item shows once it has a name, even a single blank, and is enabled only with a
// number; the menu must start with Pomoc1 and N4, the items MI2 and MI5 in index order, then N2.
TEST_F(Dialing, QuickDialItemsForTheNamedEntries) {
    start();
    main->SzybkieNazwy[2] = QStringLiteral("Jan");
    main->SzybkieTelefony[2] = QStringLiteral("012");
    main->SzybkieNazwy[5] = QStringLiteral(" "); // a blank counts as a name
    main->Buduj_Menu();
    const std::vector<QString> shown = visibleItems();
    const std::vector<QString> expected = {QStringLiteral("Pomoc1"), QStringLiteral("N4"), QStringLiteral("MI2"),
                                           QStringLiteral("MI5"), QStringLiteral("N2")};
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<QString>(shown.begin(), shown.begin() + 5), expected);
    // The caption is the name and the tool tip the number.
    EXPECT_EQ(main->MI[2]->text(), QStringLiteral("Jan"));
    EXPECT_EQ(main->MI[2]->toolTip(), QStringLiteral("012"));
    EXPECT_TRUE(main->MI[2]->isEnabled());
    EXPECT_FALSE(main->MI[5]->isEnabled()); // a name without a number

    main->SzybkieTelefony[5] = QStringLiteral("44");
    // PopupMenu1Popup brings the enabled state and tool tip up to date from the numbers without
    // Buduj_Menu.
    main->PopupMenu1Popup();
    EXPECT_TRUE(main->MI[5]->isEnabled());
    EXPECT_EQ(main->MI[5]->toolTip(), QStringLiteral("44"));
    main->SzybkieTelefony[5].clear();
    main->Buduj_Menu();
    EXPECT_FALSE(main->MI[5]->isEnabled());
    EXPECT_TRUE(main->MI[5]->toolTip().isEmpty());

    // The hint holds the number, never the caption (an empty tool tip reads as the caption).
    main->SzybkieNazwy[7] = QStringLiteral("Ola");
    main->SzybkieTelefony[7] = QStringLiteral("77");
    main->Buduj_Menu();
    // The number is also stored in the "Hint" property of the item.
    EXPECT_EQ(main->MI[7]->property("Hint").toString(), QStringLiteral("77"));
    EXPECT_EQ(main->MI[2]->property("Hint").toString(), QStringLiteral("012"));
    main->SzybkieTelefony[7].clear();
    main->Buduj_Menu();
    EXPECT_FALSE(main->MI[7]->isEnabled());
    EXPECT_TRUE(main->MI[7]->property("Hint").toString().isEmpty());
    // Entry 7 is cleared again so only entries 2 and 5 remain for the last check.
    main->SzybkieNazwy[7].clear();

    main->SzybkieNazwy[2].clear();
    main->SzybkieNazwy[5].clear();
    main->Buduj_Menu();
    // With no named entry left, N4 and every item 1 to 8 are hidden.
    EXPECT_FALSE(main->N4->isVisible());
    for (int k = 1; k <= 8; ++k) EXPECT_FALSE(main->MI[k]->isVisible()) << k;
}

// Without a registered modem, entries with both names and numbers still show no item and no N4.
TEST_F(Dialing, WithoutAModemNoQuickDialItems) {
    start(false);
    for (int k = 1; k <= 8; ++k) {
        main->SzybkieNazwy[k] = QStringLiteral("Osoba %1").arg(k);
        main->SzybkieTelefony[k] = QString::number(k);
    }
    main->Buduj_Menu();
    EXPECT_FALSE(main->N4->isVisible());
    for (int k = 1; k <= 8; ++k) EXPECT_FALSE(main->MI[k]->isVisible()) << k;
}

// Triggering the item dials its number through the same path as Dzwon, the leading 0 getting its
// pause.
TEST_F(Dialing, QuickDialItemDialsItsHint) {
    start();
    main->SzybkieNazwy[3] = QStringLiteral("Biuro");
    main->SzybkieTelefony[3] = QStringLiteral("0221234567");
    main->Buduj_Menu();
    main->MI[3]->trigger();
    EXPECT_EQ(line().PhoneNumber(), QStringLiteral("0,221234567"));
    ASSERT_TRUE(sim.waitForCommand("ATDT0,221234567;"));
    hangUp();
}

// A ";" followed by more commands is refused with LINEERR_INVALADDRESS, yet the dialing window has
// already opened; hanging up there closes the line without a byte reaching the modem.
TEST_F(Dialing, NumberWithACommandIsRefusedAndTheWindowClosesTheLine) {
    start();
    main->SzybkieNazwy[1] = QStringLiteral("Zły");
    main->SzybkieTelefony[1] = QStringLiteral("12;ATZ");
    main->Buduj_Menu();
    main->MI[1]->trigger(); // the error reaches the standard error box
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_TRUE(fake().boxes[0].text.startsWith(QStringLiteral("TAPI Line: LINEERR_INVALADDRESS")));
    EXPECT_TRUE(formDialing->isVisible());
    formDialing->bHangUp->click();
    EXPECT_EQ(Peer::LineHandle(line()), 0u);
    pump(30);
    EXPECT_EQ(sim.received(), "");
}

} // namespace

namespace {

// The modem key points at a device path that does not exist: the entry still shows, but dialing
// reports LINEERR_NODEVICE, opens no window and leaves the device id and line handle unset.
TEST_F(Dialing, ModemWhoseDeviceIsMissingShowsTheLineError) {
    addModem(0, QStringLiteral("Odłączony"), QStringLiteral("/nonexistent/ttyACM0"));
    // start(false), since key 0 was written just above.
    start(false);
    main->SzybkieNazwy[1] = QStringLiteral("Dom");
    main->SzybkieTelefony[1] = QStringLiteral("12");
    main->Buduj_Menu();
    EXPECT_TRUE(main->MI[1]->isVisible()); // the modem is listed
    main->MI[1]->trigger();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("TAPI Line: LINEERR_NODEVICE."));
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_EQ(line().DevIdToInitialize(), 0xFFFFFFFFu);
    EXPECT_EQ(Peer::LineHandle(line()), 0u);
}

// The line sends ATE0Q0V1 before dialing, so a modem left with numeric codes, with answers off, or
// both, still dials; Q1 is tried with V1 and with V0, and each time the window stays open without
// a box.
TEST_F(Dialing, ModemLeftInNumericOrQuietModeStillDials) {
    struct Case {
        const char* name;
        bool verbose, quiet;
    } cases[] = {{"V0", false, false}, {"Q1", true, true}, {"V0 Q1", false, true}};
    start();
    for (const Case& c : cases) {
        sim.clear();
        sim.setVerbose(c.verbose);
        sim.setQuiet(c.quiet);
        main->Dzwon(QStringLiteral("0221234567"));
        ASSERT_TRUE(sim.waitForCommand("ATDT0,221234567;")) << c.name;
        EXPECT_EQ(sim.commands().front(), "ATE0Q0V1") << c.name;
        ASSERT_TRUE(waitUntil([&] { return Peer::MakeCallRequest(line()) == 0; })) << c.name;
        EXPECT_TRUE(formDialing->isVisible()) << c.name; // dialed: the user takes the handset
        EXPECT_TRUE(fake().boxes.empty()) << c.name;
        hangUp();
        // The next case opens the device again, so the lock file must be gone first.
        ASSERT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); })) << c.name;
    }
}

// NO CARRIER, ERROR, NO DIALTONE and silence each end with ATH as the last command, the modem on
// hook, the line closed and the lock released; only silence also shows a box. A good dial
// afterwards shows the component still works.
TEST_F(Dialing, FailedDialHangsUpAndTheLineIsClosed) {
    struct Case {
        const char* reply;
        bool message;
    } cases[] = {{"NO CARRIER", false}, {"ERROR", false}, {"NO DIALTONE", false}, {"", true}};
    start();
    for (const Case& c : cases) {
        sim.clear();
        fake().boxes.clear();
        sim.answer("ATD", c.reply);
        main->Dzwon(QStringLiteral("5"));
        ASSERT_TRUE(waitUntil([&] { return Peer::LineHandle(line()) == 0; })) << c.reply;
        EXPECT_FALSE(formDialing->isVisible()) << c.reply;
        EXPECT_EQ(sim.commands().back(), "ATH") << c.reply;
        EXPECT_FALSE(sim.offHook()) << c.reply;
        EXPECT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); })) << c.reply;
        // No answer at all is the one the user is told of.
        EXPECT_EQ(fake().boxes.size(), c.message ? 1u : 0u) << c.reply;
    }
    sim.answer("ATD", "OK");
    sim.clear();
    main->Dzwon(QStringLiteral("6"));
    ASSERT_TRUE(sim.waitForCommand("ATDT6;"));
    hangUp();
}

// A first dial takes the lock and gives it back; then a lock written for a live other process
// makes the next dial fail with LINEERR_ALLOCATED, nothing is sent, and the foreign lock stays.
TEST_F(Dialing, LineAnotherProgramUsesIsRefused) {
    testing_support::OtherProcess other;
    start();
    main->Dzwon(QStringLiteral("5")); // device 0 accepted while it was free
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    hangUp();
    ASSERT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); }));
    // The lock carries the id of a process that lives as long as other.
    locks.hold(sim.slavePath(), other.pid());
    sim.clear();
    fake().boxes.clear();
    dial(QStringLiteral("6"));
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("TAPI Line: LINEERR_ALLOCATED."));
    EXPECT_EQ(Peer::LineHandle(line()), 0u);
    pump(50);
    EXPECT_EQ(sim.received(), "");
    EXPECT_TRUE(locks.held(sim.slavePath()));
}

// With the foreign lock there before the first dial, the device check itself refuses the line with
// its own text, and the device id stays unset.
TEST_F(Dialing, FirstDialOnALockedLineShowsTheLineInUse) {
    testing_support::OtherProcess other;
    locks.hold(sim.slavePath(), other.pid());
    start();
    dial(QStringLiteral("5"));
    ASSERT_GE(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text,
              QStringLiteral(
                  "VerifyUsableLine: \r\nLine is already in use by a non-TAPI app or\r\nanother Service Provider."));
    EXPECT_EQ(line().DevIdToInitialize(), 0xFFFFFFFFu);
    pump(50);
    EXPECT_EQ(sim.received(), "");
}

// One digit more than the accepted number, 41 characters with "ATDT", is refused with
// LINEERR_INVALADDRESS before anything is sent.
TEST_F(Dialing, TooLongANumberIsRefused) {
    start();
    main->Dzwon(QStringLiteral(
        "0 22 123 45 67 89 01 23 45 67 89 01 23 45 67 89 012")); // 35 digits and the pause: 40 with "ATDT"
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    EXPECT_TRUE(fake().boxes.empty());
    hangUp();
    sim.clear();
    dial(QStringLiteral("0 22 123 45 67 89 01 23 45 67 89 01 23 45 67 89 0123"));
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_TRUE(fake().boxes[0].text.startsWith(QStringLiteral("TAPI Line: LINEERR_INVALADDRESS")));
    // The dialing window opened anyway, so it is closed by hand.
    formDialing->bHangUp->click();
    pump(50);
    EXPECT_EQ(sim.received(), "");
}

// The letters a to d are upper-cased, and * and # kept.
TEST_F(Dialing, DtmfLettersAreDialed) {
    start();
    main->Dzwon(QStringLiteral("12aB*C#d"));
    ASSERT_TRUE(sim.waitForCommand("ATD"));
    EXPECT_EQ(sim.commands().back(), "ATDT12AB*C#D;");
    hangUp();
}

} // namespace

namespace {

// --- diagnostics ------------------------------------------------------------

const QString kModem = QStringLiteral("kestrova.modem");
// Logging categories of the line component, the telephony layer and the serial layer, as
// LogCapture::has matches them.
const QString kTapi = QStringLiteral("platform.tapi");
const QString kSerial = QStringLiteral("platform.serial");

// With debug output of all three categories on, a busy call, a call the user hangs up and a
// refused lock are each traced; sent commands appear with their CR written as the two characters
// \r, answers without it.
TEST_F(Dialing, TheModemDialogueIsLoggedWhenAskedFor) {
    LogCapture log(QStringLiteral("kestrova.modem.debug=true\nplatform.tapi.debug=true\nplatform.serial.debug=true"));
    // Created before anything else, so its id is of a live process when its lock is written at the
    // end.
    testing_support::OtherProcess other;
    sim.answer("ATD", "BUSY");
    start();
    main->Dzwon(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return Peer::LineHandle(line()) == 0; }));
    ASSERT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); }));
    // Commands sent and answers received, with the modem's phases and the call's states.
    EXPECT_TRUE(log.has(kTapi, {"-> ATE0Q0V1\\r"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"<- OK"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"-> ATDT5;\\r"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"<- BUSY"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"phase", "Dialing"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"state BUSY"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"hang-up: ATH"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"-> ATH\\r"})) << log.dump();
    // The line component's side.
    EXPECT_TRUE(log.has(kModem, {"line device 0 accepted"})) << log.dump();
    EXPECT_TRUE(log.has(kModem, {"line opened"})) << log.dump();
    EXPECT_TRUE(log.has(kModem, {"call placed to", "\"5\""})) << log.dump();
    EXPECT_TRUE(log.has(kModem, {"state BUSY"})) << log.dump();
    EXPECT_TRUE(log.has(kModem, {"closed"})) << log.dump();
    // The lock file taken and given back.
    EXPECT_TRUE(log.has(kSerial, {"lock file", "taken"})) << log.dump();
    EXPECT_TRUE(log.has(kSerial, {"lock file", "removed"})) << log.dump();

    // A call the user hangs up.
    sim.answer("ATD", "OK");
    sim.clear();
    main->Dzwon(QStringLiteral("6"));
    ASSERT_TRUE(sim.waitForCommand("ATDT6;"));
    ASSERT_TRUE(waitUntil([&] { return Peer::MakeCallRequest(line()) == 0; }));
    hangUp();
    EXPECT_TRUE(log.has(kModem, {"hang-up pressed"})) << log.dump();
    EXPECT_TRUE(log.has(kModem, {"drop of call"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"-> ATDT6;\\r"})) << log.dump();

    // Another program's lock: the reason the line was refused.
    ASSERT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); }));
    locks.hold(sim.slavePath(), other.pid());
    fake().boxes.clear();
    dial(QStringLiteral("7"));
    ASSERT_EQ(fake().boxes.size(), 1u);
    // The serial layer names the id of the holding process.
    EXPECT_TRUE(log.has(kSerial, {"held by process", QString::number(other.pid()), "in use"})) << log.dump();
    EXPECT_TRUE(log.has(kTapi, {"not opened", "lock file"})) << log.dump();
    // Nothing of it reaches the screen.
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("TAPI Line: LINEERR_ALLOCATED."));
}

// Without rules from the environment the three categories are off, and a whole busy call logs
// nothing under "kestrova." or "platform."; rules set in the environment would change that, so the
// test skips.
TEST_F(Dialing, NothingIsLoggedByDefault) {
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) GTEST_SKIP() << "QT_LOGGING_RULES is set";
    LogCapture log{QString()};
    EXPECT_FALSE(lcKestrovaModem().isDebugEnabled());
    EXPECT_FALSE(plat::lcTapi().isDebugEnabled());
    EXPECT_FALSE(plat::lcSerial().isDebugEnabled());
    sim.answer("ATD", "BUSY");
    start();
    main->Dzwon(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return Peer::LineHandle(line()) == 0; }));
    ASSERT_TRUE(waitUntil([&] { return !locks.held(sim.slavePath()); }));
    for (const LogCapture::Entry& e : log.entries())
        EXPECT_FALSE(e.category.startsWith(QStringLiteral("kestrova.")) ||
                     e.category.startsWith(QStringLiteral("platform.")))
            << e.category.toStdString() << ": " << e.text.toStdString();
}

} // namespace
