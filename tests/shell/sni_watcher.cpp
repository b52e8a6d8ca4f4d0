// A status-notifier panel of the smallest kind, for the tray tests: it
// owns org.kde.StatusNotifierWatcher on the session bus, says it hosts the
// items and prints a line for each item that registers ("item <service>
// <path>") or leaves ("gone <service>"), and "ready" once it holds its name.
// With "--busy-ms=N" it answers nothing for N ms after taking its name, as a
// shell still busy starting does.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit Watcher(QDBusConnection bus)
        : bus_(bus), gone_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
        connect(&gone_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
            for (qsizetype k = items_.size() - 1; k >= 0; --k) {
                if (!items_[k].startsWith(service + QLatin1Char('/'))) continue;
                const QString item = items_.takeAt(k);
                emit StatusNotifierItemUnregistered(item);
            }
            gone_.removeWatchedService(service);
            say(QStringLiteral("gone ") + service);
        });
    }
    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        // An item names its bus name, or only its object path on the sender's.
        QString service = serviceOrPath, path = QStringLiteral("/StatusNotifierItem");
        if (serviceOrPath.startsWith(QLatin1Char('/'))) {
            service = message().service();
            path = serviceOrPath;
        }
        const QString item = service + path;
        if (!items_.contains(item)) items_.append(item);
        gone_.addWatchedService(service);
        emit StatusNotifierItemRegistered(item);
        say(QStringLiteral("item %1 %2").arg(service, path));
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher gone_;
    QStringList items_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(QStringLiteral("no session bus"));
        return 1;
    }
    Watcher watcher(bus);
    bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                           QDBusConnection::ExportAllProperties);
    if (!bus.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid())) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        say(QStringLiteral("name taken"));
        return 1;
    }
    emit watcher.StatusNotifierHostRegistered();
    say(QStringLiteral("ready"));
    for (const QString& arg : app.arguments())
        if (arg.startsWith(QLatin1String("--busy-ms="))) {
            // A round trip first: the signal above has left.
            bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
            QThread::msleep(arg.mid(10).toULong());
        }
    return app.exec();
}

#include "sni_watcher.moc"
