// The tray's D-Bus menu in this process: a private session bus, the test's
// watcher (sni_watcher) and a panel's connection of the test's own. A new
// revision and LayoutUpdated come when what the panel draws changed, and
// only then: also when the menu's own about-to-show sets an item's state
// back and forth.
#include "statusnotifieritem.h"

#include "otherprocess.h"
#include "tempdir.h"
#include "xdesktop.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Interface name for every method call and signal the panel side exchanges with the item's
// /MenuBar object.
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");

// Counts the menu's LayoutUpdated signals as a panel hears them.
class LayoutSignals : public QObject {
    Q_OBJECT
public:
    // Revision argument of each LayoutUpdated in arrival order; tests clear it before a step and
    // count entries to tell one signal from none.
    QList<uint> revisions;
public slots:
    // The second argument, the parent id, is ignored.
    void updated(uint revision, int) { revisions << revision; }
};

// The event loop runs while waiting: the menu answers from this thread.
bool spinUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is checked before each round, so an already true condition returns at once;
    // each round handles events for at most 10 ms, letting the item answer calls served on this
    // same thread.
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class StatusNotifierMenuObject : public ::testing::Test {
protected:
    // Runs once for all tests and sets failure before each step, so an early return leaves the
    // reason that SetUp asserts on.
    static void SetUpTestSuite() {
        failure = "dbus-daemon is not installed (scripts/dev installs it)";
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
        busFolder = std::make_unique<testing_support::TempDir>();
        // A session-type bus listening on a unix socket inside the temp folder, whose default
        // policy lets any connection own any name and send anywhere, so the item, watcher and
        // panel can all work on it.
        busFolder->write(QStringLiteral("session.conf"),
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
                             QFile::encodeName(busFolder->path()).toStdString() +
                             "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n  </policy>\n"
                             "</busconfig>\n");
        bus = std::make_unique<QProcess>();
        // --print-address=1 writes the bus address to stdout, and --nofork keeps the daemon as
        // this QProcess so it can be stopped later.
        bus->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + busFolder->file(QStringLiteral("session.conf")),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        failure = "dbus-daemon did not start";
        // Waits up to 10 s for the process and 30 s for a complete line; that first line is the
        // address.
        if (!bus->waitForStarted(10000) || !testing_support::waitFor(
                                               [] {
                                                   bus->waitForReadyRead(100);
                                                   return bus->canReadLine();
                                               },
                                               30000))
            return;
        address = QString::fromLatin1(bus->readLine().trimmed());
        failure.clear();
        // Read by the program's session bus when it is first used.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
        // Its stderr goes to the test's stderr while stdout is gathered in said until it contains
        // "ready"; accumulating means a word split across reads still matches, and a failure
        // reports everything printed.
        watcher = std::make_unique<QProcess>();
        watcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        watcher->start(QStringLiteral(SNI_WATCHER), {});
        QByteArray said;
        if (!testing_support::waitFor(
                [&] {
                    watcher->waitForReadyRead(100);
                    said += watcher->readAll();
                    return said.contains("ready");
                },
                30000))
            failure = "the watcher did not start: " + said.toStdString();
    }
    static void TearDownTestSuite() {
        // The watcher is stopped before the bus it is connected to.
        for (auto* p : {&watcher, &bus})
            if (*p) testing_support::XDesktop::stop(**p);
        watcher.reset();
        bus.reset();
        busFolder.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(failure.empty()) << failure;
        first = menu.addAction(QStringLiteral("Pierwsza"));
        second = menu.addAction(QStringLiteral("Druga"));
        item = std::make_unique<plat::StatusNotifierItem>();
        item->SetMenu(&menu);
        // The item registers with whichever unique name currently owns the watcher's well-known
        // name on the session bus.
        item->Register(QDBusConnection::sessionBus()
                           .interface()
                           ->serviceOwner(QStringLiteral("org.kde.StatusNotifierWatcher"))
                           .value());
        // Service stays empty until registration completes, which needs the event loop, hence the
        // spin.
        ASSERT_TRUE(spinUntil([&] { return !item->Service().isEmpty(); }, 20000)) << "the item is not on the bus";
        // A second, separately named connection to the same bus, so calls and signals travel
        // through the daemon as they would from another client.
        panel = QDBusConnection::connectToBus(address, QStringLiteral("test-panel"));
        ASSERT_TRUE(panel.isConnected());
        ASSERT_TRUE(panel.connect(item->Service(), QStringLiteral("/MenuBar"), kMenu, QStringLiteral("LayoutUpdated"),
                                  &heard, SLOT(updated(uint, int))));
        // Changes queued by SetMenu and registration are let through first, then forgotten, so
        // they are not counted by a test.
        settle();
        heard.revisions.clear();
    }
    void TearDown() override {
        item.reset();
        // This object's handle is dropped before the named connection is closed, so the next
        // SetUp's connectToBus under "test-panel" opens a fresh one.
        panel = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("test-panel"));
    }

    // Lets queued changes and signals arrive.
    static void settle() {
        // Unlike spinUntil this always waits the full 300 ms, which is what lets a test check that
        // no signal came.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QDBusMessage ask(const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(item->Service(), QStringLiteral("/MenuBar"), kMenu, method);
        m.setArguments(args);
        // The call times out after 20 s and the wait after 25 s; on failure or timeout the reply
        // is an error message, whose argument count the callers check.
        QDBusPendingCall pending = panel.asyncCall(m, 20000);
        spinUntil([&] { return pending.isFinished(); }, 25000);
        return pending.reply();
    }
    // The revision and the labels of the entries as GetLayout gives them.
    std::pair<uint, QStringList> layout() {
        // Parent 0 is the root, depth -1 asks for every level and the empty list for every
        // property.
        const QDBusMessage r = ask(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        // A good reply holds the revision and the layout; anything else yields revision 0 and no
        // labels.
        if (r.arguments().size() != 2) {
            ADD_FAILURE() << "GetLayout: " << r.errorMessage().toStdString();
            return {};
        }
        QStringList labels;
        // Root and each child are (id, properties, children); children's own children are skipped
        // by endStructure, so only top-level entries are listed.
        const QDBusArgument root = r.arguments().at(1).value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        root.beginStructure();
        root >> id >> properties;
        root.beginArray();
        while (!root.atEnd()) {
            QDBusVariant child;
            root >> child;
            const QDBusArgument entry = child.variant().value<QDBusArgument>();
            entry.beginStructure();
            entry >> id >> properties;
            entry.endStructure();
            // A missing enabled counts as enabled; a disabled "Druga" becomes "Druga!".
            labels << properties.value(QStringLiteral("label")).toString() +
                          (properties.value(QStringLiteral("enabled"), true).toBool() ? QString()
                                                                                      : QStringLiteral("!"));
        }
        root.endArray();
        root.endStructure();
        return {r.arguments().at(0).toUInt(), labels};
    }

    // Static members are shared by every test of the suite; the rest is rebuilt per test.
    inline static std::unique_ptr<testing_support::TempDir> busFolder;
    inline static std::unique_ptr<QProcess> bus, watcher;
    inline static QString address;
    inline static std::string failure; // why the bus or watcher is not there
    QMenu menu;
    // Owned by menu; SetUp fills both.
    QAction* first = nullptr;
    QAction* second = nullptr;
    std::unique_ptr<plat::StatusNotifierItem> item;
    QDBusConnection panel{QString()};
    LayoutSignals heard;
};

