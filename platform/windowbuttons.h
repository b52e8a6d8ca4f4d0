#pragma once
// What a window asks of the window manager beyond Qt's flags.
#include <QString>
#include <Qt>

class QWidget;

namespace plat {

// A tool window without minimise and maximise buttons. On X11 the window
// manager is asked (Motif hints) to offer only moving it, since Qt's own
// hints for a window without those flags still allow every function. On
// Wayland, where Qt's window flags are all a window can ask through, it
// asks for a close button only: the compositor's title bar has one
// whatever is asked, and the close goes through the window's close
// handler. Call it before the window is first shown: a change of flags
// makes its native window anew.
void AskNoMinMaxButtons(QWidget* window);

// The flags AskNoMinMaxButtons gives a window with these flags on that
// platform (QGuiApplication::platformName).
Qt::WindowFlags NoMinMaxFlags(Qt::WindowFlags flags, const QString& platform);

// The title-bar buttons the flags ask for, for the log: "close",
// "minimise", "maximise" joined by commas, or "none".
QString WindowButtonsText(Qt::WindowFlags flags);

} // namespace plat
