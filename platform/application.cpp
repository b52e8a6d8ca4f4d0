/*
 * Keeps the process-wide application state: the title, the termination flags and the end routine
 * that Run calls after the main loop. TerminateBySystem runs that routine while nested loops are
 * active and then leaves the process without unwinding. ExceptionText turns exceptions into
 * user-facing texts, and ShowException and Guarded put them in a message box. The window that owns
 * such boxes comes from a source function registered with SetActiveWindowSource.
 */
#include "application.h"

#include "exceptions.h"
#include "files.h"
#include "logging.h"
#include "seam.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <unistd.h>

namespace plat {
namespace {
QString g_title;
bool g_terminated = false;
bool g_bySystem = false;
bool g_inMessageLoop = false;
// Set once the end routine has started, so TerminateBySystem never runs it a second time.
bool g_endBegun = false;
std::function<int(bool)> g_end;

int runEnd(bool insideLoop) {
    g_endBegun = true;
    return g_end ? g_end(insideLoop) : 0;
}
} // namespace

// An empty stored title falls back to the application name.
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

// With a modal dialog open inside Run, loopLevel is 2, and after subtracting Run's own loop the
// count is 1. The end routine then runs with true, output is flushed, and the process exits at
// once. With no nested loop, or no end routine, or one already started, it falls back to
// Terminate.
void Application::TerminateBySystem() {
    g_bySystem = true;
    const int loops = QThread::currentThread()->loopLevel() - (g_inMessageLoop ? 1 : 0);
    if (loops > 0 && g_end && !g_endBegun) {
        g_terminated = true;
        const int status = runEnd(true);
        std::fflush(nullptr);
        // No unwinding: the loops' callers and the objects' destructors
        // would run on.
        ::_exit(status);
    }
    Terminate();
}
bool Application::TerminatedBySystem() { return g_bySystem; }

void Application::SetEnd(std::function<int(bool)> end) { g_end = std::move(end); }

// A Terminate called before Run skips the loop, but the end routine still runs, with false.
int Application::Run() {
    if (!g_terminated) {
        g_inMessageLoop = true;
        QCoreApplication::exec();
        g_inMessageLoop = false;
    }
    return runEnd(false);
}

void Application::ResetTerminated() {
    g_bySystem = false;
    g_endBegun = false;
    if (!g_terminated) return;
    g_terminated = false;
    // exit() outside a running loop leaves every later loop refusing to
    // run; a short turn of the main loop clears that.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
void Application::ProcessMessages() { QCoreApplication::processEvents(); }

QString ExceptionText(const std::exception& e) {
    // The platform's own exceptions keep their message; every other kind gets a fixed text chosen
    // by its type, and anything unmatched gets the generic internal-error text.
    if (auto* pe = dynamic_cast<const Exception*>(&e)) return pe->Message;
    // The C++ library's texts are English and name its own routines
    // ("std::bad_alloc", "vector::_M_range_check"): the box says what
    // happened in the programs' words, the library's text goes to the log.
    qCDebug(lcGui) << "error box for" << typeid(e).name() << e.what();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("Za mało pamięci");
    if (auto* se = dynamic_cast<const std::system_error*>(&e)) {
        if (se->code().category() == std::iostream_category()) return QStringLiteral("Błąd wejścia-wyjścia");
        if (se->code().category() == std::generic_category() || se->code().category() == std::system_category())
            return SystemReason(se->code().value());
        return QStringLiteral("Błąd systemu");
    }
    if (dynamic_cast<const std::out_of_range*>(&e)) return QStringLiteral("Wartość poza dopuszczalnym zakresem");
    if (dynamic_cast<const std::length_error*>(&e)) return QStringLiteral("Przekroczony dopuszczalny rozmiar danych");
    if (dynamic_cast<const std::invalid_argument*>(&e) || dynamic_cast<const std::domain_error*>(&e))
        return QStringLiteral("Nieprawidłowy argument");
    if (dynamic_cast<const std::overflow_error*>(&e)) return QStringLiteral("Przepełnienie");
    if (dynamic_cast<const std::range_error*>(&e) || dynamic_cast<const std::underflow_error*>(&e))
        return QStringLiteral("Wynik poza dopuszczalnym zakresem");
    return QStringLiteral("Wewnętrzny błąd programu");
}

void Application::ShowException(const std::exception& e) {
    QString text = ExceptionText(e);
    // "Za mało pamięci" becomes "Za mało pamięci."; a text that already ends in a period, or an
    // empty one, stays as it is.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    seam().MessageBox(ActiveWindow(), text, Title(), MB_OK | MB_ICONSTOP);
}

// Only std::exception and its subclasses are caught and shown; anything else passes through.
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
// Until a source is registered, message boxes get no owner window.
QWidget* ActiveWindow() { return g_activeWindow ? g_activeWindow() : nullptr; }
void SetActiveWindowSource(QWidget* (*source)()) { g_activeWindow = source; }

} // namespace plat
