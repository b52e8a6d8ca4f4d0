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
// active window. Shown again with no active window, or modelessly, it drops
// the owner an earlier showing gave it, which may be hidden or gone by then.
void KeepModalWindowsAboveOwners(QApplication& app);

// For a window that stands in for a modal one, shown modelessly while its
// owner is disabled; called while it is hidden. It is transient for the
// owner's window at every showing, and while it is shown and the owner is
// disabled, the owner hands every activation on to it: a click on the
// owner, or the end of a box the owner showed, leaves the keyboard with it.
void SetOwnerWindow(QWidget* window, QWidget* owner);

} // namespace plat
