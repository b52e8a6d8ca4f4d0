#include "onelineedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QValidator>

#include <algorithm>

namespace plat {

namespace {

bool isBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// QLineEdit asks its validator after every change and takes the text the
// validator hands back, so this one place sees every way in.
class OneLineValidator : public QValidator {
public:
    explicit OneLineValidator(QLineEdit* edit) : QValidator(edit) {
        // A text the validator changes reaches the edit as if the program
        // had set it, which clears the modified flag; the user still made it.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (cut_) edit->setModified(true);
        });
        connect(edit, &QLineEdit::textChanged, this, [this] { cut_ = false; });
    }
    State validate(QString& input, int& pos) const override {
        const int before = static_cast<int>(input.size());
        CutAtLineBreak(input, pos);
        if (input.size() != before) cut_ = true;
        return inner ? inner->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override {
        if (inner) inner->fixup(input);
    }

    QPointer<const QValidator> inner;

private:
    mutable bool cut_ = false;
};

void guard(QLineEdit* edit) {
    // The spin boxes' own validators take digits only.
    if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) return;
    const QValidator* now = edit->validator();
    if (dynamic_cast<const OneLineValidator*>(now)) return;
    OneLineValidator* wrapper = nullptr;
    for (QObject* c : edit->children())
        if ((wrapper = dynamic_cast<OneLineValidator*>(c))) break;
    if (!wrapper) wrapper = new OneLineValidator(edit);
    wrapper->inner = now;
    edit->setValidator(wrapper);
}

class Installer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
            if (auto* edit = qobject_cast<QLineEdit*>(o)) guard(edit);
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
        if (dynamic_cast<Installer*>(c)) return;
    app.installEventFilter(new Installer(&app));
}

} // namespace plat
