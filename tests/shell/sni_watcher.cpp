// A status-notifier panel of the smallest kind, for the tray tests: it
// owns org.kde.StatusNotifierWatcher on the session bus, says it hosts the
// items and prints a line for each item that registers ("item <service>
// <path>") or leaves ("gone <service>"), and "ready" once it holds its name.
// With "--busy MS" it is a panel busy at login: the first time it is asked
// whether it hosts items, it answers only after MS milliseconds.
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
    bool hostRegistered() const {
        if (busyMs_ > 0) {
            QThread::msleep(static_cast<unsigned long>(busyMs_));
            busyMs_ = 0;
        }
        return true;
    }
    mutable int busyMs_ = 0;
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
    const QStringList args = app.arguments();
    if (const qsizetype k = args.indexOf(QStringLiteral("--busy")); k > 0 && k + 1 < args.size())
        watcher.busyMs_ = args[k + 1].toInt();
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
    return app.exec();
}

#include "sni_watcher.moc"
