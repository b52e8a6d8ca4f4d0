// The real organiser on a desktop whose panel hosts status-notifier items
// over D-Bus: a private session bus, a watcher of the test's own
// (sni_watcher) standing in for the panel, and the test calling the item
// and its menu as a panel does. Xvfb and openbox carry the windows; the
// trayer tray host is the embedding kind beside it.
#include "appointments/termin.h"
#include "hayessim.h"
#include "otherprocess.h"
#include "privatelocks.h"
#include "tempdir.h"
#include "xdesktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using testing_support::waitFor;

const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");

// One entry of the menu as a panel reads it.
struct Entry {
    int id = 0;
    QString label; // "-" for a separator
    bool visible = true;
    bool enabled = true;
};

Entry entryOf(const QDBusArgument& a, std::vector<Entry>* children) {
    Entry e;
    QVariantMap props;
    a.beginStructure();
    a >> e.id >> props;
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant child;
        a >> child;
        if (children) children->push_back(entryOf(child.variant().value<QDBusArgument>(), nullptr));
    }
    a.endArray();
    a.endStructure();
    e.label = props.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                  ? QStringLiteral("-")
                  : props.value(QStringLiteral("label")).toString();
    e.visible = props.value(QStringLiteral("visible"), true).toBool();
    e.enabled = props.value(QStringLiteral("enabled"), true).toBool();
    return e;
}

