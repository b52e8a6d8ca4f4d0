#include "onelineedit.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QString>

#include <algorithm>

namespace plat {

namespace {

bool isBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool holdsBreak(const QString& text) { return std::any_of(text.cbegin(), text.cend(), isBreak); }

QString firstLine(QString text) {
    int end = static_cast<int>(text.size());
    CutAtLineBreak(text, end);
    return text;
}

// The edit a way in reaches: an editable combo box hands its keys and its
// input method's text to its edit directly; a spin box's edit takes digits
// only through its own validator.
QLineEdit* editOf(QObject* o, bool throughComboBox) {
    if (auto* edit = qobject_cast<QLineEdit*>(o))
        return qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) ? nullptr : edit;
    if (auto* box = qobject_cast<QComboBox*>(o); box && throughComboBox) return box->lineEdit();
    return nullptr;
}

// The edit begins a new undo step when its cursor moves (or a selection is
// replaced); a step aside and back marks the boundary and leaves the cursor.
// An empty field has nowhere to step: clearing it clears nothing and marks
// the boundary, so an insert is not undone with the deletion before it.
void endUndoStep(QLineEdit* edit) {
    if (edit->hasSelectedText()) return;
    const QSignalBlocker quiet(edit);
    if (edit->text().isEmpty()) {
        if (edit->inputMask().isEmpty()) edit->clear();
        return;
    }
    const int at = edit->cursorPosition();
    edit->setCursorPosition(at > 0 ? at - 1 : at + 1);
    edit->setCursorPosition(at);
}

// Inserts the text up to its first break as one undo step of its own, as a
// paste; the edit's validator, mask and length limit still decide. Nothing
// inserted, nothing changes: the selection stays and no signal comes.
void insertFirstLine(QLineEdit* edit, const QString& text) {
    const QString line = firstLine(text);
    if (line.isEmpty()) return;
    endUndoStep(edit);
    edit->insert(line);
    endUndoStep(edit);
}

// A paste from the clipboard (or the selection) whose text holds a break;
// false for any other, which the edit pastes itself.
bool pasteFirstLine(QLineEdit* edit, QClipboard::Mode mode) {
    if (edit->isReadOnly()) return false;
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!holdsBreak(text)) return false;
    insertFirstLine(edit, text);
    return true;
}

bool keyPress(QLineEdit* edit, QKeyEvent* key) {
    if (edit->isReadOnly()) return false;
    if (key->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection where the desktop has one.
        const bool selection =
            key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!pasteFirstLine(edit, selection ? QClipboard::Selection : QClipboard::Clipboard)) return false;
        key->accept();
        return true;
    }
    // A key that types a break (U+2028 on some layouts); Enter is the
    // edit's own, and Ctrl with a letter types nothing.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || !holdsBreak(key->text())) return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    insertFirstLine(edit, key->text());
    key->accept();
    return true;
}

const char* const kComposing = "plat_oneline_composing";

bool inputMethod(QObject* receiver, QLineEdit* edit, QInputMethodEvent* im) {
    const bool composing = edit->property(kComposing).toBool();
    edit->setProperty(kComposing, !im->preeditString().isEmpty());
    if (!holdsBreak(im->commitString())) return false;
    if (edit->isReadOnly()) {
        im->ignore();
        return true;
    }
    if (!composing && im->preeditString().isEmpty() && im->attributes().isEmpty() && im->replacementLength() == 0) {
        // A plain commit is inserted as a paste is.
        insertFirstLine(edit, im->commitString());
        im->accept();
        return true;
    }
    // Within a composition the edit applies the event, with the commit cut.
    QInputMethodEvent cut(im->preeditString(), im->attributes());
    cut.setCommitString(firstLine(im->commitString()), im->replacementStart(), im->replacementLength());
    QApplication::sendEvent(receiver, &cut);
    im->setAccepted(cut.isAccepted());
    return true;
}

bool middleClick(QLineEdit* edit, QMouseEvent* mouse) {
    if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
    if (edit->isReadOnly() || !holdsBreak(QGuiApplication::clipboard()->text(QClipboard::Selection))) return false;
    // As the edit's own middle click: at the cursor the press put.
    edit->deselect();
    pasteFirstLine(edit, QClipboard::Selection);
    mouse->accept();
    return true;
}

