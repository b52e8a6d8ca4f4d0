#include "ownerdraw.h"

#include "application.h"

#include <QPainter>

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->setBrush(selected ? pal.highlight() : pal.base());
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    painter->setFont(option.font);
    // Painting must not throw into the view; the error box shows it instead.
    plat::Guarded([&] { draw_(painter, index.row(), option.rect, selected ? odSelected : 0); });
    painter->restore();
}
