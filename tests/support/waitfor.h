#pragma once
// Polls a condition of another process (a window on a real X server, a
// lock, a file) until it holds or the time is up.
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace testing_support {

inline bool waitFor(const std::function<bool()>& condition, int ms, int pollMs = 100) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition()) return true;
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return condition();
}

} // namespace testing_support