// A drag whose text holds a break is taken only as a copy of a first line
// that is not empty; any other is refused while it hovers, so the pointer
// tells before the drop.
bool refusedDrag(QLineEdit* edit, QDropEvent* d) {
    if (edit->isReadOnly() || !d->mimeData()->hasText()) return false;
    const QString text = d->mimeData()->text();
    return holdsBreak(text) && (firstLine(text).isEmpty() || !(d->possibleActions() & Qt::CopyAction));
}

bool dragOver(QLineEdit* edit, QDragMoveEvent* d) {
    if (!refusedDrag(edit, d)) return false;
    d->ignore();
    return true;
}

bool drop(QLineEdit* edit, QDropEvent* d) {
    if (edit->isReadOnly() || !d->mimeData()->hasText()) return false;
    const QString text = d->mimeData()->text();
    if (!holdsBreak(text)) return false;
    // The drag's cursor mark goes as on any drop.
    QDragLeaveEvent leave;
    QApplication::sendEvent(edit, &leave);
    const QString line = firstLine(text);
    // Only a copy keeps the rest in the source; nothing to insert, no drop.
    if (line.isEmpty() || !(d->possibleActions() & Qt::CopyAction)) {
        d->ignore();
        return true;
    }
    edit->deselect();
    edit->setCursorPosition(edit->cursorPositionAt(d->position().toPoint()));
    insertFirstLine(edit, line);
    d->setDropAction(Qt::CopyAction);
    d->accept();
    return true;
}

// The edit's context menu pastes through the edit's paste slot; its paste
// action is the one connected there. A clipboard whose text starts with a
// break would paste nothing: the action is off, as for an empty one.
void takePasteAction(QMenu* menu, QLineEdit* edit) {
    for (QAction* a : menu->actions())
        if (QObject::disconnect(a, &QAction::triggered, edit, &QLineEdit::paste) ||
            QObject::disconnect(a, SIGNAL(triggered()), edit, SLOT(paste()))) {
            QObject::connect(a, &QAction::triggered, edit, [edit] {
                if (!pasteFirstLine(edit, QClipboard::Clipboard)) edit->paste();
            });
            const QString text = QGuiApplication::clipboard()->text();
            if (holdsBreak(text) && firstLine(text).isEmpty()) a->setEnabled(false);
        }
}

class OneLine : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (QLineEdit* edit = editOf(o, true)) return keyPress(edit, static_cast<QKeyEvent*>(e));
            break;
        case QEvent::InputMethod:
            if (QLineEdit* edit = editOf(o, true)) return inputMethod(o, edit, static_cast<QInputMethodEvent*>(e));
            break;
        case QEvent::MouseButtonRelease:
            if (QLineEdit* edit = editOf(o, false)) return middleClick(edit, static_cast<QMouseEvent*>(e));
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (QLineEdit* edit = editOf(o, false)) return dragOver(edit, static_cast<QDragMoveEvent*>(e));
            break;
        case QEvent::Drop:
            if (QLineEdit* edit = editOf(o, false)) return drop(edit, static_cast<QDropEvent*>(e));
            break;
        case QEvent::Show:
            if (auto* menu = qobject_cast<QMenu*>(o))
                if (QLineEdit* edit = editOf(menu->parent(), false)) takePasteAction(menu, edit);
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void CutAtLineBreak(QString& text, int& cursor) {
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), isBreak) - text.cbegin();
    if (first == text.size()) return;
    qsizetype last = text.size() - 1;
    while (!isBreak(text[last])) --last;
    // Normally the break lies in the inserted part; were one after the
    // cursor, it goes too.
    const qsizetype end = std::min(text.size(), std::max<qsizetype>(cursor, last + 1));
    text.remove(first, end - first);
    cursor = static_cast<int>(first);
}

void UseOneLineEdits(QApplication& app) {
    for (QObject* c : app.children())
        if (dynamic_cast<OneLine*>(c)) return;
    app.installEventFilter(new OneLine(&app));
}

} // namespace plat