class StatusNotifierTray : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = std::make_unique<testing_support::XDesktop>(); }
    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override {
        ASSERT_TRUE(desktop->error.isEmpty()) << desktop->error.toStdString();
        ASSERT_TRUE(locks.error().isEmpty()) << locks.error().toStdString();
        for (const char* tool : {"dbus-daemon", "trayer"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                FAIL() << tool << " is not installed (scripts/dev installs it)";
        ASSERT_TRUE(sim.ok());
        ASSERT_NO_FATAL_FAILURE(startBus());

        env = desktop->env;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.file(QStringLiteral("config")));
        env.insert(QStringLiteral("REGISTRY_STORE_DIR"), folder.file(QStringLiteral("reg")));
        for (QProcess* p : {&watcher, &organiser, &tray, &bells}) p->setProcessEnvironment(env);
        // Kept, to be read for QtDBus's warnings at the end.
        organiser.setStandardErrorFile(folder.file(QStringLiteral("organiser.err")));
        watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);

        // The program keeps its files beside itself: a copy in the test's folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_PROGRAM), folder.file(QStringLiteral("Kestrova"))));
        settings("[Terminy]\r\nAUTOTERMINY=0\r\n");
        qputenv("REGISTRY_STORE_DIR", QFile::encodeName(folder.file(QStringLiteral("reg"))));
        testing_support::addModem(0, QStringLiteral("Modem"), sim.slavePath());
        qunsetenv("REGISTRY_STORE_DIR");
    }
    void TearDown() override {
        host = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
        for (QProcess* p : {&organiser, &bells, &watcher, &tray, &bus}) testing_support::XDesktop::stop(*p);
        checkStandardError();
    }

    QString standardError() {
        QFile file(folder.file(QStringLiteral("organiser.err")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }
    // What the organiser wrote on standard error holds no warning of
    // QtDBus (a method it did not export, a type it could not send); shown
    // whenever the test fails.
    void checkStandardError() {
        const QString text = standardError();
        static const QRegularExpression dbus(QStringLiteral(R"(QDBus|Skipped method|[Uu]nregistered|D-Bus|dbus)"));
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(dbus)) ADD_FAILURE() << "the organiser warned: " << line.toStdString();
        if (HasFailure() && !text.isEmpty()) std::cerr << "the organiser's standard error:\n" << text.toStdString();
    }

    // A session bus of the test's own, from a configuration of its own.
    void startBus() {
        busFolder.write(QStringLiteral("session.conf"),
                        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                        "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
                            QFile::encodeName(busFolder.path()).toStdString() +
                            "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + busFolder.file(QStringLiteral("session.conf")),
                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted(10000));
        ASSERT_TRUE(waitFor(
            [&] {
                bus.waitForReadyRead(100);
                return bus.canReadLine();
            },
            30000))
            << "dbus-daemon did not start";
        address = QString::fromLatin1(bus.readLine().trimmed());
        host = QDBusConnection::connectToBus(address, QStringLiteral("panel"));
        ASSERT_TRUE(host.isConnected()) << host.lastError().message().toStdString();
    }
    void settings(const std::string& ini) { folder.write(QStringLiteral("Kestrova.ini"), ini); }

    // A process's next line that starts with prefix, or empty after ms.
    static QString lineOf(QProcess& p, const QString& prefix, int ms) {
        QString found;
        waitFor(
            [&] {
                p.waitForReadyRead(50);
                while (found.isEmpty() && p.canReadLine()) {
                    const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
                    if (line.startsWith(prefix)) found = line;
                }
                return !found.isEmpty();
            },
            ms, 10);
        return found;
    }
    void startWatcher(const QStringList& args = {}) {
        watcher.start(QStringLiteral(SNI_WATCHER), args);
        ASSERT_TRUE(watcher.waitForStarted(10000));
        ASSERT_FALSE(lineOf(watcher, QStringLiteral("ready"), 30000).isEmpty()) << "the watcher did not start";
    }
    // The item's bus name once it registered with the watcher, or empty.
    QString itemRegistered(int ms) {
        const QString line = lineOf(watcher, QStringLiteral("item "), ms);
        const QStringList parts = line.split(QLatin1Char(' '));
        return parts.size() == 3 && parts[2] == QLatin1String("/StatusNotifierItem") ? parts[1] : QString();
    }
    void startOrganiser() {
        locks.start(organiser, folder.file(QStringLiteral("Kestrova")), {});
        ASSERT_TRUE(organiser.waitForStarted(20000));
    }
    void startTray() { ASSERT_TRUE(testing_support::XDesktop::startTrayer(tray)); }
    // The organiser's icon embedded in the tray host: two levels down.
    bool embedded() {
        static const QRegularExpression line(QStringLiteral(R"(^ {8,}0x[0-9a-f]+ "[^"]*": \("Kestrova" "Kestrova"\))"),
                                             QRegularExpression::MultilineOption);
        return line.match(desktop->run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}))
            .hasMatch();
    }
    QStringList windowsNamed(const QString& title) {
        return desktop
            ->run(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& iface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
        m.setArguments(args);
        return host.call(m, QDBus::Block, 20000);
    }
    QVariant property(const QString& service, const QString& name) {
        const QDBusMessage r =
            call(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {kItem, name});
        return r.arguments().isEmpty() ? QVariant() : r.arguments().constFirst().value<QDBusVariant>().variant();
    }
    // The menu as the panel reads it before it shows it.
    std::vector<Entry> layout(const QString& service) {
        const QVariant menu = property(service, QStringLiteral("Menu"));
        const QString path = menu.value<QDBusObjectPath>().path();
        EXPECT_FALSE(path.isEmpty()) << "the item names no menu";
        const QDBusMessage r = call(service, path, kMenu, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        std::vector<Entry> entries;
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().size() != 2) {
            ADD_FAILURE() << "GetLayout: " << r.errorMessage().toStdString();
            return entries;
        }
        entryOf(r.arguments().at(1).value<QDBusArgument>(), &entries);
        menuPath = path;
        return entries;
    }
    static QStringList shown(const std::vector<Entry>& entries) {
        QStringList labels;
        for (const Entry& e : entries)
            if (e.visible) labels << e.label;
        return labels;
    }
    static int idOf(const std::vector<Entry>& entries, const QString& label) {
        for (const Entry& e : entries)
            if (e.label == label) return e.id;
        return -1;
    }
    void click(const QString& service, int id) {
        const QDBusMessage r = call(service, menuPath, kMenu, QStringLiteral("Event"),
                                    {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    }
    void activate(const QString& service) {
        const QDBusMessage r =
            call(service, QStringLiteral("/StatusNotifierItem"), kItem, QStringLiteral("Activate"), {0, 0});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    }

    inline static std::unique_ptr<testing_support::XDesktop> desktop;
    // The one-instance lock of each test's own, away from other tests' and
    // a real organiser's; /tmp stays shared for the display's and bus's sockets.
    testing_support::PrivateLockPlaces locks{{::geteuid()}, false};
    testing_support::TempDir folder, home, busFolder;
    testing_support::HayesSim sim;
    QProcess bus, watcher, organiser, tray, bells;
    QProcessEnvironment env;
    QString address, menuPath;
    QDBusConnection host{QString()};
};

const QString kContacts = QStringLiteral("Kestrova - Kontakty");

// Such a panel sends no double click: its activation (a left click) opens
// the contacts window, and with the window open beeps and brings it up.
TEST_F(StatusNotifierTray, ActivationOpensTheContactsWindowAndAgainBeeps) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    bells.start(QStringLiteral(BELL_WATCH), {});
    ASSERT_FALSE(lineOf(bells, QStringLiteral("ready"), 20000).isEmpty()) << "the bell watch did not start";

    activate(item);
    ASSERT_TRUE(waitFor([&] { return windowsNamed(kContacts).size() == 1; }, 30000))
        << "the contacts window did not open";
    QThread::msleep(1500);
    (void)bells.readAll(); // what its opening rang, if anything

    activate(item);
    EXPECT_FALSE(lineOf(bells, QStringLiteral("bell"), 15000).isEmpty()) << "no beep with the window open";
    EXPECT_EQ(windowsNamed(kContacts).size(), 1);
}

// The panel reads the menu's layout when the item registers and sizes the
// menu from it: the quick-dial items and "Zakończ" are in it before it ever
// opened, in the menu's order.
TEST_F(StatusNotifierTray, LayoutReadBeforeTheFirstOpeningHoldsTheQuickDialItems) {
    settings("[Szybkie wybieranie]\r\n01_Nazwa_=Test\r\n01Telefon=123\r\n03_Nazwa_=Biuro\r\n"
             "[Terminy]\r\nAUTOTERMINY=0\r\n");
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";

    const std::vector<Entry> entries = layout(item);
    EXPECT_EQ(
        shown(entries),
        (QStringList{QStringLiteral("Pomoc internetowa"), QStringLiteral("-"), QStringLiteral("Test"),
                     QStringLiteral("Biuro"), QStringLiteral("-"), QStringLiteral("Kestrova - Informacje"),
                     QStringLiteral("Kestrova - Biorytmy"), QStringLiteral("Kestrova - Kalkulacje"),
                     QStringLiteral("Kestrova - Terminy"), kContacts, QStringLiteral("-"), QStringLiteral("Zakończ")}));
    for (const Entry& e : entries) {
        if (e.label == QLatin1String("Biuro")) {
            EXPECT_FALSE(e.enabled) << "a name without a number";
        }
    }
    // Opening it then changes nothing the panel already drew.
    const QDBusMessage r = call(item, menuPath, kMenu, QStringLiteral("AboutToShow"), {0});
    ASSERT_EQ(r.arguments().size(), 1) << r.errorMessage().toStdString();
    EXPECT_FALSE(r.arguments().constFirst().toBool());
    EXPECT_TRUE(lineOf(watcher, QStringLiteral("item "), 1000).isEmpty()) << "a second icon on the panel";

    // Its items work from there: "Zakończ" ends the program in order.
    click(item, idOf(entries, QStringLiteral("Zakończ")));
    ASSERT_TRUE(organiser.waitForFinished(60000)) << "the organiser did not end";
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(organiser.exitCode(), 0);
}

// A login often starts the organiser before the panel: the icon moves to a
// panel that starts later, with its face, hint and menu, and leaves the
// embedding tray; the panel ended, it goes back there; the panel started
// again, it moves again.
TEST_F(StatusNotifierTray, FollowsAPanelThatStartsLaterAndRestarts) {
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    ASSERT_TRUE(waitFor([&] { return embedded(); }, 60000)) << "the embedding tray never took the icon";
    QThread::msleep(3000);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(startWatcher());
        const QString item = itemRegistered(10000);
        ASSERT_FALSE(item.isEmpty()) << "the item did not reach the panel in 10 s";
        EXPECT_TRUE(waitFor([&] { return !embedded(); }, 10000)) << "the icon stayed on the embedding tray";

        const QDBusArgument tip = property(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString iconName, title, text;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            tip.beginStructure();
            int w = 0, h = 0;
            QByteArray bytes;
            tip >> w >> h >> bytes;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        EXPECT_EQ(title, QStringLiteral("Kestrova"));
        const QDBusArgument faces = property(item, QStringLiteral("IconPixmap")).value<QDBusArgument>();
        int pictures = 0;
        faces.beginArray();
        while (!faces.atEnd()) {
            faces.beginStructure();
            int w = 0, h = 0;
            QByteArray argb;
            faces >> w >> h >> argb;
            faces.endStructure();
            EXPECT_EQ(argb.size(), w * h * 4);
            EXPECT_GT(w, 0);
            ++pictures;
        }
        faces.endArray();
        EXPECT_GT(pictures, 0) << "the item has no face";
        EXPECT_TRUE(shown(layout(item)).contains(QStringLiteral("Zakończ")));

        testing_support::XDesktop::stop(watcher);
        EXPECT_TRUE(waitFor([&] { return embedded(); }, 30000)) << "the icon did not go back to the embedding tray";
    }
    EXPECT_EQ(organiser.state(), QProcess::Running);
}

// The start-up reminder shown modally: as on an embedding tray, neither the
// panel's menu nor its activation opens anything until it is closed.
TEST_F(StatusNotifierTray, MenuAndActivationOpenNothingBehindTheModalStartUpReminder) {
    settings("[Terminy]\r\nZAKRES=3\r\nAUTOTERMINY=1\r\n");
    folder.write(QStringLiteral("Kestrova.term"), terminy::ZbudujLinie({"31.12.2030", "Daleko", "", ""}) + "\r\n");
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    const QString reminder = QStringLiteral("Kestrova - Terminy");
    ASSERT_TRUE(waitFor([&] { return windowsNamed(reminder).size() == 1; }, 60000)) << "no start-up reminder";

    const std::vector<Entry> entries = layout(item);
    const int contacts = idOf(entries, kContacts), about = idOf(entries, QStringLiteral("Kestrova - Informacje"));
    ASSERT_GT(contacts, 0);
    ASSERT_GT(about, 0);
    click(item, contacts);
    click(item, about);
    activate(item);
    QThread::msleep(3000);
    EXPECT_TRUE(windowsNamed(kContacts).isEmpty());
    EXPECT_TRUE(windowsNamed(QStringLiteral("Kestrova - Informacje")).isEmpty());

    // Closed, the menu works again.
    const QString id = windowsNamed(reminder).value(0);
    desktop->run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                                             QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return windowsNamed(reminder).isEmpty(); }, 30000)) << "the reminder did not close";
    const QString calculations = QStringLiteral("Kestrova - Kalkulacje");
    click(item, idOf(entries, calculations));
    EXPECT_TRUE(waitFor([&] { return windowsNamed(calculations).size() == 1; }, 30000))
        << "the menu did not work after the reminder";
}

