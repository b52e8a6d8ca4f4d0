#pragma once
// What the programs ask of their application object: the title, ending the
// message loop, and the standard error box for an exception that escapes a
// handler.
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

class QWidget;

namespace plat {

class Exception;

struct Application {
    static QString Title();
    static void SetTitle(const QString& title);
    // Ends the message loop at its next turn.
    static void Terminate();
    static bool Terminated();
    // The system asks for the end (a signal, the session's end). Nobody is
    // there to answer from now on: inside a loop other than the message loop
    // (a box, a dialog, a picker, a menu) the end (SetEnd) is finished there
    // and the process leaves with its status: the loop never returns into
    // the code that opened it, which would take the closing for an answer.
    // Otherwise as Terminate.
    static void TerminateBySystem();
    static bool TerminatedBySystem();
    static void ResetTerminated(); // tests
    // What the program does once the end is asked for; its result is the
    // exit status. insideLoop: finished from within a loop the end closed,
    // with code of the windows still on the stack below, so windows are
    // left to the process's end.
    static void SetEnd(std::function<int(bool insideLoop)> end);
    // Runs the message loop unless the end was asked for already, then the
    // end; returns the exit status.
    static int Run();
    static void ProcessMessages();
    // The standard error box: the message, the title as caption, stop icon.
    static void ShowException(const std::exception& e);
};

// The standard error box's text: a platform exception's message as it
// stands; for the C++ library's exceptions a Polish text of their kind.
QString ExceptionText(const std::exception& e);

// Runs one event handler: an exception ends it and is shown in the
// standard error box, the program goes on.
void Guarded(const std::function<void()>& handler);

// Wraps a handler for connect(): its exceptions go to the error box. The
// signal's arguments are passed on when the handler takes them.
namespace detail {
// Both calls depend on the template parameters, so only the chosen one is
// instantiated.
template <class F, class... A>
void callHandler(const F& f, A&... args) {
    if constexpr (std::is_invocable_v<const F&, A&...>) f(args...);
    else f();
}
} // namespace detail

template <class F>
auto Handler(F f) {
    return [f = std::move(f)](auto&&... args) { Guarded([&] { detail::callHandler(f, args...); }); };
}

// The window a box without an owner of its own belongs to; the GUI layer
// supplies it (nullptr until then).
QWidget* ActiveWindow();
void SetActiveWindowSource(QWidget* (*source)());

} // namespace plat
