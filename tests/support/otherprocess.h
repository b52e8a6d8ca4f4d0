#pragma once
// Tests that watch other processes: an X server's tools run to read what
// stands on the screen, conditions polled until they hold.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace testing_support {

// A tool's standard output (the tool given up on after 20 seconds).
inline QString RunTool(const QProcessEnvironment& env, const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Polls a condition of another process (a window, a lock, a file) until it
// holds or the time is up.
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