// A panel busy at login answers the organiser's question late: the item
// still reaches it once it answers, and a click on it opens the contacts
// (an icon Qt would make in its place meanwhile ignores the panel's click).
TEST_F(StatusNotifierTray, AWatcherThatAnswersLateStillGetsTheItem) {
    ASSERT_NO_FATAL_FAILURE(startWatcher({QStringLiteral("--busy-ms=10000")}));
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "no item reached a watcher that answered after 10 s";
    EXPECT_TRUE(shown(layout(item)).contains(QStringLiteral("Zakończ")));
    activate(item);
    EXPECT_TRUE(waitFor([&] { return windowsNamed(kContacts).size() == 1; }, 30000))
        << "the panel's click opened nothing";
    EXPECT_TRUE(lineOf(watcher, QStringLiteral("item "), 1000).isEmpty()) << "a second icon on the panel";
}

// The watcher's signals are taken from the watcher alone: a flood of them
// from another connection does not hold the item up.
TEST_F(StatusNotifierTray, HostSignalsFromAnotherConnectionDoNotHoldTheItemUp) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    ASSERT_FALSE(property(item, QStringLiteral("Id")).toString().isEmpty());

    for (int k = 0; k < 10000; ++k)
        host.send(QDBusMessage::createSignal(
            QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher"),
            k % 2 ? QStringLiteral("StatusNotifierHostUnregistered") : QStringLiteral("StatusNotifierHostRegistered")));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(property(item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_LT(clock.elapsed(), 1000) << "the item answered after " << clock.elapsed() << " ms";
    EXPECT_TRUE(lineOf(watcher, QStringLiteral("item "), 1000).isEmpty()) << "the item registered again";
    EXPECT_EQ(organiser.state(), QProcess::Running);
}

// One event of the menu's EventGroup, as a panel sends it: a(isvu).
struct GroupEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data{0};
    uint timestamp = 0;
};

