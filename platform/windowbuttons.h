#pragma once
// What a window asks of the window manager beyond Qt's flags.
class QWidget;

namespace plat {

// A tool window without minimise and maximise buttons: the window manager
// is asked (Motif hints on X11) to offer only moving it. Qt's own hints
// for a window without those flags still allow every function. Call it
// before the window is first shown; elsewhere than on X11 it does nothing.
void AskNoMinMaxButtons(QWidget* window);

} // namespace plat
