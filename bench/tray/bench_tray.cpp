// The tray menu opened and closed, and the status-notifier panel restarted,
// each some hundreds of times, with the organiser's real main window and
// tray on a desktop of the bench's own (Xvfb, openbox, the trayer tray host
// and a private session bus): the growth of the heap in use (glibc's
// mallinfo2, all arenas) and of the resident memory per round after a
// warm-up. A tray that leaves nothing behind shows 0.
//
//   embedded menu   a right click on the icon in trayer (xdotool), Esc
//   panel menu      the panel's round through the D-Bus menu: AboutToShow,
//                   GetLayout, Event "opened" and "closed"
//   panel popup     the panel's ContextMenu: the organiser's own menu, Esc
//   panel restart   the panel's watcher ends (the icon goes back to
//                   trayer, which embeds it) and a new one starts (the item
//                   registers again)
//
// bench_tray [openings] [restarts]   (default 1000 1000)
//
// Each row runs in a process of its own, with a trayer of its own; the panel
// is a small watcher in a process of its own too (this program with
// --watcher), so that its connection and calls are not counted. glibc's
// per-thread cache of freed blocks is off in the rows (GLIBC_TUNABLES, unless
// set already): the blocks it keeps count as in use, and its filling up over
// the first few hundred rounds would pass for a leak of some 30 bytes a round.
#include "shell/unit_main.h"

#include "benchmemory.h"
#include "benchseam.h"
#include "guiapplication.h"
#include "seam.h"
#include "statusnotifieritem.h"
#include "trayicon.h"
#include "xdesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWarmUp = 50;

void fail(const QString& what) {
    std::fprintf(stderr, "bench_tray: %s\n", qPrintable(what));
    std::fflush(stderr);
    _exit(1);
}

// --- the panel -------------------------------------------------------------

// The watcher of a status-notifier panel that hosts the items: it says
// "ready" once it holds its name and "item <service>" for each item that
// registers; on standard input "menu <service>" runs the panel's round
// through the item's menu and "popup <service>" asks for the item's own
// menu, each answered "done" (or "error ...").
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    void command(const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 2) return say(QStringLiteral("error ") + line);
        const QString& service = words[1];
        QString error;
        if (words[0] == QLatin1String("menu")) {
            const QString menu = QStringLiteral("com.canonical.dbusmenu");
            error = call(service, QStringLiteral("/MenuBar"), menu, QStringLiteral("AboutToShow"), {0});
            if (error.isEmpty())
                error = call(service, QStringLiteral("/MenuBar"), menu, QStringLiteral("GetLayout"),
                             {0, -1, QStringList()});
            for (const char* event : {"opened", "closed"})
                if (error.isEmpty())
                    error = call(service, QStringLiteral("/MenuBar"), menu, QStringLiteral("Event"),
                                 {0, QString::fromLatin1(event), QVariant::fromValue(QDBusVariant(0)), 0u});
        } else if (words[0] == QLatin1String("popup")) {
            error = call(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                         QStringLiteral("ContextMenu"), {600, 30});
        } else {
            error = QStringLiteral("unknown command");
        }
        say(error.isEmpty() ? QStringLiteral("done") : QStringLiteral("error ") + error);
    }

    static void say(const QString& line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        if (!items_.contains(service)) items_.append(service);
        emit StatusNotifierItemRegistered(service);
        say(QStringLiteral("item ") + service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    static QString call(const QString& service, const QString& path, const QString& iface, const QString& method,
                        const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
        m.setArguments(args);
        const QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, 10000);
        return r.type() == QDBusMessage::ReplyMessage ? QString() : method + QStringLiteral(": ") + r.errorMessage();
    }

    QStringList items_;
};

int runWatcher(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) fail(QStringLiteral("the watcher has no session bus"));
    Watcher watcher;
    bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                           QDBusConnection::ExportAllProperties);
    if (!bus.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid())) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
        fail(QStringLiteral("the watcher's name is taken"));
    emit watcher.StatusNotifierHostRegistered();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &watcher, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) return QCoreApplication::exit(0);
        pending.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            watcher.command(QString::fromStdString(pending.substr(0, end)));
    });
    Watcher::say(QStringLiteral("ready"));
    return app.exec();
}

// --- the measured organiser ------------------------------------------------

// What a steady program holds: no posted deletions pending, freed memory
// handed back.
void settle() {
    for (int k = 0; k < 3; ++k) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
}

// Runs the loop until the condition holds; false after ms. A ticking timer
// keeps the wait from sleeping past a condition no event announces.
bool pumpUntil(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A tool run while the loop goes on; its standard output, empty when it
// failed.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!pumpUntil([&] { return p.state() == QProcess::NotRunning; }) || p.exitCode() != 0) return {};
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return out.isEmpty() ? QStringLiteral("\n") : out;
}