QDBusArgument& operator<<(QDBusArgument& a, const GroupEvent& e) {
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, GroupEvent& e) {
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

} // namespace

Q_DECLARE_METATYPE(GroupEvent)

namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kAbout = QStringLiteral("Kestrova - Informacje");
const QString kEnd = QStringLiteral("Zakończ");

// The menu as panels built on libdbusmenu-glib use it (xfce4-panel's status
// tray among them): through that library's own client (dbusmenu_peer),
// and by the group calls it makes.
class StatusNotifierMenu : public StatusNotifierTray {
protected:
    void SetUp() override {
        StatusNotifierTray::SetUp();
        qDBusRegisterMetaType<GroupEvent>();
        qDBusRegisterMetaType<QList<GroupEvent>>();
        peer.setProcessEnvironment(env);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override {
        for (QProcess* p : {&peer, &panel, &xfconf}) testing_support::XDesktop::stop(*p);
        readPeer();
        for (const QString& line : said)
            if (line.startsWith(QLatin1String("warning ")) || line.startsWith(QLatin1String("unknown ")))
                ADD_FAILURE() << "the panel's client: " << line.toStdString();
        StatusNotifierTray::TearDown();
    }

    // The item's menu, as the panel finds it; its entries once it is read.
    void startPeer(const QString& item) {
#ifndef DBUSMENU_PEER
        (void)item;
        FAIL() << "libdbusmenu-glib-dev is not installed (scripts/dev installs it)";
#else
        const QString path = property(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        ASSERT_FALSE(path.isEmpty()) << "the item names no menu";
        peer.start(QStringLiteral(DBUSMENU_PEER), {item, path});
        ASSERT_TRUE(peer.waitForStarted(10000));
        ASSERT_FALSE(peerSays(QStringLiteral("ready"), 30000).isEmpty()) << "the client never got the menu";
        for (const QString& line : said)
            if (line.startsWith(QLatin1String("entry "))) peerEntries << line.section(QLatin1Char(' '), 2);
#endif
    }
    void readPeer() {
        while (peer.canReadLine()) said << QString::fromUtf8(peer.readLine()).trimmed();
    }
    // Tells the client to act; what it says then is looked at from here on.
    void tell(const QString& command) {
        mark = said.size();
        peer.write((command + QLatin1Char('\n')).toUtf8());
        peer.waitForBytesWritten(5000);
    }
    // The first line since the last command that starts with prefix.
    QString peerSays(const QString& prefix, int ms) {
        QString found;
        waitFor(
            [&] {
                peer.waitForReadyRead(20);
                readPeer();
                for (qsizetype k = mark; found.isEmpty() && k < said.size(); ++k)
                    if (said[k].startsWith(prefix)) found = said[k];
                return !found.isEmpty();
            },
            ms, 10);
        return found;
    }
    // The panel's menu shown, as its menu maps: about-to-show and "opened".
    void openMenu() {
        tell(QStringLiteral("open"));
        EXPECT_FALSE(peerSays(QStringLiteral("shown"), 20000).isEmpty()) << "about-to-show was not answered";
        EXPECT_EQ(peerSays(QStringLiteral("event 0 opened"), 20000).toStdString(), "event 0 opened ok");
    }
    void closeMenu() {
        tell(QStringLiteral("close"));
        EXPECT_EQ(peerSays(QStringLiteral("event 0 closed"), 20000).toStdString(), "event 0 closed ok");
    }
    void clickEntry(const QString& label) {
        tell(QStringLiteral("click ") + label);
        const QString answer = peerSays(QStringLiteral("event "), 20000);
        EXPECT_TRUE(answer.endsWith(QLatin1String(" clicked ok")))
            << label.toStdString() << ": " << answer.toStdString();
    }

    QDBusMessage menuCall(const QString& item, const QString& method, const QVariantList& args) {
        return call(item, menuPath, kMenu, method, args);
    }
    static QVariant groupOf(const QList<GroupEvent>& events) { return QVariant::fromValue(events); }
    // Compared as vectors: Qt's own comparison of empty lists is not defined.
    static std::vector<int> ids(const QList<int>& list) { return {list.begin(), list.end()}; }
    static std::vector<int> ids(const QVariant& answer) { return ids(qdbus_cast<QList<int>>(answer)); }

    // xfce4-panel with its status tray alone, along the top edge, icons
    // 30 pixels high; its settings daemon on the test's bus.
    void startXfcePanel() {
        // Where the bus would start it from, had the test's bus activation.
        QString daemon;
        QFile service(QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service"));
        if (service.open(QIODevice::ReadOnly))
            for (const QByteArray& line : service.readAll().split('\n'))
                if (line.startsWith("Exec=")) daemon = QString::fromLocal8Bit(line.mid(5).trimmed());
        if (QStandardPaths::findExecutable(QStringLiteral("xfce4-panel")).isEmpty() || daemon.isEmpty() ||
            !QFile::exists(daemon))
            FAIL() << "xfce4-panel or xfconf is not installed (scripts/dev installs them)";
        const QString channels = folder.file(QStringLiteral("config/xfce4/xfconf/xfce-perchannel-xml"));
        ASSERT_TRUE(QDir().mkpath(channels));
        QFile config(channels + QStringLiteral("/xfce4-panel.xml"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)");
        config.close();
        QProcessEnvironment panelEnv = env;
        panelEnv.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        for (QProcess* p : {&xfconf, &panel}) {
            p->setProcessEnvironment(panelEnv);
            p->setProcessChannelMode(QProcess::MergedChannels);
        }
        xfconf.start(daemon, {});
        ASSERT_TRUE(xfconf.waitForStarted(10000));
        ASSERT_TRUE(
            waitFor([&] { return host.interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")); }, 30000))
            << "xfconfd did not start";
        panel.start(QStringLiteral("xfce4-panel"), {});
        ASSERT_TRUE(panel.waitForStarted(10000));
        ASSERT_TRUE(waitFor(
            [&] { return host.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")); },
            60000))
            << "the panel's status tray did not start: " << panel.readAll().toStdString();
    }
    // The middle of the icon the status tray drew, or a null point.
    QPoint xfceIcon() {
        static const QRegularExpression plug(QStringLiteral(
            R"re("wrapper-2\.0": \("wrapper-2\.0" "Wrapper-2\.0"\)\s+(\d+)x30\+-?\d+\+-?\d+\s+\+(\d+)\+(\d+))re"));
        for (auto it = plug.globalMatch(
                 desktop->run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
             it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1).toInt() >= 20)
                return QPoint(m.captured(2).toInt() + m.captured(1).toInt() / 2, m.captured(3).toInt() + 15);
        }
        return {};
    }
    int panelWindows() {
        return desktop
            ->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--classname"), QStringLiteral("wrapper|xfce4-panel")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }
    // A right click on the icon; true once the menu is on the screen.
    bool openXfceMenu(const QPoint& icon) {
        const int before = panelWindows();
        desktop->run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()),
                      QStringLiteral("click"), QStringLiteral("3")});
        return waitFor([&] { return panelWindows() > before; }, 10000);
    }
    void keys(const QStringList& names) {
        desktop->run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names);
    }

    QProcess peer, xfconf, panel;
    QStringList said, peerEntries;
    qsizetype mark = 0;
};

// As xfce4-panel drives the menu: opened, closed with Esc, opened again and
// an entry clicked; "Kestrova - Informacje" opens its window, then after
// the same again "Zakończ" ends the organiser in order.
TEST_F(StatusNotifierMenu, ClicksThroughTheLibdbusmenuClientReachTheOrganiser) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    ASSERT_NO_FATAL_FAILURE(startPeer(item));
    ASSERT_TRUE(peerEntries.contains(kAbout) && peerEntries.contains(kEnd)) << peerEntries.join(u'|').toStdString();

    openMenu();
    closeMenu();
    openMenu();
    clickEntry(kAbout);
    closeMenu();
    EXPECT_TRUE(waitFor([&] { return windowsNamed(kAbout).size() == 1; }, 30000)) << "the about window did not open";

    openMenu();
    closeMenu();
    openMenu();
    clickEntry(kEnd);
    ASSERT_TRUE(organiser.waitForFinished(60000)) << "the organiser did not end";
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(organiser.exitCode(), 0);
}

// EventGroup and AboutToShowGroup called directly: each event or opening
// acts as its single form; the ids not known come back, and an EventGroup
// that knows none is an error. The root (0) has its properties in every
// call that reads them, and the interface holds every method of the
// protocol with its arguments.
TEST_F(StatusNotifierMenu, GroupCallsActAsTheirSingleFormsAndTheRootHasItsProperties) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    const std::vector<Entry> entries = layout(item);
    const QString calculations = QStringLiteral("Kestrova - Kalkulacje");
    const int about = idOf(entries, kAbout), calc = idOf(entries, calculations);
    ASSERT_GT(about, 0);
    ASSERT_GT(calc, 0);

    // What panels read of the objects besides: each is answered (and the
    // organiser's standard error is looked at when the test ends).
    for (const QString& path : {QStringLiteral("/"), QStringLiteral("/StatusNotifierItem"), menuPath}) {
        const QDBusMessage r =
            call(item, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << path.toStdString() << ": " << r.errorMessage().toStdString();
    }
    for (const auto& [path, iface] :
         {std::pair{QStringLiteral("/StatusNotifierItem"), kItem}, std::pair{menuPath, kMenu}}) {
        const QDBusMessage r =
            call(item, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {iface});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << path.toStdString() << ": " << r.errorMessage().toStdString();
    }
    const QDBusMessage intro =
        call(item, menuPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(intro.arguments().size(), 1) << intro.errorMessage().toStdString();
    const QString xml = intro.arguments().constFirst().toString();
    const struct {
        const char* method;
        QStringList in, out;
    } methods[] = {
        {"GetLayout", {"i", "i", "as"}, {"u", "(ia{sv}av)"}},
        {"GetGroupProperties", {"ai", "as"}, {"a(ia{sv})"}},
        {"GetProperty", {"i", "s"}, {"v"}},
        {"Event", {"i", "s", "v", "u"}, {}},
        {"EventGroup", {"a(isvu)"}, {"ai"}},
        {"AboutToShow", {"i"}, {"b"}},
        {"AboutToShowGroup", {"ai"}, {"ai", "ai"}},
    };
    static const QRegularExpression arg(
        QStringLiteral(R"re(<arg\b[^>]*\btype="([^"]+)"[^>]*\bdirection="(in|out)")re"));
    for (const auto& m : methods) {
        SCOPED_TRACE(m.method);
        const QString open = QStringLiteral("<method name=\"%1\">").arg(QLatin1String(m.method));
        const qsizetype from = xml.indexOf(open);
        EXPECT_GE(from, 0) << "not exported";
        if (from < 0) continue;
        const QString block = xml.mid(from, xml.indexOf(QStringLiteral("</method>"), from) - from);
        QStringList in, out;
        for (auto it = arg.globalMatch(block); it.hasNext();) {
            const auto match = it.next();
            (match.captured(2) == QLatin1String("in") ? in : out) << match.captured(1);
        }
        EXPECT_EQ(in, m.in);
        EXPECT_EQ(out, m.out);
    }

    const struct {
        const char* what;
        QList<GroupEvent> events;
        QList<int> unknown; // the answer
        bool error;         // none known
    } groups[] = {
        {"opened with an unknown id", {{0, QStringLiteral("opened")}, {999, QStringLiteral("clicked")}}, {999}, false},
        {"none known", {{998, QStringLiteral("clicked")}, {999, QStringLiteral("opened")}}, {}, true},
        {"empty", {}, {}, false},
        {"a click among them",
         {{0, QStringLiteral("opened")},
          {997, QStringLiteral("hovered")},
          {calc, QStringLiteral("clicked")},
          {0, QStringLiteral("closed")}},
         {997},
         false},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.what);
        const QDBusMessage r = menuCall(item, QStringLiteral("EventGroup"), {groupOf(g.events)});
        if (g.error) {
            EXPECT_EQ(r.errorName(), kInvalidArgs) << r.errorMessage().toStdString();
            continue;
        }
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
        ASSERT_EQ(r.arguments().size(), 1);
        EXPECT_EQ(ids(r.arguments().constFirst()), ids(g.unknown));
    }
    EXPECT_TRUE(waitFor([&] { return windowsNamed(calculations).size() == 1; }, 30000))
        << "the click in the group did not open the window";

    // The menu did not change: no update is asked for.
    const struct {
        QList<int> ids;
        QList<int> unknown;
    } openings[] = {{{0, about, 999}, {999}}, {{998}, {998}}, {{}, {}}, {{0, 0}, {}}};
    for (const auto& o : openings) {
        const QDBusMessage r = menuCall(item, QStringLiteral("AboutToShowGroup"), {QVariant::fromValue(o.ids)});
        ASSERT_EQ(r.arguments().size(), 2) << r.errorMessage().toStdString();
        EXPECT_TRUE(ids(r.arguments().at(0)).empty());
        EXPECT_EQ(ids(r.arguments().at(1)), ids(o.unknown));
    }
    const QDBusMessage shown = menuCall(item, QStringLiteral("AboutToShow"), {about});
    ASSERT_EQ(shown.arguments().size(), 1) << shown.errorMessage().toStdString();
    EXPECT_FALSE(shown.arguments().constFirst().toBool());
    EXPECT_EQ(menuCall(item, QStringLiteral("AboutToShow"), {999}).errorName(), kInvalidArgs);
    EXPECT_EQ(menuCall(item, QStringLiteral("Event"),
                       {999, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
                  .errorName(),
              kInvalidArgs);

    // The root's properties, as GetLayout gives them.
    const QDBusMessage root = menuCall(item, QStringLiteral("GetProperty"), {0, QStringLiteral("children-display")});
    ASSERT_EQ(root.arguments().size(), 1) << root.errorMessage().toStdString();
    EXPECT_EQ(root.arguments().constFirst().value<QDBusVariant>().variant().toString(), QStringLiteral("submenu"));
    const QDBusMessage label = menuCall(item, QStringLiteral("GetProperty"), {about, QStringLiteral("label")});
    ASSERT_EQ(label.arguments().size(), 1) << label.errorMessage().toStdString();
    EXPECT_EQ(label.arguments().constFirst().value<QDBusVariant>().variant().toString(), kAbout);
    EXPECT_EQ(menuCall(item, QStringLiteral("GetProperty"), {999, QStringLiteral("label")}).errorName(), kInvalidArgs);

    const struct {
        QList<int> ids;
        QList<int> answered;
    } reads[] = {{{0, about, 999}, {0, about}}, {{0}, {0}}, {{}, {}}};
    for (const auto& read : reads) {
        const QDBusMessage r =
            menuCall(item, QStringLiteral("GetGroupProperties"), {QVariant::fromValue(read.ids), QStringList()});
        ASSERT_EQ(r.arguments().size(), 1) << r.errorMessage().toStdString();
        QList<int> answered;
        QVariantMap rootProperties;
        const QDBusArgument list = r.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            int id = -1;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            answered << id;
            if (id == 0) rootProperties = properties;
        }
        list.endArray();
        if (read.ids.isEmpty()) {
            // No ids: every item, the root first.
            EXPECT_EQ(answered.size(), static_cast<qsizetype>(entries.size()) + 1);
            EXPECT_EQ(answered.value(0, -1), 0);
        } else {
            EXPECT_EQ(answered, read.answered);
        }
        EXPECT_EQ(rootProperties.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    }
}

// The start-up reminder shown modally: clicks through the panel's client
// are answered but open nothing until it is closed, as on any tray.
TEST_F(StatusNotifierMenu, TheLibdbusmenuClientOpensNothingBehindTheModalStartUpReminder) {
    settings("[Terminy]\r\nZAKRES=3\r\nAUTOTERMINY=1\r\n");
    folder.write(QStringLiteral("Kestrova.term"), terminy::ZbudujLinie({"31.12.2030", "Daleko", "", ""}) + "\r\n");
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    const QString reminder = QStringLiteral("Kestrova - Terminy");
    ASSERT_TRUE(waitFor([&] { return windowsNamed(reminder).size() == 1; }, 60000)) << "no start-up reminder";
    ASSERT_NO_FATAL_FAILURE(startPeer(item));

    openMenu();
    clickEntry(kAbout);
    closeMenu();
    QThread::msleep(3000);
    EXPECT_TRUE(windowsNamed(kAbout).isEmpty()) << "opened behind the modal reminder";

    const QString id = windowsNamed(reminder).value(0);
    desktop->run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                                             QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return windowsNamed(reminder).isEmpty(); }, 30000)) << "the reminder did not close";
    openMenu();
    clickEntry(kAbout);
    EXPECT_TRUE(waitFor([&] { return windowsNamed(kAbout).size() == 1; }, 30000))
        << "the menu did not work after the reminder";
}

// The same on xfce4-panel itself: its menu opened with a right click on
// the icon, closed with Esc and opened again; "Kestrova - Informacje" picked
// with the keys opens its window, and "Zakończ" ends the organiser.
TEST_F(StatusNotifierMenu, OnXfcePanelTheMenuOpensTheAboutWindowAndEndsTheOrganiser) {
    ASSERT_NO_FATAL_FAILURE(startXfcePanel());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    QPoint icon;
    ASSERT_TRUE(waitFor([&] { return !(icon = xfceIcon()).isNull(); }, 60000)) << "the panel drew no icon";
    const int shown = panelWindows();

    ASSERT_TRUE(openXfceMenu(icon)) << "no menu";
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return panelWindows() == shown; }, 10000)) << "Esc did not close the menu";
    ASSERT_TRUE(openXfceMenu(icon)) << "no menu the second time";
    // The first entry, then the next one shown: "Kestrova - Informacje".
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return windowsNamed(kAbout).size() == 1; }, 30000)) << "the about window did not open";

    ASSERT_TRUE(waitFor([&] { return panelWindows() == shown; }, 10000)) << "the menu stayed open";
    ASSERT_TRUE(openXfceMenu(icon)) << "no menu the third time";
    keys({QStringLiteral("Up"), QStringLiteral("Return")}); // the last entry: "Zakończ"
    ASSERT_TRUE(organiser.waitForFinished(30000)) << "the organiser did not end";
    EXPECT_EQ(organiser.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(organiser.exitCode(), 0);
}

} // namespace

