// One-line edits keep an inserted text up to its first line break, by
// every way in, with their own validators and masks still in force.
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
    for (const EditCase& ec : kEdits) {
        SCOPED_TRACE(ec.name);
        Edits edits;
        QLineEdit* e = ec.edit(edits);
        QSignalSpy edited(e, &QLineEdit::textEdited), returned(e, &QLineEdit::returnPressed);
        QGuiApplication::clipboard()->setText(QStringLiteral("12\n34"));
        e->end(false);
        e->paste();
        EXPECT_EQ(e->text(), QStringLiteral("55512"));
        EXPECT_TRUE(e->isModified()) << "a paste is the user's change";
        EXPECT_GE(edited.count(), 1);
        EXPECT_TRUE(e->hasAcceptableInput());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        EXPECT_GE(returned.count(), 1);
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
