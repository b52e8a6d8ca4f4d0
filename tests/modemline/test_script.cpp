// The command script of a pass-through call and its log.
#include "modemline/tapiline.h"

#include "datetime.h"
#include "fakeseam.h"
#include "hayessim.h"
#include "modemline/formdialing.h"
#include "tapiline_peer.h"
#include "tempdir.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace plat;
using testing_support::addModem;
using testing_support::fake;
using testing_support::HayesSim;
using testing_support::pump;
using testing_support::waitUntil;
using Peer = TTAPILinePeer;

namespace {

// A line without a window or parent, using direct access with a script, a log file in the registry
// store's folder, device 0 set directly, and a count of OnConnection calls.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = tapiTimings();
        tapiTimings() = TapiTimings{400, 300, 20, 300, 50, 150};
        savedFormat = formatSettings();
        formatSettings().DateSeparator = QLatin1Char('.');
        formatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
        fake().now = 45422.5; // 10.05.2024 12:00:00
        ASSERT_TRUE(sim.ok());
        addModem(0, QStringLiteral("Modem"), sim.slavePath());
        // The unique_ptr owns the line; TearDown resets it before the settings are restored.
        line = std::make_unique<TTAPILine>(nullptr);
        line->OnConnection = [this](QObject*) { ++connected; };
        line->DeviceDirectAccess = true;
        line->DirectAccessLogFile = dir.file(QStringLiteral("skrypt.log"));
        line->SetDevIdToInitialize(0);
    }
    void TearDown() override {
        line.reset();
        pump(20);
        formatSettings() = savedFormat;
        tapiTimings() = saved;
    }
    // Runs the script; done once it has ended one way or the other.
    void run(const QStringList& script, int ms = 10000) {
        line->SetDirectAccessScript(&script);
        line->OpenLine();
        // MakeCall must accept the call; the script then runs inside the event loop that waitUntil
        // turns.
        ASSERT_TRUE(line->MakeCall());
        // A script that never ends would keep its waits on the stack above
        // the test's own: hanging up unwinds it, and the test fails.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            line->DropCall();
        });
        guard.start(ms);
        // Ends on a connection or an error box, with 3 s beyond the guard so its hang-up has time
        // to unwind; a hang-up counts as a connection.
        const bool ended = waitUntil([&] { return connected > 0 || !fake().boxes.empty(); }, ms + 3000);
        guard.stop();
        ASSERT_FALSE(stuck) << "the script did not end";
        ASSERT_TRUE(ended);
    }
    std::string log() const { return dir.read(QStringLiteral("skrypt.log")); }
    // Presses the hang-up button from inside the script's waits once the
    // modem has received a command starting with prefix.
    void hangUpWhen(const std::string& prefix) {
        // Parented to the line, so it goes when the line is reset; it polls every 20 ms and stops
        // itself before its single click.
        auto* t = new QTimer(line.get());
        QObject::connect(t, &QTimer::timeout, t, [this, t, prefix] {
            if (sim.count(prefix) == 0) return;
            t->stop();
            formDialing->bHangUp->click();
        });
        t->start(20);
    }

    testing_support::LockDir locks;
    testing_support::TempRegistry registry;
    // A reference into registry, which is declared before it and so already built.
    testing_support::TempDir& dir = registry.store;
    HayesSim sim;
    TapiTimings saved;
    FormatSettings savedFormat;
    std::unique_ptr<TTAPILine> line;
    int connected = 0;
};

// Every step is logged with the same faked time: a header, each write, each read framed by CR LF,
// the OK completion and the connection; the log is compared byte for byte.
TEST_F(ScriptTest, OkThenConnectSucceedsAndLogsTheExchange) {
    sim.answer("ATZ", "OK");
    sim.answer("ATD", "CONNECT 33600");
    run({QStringLiteral("ATZ"), QStringLiteral("ATDT123")});
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"ATZ", "ATDT123"}));
    const std::string t = "10.05.2024 12:00:00";
    EXPECT_EQ(log(), t + " - TAPILine logfile: : " + t + "\r\n" + t + " - Write (send command to modem): ATZ\r\n\r\n" +
                         t + " - Read (command in process): \r\nOK\r\n\r\n" + t +
                         " - Command complete (OK received): \r\nOK\r\n\r\n" + t +
                         " - Write (send command to modem): ATDT123\r\n\r\n" + t +
                         " - Read (command in process): \r\nCONNECT 33600\r\n\r\n" + t +
                         " - Connected! (conection esteblished): \r\nCONNECT 33600\r\n\r\n");
}

// ERROR or NO DIALTONE fails the script with a box quoting command and answer; the same text is
// kept as the last script error, no connection is counted and the log records the bad response.
// Dropping and closing lets the next case run a fresh script.
TEST_F(ScriptTest, BadAnswersFailTheScriptWithCommandAndAnswer) {
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"ATX9", "ERROR"},
        {"ATDT1", "NO DIALTONE"},
    };
    for (const Case& c : cases) {
        fake().boxes.clear();
        connected = 0;
        sim.answer(c.command, c.reply);
        run({QString::fromLatin1(c.command)});
        const QString expected = QStringLiteral("TAPILine: Device direct access script error: \"") +
                                 QString::fromLatin1(c.command) + QStringLiteral("\".\r\n\r\n") +
                                 QString::fromLatin1(c.reply) + QStringLiteral("\r\n");
        ASSERT_EQ(fake().boxes.size(), 1u) << c.reply;
        EXPECT_EQ(fake().boxes[0].text, expected);
        EXPECT_EQ(Peer::LastScriptError(*line), expected);
        EXPECT_EQ(connected, 0);
        EXPECT_FALSE(formDialing->isVisible());
        EXPECT_NE(log().find("Error (modem return bad response): \r\n" + std::string(c.reply)), std::string::npos);
        line->DropCall();
        line->CloseLine();
    }
}

