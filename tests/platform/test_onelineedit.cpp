// One-line edits insert what the user brings in up to its first line break,
// by every way in, as one undo step, with their own validators and masks
// still in force; text the program sets stays whole.
#include "onelineedit.h"
#include "onelineways.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QValidator>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using onelineways::key;
using onelineways::kWays;
using onelineways::Way;

bool holdsBreak(const QString& t) {
    return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')) || t.contains(QChar::LineSeparator) ||
           t.contains(QChar::ParagraphSeparator);
}

class AtMost : public QValidator {
public:
    AtMost(int n, QObject* parent) : QValidator(parent), n_(n) {}
    State validate(QString& input, int&) const override { return input.size() > n_ ? Invalid : Acceptable; }

private:
    int n_;
};

TEST(CutAtLineBreak, CutsFromTheFirstBreakToTheCursor) {
    struct Case {
        const char* text;
        int cursor;
        const char* cut;
        int at;
    };
    const Case cases[] = {
        {"ab12\n34", 7, "ab12", 4}, {"ab12\r\n34cd", 8, "ab12cd", 4}, {"ab\r34\n56", 8, "ab", 2},
        {"\n34", 3, "", 0},         {"ab12\ncd", 5, "ab12cd", 4},     {"abc", 2, "abc", 2},
        {"ab\u2028cd", 5, "ab", 2}, // a break after the cursor goes as well
        {"a\nbcd", 1, "abcd", 1},
    };
    for (const Case& c : cases) {
        QString t = QString::fromUtf8(c.text);
        int cursor = c.cursor;
        plat::CutAtLineBreak(t, cursor);
        EXPECT_EQ(t, QString::fromUtf8(c.cut)) << c.text;
        EXPECT_EQ(cursor, c.at) << c.text;
    }
}

// A window with one edit of each kind the programs have.
struct Edits {
    QWidget window;
    QLineEdit* plain = new QLineEdit(&window);
    QLineEdit* limited = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    QLineEdit* later = new QLineEdit(&window);
    Edits() {
        auto* l = new QVBoxLayout(&window);
        l->addWidget(plain);
        l->addWidget(limited);
        l->addWidget(combo);
        l->addWidget(later);
        limited->setValidator(new AtMost(8, limited));
        combo->setEditable(true);
        window.show();
        // Set once shown; the edit is guarded again when it takes the focus.
        later->setValidator(new AtMost(8, later));
        QApplication::setActiveWindow(&window);
        later->setFocus();
        for (QLineEdit* e : {plain, limited, combo->lineEdit(), later}) e->setText(QStringLiteral("555"));
    }
};

struct EditCase {
    const char* name;
    std::function<QLineEdit*(Edits&)> edit;
    int limit; // 0: none
};

const EditCase kEdits[] = {
    {"plain", [](Edits& e) { return e.plain; }, 0},
    {"ownValidator", [](Edits& e) { return e.limited; }, 8},
    {"comboBox", [](Edits& e) { return e.combo->lineEdit(); }, 0},
    {"validatorSetLater", [](Edits& e) { return e.later; }, 8},
};

TEST(OneLineEdit, EveryWayInKeepsTheTextUpToTheFirstBreak) {
    struct Paste {
        const char* text;
        const char* kept; // what the edit then holds
    };
    const Paste pastes[] = {
        {"12\n34", "55512"}, {"12\r\n34", "55512"}, {"12\r34\n56", "55512"}, {"\n34", "555"},
        {"1234", "5551234"}, {"123456\n7", "555"}, // what is left is too long for the edit's own validator
    };
    for (const EditCase& ec : kEdits)
        for (const Way& w : kWays)
            for (const Paste& p : pastes) {
                SCOPED_TRACE(std::string(ec.name) + " " + w.name + " " + p.text);
                Edits edits;
                QLineEdit* e = ec.edit(edits);
                w.put(e, QString::fromUtf8(p.text));
                const QString kept = QString::fromUtf8(p.kept);
                // Without a limit of its own the edit takes the whole rest.
                const QString want =
                    ec.limit || kept != QStringLiteral("555") || p.text[0] == '\n' ? kept : QStringLiteral("555123456");
                EXPECT_EQ(e->text().toStdString(), want.toStdString());
                EXPECT_FALSE(holdsBreak(e->text()));
            }
}

