#include "guiapplication.h"

#include "application.h"
#include "datetime.h"
#include "desktopseam.h"

#include "exceptions.h"
#include "files.h"
#include "homefolder.h"
#include "modalwindows.h"
#include "onelineedit.h"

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

} // namespace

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
