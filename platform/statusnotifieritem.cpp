#include "statusnotifieritem.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtEndian>
#include <optional>
#include <qpa/qplatformnativeinterface.h>
#include <vector>

Q_LOGGING_CATEGORY(lcTray, "platform.tray")

namespace {

using plat::kStatusNotifierWatcher;
using plat::kStatusNotifierWatcherPath;
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// An icon as the item carries it: ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

// One entry of the D-Bus menu's layout with its children.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;
};

struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

} // namespace

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(MenuNode)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) {
    a.beginStructure();
    a << p.width << p.height << p.argb;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.argb;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t) {
    a.beginStructure();
    a << t.iconName << t.pixmaps << t.title << t.text;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t) {
    a.beginStructure();
    a >> t.iconName >> t.pixmaps >> t.title >> t.text;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuNode& n) {
    a.beginStructure();
    a << n.id << n.properties;
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuNode& child : n.children) a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuNode& n) {
    a.beginStructure();
    a >> n.id >> n.properties;
    a.beginArray();
    n.children.clear();
    while (!a.atEnd()) {
        QDBusVariant v;
        a >> v;
        MenuNode child;
        v.variant().value<QDBusArgument>() >> child;
        n.children.push_back(std::move(child));
    }
    a.endArray();
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuItemProperties& p) {
    a.beginStructure();
    a << p.id << p.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuItemProperties& p) {
    a.beginStructure();
    a >> p.id >> p.properties;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuEvent& e) {
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

// QtDBus finds a slot's types by the names its signature spells, so each
// list is registered under the alias the slots use as well.
template <typename T>
void registerDBusType(const char* alias = nullptr) {
    qDBusRegisterMetaType<T>();
    if (alias) qRegisterMetaType<T>(alias);
}

void registerTypes() {
    static const bool done = [] {
        registerDBusType<SniPixmap>();
        registerDBusType<SniPixmaps>("SniPixmaps");
        registerDBusType<SniToolTip>();
        registerDBusType<MenuNode>();
        registerDBusType<MenuItemProperties>();
        registerDBusType<MenuItemPropertiesList>("MenuItemPropertiesList");
        registerDBusType<MenuEvent>();
        registerDBusType<MenuEvents>("MenuEvents");
        return true;
    }();
    (void)done;
}

SniPixmaps pixmapsOf(const QIcon& icon) {
    SniPixmaps out;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32)};
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        SniPixmap p{image.width(), image.height(), QByteArray()};
        p.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* to = reinterpret_cast<quint32*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) *to++ = qToBigEndian(line[x]);
        }
        out.append(p);
    }
    return out;
}

// The menu's "&" mnemonic as the D-Bus menu's "_".
QString labelOf(const QString& text) {
    QString out;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('_')) out += QStringLiteral("__");
        else if (c == QLatin1Char('&')) {
            if (k + 1 < text.size() && text[k + 1] == QLatin1Char('&')) {
                out += c;
                ++k;
            } else out += QLatin1Char('_');
        } else out += c;
    }
    return out;
}

// A panel's activation token for the window the click it came with opens:
// on X11 Qt gives it to the next window shown as its startup id (which
// also ends the panel's launch feedback); on Wayland Qt reads it from the
// environment when a window asks to be activated. Empty drops it.
void useActivationToken(const QString& token) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        const auto function = native ? native->nativeResourceFunctionForIntegration("setstartupid") : nullptr;
        // Handed out under one type for all; this one takes the id.
        using SetStartupId = void (*)(const char*);
        if (function)
            reinterpret_cast<SetStartupId>(reinterpret_cast<void (*)()>(function))(token.toUtf8().constData());
    } else if (token.isEmpty()) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    } else {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
}

QByteArray pngOf(const QIcon& icon) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(QSize(16, 16)).toImage().save(&buffer, "PNG");
    return bytes;
}

} // namespace

