#pragma once
// The ways a user brings a text into a one-line edit, each at the end of
// the edit's text: the clipboard by the context menu's paste, Ctrl+V and
// Shift+Insert, a drag dropped at the text's end, an input method's commit.
// The middle click's selection needs a desktop that has one (tests/placement).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QString>
#include <QTimer>

#include <functional>

namespace onelineways {

struct Way {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> put;
    bool keepsSelection; // replaces a selection, as a paste does; a drop moves the cursor first
};

inline void endOfText(QLineEdit* e) { e->setCursorPosition(static_cast<int>(e->text().size())); }

// Where the desktop sends keys and an input method's text for the edit: an
// editable combo box (or a spin box) has them itself and hands them on.
inline QWidget* keyTarget(QLineEdit* e) { return e->focusProxy() ? e->focusProxy() : e; }

inline void key(QWidget* w, int k, Qt::KeyboardModifiers mods, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

// "Paste" in the open context menu, found by its keys; nullptr without one.
inline QAction* pasteAction() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return nullptr;
    const QString keys = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions())
        if (a->text().endsWith(keys)) return a;
    return nullptr;
}

// Chooses "Paste" in the open context menu, if one is open, and closes it.
inline void choosePaste() {
    if (QAction* a = pasteAction()) a->trigger();
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

inline void openContextMenu(QLineEdit* e) {
    const QPoint at(2, e->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, e->mapToGlobal(at));
    QApplication::sendEvent(e, &menu);
}

// Whether the edit's context menu offers "Paste" for the clipboard's text;
// the menu is closed again.
inline bool pasteOffered(QLineEdit* e, const QString& t) {
    QGuiApplication::clipboard()->setText(t);
    bool offered = false;
    QObject scope;
    auto look = [&offered] {
        if (QAction* a = pasteAction()) offered = a->isEnabled();
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    };
    QTimer::singleShot(0, &scope, look);
    openContextMenu(e);
    look();
    return offered;
}

// The clipboard's text pasted by a key, over the selection or at the end.
inline void pasteKey(QLineEdit* e, const QString& t, int k, Qt::KeyboardModifiers mods) {
    QGuiApplication::clipboard()->setText(t);
    e->setFocus();
    if (!e->hasSelectedText()) endOfText(e);
    key(keyTarget(e), k, mods);
}

inline const Way kWays[] = {
    {"contextMenu",
     [](QLineEdit* e, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         if (!e->hasSelectedText()) endOfText(e);
         // Some menus open modally (a spin box's): chosen from within them.
         QObject scope;
         QTimer::singleShot(0, &scope, [] { choosePaste(); });
         openContextMenu(e);
         choosePaste();
     },
     true},
    {"CtrlV", [](QLineEdit* e, const QString& t) { pasteKey(e, t, Qt::Key_V, Qt::ControlModifier); }, true},
    {"ShiftInsert", [](QLineEdit* e, const QString& t) { pasteKey(e, t, Qt::Key_Insert, Qt::ShiftModifier); }, true},
    {"drop",
     [](QLineEdit* e, const QString& t) {
         QMimeData data;
         data.setText(t);
         // Right of the text: the drop lands at its end. Shift proposes a
         // move, as an editor's selection is dragged.
         const QPoint at(e->width() - 2, e->height() / 2);
         const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
         QDragEnterEvent enter(at, both, &data, Qt::LeftButton, Qt::ShiftModifier);
         QApplication::sendEvent(e, &enter);
         QDragMoveEvent move(at, both, &data, Qt::LeftButton, Qt::ShiftModifier);
         QApplication::sendEvent(e, &move);
         QDropEvent drop(at, both, &data, Qt::LeftButton, Qt::ShiftModifier);
         QApplication::sendEvent(e, &drop);
     },
     false},
    {"inputMethod",
     [](QLineEdit* e, const QString& t) {
         if (!e->hasSelectedText()) endOfText(e);
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(keyTarget(e), &commit);
     },
     true},
};

} // namespace onelineways
