#include "guiapplication.h"

#include "application.h"
#include "datetime.h"
#include "desktopseam.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace plat {

void InitQtApplication(QApplication& app) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_pl", "qt_pl"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(name), dir)) app.installTranslator(t);
        else delete t;
    }
    // The forms name the fonts of the original desktop.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Arial CE"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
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

} // namespace plat