namespace plat {

const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kStatusNotifierWatcherPath = QStringLiteral("/StatusNotifierWatcher");

bool TrayBlockedByModalWindow() { return QApplication::activeModalWidget() != nullptr; }

struct StatusNotifierItem::Bus {
    QString connection; // our own connection's name
    QString service;    // its unique name, the item's
    QString watcher;    // the watcher it registered with
};

// org.kde.StatusNotifierItem at /StatusNotifierItem.
class SniItemObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString IconAccessibleDesc READ accessibleDesc)
    Q_PROPERTY(QString AttentionAccessibleDesc READ accessibleDesc)
public:
    explicit SniItemObject(StatusNotifierItem* owner) : QObject(owner), owner_(owner) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    QString title() const { return toolTip_.isEmpty() ? QCoreApplication::applicationName() : toolTip_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const { return SniToolTip{QString(), {}, toolTip_, QString()}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(kMenuPath); }
    // What a screen reader says for the icon: the hint.
    QString accessibleDesc() const { return title(); }

    void setIcon(const QIcon& icon) {
        pixmaps_ = pixmapsOf(icon);
        emit NewIcon();
    }
    void setToolTip(const QString& text) {
        toolTip_ = text;
        emit NewToolTip();
        emit NewTitle();
        // Panels read the icon's description again with the icon.
        emit NewIcon();
    }
    void setPopup(QMenu* menu) {
        if (popup) disconnect(popup, &QMenu::triggered, this, nullptr);
        popup = menu;
        // A token a menu click left unused is not kept for a later window;
        // dropped once the item's own handlers (connected later) ran.
        if (popup)
            connect(popup, &QMenu::triggered, this, [this] { QTimer::singleShot(0, this, &SniItemObject::dropToken); });
    }
    QPointer<QMenu> popup;

public slots:
    // Answered at once; what they open runs from the event loop, so that a
    // window shown modally there does not hold up the panel's call.
    void Activate(int, int) {
        QTimer::singleShot(0, this, [this] {
            if (!plat::TrayBlockedByModalWindow() && owner_->OnActivate) owner_->OnActivate();
            dropToken();
        });
    }
    void SecondaryActivate(int, int) { QTimer::singleShot(0, this, &SniItemObject::dropToken); }
    // Sent before Activate and before a menu click: the window that click
    // opens is shown with it, so that the desktop lets it take the focus.
    void ProvideXdgActivationToken(const QString& token) {
        token_ = token;
        useActivationToken(token);
    }
    void ContextMenu(int x, int y) {
        QTimer::singleShot(0, this, [this, x, y] {
            if (!plat::TrayBlockedByModalWindow() && popup) popup->popup(QPoint(x, y));
        });
    }
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewMenu();

private:
    void dropToken() {
        if (token_.isEmpty()) return;
        token_.clear();
        useActivationToken({});
    }

    StatusNotifierItem* owner_;
    SniPixmaps pixmaps_;
    QString toolTip_;
    QString token_;
};

// com.canonical.dbusmenu at /MenuBar: the popup menu's items, each by an
// id of its own; the layout's revision grows with every change.
class SniMenuObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit SniMenuObject(QObject* owner) : QObject(owner) {
        changed_.setSingleShot(true);
        changed_.setInterval(0);
        connect(&changed_, &QTimer::timeout, this, [this] { publish(); });
    }

    uint version() const { return 3; }
    QString textDirection() const {
        return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    void setMenu(QMenu* menu) {
        if (menu_) menu_->removeEventFilter(this);
        menu_ = menu;
        if (menu_) menu_->installEventFilter(this);
        changed_.start();
    }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, MenuNode& layout) {
        const std::optional<QVariantMap> properties = itemProperties(parentId);
        if (!properties) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
            return revision_;
        }
        layout = MenuNode{parentId, filtered(*properties, propertyNames), {}};
        if (parentId == 0 && recursionDepth != 0 && menu_)
            for (QAction* a : menu_->actions())
                layout.children.push_back(MenuNode{idOf(a), filtered(propertiesOf(a), propertyNames), {}});
        return revision_;
    }
    // No ids: every item, the root included.
    MenuItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
        const auto wanted = [&ids](int id) { return ids.isEmpty() || ids.contains(id); };
        MenuItemPropertiesList out;
        if (wanted(0)) out.append(MenuItemProperties{0, filtered(rootProperties(), propertyNames)});
        if (menu_)
            for (QAction* a : menu_->actions())
                if (wanted(idOf(a))) out.append(MenuItemProperties{idOf(a), filtered(propertiesOf(a), propertyNames)});
        return out;
    }
    QDBusVariant GetProperty(int id, const QString& name) {
        const std::optional<QVariantMap> properties = itemProperties(id);
        if (!properties) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
            return QDBusVariant(QVariant(0));
        }
        return QDBusVariant(properties->value(name, QVariant(QString())));
    }
    void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
        if (!menuEvent(id, eventId)) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
    }
    // Each event as Event takes it; the answer names the ids not known,
    // and is an error when none is.
    QList<int> EventGroup(const MenuEvents& events) {
        QList<int> unknown;
        for (const MenuEvent& e : events)
            if (!menuEvent(e.id, e.eventId)) unknown.append(e.id);
        if (!events.isEmpty() && unknown.size() == events.size())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu items"));
        return unknown;
    }
    bool AboutToShow(int id) {
        if (id == 0) return opening();
        if (!actionOf(id)) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item"));
        return false;
    }
    // The ids whose layout must be read again, and the ids not known.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        QList<int> update;
        for (int id : ids) {
            if (id == 0) {
                if (opening() && !update.contains(0)) update.append(0);
            } else if (!actionOf(id)) idErrors.append(id);
        }
        return update;
    }

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