// What the menu's about-to-show does, and whether the panel must read the
// layout again: by AboutToShow, by AboutToShowGroup, and by LayoutUpdated.
TEST_F(StatusNotifierMenuObject, AnUpdateIsAskedForOnlyWhenTheDrawnMenuChanged) {
    // Rows run in order and build on each other: "a new text" leaves the first entry as "Nowa",
    // which the "disabled" row still expects.
    const struct {
        const char* what;
        std::function<void(QAction*, QAction*)> onShow;
        bool update;
        QStringList labels;
    } cases[] = {
        {"nothing", [](QAction*, QAction*) {}, false, {"Pierwsza", "Druga"}},
        {"hidden and shown again",
         [](QAction* a, QAction*) {
             a->setVisible(false);
             a->setVisible(true);
         },
         false,
         {"Pierwsza", "Druga"}},
        {"the same text set",
         [](QAction* a, QAction*) { a->setText(QStringLiteral("Pierwsza")); },
         false,
         {"Pierwsza", "Druga"}},
        {"a new text", [](QAction* a, QAction*) { a->setText(QStringLiteral("Nowa")); }, true, {"Nowa", "Druga"}},
        {"disabled", [](QAction*, QAction* b) { b->setEnabled(false); }, true, {"Nowa", "Druga!"}},
    };
    // Both methods run the same rows; the reset before each round restores Pierwsza and an enabled
    // Druga, and its own signal is settled before any row clears heard.
    for (const char* method : {"AboutToShow", "AboutToShowGroup"}) {
        first->setText(QStringLiteral("Pierwsza"));
        second->setEnabled(true);
        settle();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(method) + ": " + c.what);
            // Connected only for this row and disconnected after the reply, so only this row's
            // change runs inside the menu's about-to-show.
            const QMetaObject::Connection shown =
                QObject::connect(&menu, &QMenu::aboutToShow, [&] { c.onShow(first, second); });
            const uint before = layout().first;
            heard.revisions.clear();
            const bool group = std::string(method) == "AboutToShowGroup";
            // AboutToShowGroup takes a list of ids and returns the ids needing an update and the
            // ids not found; AboutToShow takes id 0 and returns one bool.
            const QDBusMessage r = group ? ask(QString::fromLatin1(method), {QVariant::fromValue(QList<int>{0})})
                                         : ask(QString::fromLatin1(method), {0});
            QObject::disconnect(shown);
            ASSERT_EQ(r.arguments().size(), group ? 2 : 1) << r.errorMessage().toStdString();
            const bool update =
                group ? !qdbus_cast<QList<int>>(r.arguments().at(0)).isEmpty() : r.arguments().at(0).toBool();
            EXPECT_EQ(update, c.update);
            settle();
            const auto [revision, labels] = layout();
            EXPECT_EQ(labels, c.labels);
            // With an update expected the revision must move and exactly one LayoutUpdated must
            // carry it; otherwise neither may happen.
            EXPECT_EQ(revision != before, c.update);
            ASSERT_EQ(heard.revisions.size(), c.update ? 1 : 0);
            if (c.update) {
                EXPECT_EQ(heard.revisions.constFirst(), revision);
            }
        }
    }
}