namespace {

// The item's properties as the status-notifier protocol types them; a
// panel built on GDBus drops one of another type, and GNOME's AppIndicator
// draws nothing for an item whose first read lacks Id or Menu.
const std::vector<std::pair<QString, QString>> kItemProperties = {
    {QStringLiteral("Category"), QStringLiteral("s")},
    {QStringLiteral("Id"), QStringLiteral("s")},
    {QStringLiteral("Title"), QStringLiteral("s")},
    {QStringLiteral("Status"), QStringLiteral("s")},
    {QStringLiteral("WindowId"), QStringLiteral("i")},
    {QStringLiteral("IconThemePath"), QStringLiteral("s")},
    {QStringLiteral("Menu"), QStringLiteral("o")},
    {QStringLiteral("ItemIsMenu"), QStringLiteral("b")},
    {QStringLiteral("IconName"), QStringLiteral("s")},
    {QStringLiteral("IconPixmap"), QStringLiteral("a(iiay)")},
    {QStringLiteral("OverlayIconName"), QStringLiteral("s")},
    {QStringLiteral("OverlayIconPixmap"), QStringLiteral("a(iiay)")},
    {QStringLiteral("AttentionIconName"), QStringLiteral("s")},
    {QStringLiteral("AttentionIconPixmap"), QStringLiteral("a(iiay)")},
    {QStringLiteral("AttentionMovieName"), QStringLiteral("s")},
    {QStringLiteral("ToolTip"), QStringLiteral("(sa(iiay)ss)")},
    {QStringLiteral("IconAccessibleDesc"), QStringLiteral("s")},
    {QStringLiteral("AttentionAccessibleDesc"), QStringLiteral("s")},
};

// A property's D-Bus signature as QtDBus hands it over.
QString signatureOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) return v.value<QDBusArgument>().currentSignature();
    const char* s = QDBusMetaType::typeToSignature(v.metaType());
    return s ? QString::fromLatin1(s) : QStringLiteral("?");
}