TEST(OneLineEdit, AfterACutPasteTheEditIsModifiedAndEnterAccepted) {
    for (const EditCase& ec : kEdits)
        for (const Way& w : kWays) {
            SCOPED_TRACE(std::string(ec.name) + " " + w.name);
            Edits edits;
            QLineEdit* e = ec.edit(edits);
            QSignalSpy edited(e, &QLineEdit::textEdited), returned(e, &QLineEdit::returnPressed);
            w.put(e, QStringLiteral("12\n34"));
            EXPECT_EQ(e->text(), QStringLiteral("55512"));
            EXPECT_TRUE(e->isModified()) << "a paste is the user's change";
            EXPECT_EQ(edited.count(), 1);
            EXPECT_TRUE(e->hasAcceptableInput());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(e, &enter);
            EXPECT_GE(returned.count(), 1);
        }
}

// The cut insert is one undo step of its own: apart from what was typed
// before and after it, and over a selection it replaced.
TEST(OneLineEdit, OneUndoTakesBackTheCutInsertAlone) {
    auto undo = [](QLineEdit* e) { key(onelineways::keyTarget(e), Qt::Key_Z, Qt::ControlModifier); };
    for (const EditCase& ec : kEdits)
        for (const Way& w : kWays) {
            SCOPED_TRACE(std::string(ec.name) + " " + w.name);
            Edits edits;
            QLineEdit* e = ec.edit(edits);
            e->setFocus();
            onelineways::endOfText(e);
            key(onelineways::keyTarget(e), Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
            w.put(e, QStringLiteral("ab\ncd"));
            key(onelineways::keyTarget(e), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            ASSERT_EQ(e->text().toStdString(), "555habx");
            for (const char* back : {"555hab", "555h", "555"}) {
                undo(e);
                EXPECT_EQ(e->text().toStdString(), back);
            }
            // A field emptied by a deletion: the insert is undone apart
            // from it, as a paste into an empty field is.
            e->setText(QStringLiteral("555"));
            key(onelineways::keyTarget(e), Qt::Key_A, Qt::ControlModifier);
            key(onelineways::keyTarget(e), Qt::Key_Delete, Qt::NoModifier);
            ASSERT_EQ(e->text().toStdString(), "");
            w.put(e, QStringLiteral("12\n34"));
            EXPECT_EQ(e->text().toStdString(), "12");
            for (const char* back : {"", "555"}) {
                undo(e);
                EXPECT_EQ(e->text().toStdString(), back);
            }
            if (!w.keepsSelection) continue;
            // A field selected whole and pasted over gets its text back, and
            // what was typed before the selection stays.
            e->setText(QStringLiteral("555"));
            e->selectAll();
            w.put(e, QStringLiteral("ab\ncd"));
            EXPECT_EQ(e->text().toStdString(), "ab");
            EXPECT_TRUE(e->isUndoAvailable());
            undo(e);
            EXPECT_EQ(e->text().toStdString(), "555");
            onelineways::endOfText(e);
            key(onelineways::keyTarget(e), Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
            key(onelineways::keyTarget(e), Qt::Key_A, Qt::ControlModifier);
            w.put(e, QStringLiteral("ab\ncd"));
            EXPECT_EQ(e->text().toStdString(), "ab");
            for (const char* back : {"555h", "555"}) {
                undo(e);
                EXPECT_EQ(e->text().toStdString(), back);
            }
        }
}

// The context menu offers "Paste" only for a text that inserts something:
// one that starts with a break is as an empty clipboard.
TEST(OneLineEdit, TheMenuOffersAPasteOnlyOfAFirstLine) {
    struct Case {
        const char* text;
        bool offered;
    };
    const Case cases[] = {{"12\n34", true}, {"1234", true},    {" \n", true},       {"\n34", false},
                          {"\r\n", false},  {"\u2029", false}, {"\u2028ab", false}, {"", false}};
    for (const EditCase& ec : kEdits)
        for (const Case& c : cases)
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(std::string(ec.name) + " " + c.text + (selected ? " selected" : ""));
                Edits edits;
                QLineEdit* e = ec.edit(edits);
                if (selected) e->setSelection(1, 2);
                EXPECT_EQ(onelineways::pasteOffered(e, QString::fromUtf8(c.text)), c.offered);
                EXPECT_EQ(e->text().toStdString(), "555");
                e->setReadOnly(true);
                EXPECT_FALSE(onelineways::pasteOffered(e, QString::fromUtf8(c.text)));
            }
}

// A text that starts with a break inserts nothing: no signal, no modified
// mark, the selection kept. A read-only edit takes in nothing at all.
TEST(OneLineEdit, NothingInsertedChangesNothing) {
    struct Case {
        const char* text;
        bool readOnly;
    };
    const Case cases[] = {{"\n34", false}, {"\r\n34", false}, {"\u2029", false}, {"12\n34", true}};
    for (const EditCase& ec : kEdits)
        for (const Way& w : kWays)
            for (const Case& c : cases)
                for (const bool selected : {false, true}) {
                    if (selected && !w.keepsSelection) continue;
                    SCOPED_TRACE(std::string(ec.name) + " " + w.name + " " + c.text + (c.readOnly ? " read-only" : "") +
                                 (selected ? " selected" : ""));
                    Edits edits;
                    QLineEdit* e = ec.edit(edits);
                    e->setReadOnly(c.readOnly);
                    if (selected) e->setSelection(1, 2);
                    QSignalSpy edited(e, &QLineEdit::textEdited), changed(e, &QLineEdit::textChanged);
                    w.put(e, QString::fromUtf8(c.text));
                    EXPECT_EQ(e->text().toStdString(), "555");
                    EXPECT_EQ(edited.count(), 0);
                    EXPECT_EQ(changed.count(), 0);
                    EXPECT_FALSE(e->isModified());
                    EXPECT_EQ(e->selectedText().toStdString(), selected ? "55" : "");
                }
}

// A drop whose text was cut is taken as a copy, so a source that offered a
// move keeps its text; nothing to insert, or no copy offered: the drag is
// refused as it enters, so the pointer says so, and a drop takes nothing. A
// drop without a break stays the edit's own.
TEST(OneLineEdit, ACutDropIsACopy) {
    struct Case {
        const char* text;
        Qt::DropActions offered;
        bool accepted;
        Qt::DropAction action;
        const char* kept;
    };
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    const Case cases[] = {
        {"12\n34", both, true, Qt::CopyAction, "55512"},
        {"12\r\n34", both, true, Qt::CopyAction, "55512"},
        {"12\n34", Qt::CopyAction, true, Qt::CopyAction, "55512"},
        {"\n34", both, false, Qt::IgnoreAction, "555"},
        {"12\n34", Qt::MoveAction, false, Qt::IgnoreAction, "555"},
        {"\n34", Qt::MoveAction, false, Qt::IgnoreAction, "555"},
        {"1234", both, true, Qt::MoveAction, "5551234"},
        {"1234", Qt::MoveAction, true, Qt::MoveAction, "5551234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QWidget window;
        auto* e = new QLineEdit(QStringLiteral("555"), &window);
        window.show();
        QMimeData data;
        data.setText(QString::fromUtf8(c.text));
        const QPoint at(e->width() - 2, e->height() / 2);
        QDragEnterEvent enter(at, c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(e, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        QDragMoveEvent move(at, c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        move.setAccepted(false);
        QApplication::sendEvent(e, &move);
        EXPECT_EQ(move.isAccepted(), c.accepted);
        QDropEvent drop(at, c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        if (c.offered & Qt::MoveAction) {
            ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
        }
        drop.setAccepted(false);
        QApplication::sendEvent(e, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(drop.dropAction(), c.action);
        }
        EXPECT_EQ(e->text().toStdString(), c.kept);
    }
}

// Text the program sets is left whole, and typing changes only what it
// types, wherever the breaks stand. A key that types a break inserts nothing.
TEST(OneLineEdit, ProgramTextStaysWholeAndTypingTouchesOnlyItsCharacter) {
    struct Case {
        int cursor;
        int key;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {0, Qt::Key_X, "X", "XA\nB\r\nC"},      {2, Qt::Key_X, "X", "A\nXB\r\nC"},
        {7, Qt::Key_X, "X", "A\nB\r\nCX"},      {0, Qt::Key_Backspace, "\b", "A\nB\r\nC"},
        {3, Qt::Key_Delete, "\x7f", "A\nB\nC"}, {0, Qt::Key_unknown, "\u2028", "A\nB\r\nC"},
    };
    for (const EditCase& ec : kEdits)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ec.name) + " " + std::to_string(c.cursor) + " " + c.typed);
            Edits edits;
            QLineEdit* e = ec.edit(edits);
            e->setValidator(nullptr); // the rows' limits are for typed text, not this one
            e->setText(QStringLiteral("A\nB\r\nC"));
            ASSERT_EQ(e->text().toStdString(), "A\nB\r\nC");
            e->setFocus();
            e->setCursorPosition(c.cursor);
            key(onelineways::keyTarget(e), c.key, Qt::NoModifier, QString::fromUtf8(c.typed));
            EXPECT_EQ(e->text().toStdString(), c.after);
        }
}

TEST(OneLineEdit, AnEditWithAMaskKeepsItsMask) {
    QWidget window;
    auto* e = new QLineEdit(&window);
    e->setInputMask(QStringLiteral("999-999"));
    window.show();
    for (const Way& w : kWays) {
        SCOPED_TRACE(w.name);
        e->setText(QString());
        w.put(e, QStringLiteral("12\n34"));
        EXPECT_EQ(e->inputMask().toStdString(), "999-999");
        EXPECT_FALSE(holdsBreak(e->text())) << e->text().toStdString();
    }
}

} // namespace