bool tool(const QStringList& args) { return !run(QStringLiteral("xdotool"), args).isEmpty(); }

// The panel's watcher, started and ended by the organiser's process.
class Panel {
public:
    Panel() {
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--watcher")});
        if (line(QStringLiteral("ready")).isEmpty()) fail(QStringLiteral("the watcher did not start"));
    }
    ~Panel() {
        p_.terminate();
        pumpUntil([&] { return p_.state() == QProcess::NotRunning; });
    }
    // Its next line that starts with prefix, or empty.
    QString line(const QString& prefix) {
        QString found;
        pumpUntil([&] {
            while (found.isEmpty() && p_.canReadLine()) {
                const QString l = QString::fromLocal8Bit(p_.readLine()).trimmed();
                if (l.startsWith(prefix) || l.startsWith(QLatin1String("error"))) found = l;
            }
            return !found.isEmpty();
        });
        return found.startsWith(prefix) ? found : QString();
    }
    bool order(const QString& command) {
        p_.write((command + QLatin1Char('\n')).toLocal8Bit());
        return !line(QStringLiteral("done")).isEmpty();
    }

private:
    QProcess p_;
};

// The tray icon's own window once trayer embedded it (Qt's geometry of the
// icon is not its place on the screen there), or null.
QWidget* embeddedIcon(plat::TRxTrayIcon* tray) {
    QWidget* icon = nullptr;
    const bool embedded = pumpUntil(
        [&] {
            icon = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QSystemTrayIconSys") && tray->Native()) icon = w;
            if (!icon) return false;
            const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(icon->winId()),
                                                                  QStringLiteral("-children")});
            const qsizetype parent = tree.indexOf(QLatin1String("Parent window id:"));
            return parent >= 0 && !tree.mid(parent, tree.indexOf(QLatin1Char('\n'), parent) - parent)
                                       .contains(QLatin1String("(the root window)"));
        },
        30000);
    return embedded ? icon : nullptr;
}

void measure(const char* name, int count, const std::function<bool()>& once) {
    for (int i = 0; i < kWarmUp; ++i)
        if (!once()) fail(QStringLiteral("%1: the warm-up's round %2 failed").arg(QLatin1String(name)).arg(i + 1));
    settle();
    const long rss = rssKb();
    const double heap = heapInUseKb();
    for (int i = 0; i < count; ++i)
        if (!once()) fail(QStringLiteral("%1: round %2 failed").arg(QLatin1String(name)).arg(i + 1));
    settle();
    std::printf("%-16s %8d %13.3f %14.3f\n", name, count, double(rssKb() - rss) / count,
                (heapInUseKb() - heap) / count);
    std::fflush(stdout);
}

int runRow(const QString& row, int count, int argc, char** argv) {
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    app.setQuitOnLastWindowClosed(false);
    BenchSeam seam;
    seam.folder = qEnvironmentVariable("BENCH_TRAY_FOLDER");
    seam.now = 45422.5;
    plat::setSeam(&seam);
    QTimer tick;
    tick.start(5);

    // The panel runs before the organiser starts, except for the embedding
    // tray's own row.
    std::unique_ptr<Panel> panel;
    if (row != QLatin1String("embedded")) panel = std::make_unique<Panel>();
    {
        TForm_Main main;
        plat::TRxTrayIcon* tray = main.RxTrayIcon1;
        QMenu* menu = main.PopupMenu1;
        // Esc once the menu stands on the screen (Qt grabs the keyboard for it
        // then); done when the X server took its window down, and so the
        // grab too, which would take the next click.
        auto closeMenu = [&] {
            if (!pumpUntil([&] { return menu->isVisible() && menu->windowHandle()->isExposed(); })) return false;
            const QString window = QString::number(menu->internalWinId());
            return tool({QStringLiteral("key"), QStringLiteral("Escape")}) && pumpUntil([&] {
                       if (menu->isVisible()) return false;
                       const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
                       return info.isEmpty() || info.contains(QLatin1String("IsUnMapped"));
                   });
        };
        if (row == QLatin1String("embedded")) {
            QWidget* icon = embeddedIcon(tray);
            if (!icon) fail(QStringLiteral("the icon was not embedded in trayer"));
            const QString window = QString::number(icon->winId());
            // Two corners in turn: clicks at one spot in quick succession
            // would be taken for a double click, which opens no menu.
            bool corner = false;
            measure("embedded menu", count, [&] {
                corner = !corner;
                const QString at = QString::number(corner ? 3 : icon->width() - 4);
                return tool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, at, at,
                             QStringLiteral("click"), QStringLiteral("3")}) &&
                       closeMenu();
            });
        } else {
            if (panel->line(QStringLiteral("item ")).isEmpty()) fail(QStringLiteral("the item did not register"));
            const QString service = tray->Notifier()->Service();
            if (row == QLatin1String("menu")) {
                measure("panel menu", count, [&] { return panel->order(QStringLiteral("menu ") + service); });
            } else if (row == QLatin1String("popup")) {
                measure("panel popup", count,
                        [&] { return panel->order(QStringLiteral("popup ") + service) && closeMenu(); });
            } else {
                measure("panel restart", count, [&] {
                    panel.reset();
                    if (!pumpUntil([&] { return tray->Native() && !tray->Notifier()->Registered(); }) ||
                        !embeddedIcon(tray))
                        return false;
                    panel = std::make_unique<Panel>();
                    return !panel->line(QStringLiteral("item ")).isEmpty() &&
                           pumpUntil([&] { return !tray->Native() && tray->Notifier()->Registered(); });
                });
            }
        }
    }
    panel.reset();
    plat::setSeam(nullptr);
    std::fflush(stdout);
    _exit(0);
}

