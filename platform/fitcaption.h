#pragma once
// The forms were laid out for a narrower font than the desktop may have.
class QWidget;

namespace plat {

// A caption that does not fit takes the room free to its right in its
// container, up to `right` (in the parent's coordinates) and short of any
// sibling on the same row; what still does not fit gets a smaller font,
// down to 9 pixels.
void FitCaption(QWidget* w, int right);

} // namespace plat
