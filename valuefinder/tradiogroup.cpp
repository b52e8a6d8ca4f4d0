/*
 * Builds a captioned box of exclusive radio buttons whose button-group ids equal their list
 * positions, so the index methods map straight onto the group. It also lays the buttons out in
 * equal rows on each resize.
 */
#include "tradiogroup.h"

#include "application.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], this);
        r->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        // The id is the item's position, which ItemIndex, SetItemIndex and Item rely on.
        group_->addButton(r, i);
    }
    // Forwarded for every click, including one on the item already checked.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // The items share the room below the caption evenly.
    const int n = Count();
    if (n == 0) return;
    const int top = 16, bottom = 4;
    // For example, a height of 123 with 4 items gives rows of (123-16-4)/4 = 25 pixels, and the 3
    // spare pixels stay empty at the bottom.
    const int h = (height() - top - bottom) / n;
    for (int i = 0; i < n; ++i) Item(i)->setGeometry(8, top + i * h, width() - 16, h);
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

int TRadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }
