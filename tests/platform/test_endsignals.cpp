// The system asking a program to end: SIGTERM, SIGHUP, SIGINT and the
// desktop session's end wake the loop, which ends as the program's own way
// out ends it; a request once it ends changes nothing. A program of its
// own: signal handlers are the whole process's.
#include "application.h"
#include "endsignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <functional>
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

} // namespace