// A change made while no panel asks (an entry added, a caption changed by
// the program) reaches the panel by LayoutUpdated; setting a state back
// before the loop runs sends nothing.
TEST_F(StatusNotifierMenuObject, ChangesBetweenOpeningsAreSignalledOnce) {
    const uint before = layout().first;
    // Two text changes before the loop runs must give one signal, with only the last text,
    // "Czwarta", in the layout.
    second->setText(QStringLiteral("Trzecia"));
    second->setText(QStringLiteral("Czwarta"));
    settle();
    ASSERT_EQ(heard.revisions.size(), 1);
    auto [revision, labels] = layout();
    EXPECT_GT(revision, before);
    EXPECT_EQ(heard.revisions.constFirst(), revision);
    EXPECT_EQ(labels, (QStringList{"Pierwsza", "Czwarta"}));

    heard.revisions.clear();
    // The new action appears as the third entry after one signal.
    menu.addAction(QStringLiteral("Piąta"));
    settle();
    EXPECT_EQ(heard.revisions.size(), 1);
    EXPECT_EQ(layout().second, (QStringList{"Pierwsza", "Czwarta", "Piąta"}));

    heard.revisions.clear();
    // Disabled and enabled again before events are processed: the drawn state ends as it began, so
    // no signal is expected.
    first->setEnabled(false);
    first->setEnabled(true);
    settle();
    EXPECT_TRUE(heard.revisions.isEmpty());
}

} // namespace

#include "test_statusnotifier_menu.moc"