// Each picture of an a(iiay): its size and whether its bytes fit it.
std::vector<std::string> badPictures(const QDBusArgument& a) {
    std::vector<std::string> bad;
    a.beginArray();
    while (!a.atEnd()) {
        int w = 0, h = 0;
        QByteArray argb;
        a.beginStructure();
        a >> w >> h >> argb;
        a.endStructure();
        if (w <= 0 || h <= 0 || argb.size() != qsizetype(w) * h * 4)
            bad.push_back(std::to_string(w) + "x" + std::to_string(h) + " with " + std::to_string(argb.size()));
    }
    a.endArray();
    return bad;
}

} // namespace

// The panel reads the whole item the moment its name is on the bus, before
// it registers (GNOME's AppIndicator: GetAll, then Id and Menu again only if
// they were missing): every property is there with its type, as each read
// alone, the pictures whole, the accessible description the hint. It
// registers by that unique name, not a well-known one a panel may watch.
TEST_F(StatusNotifierTray, EveryPropertyHasItsTypeFromTheMomentTheItemIsOnTheBus) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    // The item's connection is read the moment its unique name is there.
    QString item;
    QDBusMessage all;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QString& name : host.interface()->registeredServiceNames().value()) {
                if (!name.startsWith(QLatin1Char(':')) || name == host.baseService()) continue;
                QDBusMessage m = QDBusMessage::createMethodCall(name, QStringLiteral("/StatusNotifierItem"),
                                                                QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                QStringLiteral("GetAll"));
                m << kItem;
                const QDBusMessage r = host.call(m, QDBus::Block, 5000);
                if (r.type() == QDBusMessage::ReplyMessage) {
                    item = name;
                    all = r;
                }
            }
            return !item.isEmpty();
        },
        60000, 1))
        << "the item never came on the bus";
    QVariantMap read;
    all.arguments().constFirst().value<QDBusArgument>() >> read;

    for (const auto& [name, signature] : kItemProperties) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(read.contains(name)) << "missing from GetAll";
        EXPECT_EQ(signatureOf(read.value(name)), signature);
        const QVariant alone = property(item, name);
        EXPECT_EQ(signatureOf(alone), signature) << "read alone";
        if (signature == QLatin1String("a(iiay)")) {
            EXPECT_EQ(badPictures(read.value(name).value<QDBusArgument>()), std::vector<std::string>{});
        }
    }
    EXPECT_FALSE(read.value(QStringLiteral("Id")).toString().isEmpty());
    const QString menu = read.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    EXPECT_TRUE(menu.startsWith(QLatin1Char('/')) && menu != QLatin1String("/NO_DBUSMENU")) << menu.toStdString();
    EXPECT_TRUE((QStringList{QStringLiteral("Active"), QStringLiteral("Passive"), QStringLiteral("NeedsAttention")})
                    .contains(read.value(QStringLiteral("Status")).toString()));
    EXPECT_EQ(itemRegistered(60000), item) << "registered by another name";
    EXPECT_EQ(property(item, QStringLiteral("IconAccessibleDesc")).toString(), QStringLiteral("Kestrova"));

    // Nothing QtDBus could not export or marshal on the item.
    click(item, idOf(layout(item), QStringLiteral("Zakończ")));
    ASSERT_TRUE(organiser.waitForFinished(60000)) << "the organiser did not end";
    const QStringList errors = standardError().split(QLatin1Char('\n'));
    QStringList names;
    for (const auto& [name, signature] : kItemProperties) names << name;
    const QRegularExpression aboutTheItem(
        QStringLiteral(R"(QDBusMarshaller|QDBusArgument|\b(%1)\b)").arg(names.join(QLatin1Char('|'))));
    for (const QString& line : errors) EXPECT_FALSE(line.contains(aboutTheItem)) << line.toStdString();
}

