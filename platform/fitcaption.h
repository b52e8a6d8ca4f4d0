#pragma once
// The forms were laid out for a narrower font than the desktop may have.
class QLabel;
class QString;
class QWidget;

namespace plat {

// A caption that does not fit takes the room free to its right in its
// container, up to `right` (in the parent's coordinates) and short of any
// sibling on the same row; what still does not fit gets a smaller font,
// down to 9 pixels.
void FitCaption(QWidget* w, int right);

// The same for a caption that changes while it is shown: fitted for the
// widest text it will show, which it then keeps.
void FitCaptionFor(QLabel* l, const QString& widest, int right);

// A word-wrapped label's text that does not fit takes the room free below
// it, down to `bottom` (in the parent's coordinates); what still does not
// fit gets a smaller font, down to 9 pixels. Each new text is fitted from
// the label's own size and font again.
void FitWrappedText(QLabel* l, const QString& text, int bottom);

} // namespace plat
