#include "application.h"

#include "datetime.h"
#include "exceptions.h"
#include "seam.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace plat {
namespace {
QString g_title;
bool g_terminated = false;
}

QString Application::Title() {
    if (!g_title.isEmpty()) return g_title;
    return QCoreApplication::applicationName();
}
void Application::SetTitle(const QString& title) { g_title = title; }

void Application::Terminate() {
    g_terminated = true;
    QCoreApplication::exit(0);
}
bool Application::Terminated() { return g_terminated; }
void Application::ResetTerminated() {
    if (!g_terminated) return;
    g_terminated = false;
    // exit() outside a running loop leaves every later loop refusing to
    // run; a short turn of the main loop clears that.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
void Application::ProcessMessages() { QCoreApplication::processEvents(); }

void Application::ShowException(const std::exception& e) {
    QString text;
    if (auto* pe = dynamic_cast<const Exception*>(&e)) text = pe->Message;
    else text = QString::fromLocal8Bit(e.what());
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    seam().MessageBox(QApplication::activeWindow(), text, Title(), MB_OK | MB_ICONSTOP);
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Application::ShowException(e);
    }
}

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
}

} // namespace plat
