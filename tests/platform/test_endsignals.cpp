// The system asking a program to end: SIGTERM, SIGHUP, SIGINT and the
// desktop session's end wake the loop, which ends as the program's own way
// out ends it; a request once it ends changes nothing. A program of its
// own: signal handlers are the whole process's.
#include "application.h"
#include "desktopseam.h"
#include "endsignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <ostream>
#include <gtest/gtest.h>

namespace {

struct Request {
    const char* name;
    std::function<void()> send;
};

void PrintTo(const Request& r, std::ostream* os) { *os << r.name; }

void sessionEnd() {
    // What Qt's session management sends when the session manager says die.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
}

const Request kRequests[] = {
    {"SIGTERM", [] { std::raise(SIGTERM); }},
    {"SIGHUP", [] { std::raise(SIGHUP); }},
    {"SIGINT", [] { std::raise(SIGINT); }},
    {"SessionEnd", sessionEnd},
};

// Runs a loop (the main loop without one), with `inside` done at its first
// turn; a loop nothing ends gives up with 99.
int run(QEventLoop* loop, const std::function<void()>& inside) {
    QTimer first, guard;
    first.setSingleShot(true);
    guard.setSingleShot(true);
    QObject::connect(&first, &QTimer::timeout, inside);
    QObject::connect(&guard, &QTimer::timeout, [loop] { loop ? loop->exit(99) : QCoreApplication::exit(99); });
    first.start(0);
    guard.start(30000);
    return loop ? loop->exec() : QCoreApplication::exec();
}

class EndRequest : public ::testing::TestWithParam<Request> {
protected:
    void SetUp() override { plat::EndOnSystemRequest(); }
    void TearDown() override { plat::Application::ResetTerminated(); }
};

TEST_P(EndRequest, EndsTheLoopAsTheProgramsOwnWayOut) {
    // A tool window whose close handler Qt would run on its own way out.
    struct Window : QWidget {
        int closes = 0;
        void closeEvent(QCloseEvent* e) override {
            ++closes;
            e->accept();
        }
    } window;
    window.show();
    EXPECT_EQ(run(nullptr, GetParam().send), 0);
    EXPECT_TRUE(plat::Application::Terminated());
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_P(EndRequest, ASecondWhileEndingChangesNothing) {
    ASSERT_EQ(run(nullptr, GetParam().send), 0);
    // After the loop the program may run a loop of its own (the line's
    // hang-up); a second request must not end it.
    QEventLoop ending;
    bool stillRunning = false;
    EXPECT_EQ(run(&ending,
                  [&] {
                      GetParam().send();
                      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
                      stillRunning = ending.isRunning();
                      ending.exit(5);
                  }),
              5);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(plat::Application::Terminated());
}

INSTANTIATE_TEST_SUITE_P(Requests, EndRequest, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& info) { return std::string(info.param.name); });

// The start-up reminder may show a window modally before the main loop
// runs: a signal even before that ends the loop that runs then.
TEST(EndSignals, OneBeforeAnyLoopEndsTheFirstLoopToRun) {
    plat::EndOnSystemRequest();
    std::raise(SIGTERM);
    QEventLoop reminder;
    EXPECT_EQ(run(&reminder, [] {}), 0);
    EXPECT_TRUE(plat::Application::Terminated());
    plat::Application::ResetTerminated();
}

// nohup and a shell's background job start the program with the signal
// ignored; it stays so.
TEST(EndSignals, OneStartedIgnoredStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    plat::EndOnSystemRequest();
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
    plat::EndOnSystemRequest();
}

// What the program asks the user in a loop of its own.
struct Question {
    const char* name;
    std::function<void()> ask;
};

const Question kQuestions[] = {
    {"MessageBox",
     [] {
         plat::desktopSeam().MessageBox(nullptr, QStringLiteral("Dane zostały zmienione!"),
                                        QStringLiteral("Ostrzeżenie!"), plat::MB_YESNO | plat::MB_ICONQUESTION);
     }},
    {"FileDialog",
     [] {
         plat::FileDialogRequest photo;
         photo.title = QStringLiteral("Zdjęcie");
         plat::desktopSeam().FileDialog(nullptr, photo);
     }},
    {"Dialog",
     [] {
         QDialog picker;
         picker.exec();
     }},
    {"Menu",
     [] {
         QMenu menu;
         menu.addAction(QStringLiteral("Nowy"));
         menu.exec(QPoint(10, 10));
     }},
};

struct EndWhileAsking {
    Request request;
    Question question;
};
void PrintTo(const EndWhileAsking& c, std::ostream* os) { *os << c.request.name << "/" << c.question.name; }

class EndFromALoop : public ::testing::TestWithParam<EndWhileAsking> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The program's end, run once the end is asked for: says where it ran.
int reportingEnd(bool insideLoop) {
    std::fputs(insideLoop ? "end inside the loop\n" : "end after the loop\n", stderr);
    return 7;
}

// Asked to end while a question is open, the program ends from within the
// question's loop with its end's status: the code that asked never goes on
// (it would take the closing for an answer and save, open or start what
// nobody asked for). A program of its own each time: the end leaves it.
TEST_P(EndFromALoop, TheCodeThatAskedNeverGoesOn) {
    const EndWhileAsking c = GetParam();
    EXPECT_EXIT(
        {
            plat::EndOnSystemRequest();
            plat::Application::SetEnd(reportingEnd);
            QTimer::singleShot(0, [c] {
                QTimer::singleShot(100, c.request.send);
                c.question.ask();
                std::fputs("answered\n", stderr);
                std::_Exit(3);
            });
            ::alarm(30);
            std::_Exit(plat::Application::Run() + 100);
        },
        ::testing::ExitedWithCode(7), "end inside the loop");
}

std::vector<EndWhileAsking> everyEndWhileAsking() {
    std::vector<EndWhileAsking> all;
    for (const Request& r : kRequests)
        for (const Question& q : kQuestions) all.push_back({r, q});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Requests, EndFromALoop, ::testing::ValuesIn(everyEndWhileAsking()),
                         [](const ::testing::TestParamInfo<EndWhileAsking>& info) {
                             return std::string(info.param.request.name) + "While" + info.param.question.name;
                         });

// The start-up reminder's loop runs before the message loop: the end is
// finished there too, and the message loop never runs.
TEST(EndFromALoopBeforeTheMessageLoop, EndsThereWithTheEndsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::EndOnSystemRequest();
            plat::Application::SetEnd(reportingEnd);
            QTimer::singleShot(100, [] { std::raise(SIGTERM); });
            ::alarm(30);
            QEventLoop reminder;
            reminder.exec();
            std::fputs("after the reminder\n", stderr);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(7), "end inside the loop");
}

