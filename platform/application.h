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
    static void ResetTerminated(); // tests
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
