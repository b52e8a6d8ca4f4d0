#include "tcomboboxnazwa.h"

#include "application.h"

#include <QLineEdit>
#include <QEvent>
#include <QListView>
#include <QSignalBlocker>

TComboBoxNazwa::TComboBoxNazwa(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(15);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* view = qobject_cast<QListView*>(this->view())) view->setUniformItemSizes(true);
    // The box would otherwise pick the entry that matches the typed text
    // when the focus leaves it, and show another contact.
    QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        itemIndex_ = -1;
        if (OnChange) OnChange();
    });
    connect(this, &QComboBox::activated, this, [this](int k) {
        itemIndex_ = k;
        if (OnChange) OnChange();
    });
    // Moving through the open list with the keys selects the entry there and
    // then, with its text in the box; the mouse passing over it does not.
    view()->installEventFilter(this);
    connect(this, &QComboBox::highlighted, this, [this](int k) {
        if (!droppedDown_ || !klawiszem_ || k < 0 || k >= count()) return;
        {
            const QSignalBlocker block(this);
            lineEdit()->setText(itemText(k));
        }
        itemIndex_ = k;
        if (OnChange) OnChange();
    });
}

bool TComboBoxNazwa::eventFilter(QObject* watched, QEvent* e) {
    if (watched == view()) {
        if (e->type() == QEvent::KeyPress) klawiszem_ = true;
        else if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) klawiszem_ = false;
    }
    return QComboBox::eventFilter(watched, e);
}

QString TComboBoxNazwa::Text() const { return lineEdit()->text(); }

void TComboBoxNazwa::SetText(const QString& text) {
    const QSignalBlocker block(this);
    itemIndex_ = -1;
    lineEdit()->setText(text);
}

void TComboBoxNazwa::SetItemIndex(int k) {
    const QSignalBlocker block(this);
    if (k >= 0 && k < count()) {
        setCurrentIndex(k);
        lineEdit()->setText(itemText(k));
        itemIndex_ = k;
    } else {
        itemIndex_ = -1;
    }
}

bool TComboBoxNazwa::DroppedDown() const { return droppedDown_ && view()->isVisible(); }

void TComboBoxNazwa::showPopup() {
    if (OnDropDown) OnDropDown();
    droppedDown_ = true;
    klawiszem_ = false;
    QComboBox::showPopup();
    // The list opens on the entry of the name in the box, as the box shows
    // it, not on an entry picked long ago.
    const int k = itemIndex_ >= 0 ? itemIndex_ : findText(Text().trimmed(), Qt::MatchFixedString);
    if (k >= 0) view()->setCurrentIndex(model()->index(k, modelColumn()));
}

void TComboBoxNazwa::hidePopup() {
    droppedDown_ = false;
    klawiszem_ = false;
    QComboBox::hidePopup();
}
