/*
 * Limits a plain-text memo to MaxLength characters for both typing and pasting. The selection
 * counts as room, because what is typed or pasted replaces it.
 */
#include "tmemo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <climits>

QString TMemo::Text() const {
    QString t = document()->toRawText();
    t.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    t.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return t;
}

int TMemo::miejsce() const {
    if (MaxLength <= 0) return INT_MAX;
    const QTextCursor c = textCursor();
    const int wybrane = c.selectionEnd() - c.selectionStart();
    // characterCount includes one closing paragraph mark, hence the -1. Example: MaxLength 4096
    // with 4096 characters and 10 selected leaves room 10.
    return MaxLength - (document()->characterCount() - 1) + wybrane;
}

void TMemo::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    const bool wpisuje = !t.isEmpty() && (t[0].isPrint() || t[0] == QLatin1Char('\t') || t[0] == QLatin1Char('\r'));
    if (wpisuje && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        miejsce() < static_cast<int>(t.size()))
        return;
    QPlainTextEdit::keyPressEvent(e);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    const int wolne = miejsce();
    if (wolne <= 0) return;
    insertPlainText(source->text().left(wolne));
}
