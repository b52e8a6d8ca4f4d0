#include "application.h"

#include "exceptions.h"
#include "seam.h"

#include <QCoreApplication>
#include <QTimer>

namespace plat {
namespace {
QString g_title;
bool g_terminated = false;
} // namespace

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
    seam().MessageBox(ActiveWindow(), text, Title(), MB_OK | MB_ICONSTOP);
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Application::ShowException(e);
    }
}

namespace {
QWidget* (*g_activeWindow)() = nullptr;
}
QWidget* ActiveWindow() { return g_activeWindow ? g_activeWindow() : nullptr; }
void SetActiveWindowSource(QWidget* (*source)()) { g_activeWindow = source; }

} // namespace plat
