#pragma once
// A desktop of a test's own: an X server (Xvfb) with the openbox window
// manager, for windows that must meet a real window manager and real key
// presses. A tool that is missing is an error, never a reason to skip.
#include "otherprocess.h"
#include "tempdir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testing_support {

class XDesktop {
public:
    static constexpr int Width = 1280, Height = 1024;

    // Empty when the desktop runs; else what went wrong.
    QString error;
    // For the programs and tools that use it.
    QProcessEnvironment env;

    XDesktop() { error = start(); }
    ~XDesktop() {
        stop(wm_);
        stop(xvfb_);
    }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // A tool's standard output.
    QString run(const QString& program, const QStringList& args) const { return RunTool(env, program, args); }

    // The trayer tray host along the top edge, in the process's environment.
    static bool startTrayer(QProcess& tray) {
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                    QStringLiteral("24")});
        return tray.waitForStarted(10000);
    }

    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private:
    QString start() {
        for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QString::fromLatin1(tool) + QStringLiteral(" is not installed (scripts/dev installs it)");
        // The X server tells its display number once it accepts clients.
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(Width).arg(Height), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(10000) || !waitFor(
                                                [&] {
                                                    xvfb_.waitForReadyRead(100);
                                                    return xvfb_.canReadLine();
                                                },
                                                30000))
            return QStringLiteral("Xvfb did not start");
        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine().trimmed()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        wm_.setProcessEnvironment(env);
        wm_.start(QStringLiteral("openbox"), {});
        // Running once it has announced itself on the root window.
        if (!wm_.waitForStarted(10000) ||
            !waitFor(
                [&] {
                    return run(QStringLiteral("xprop"),
                               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id"));
                },
                30000))
            return QStringLiteral("openbox did not start");
        return {};
    }

    TempDir runtime_, config_;
    QProcess xvfb_, wm_;
};

} // namespace testing_support