// GNOME and Plasma hand the item a token before its activation and before a
// menu click: the window that click opens is shown with it (on X11 its
// startup id, which Qt also announces on the root window as the launch's
// end), and a token not used is not kept for a later window.
TEST_F(StatusNotifierTray, TheActivationTokenGoesWithTheWindowTheClickOpens) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    QProcess startups;
    startups.setProcessEnvironment(env);
    startups.start(QStringLiteral(STARTUP_WATCH), {});
    ASSERT_FALSE(lineOf(startups, QStringLiteral("ready"), 20000).isEmpty()) << "the startup watch did not start";
    const auto provide = [&](const QString& token) {
        const QDBusMessage r = call(item, QStringLiteral("/StatusNotifierItem"), kItem,
                                    QStringLiteral("ProvideXdgActivationToken"), {token});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    };

    provide(QStringLiteral("kestrova-test-1_TIME1000"));
    activate(item);
    ASSERT_TRUE(waitFor([&] { return windowsNamed(kContacts).size() == 1; }, 30000))
        << "the contacts window did not open";
    EXPECT_EQ(lineOf(startups, QStringLiteral("startup "), 10000),
              QStringLiteral("startup remove: ID=kestrova-test-1_TIME1000"));

    // With the window open the activation opens nothing: the token goes.
    provide(QStringLiteral("kestrova-test-2_TIME2000"));
    activate(item);
    QThread::msleep(1500);
    const std::vector<Entry> entries = layout(item);
    provide(QStringLiteral("kestrova-test-3_TIME3000"));
    click(item, idOf(entries, QStringLiteral("Kestrova - Informacje")));
    ASSERT_TRUE(waitFor([&] { return windowsNamed(QStringLiteral("Kestrova - Informacje")).size() == 1; }, 30000))
        << "the information window did not open";
    EXPECT_EQ(lineOf(startups, QStringLiteral("startup "), 10000),
              QStringLiteral("startup remove: ID=kestrova-test-3_TIME3000"));
    testing_support::XDesktop::stop(startups);
}

