/*
 * Adapts QComboBox so the window sees only user actions. Typing clears the selected index and
 * picking sets it, each then calling OnChange. The program's own text and index changes block
 * signals and call nothing. showPopup and hidePopup track whether the list is open, and showPopup
 * runs OnDropDown first.
 */
#include "tcomboboxnazwa.h"

#include "application.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>

TComboBoxNazwa::TComboBoxNazwa(QWidget* parent) : QComboBox(parent) {
    // With no insertion and no completer, Enter never adds the typed name as an entry, and typing
    // never completes to another contact's name.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(15);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Equal row heights let the view lay out a long name list without measuring each row.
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
    QComboBox::showPopup();
}

void TComboBoxNazwa::hidePopup() {
    droppedDown_ = false;
    QComboBox::hidePopup();
}
