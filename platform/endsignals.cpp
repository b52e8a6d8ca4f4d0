#include "endsignals.h"

#include "application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

// Written by the signal handler, read by the loop.
int g_wake[2] = {-1, -1};

// A request held before any loop has turned waits this long for one; a
// start that hangs (a display that never answers) would keep it for ever.
// Well inside the 2 s an end may take, with room for a slow start under
// load to reach its loop and end in order.
constexpr long kGraceNs = 1'500'000'000;

// Set once a loop has turned: it takes every request from then on. The
// handlers may run on any thread.
std::atomic<bool> g_loopTurned{false};
std::atomic<bool> g_graceArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The grace's timer, signalling with a signal of its own: no thread, and
// an alarm() elsewhere in the process neither moves nor cancels it.
timer_t g_grace{};
std::atomic<bool> g_haveGrace{false};

int graceSignal() { return SIGRTMIN; }

void setGrace(long ns) {
    struct itimerspec when {};
    when.it_value.tv_sec = ns / 1'000'000'000;
    when.it_value.tv_nsec = ns % 1'000'000'000;
    ::timer_settime(g_grace, 0, &when, nullptr);
}

// No loop has turned, so no user has changed anything: the settings on
// disk are what the start read or has yet to read, and a handler may not
// write them. The process goes with the status of every end the system
// asks for.
void graceOver(int) {
    if (!g_loopTurned.load()) ::_exit(0);
}

void wakeLoop(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    // The grace counts from the first request.
    if (g_haveGrace && !g_loopTurned.load() && !g_graceArmed.exchange(true)) setGrace(kGraceNs);
    errno = saved;
}

// On the loop's thread.
void loopTurned() {
    if (g_loopTurned.load()) return;
    g_loopTurned.store(true);
    // A grace that ran out just now finds the flag set.
    if (g_haveGrace) setGrace(0);
}

void endLoop() {
    if (!Application::Terminated()) Application::TerminateBySystem();
}

// The session manager's "die" arrives as the application's quit event, to
// which Qt 6's QApplication answers by closing every window (their close
// handlers run) and stops at the first that refuses; here it ends the loop
// as the program's own way out does.
class SessionEnd : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
        endLoop();
        return true;
    }
};

QPointer<QSocketNotifier> g_notifier;
QPointer<SessionEnd> g_sessionEnd;

void drain() {
    char bytes[64];
    while (::read(g_wake[0], bytes, sizeof bytes) > 0) {}
}

} // namespace

void HoldEndRequests() {
    // Without the pipe the signals keep ending the program at once.
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) return;
    if (!g_haveGrace) {
        struct sigaction over {};
        over.sa_handler = graceOver;
        sigfillset(&over.sa_mask);
        over.sa_flags = SA_RESTART;
        struct sigevent event {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = graceSignal();
        // Without the timer a request waits for the loop as long as it takes.
        g_haveGrace =
            ::sigaction(graceSignal(), &over, nullptr) == 0 && ::timer_create(CLOCK_MONOTONIC, &event, &g_grace) == 0;
    }
    struct sigaction handler {};
    handler.sa_handler = wakeLoop;
    sigfillset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &handler, nullptr);
    }
}

void EndOnSystemRequest() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (!g_sessionEnd) {
        g_sessionEnd = new SessionEnd(app);
        app->installEventFilter(g_sessionEnd);
    }
    HoldEndRequests();
    if (g_wake[0] < 0) return;
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, app);
        QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] {
            loopTurned();
            drain();
            endLoop();
        });
        // A loop about to wait takes a request held or to come at once.
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, g_notifier, loopTurned);
    }
}

} // namespace plat
