#pragma once
// Windows shown modally stay above the window they belong to: the window
// manager keeps a transient window (WM_TRANSIENT_FOR) above its owner, also
// when the owner is clicked. Qt makes a window with a parent widget
// transient for it; the others are given their owner here.
class QApplication;
class QWidget;

namespace plat {

// From then on a window shown modally without a parent widget (the date
// picker, a box without an owner) becomes transient for the application's
// active window; with no active window it stays as it is.
void KeepModalWindowsAboveOwners(QApplication& app);

// For a window that stands in for a modal one, shown modelessly while its
// owner is disabled: transient for the owner's window.
void SetOwnerWindow(QWidget* window, QWidget* owner);

} // namespace plat