TEST_F(ScriptTest, AfterTheLastOkTheScriptWaitsForTheConnection) {
    // An answer holding both OK and ERROR counts as OK; CONNECT comes 1.5 s after ATQ arrives, and
    // the script waits for it although its last command got only OK.
    sim.answer("ATQ", "OK\r\nERROR"); // both: counts as OK
    auto* later = new QTimer(line.get());
    QObject::connect(later, &QTimer::timeout, later, [this, later] {
        if (sim.count("ATQ") == 0) return;
        later->stop();
        QTimer::singleShot(1500, line.get(), [this] { sim.send("\r\nCONNECT\r\n"); });
    });
    later->start(20);
    run({QStringLiteral("ATQ")});
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(fake().boxes.empty());
    const std::string l = log();
    EXPECT_NE(l.find("Command complete (OK received)"), std::string::npos);
    EXPECT_NE(l.find("Connected! (conection esteblished): \r\nCONNECT"), std::string::npos);
}

// AT2 gets no answer, so the script waits until the hang-up is pressed; AT3 is still logged as
// written but never reaches the modem, and the drop is logged after it.
TEST_F(ScriptTest, HangUpDuringTheSecondOfThreeCommands) {
    sim.answer("AT1", "OK");
    sim.answer("AT2", "");
    hangUpWhen("AT2");
    run({QStringLiteral("AT1"), QStringLiteral("AT2"), QStringLiteral("AT3")});
    EXPECT_EQ(connected, 1); // a hang-up returns normally
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(sim.count("AT3"), 0);
    const std::string l = log();
    EXPECT_NE(l.find("Write (send command to modem): AT3\r\n"), std::string::npos);
    const size_t dropped = l.find("Dropped (user hangup)");
    ASSERT_NE(dropped, std::string::npos);
    EXPECT_GT(dropped, l.find("AT3"));
}

// With an empty log file name the call still connects, but no log file is written and the line has
// no TLogFile child.
TEST_F(ScriptTest, NoLogFileNameNoLog) {
    line->DirectAccessLogFile.clear();
    sim.answer("ATD", "CONNECT");
    run({QStringLiteral("ATD5")});
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files).isEmpty());
    EXPECT_TRUE(line->findChildren<TLogFile*>().isEmpty());
}

// The modem stays silent on the dial and is then unplugged; the script fails as on a bad answer,
// quoting ATDT5.
TEST_F(ScriptTest, CallEndedByTheOtherSideEndsTheScriptAsFailed) {
    sim.answer("ATD", "");
    auto* t = new QTimer(line.get());
    QObject::connect(t, &QTimer::timeout, t, [this, t] {
        if (sim.count("ATD") == 0) return;
        t->stop();
        sim.unplug();
    });
    t->start(20);
    run({QStringLiteral("ATDT5")});
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_TRUE(
        fake().boxes[0].text.startsWith(QStringLiteral("TAPILine: Device direct access script error: \"ATDT5\".")));
    EXPECT_EQ(connected, 0);
    EXPECT_NE(log().find("Error (modem return bad response)"), std::string::npos);
}

// An answer of 1200 bytes makes the port's read fail: the box carries the port's own text, the
// last script error stays empty, and no log file is saved.
TEST_F(ScriptTest, PortFailureShowsItsOwnTextAndSavesNoLog) {
    sim.answer("ATX", std::string(1200, 'x')); // more than the port's reads take
    run({QStringLiteral("ATX")});
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text,
              QStringLiteral("It seems that ClearCommError function failed.\rOr you try to get more than 1000 kB."));
    EXPECT_TRUE(Peer::LastScriptError(*line).isEmpty()); // only a bad answer sets it
    EXPECT_EQ(connected, 0);
    EXPECT_FALSE(formDialing->isVisible());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("skrypt.log"))));
}

// Add writes the faked time, the message, and ": " with the data only when data is given; SaveTo
// ends each entry with CR LF, and the message's non-ASCII letters come out as the bytes shown.
TEST(TLogFile, EntriesAndTheirFile) {
    testing_support::TempDir dir;
    const FormatSettings saved = formatSettings();
    formatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    fake().now = 45422.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0;
    TLogFile log(nullptr);
    log.Add(QStringLiteral("Wiadomość"), QString());
    log.Add(QStringLiteral("M"), QStringLiteral("dane"));
    log.SaveTo(dir.file(QStringLiteral("a.log")));
    EXPECT_EQ(dir.read(QStringLiteral("a.log")),
              "10.05.2024 13:05:09 - Wiadomo\x9c\xe6\r\n10.05.2024 13:05:09 - M: dane\r\n");
    // A failing EXPECT does not return, so the format is always restored here.
    formatSettings() = saved;
}

} // namespace
