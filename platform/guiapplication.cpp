#include "guiapplication.h"

#include "application.h"
#include "datetime.h"
#include "desktopseam.h"

#include "exceptions.h"
#include "files.h"
#include "homefolder.h"
#include "logging.h"
#include "modalwindows.h"
#include "onelineedit.h"
#include "windowbuttons.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QTranslator>
#include <QWindow>

#include <cstring>
#include <vector>

namespace plat {

namespace {

class FormStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override {
        if ((element == SE_CheckBoxClickRect || element == SE_RadioButtonClickRect) && option) return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// Why the backend is what it is, for the log once logging is set up.
QString& backendReason() {
    static QString reason;
    return reason;
}

bool userChoseBackend(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (!std::strcmp(argv[i], "-platform") || !std::strcmp(argv[i], "--platform"))) return true;
    return false;
}

// Each window's first showing, with the backend and the buttons it asked
// for: what the compositor or window manager was given.
class ShownWindowLog : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Expose) return false;
        auto* w = qobject_cast<QWindow*>(watched);
        if (!w || !w->isTopLevel() || !w->isExposed() || w->property("platShownLogged").toBool()) return false;
        w->setProperty("platShownLogged", true);
        qCDebug(lcGui).noquote() << "window shown:" << w->title() << "on" << QGuiApplication::platformName()
                                 << "buttons:" << WindowButtonsText(w->flags());
        return false;
    }
};

} // namespace

void ChooseDisplayBackend(int& argc, char**& argv) {
    const bool waylandSession =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    const bool xServer = !qEnvironmentVariableIsEmpty("DISPLAY");
    QString& reason = backendReason();
    if (userChoseBackend(argc, argv)) {
        reason = QStringLiteral("chosen by the user");
    } else if (!waylandSession) {
        reason = QStringLiteral("no Wayland session");
    } else if (!xServer) {
        reason = QStringLiteral("a Wayland session without an X server");
    } else {
        // Qt would take Wayland here. Wayland is taken only when the X
        // server cannot be reached. Qt takes the option out of argv again.
        static std::vector<char*> args;
        static char option[] = "-platform";
        static char names[] = "xcb;wayland";
        args.assign(argv, argv + argc);
        args.push_back(option);
        args.push_back(names);
        args.push_back(nullptr);
        argc += 2;
        argv = args.data();
        reason = QStringLiteral("a Wayland session with an X server (DISPLAY %1): X11")
                     .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    }
}

void UseFormStyle(QApplication& app) {
    // Wrapped around the style the desktop chose; the application owns it.
    if (!dynamic_cast<FormStyle*>(app.style())) app.setStyle(new FormStyle(app.style()->name()));
    UseOneLineEdits(app);
    KeepModalWindowsAboveOwners(app);
}

void InitQtApplication(QApplication& app) {
    UseFormStyle(app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_pl", "qt_pl"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(name), dir)) app.installTranslator(t);
        else delete t;
    }
    // The forms name the fonts of the original desktop.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Arial CE"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman CE"), {QStringLiteral("Liberation Serif")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    app.setFont(f);
    QLocale::setDefault(UiLocale());
    setProductionSeam(&desktopSeam());
    SetActiveWindowSource([]() -> QWidget* { return QApplication::activeWindow(); });
    if (!backendReason().isEmpty())
        qCDebug(lcGui).noquote() << "display backend:" << QGuiApplication::platformName() << "-" << backendReason();
    if (lcGui().isDebugEnabled()) app.installEventFilter(new ShownWindowLog(&app));
}

void SetApplicationIcon(const QIcon& icon, const QString& name) {
    QApplication::setWindowIcon(icon);
    // Where QStandardPaths puts it, but with HOME unset or "/" in the user's
    // real home: never a folder at the root of the file system.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    const QString data = xdg.startsWith('/') ? QFile::decodeName(xdg) : HomeFolder() + QStringLiteral("/.local/share");
    if (icon.isNull()) return;
    for (int size : {32, 48}) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!icon.pixmap(size, size).toImage().save(&buffer, "PNG")) continue;
        const QString dir = QStringLiteral("%1/icons/hicolor/%2x%2/apps").arg(data).arg(size);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        const Bytes bytes(png.constData(), static_cast<size_t>(png.size()));
        if (auto old = ReadBytes(path); old && *old == bytes) continue;
        try {
            QDir().mkpath(dir);
            SaveBytesAtomic(path, bytes);
        } catch (const Exception&) {
            // Without a writable data folder the desktop shows its default icon.
        }
    }
}

} // namespace plat
