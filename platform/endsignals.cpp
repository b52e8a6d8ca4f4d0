#include "endsignals.h"

#include "application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

// Written by the signal handler, read by the loop.
int g_wake[2] = {-1, -1};

void wakeLoop(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    errno = saved;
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
            drain();
            endLoop();
        });
    }
}

} // namespace plat