// The start busy for a while, no loop turning (a signal cuts a wait
// short: it goes on until the time is up).
void busy(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QThread::msleep(10);
}

struct SlowStart {
    const char* name;
    bool loopBefore; // a loop has turned when the request comes
    int busyMs;      // then the program is busy, no loop turning
    int status;      // the process's, 100 added to the end's
    const char* says;
};
void PrintTo(const SlowStart& c, std::ostream* os) { *os << c.name; }

class EndWhileBusy : public ::testing::TestWithParam<SlowStart> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A request held while no loop has turned waits for a loop only a short
// while: a start that hangs ends soon, with status 0 and without the end
// (which writes the settings); one that reaches its loop a little late
// ends in order. Once a loop has turned, a handler busy however long keeps
// the orderly end.
TEST_P(EndWhileBusy, EndsInOrderOnlyWhereALoopTakesTheRequest) {
    const SlowStart c = GetParam();
    EXPECT_EXIT(
        {
            plat::EndOnSystemRequest();
            plat::Application::SetEnd(reportingEnd);
            const auto request = [c] {
                std::raise(SIGTERM);
                busy(c.busyMs);
            };
            if (c.loopBefore) QTimer::singleShot(100, request);
            else request();
            ::alarm(60);
            std::_Exit(plat::Application::Run() + 100);
        },
        ::testing::ExitedWithCode(c.status), c.says);
}

INSTANTIATE_TEST_SUITE_P(Starts, EndWhileBusy,
                         ::testing::Values(SlowStart{"HangsBeforeAnyLoop", false, 30000, 0, ""},
                                           SlowStart{"ReachesItsLoopLate", false, 300, 107, "end after the loop"},
                                           SlowStart{"BusyInAHandler", true, 2500, 107, "end after the loop"}),
                         [](const ::testing::TestParamInfo<SlowStart>& info) { return std::string(info.param.name); });

// In the message loop itself the end runs after the loop, as for the
// program's own way out; a box the end shows then (a write that failed)
// waits for nobody: its caption and text go to standard error, and the
// end's status is the program's.
TEST(EndAfterTheMessageLoop, ABoxOfTheEndWaitsForNobody) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::EndOnSystemRequest();
            plat::Application::SetEnd([](bool insideLoop) {
                const int answer =
                    plat::desktopSeam().MessageBox(nullptr, QStringLiteral("Nie można utworzyć pliku /x/Kestrova.ini."),
                                                   QStringLiteral("Kestrova"), plat::MB_OK | plat::MB_ICONSTOP);
                return insideLoop || answer != plat::IDOK ? 2 : 1;
            });
            QTimer::singleShot(100, [] { std::raise(SIGTERM); });
            ::alarm(30);
            std::_Exit(plat::Application::Run());
        },
        ::testing::ExitedWithCode(1), "Kestrova: Nie można utworzyć pliku /x/Kestrova.ini.");
}

// The program's own way out ("Zakończ") keeps its boxes: the user is there.
TEST(EndAfterTheMessageLoop, TheProgramsOwnEndKeepsItsBoxes) {
    ASSERT_EQ(run(nullptr, [] { plat::Application::Terminate(); }), 0);
    bool shown = false;
    QTimer::singleShot(200, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = true;
            box->close();
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    guard.start(20000);
    plat::desktopSeam().MessageBox(nullptr, QStringLiteral("Nie można utworzyć pliku /x/Kestrova.ini."),
                                   QStringLiteral("Kestrova"), plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_TRUE(shown);
    plat::Application::ResetTerminated();
}

} // namespace
