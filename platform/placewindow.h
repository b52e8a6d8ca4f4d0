#pragma once
// Where the forms stand on the desktop: a form's position is that of its
// frame, which the window manager adds only once the window is mapped.
class QPoint;
class QWidget;

namespace plat {

// The frame centred on the desktop's free area.
void CentreWindow(QWidget* w);

// The frame's top left corner at `frameTopLeft` (screen coordinates).
void PlaceWindow(QWidget* w, const QPoint& frameTopLeft);

} // namespace plat