// A shell still busy starting answers the item's question whether it hosts
// items only after seconds: the item waits for it and registers once, and
// no icon of Qt's own comes and goes there meanwhile (GNOME's AppIndicator,
// reading both, kept neither).
TEST_F(StatusNotifierTray, APanelBusyStartingGetsTheItemOnce) {
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    ASSERT_NO_FATAL_FAILURE(startWatcher({QStringLiteral("--busy-ms=4000")}));
    const QString item = itemRegistered(60000);
    ASSERT_FALSE(item.isEmpty()) << "the organiser did not register its item";
    QStringList after;
    waitFor(
        [&] {
            watcher.waitForReadyRead(50);
            while (watcher.canReadLine()) after << QString::fromLocal8Bit(watcher.readLine()).trimmed();
            return false;
        },
        5000);
    EXPECT_EQ(after, QStringList{}) << "icons came and went on the panel";
    EXPECT_FALSE(property(item, QStringLiteral("IconAccessibleDesc")).toString().isEmpty()) << "not the item's own";
}

// Back on a panel that restarted, the item is there under its connection's
// unique name, which never left the bus: no panel sees an item's name
// change owner (AppIndicator, keeping an entry a moment after its name
// goes, drops such an item for good), and it is whole again.
TEST_F(StatusNotifierTray, TheItemComesBackToARestartedPanelUnderItsUniqueName) {
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    ASSERT_NO_FATAL_FAILURE(startOrganiser());
    const QString first = itemRegistered(60000);
    ASSERT_FALSE(first.isEmpty()) << "the organiser did not register its item";
    testing_support::XDesktop::stop(watcher);
    ASSERT_NO_FATAL_FAILURE(startWatcher());
    const QString second = itemRegistered(30000);
    ASSERT_FALSE(second.isEmpty()) << "the item did not come back";
    EXPECT_TRUE(second.startsWith(QLatin1Char(':'))) << second.toStdString();
    EXPECT_FALSE(property(second, QStringLiteral("Id")).toString().isEmpty());
    EXPECT_TRUE(shown(layout(second)).contains(QStringLiteral("Zakończ")));
}