// --- the desktop -------------------------------------------------------------

QString startBus(QProcess& bus, const QTemporaryDir& dir) {
    QFile conf(dir.filePath(QStringLiteral("session.conf")));
    if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the bus's configuration");
    conf.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
               QFile::encodeName(dir.path()) +
               "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    conf.close();
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + conf.fileName(),
                                              QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(10000) || !testing_support::waitFor(
                                          [&] {
                                              bus.waitForReadyRead(100);
                                              return bus.canReadLine();
                                          },
                                          30000))
        return {};
    return QString::fromLatin1(bus.readLine().trimmed());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--watcher") return runWatcher(argc, argv);
    if (argc > 3 && std::string(argv[1]) == "--row")
        return runRow(QString::fromLatin1(argv[2]), std::atoi(argv[3]), argc, argv);

    QCoreApplication app(argc, argv);
    const int openings = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int restarts = argc > 2 ? std::atoi(argv[2]) : 1000;
    for (const char* needed : {"trayer", "dbus-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
            fail(QString::fromLatin1(needed) + QStringLiteral(" is not installed (scripts/dev installs it)"));
    testing_support::XDesktop desktop;
    if (!desktop.error.isEmpty()) fail(desktop.error);
    QTemporaryDir folder(QStringLiteral("/var/tmp/bench_tray.XXXXXX"));
    QProcessEnvironment env = desktop.env;
    for (const char* sub : {"registry", "config", "home", "bus"}) QDir(folder.path()).mkpath(QString::fromLatin1(sub));
    QFile ini(folder.filePath(QStringLiteral("Kestrova.ini")));
    if (!ini.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write Kestrova.ini"));
    ini.write("[Terminy]\r\nAUTOTERMINY=0\r\n");
    ini.close();
    QTemporaryDir busDir(QStringLiteral("/tmp/bench_tray_bus.XXXXXX"));
    QProcess bus;
    const QString address = startBus(bus, busDir);
    if (address.isEmpty()) fail(QStringLiteral("dbus-daemon did not start"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("BENCH_TRAY_FOLDER"), folder.path() + QLatin1Char('/'));
    env.insert(QStringLiteral("REGISTRY_STORE_DIR"), folder.filePath(QStringLiteral("registry")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    if (!env.contains(QStringLiteral("GLIBC_TUNABLES")))
        env.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0"));

    std::printf("The tray menu opened and closed, and the panel restarted, in a process of its own each\n"
                "(Xvfb, openbox, trayer, a private session bus); growth per round after %d warm-up rounds.\n"
                "GLIBC_TUNABLES=%s\n\n",
                kWarmUp, qPrintable(env.value(QStringLiteral("GLIBC_TUNABLES"))));
    std::printf("%-16s %8s %13s %14s\n", "round", "count", "RSS kB/round", "heap kB/round");
    std::fflush(stdout);
    int status = 0;
    for (const char* row : {"embedded", "menu", "popup", "restart"}) {
        // trayer may stop taking icons after many came and went.
        QProcess trayer;
        trayer.setProcessEnvironment(env);
        if (!testing_support::XDesktop::startTrayer(trayer)) fail(QStringLiteral("trayer did not start"));
        QThread::msleep(1000);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        const int count = std::string(row) == "restart" ? restarts : openings;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--row"), QString::fromLatin1(row), QString::number(count)});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) status = 1;
        testing_support::XDesktop::stop(trayer);
    }
    testing_support::XDesktop::stop(bus);
    return status;
}

#include "bench_tray.moc"
