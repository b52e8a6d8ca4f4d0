// The real organiser's tray item on a session bus of the bench's own, with
// a watcher standing in for the panel: how long a read of one of the item's
// properties waits, alone and right after another connection on the bus
// has sent a flood of the watcher's host signals. The item answers in about
// a millisecond when nothing holds its loop up.
//
// bench_traybus [signals] [program]   (default 10000, the organiser built beside it)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A process's next line that starts with prefix, or empty after ms.
QString lineOf(QProcess& p, const QString& prefix, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (p.canReadLine()) {
            const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
            if (line.startsWith(prefix)) return line;
        }
        p.waitForReadyRead(50);
    }
    return {};
}

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
}

// Milliseconds one Get of the item's Status takes; negative when it fails.
double readStatus(QDBusConnection& bus, const QString& item) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Status");
    QElapsedTimer t;
    t.start();
    const QDBusMessage r = bus.call(get, QDBus::Block, 120000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return r.type() == QDBusMessage::ReplyMessage ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int floods = args.size() > 1 ? args[1].toInt() : 10000;
    const QString program = args.size() > 2 ? args[2] : QStringLiteral(KESTROVA_PROGRAM);

    QTemporaryDir folder, busFolder;
    QFile conf(busFolder.filePath(QStringLiteral("session.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n"
               "  <type>session</type>\n  <listen>unix:dir=" +
               QFile::encodeName(busFolder.path()) +
               "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    conf.close();
    QProcess bus, watcher, organiser;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + conf.fileName(),
                                              QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    const QString address = lineOf(bus, QStringLiteral("unix:"), 20000);
    if (address.isEmpty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("REGISTRY_STORE_DIR"), folder.filePath(QStringLiteral("reg")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    watcher.setProcessEnvironment(env);
    organiser.setProcessEnvironment(env);
    organiser.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // The program keeps its files beside itself: a copy with no start-up reminder.
    const QString copy = folder.filePath(QStringLiteral("Kestrova"));
    QFile::copy(program, copy);
    QFile ini(folder.filePath(QStringLiteral("Kestrova.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Terminy]\r\nAUTOTERMINY=0\r\n");
    ini.close();

    watcher.start(QStringLiteral(SNI_WATCHER), {});
    if (lineOf(watcher, QStringLiteral("ready"), 20000).isEmpty()) {
        std::fprintf(stderr, "the watcher did not start\n");
        return 1;
    }
    organiser.start(copy, {});
    const QStringList registered = lineOf(watcher, QStringLiteral("item "), 60000).split(QLatin1Char(' '));
    if (registered.size() != 3) {
        std::fprintf(stderr, "the organiser registered no item (another organiser of this user running?)\n");
        stop(organiser);
        return 1;
    }
    const QString item = registered[1];
    QDBusConnection probe = QDBusConnection::connectToBus(address, QStringLiteral("probe"));
    QDBusConnection flood = QDBusConnection::connectToBus(address, QStringLiteral("flood"));

    std::vector<double> quiet;
    for (int k = 0; k < 50; ++k) quiet.push_back(readStatus(probe, item));
    std::sort(quiet.begin(), quiet.end());

    for (int k = 0; k < floods; ++k)
        flood.send(QDBusMessage::createSignal(
            QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher"),
            k % 2 ? QStringLiteral("StatusNotifierHostUnregistered") : QStringLiteral("StatusNotifierHostRegistered")));
    // Read on the same connection: the daemon routes the signals first.
    const double first = readStatus(flood, item);
    double worst = first;
    for (int k = 0; k < 20; ++k) worst = std::max(worst, readStatus(probe, item));

    std::printf("property Get on the item: %.2f ms median, %.2f ms worst of %zu, alone\n", quiet[quiet.size() / 2],
                quiet.back(), quiet.size());
    std::printf("after %d host signals from another connection: %.2f ms (worst of the next 20: %.2f ms)\n", floods,
                first, worst);
    stop(organiser);
    stop(watcher);
    stop(bus);
    return first >= 0 ? 0 : 1;
}