protected:
    // Installed on the menu alone, which may be in its destructor here: it
    // is not looked at.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ActionAdded || e->type() == QEvent::ActionChanged ||
            e->type() == QEvent::ActionRemoved)
            changed_.start();
        return QObject::eventFilter(watched, e);
    }

private:
    // A new revision only when what the panel draws changed: a handler may
    // set an item's state back and forth as it builds the menu.
    void publish() {
        changed_.stop();
        QVariantList now = drawn();
        if (now == published_) return;
        published_ = std::move(now);
        ++revision_;
        emit LayoutUpdated(revision_, 0);
    }
    // Everything of the items that their properties are made from.
    QVariantList drawn() {
        QVariantList out;
        if (menu_)
            for (QAction* a : menu_->actions())
                out.append(QVariantList{idOf(a), a->isSeparator(), a->text(), a->isEnabled(), a->isVisible(),
                                        a->isIconVisibleInMenu(), a->icon().cacheKey()});
        return out;
    }
    // The menu's own "about to show" (it may change the items); whether
    // the panel must read the layout again.
    bool opening() {
        if (!menu_ || plat::TrayBlockedByModalWindow()) return false;
        const uint before = revision_;
        emit menu_->aboutToShow();
        if (changed_.isActive()) publish();
        return revision_ != before;
    }
    bool menuEvent(int id, const QString& eventId) {
        if (id == 0) {
            if (eventId == QLatin1String("opened")) opening();
            return true;
        }
        QAction* a = actionOf(id);
        if (!a) return false;
        if (eventId == QLatin1String("clicked")) {
            QTimer::singleShot(0, a, [a] {
                if (!plat::TrayBlockedByModalWindow() && a->isEnabled() && a->isVisible()) a->trigger();
            });
        }
        return true;
    }
    int idOf(QAction* a) {
        auto it = ids_.constFind(a);
        if (it != ids_.constEnd()) return it.value();
        const int id = nextId_++;
        ids_.insert(a, id);
        connect(a, &QObject::destroyed, this, [this, a] { ids_.remove(a); });
        return id;
    }
    // Any item the menu holds, also one the panel has not read yet.
    QAction* actionOf(int id) {
        if (id > 0 && menu_)
            for (QAction* a : menu_->actions())
                if (idOf(a) == id) return a;
        return nullptr;
    }
    static QVariantMap rootProperties() { return {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; }
    // The root (0) or an item the menu holds; nothing for another id.
    std::optional<QVariantMap> itemProperties(int id) {
        if (id == 0) return rootProperties();
        if (QAction* a = actionOf(id)) return propertiesOf(a);
        return std::nullopt;
    }
    static QVariantMap propertiesOf(QAction* a) {
        QVariantMap p;
        if (a->isSeparator()) {
            p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            p.insert(QStringLiteral("label"), labelOf(a->text()));
            if (!a->icon().isNull() && a->isIconVisibleInMenu())
                p.insert(QStringLiteral("icon-data"), pngOf(a->icon()));
        }
        p.insert(QStringLiteral("enabled"), a->isEnabled());
        p.insert(QStringLiteral("visible"), a->isVisible());
        return p;
    }
    static QVariantMap filtered(const QVariantMap& all, const QStringList& names) {
        if (names.isEmpty()) return all;
        QVariantMap out;
        for (const QString& n : names)
            if (all.contains(n)) out.insert(n, all.value(n));
        return out;
    }

    QPointer<QMenu> menu_;
    QTimer changed_;
    uint revision_ = 1;
    QVariantList published_;
    int nextId_ = 1;
    QHash<QAction*, int> ids_;
};

