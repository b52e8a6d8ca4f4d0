#pragma once
// A list drawn by its form: the delegate prepares the canvas as the list
// would (the highlight colours for the selected item, the list's own
// otherwise) and hands each item to the form's draw handler.
#include <QStyledItemDelegate>
#include <functional>

using TOwnerDrawState = unsigned;
constexpr TOwnerDrawState odSelected = 1;

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    using DrawItem = std::function<void(QPainter* canvas, int index, const QRect& rect, TOwnerDrawState state)>;
    OwnerDrawDelegate(QSize itemSize, DrawItem draw, QObject* parent)
        : QStyledItemDelegate(parent), itemSize_(itemSize), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return itemSize_; }

private:
    QSize itemSize_;
    DrawItem draw_;
};
