#pragma once
// The ways a text with a line break gets into a one-line edit: the
// clipboard by the edit's paste and by Ctrl+V, a drag dropped at the text's
// end, an input method's commit.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QString>

#include <functional>

namespace onelineways {

struct Way {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> put;
};

inline void endOfText(QLineEdit* e) { e->setCursorPosition(static_cast<int>(e->text().size())); }

inline const Way kWays[] = {
    {"paste",
     [](QLineEdit* e, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         endOfText(e);
         e->paste();
     }},
    {"CtrlV",
     [](QLineEdit* e, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         e->setFocus();
         endOfText(e);
         QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
         QApplication::sendEvent(e, &press);
     }},
    {"drop",
     [](QLineEdit* e, const QString& t) {
         QMimeData data;
         data.setText(t);
         // Right of the text: the drop lands at its end.
         const QPoint at(e->width() - 2, e->height() / 2);
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(e, &enter);
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(e, &drop);
     }},
    {"inputMethod",
     [](QLineEdit* e, const QString& t) {
         endOfText(e);
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(e, &commit);
     }},
};

} // namespace onelineways