StatusNotifierItem::StatusNotifierItem(QObject* owner) : QObject(owner) {
    registerTypes();
    item_ = new SniItemObject(this);
    menu_ = new SniMenuObject(this);
}

StatusNotifierItem::~StatusNotifierItem() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->connection);
}

void StatusNotifierItem::SetIcon(const QIcon& icon) { item_->setIcon(icon); }

void StatusNotifierItem::SetToolTip(const QString& text) { item_->setToolTip(text); }

void StatusNotifierItem::SetMenu(QMenu* menu) {
    item_->setPopup(menu);
    menu_->setMenu(menu);
}

void StatusNotifierItem::Register(const QString& watcher) {
    if (watcher.isEmpty() || !openBus() || bus_->watcher == watcher) return;
    bus_->watcher = watcher;
    // To the watcher by its unique name: a watcher that replaced it meanwhile
    // is followed again and gets its own registration.
    QDBusMessage call = QDBusMessage::createMethodCall(watcher, kStatusNotifierWatcherPath, kStatusNotifierWatcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << bus_->service;
    // Not waited for: the watcher may read the item before it answers.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection(bus_->connection).asyncCall(call), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* w) {
        // A watcher that left before answering is followed to the next one.
        if (w->isError() && w->error().type() == QDBusError::NoReply)
            qCDebug(lcTray) << "the watcher left before it answered:" << w->error().message();
        else if (w->isError()) qCWarning(lcTray) << "the watcher refused the tray icon:" << w->error().message();
        w->deleteLater();
    });
}

bool StatusNotifierItem::openBus() {
    if (bus_) return true;
    // A connection of its own: closing it takes the item off at once, and
    // Qt's own tray icon, were it ever made with a panel running, would put
    // its item on the shared one.
    static int made = 0;
    auto bus = std::make_unique<Bus>();
    bus->connection = QStringLiteral("plat-status-notifier-%1").arg(++made);
    QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus->connection);
    const auto what =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // Known by the connection's unique name alone, as Qt's own items are.
    // GNOME's AppIndicator watches a well-known name an item registers with,
    // and when its first word that the name is there comes after its first
    // read of the item, it forgets Id and Menu and never reads them again:
    // it draws nothing, or "•••". A unique name also never comes back, so no
    // panel sees an item's name change owner under it.
    if (own.isConnected() && own.registerObject(kItemPath, item_, what) && own.registerObject(kMenuPath, menu_, what))
        bus->service = own.baseService();
    if (bus->service.isEmpty()) {
        qCWarning(lcTray) << "the status-notifier item could not be put on the session bus";
        QDBusConnection::disconnectFromBus(bus->connection);
        return false;
    }
    bus_ = std::move(bus);
    return true;
}

void StatusNotifierItem::WatcherGone() {
    // The item stays on its connection: a panel that starts again gets it
    // under the name it had, which no panel has seen change owner.
    if (bus_) bus_->watcher.clear();
}

void StatusNotifierItem::Unregister() {
    if (!bus_) return;
    QDBusConnection::disconnectFromBus(bus_->connection);
    bus_.reset();
}

bool StatusNotifierItem::Registered() const { return bus_ && !bus_->watcher.isEmpty(); }

QString StatusNotifierItem::Service() const { return bus_ ? bus_->service : QString(); }

} // namespace plat

#include "statusnotifieritem.moc"
