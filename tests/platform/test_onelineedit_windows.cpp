// The one-line edits of the programs' own windows: a two-line paste (menu or
// keys), drop or input method commit inserts the text up to the first line
// break as one undo step, with the edit's own validator still in force; one
// that inserts nothing changes nothing, and text the program shows stays
// whole. Built once per program.
#include "onelineways.h"

#include "fakeseam.h"
#include "tempdir.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#if defined(PROGRAM_KESTROVA)
#include "appointments/unit_bio.h"
#include "appointments/unit_kalk.h"
#include "appointments/unit_terminy.h"
#include "appointments/rxcalcedit.h"
#include "contacts/rekord_kontaktu.h"
#include "contacts/tcomboboxnazwa.h"
#include "contacts/tmemo.h"
#include "contacts/unit_nota.h"
#include "contacts/unit_szybkie.h"
#include "files.h"
#include "shell/opentoolwindow.h"
#include "shell/trxspinedit.h"
#include "shell/unit_main.h"
#elif defined(PROGRAM_VARDEL2)
#include "registry.h"
#include "unit1.h"
#include <optional>
#elif defined(PROGRAM_QVN)
#include "qvn.h"
#include <QDir>
#endif

namespace {

using onelineways::key;
using onelineways::keyTarget;
using onelineways::kWays;
using onelineways::Way;
using testing_support::fake;

bool holdsBreak(const QString& t) { return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')); }

class Windows : public ::testing::Test {
public:
    testing_support::TempDir dir;
    testing_support::TempRegistry registry;
#if defined(PROGRAM_KESTROVA)
    std::unique_ptr<TForm_Main> main;
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file("Kestrova");
        Biezacy = -1;
        dir.write("Kestrova.ini", "[Terminy]\r\nAUTOTERMINY=0\r\n");
        RekordKontaktu r;
        r.pola[nota::ID] = "1";
        r.pola[nota::Nazwa] = "Kowalski Jan";
        r.pola[nota::TelDom] = "555";
        dir.write("Kestrova.data", plat::LineList::Join({r.Linia()}));
        main = std::make_unique<TForm_Main>();
    }
    void TearDown() override {
        delete Form_Notatniczek;
        delete Form_Szybkie;
        delete Form_Terminy;
        delete Form_Kalk;
        delete Form_Biorytmy;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
    TForm_Notatniczek& contacts() {
        main->KontaktyClick();
        return *Form_Notatniczek;
    }
#elif defined(PROGRAM_VARDEL2)
    std::unique_ptr<TForm1> form;
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
    }
    void TearDown() override {
        form->ChangeCount = 0;
        form.reset();
    }
#elif defined(PROGRAM_QVN)
    QString startDir = QDir::currentPath();
    std::unique_ptr<TForm1> form;
    void SetUp() override {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm1>();
        form->show();
    }
    void TearDown() override {
        form.reset();
        QDir::setCurrent(startDir);
    }
#endif
};

struct EditCase {
    const char* name;
    std::function<QLineEdit*(Windows&)> open; // the window shown, the edit
    const char* pasted;                       // "12\n34" at the end of the edit's text leaves it so
};

class Edit : public Windows {
public:
    // The edit in the window as a test opens it.
    static QLineEdit* in(QWidget* window, QLineEdit* edit) {
        window->show();
        QApplication::setActiveWindow(window->window());
        return edit;
    }
    static const std::vector<EditCase>& cases();
};

const std::vector<EditCase>& Edit::cases() {
    static const std::vector<EditCase> all = {
#if defined(PROGRAM_KESTROVA)
        {"contactHomePhone",
         [](Windows& w) {
             auto& f = static_cast<Edit&>(w).contacts();
             return in(&f, f.Edit_TelDom);
         },
         "55512"},
        {"contactName",
         [](Windows& w) {
             auto& f = static_cast<Edit&>(w).contacts();
             return in(&f, f.ComboBox_Nazwa->lineEdit());
         },
         "Kowalski Jan12"},
        {"appointmentDescription",
         [](Windows&) {
             OpenToolWindow(Form_Terminy, [](TForm_Terminy&) {});
             Form_Terminy->eOpis->setText(QStringLiteral("Kino"));
             return in(Form_Terminy, Form_Terminy->eOpis);
         },
         "Kino12"},
        {"appointmentPerson",
         [](Windows&) {
             OpenToolWindow(Form_Terminy, [](TForm_Terminy&) {});
             return in(Form_Terminy, Form_Terminy->cbOsoba->lineEdit());
         },
         "12"},
        {"quickDialName",
         [](Windows&) {
             OpenToolWindow(Form_Szybkie, [](TForm_Szybkie&) {});
             Form_Szybkie->EN[1]->setText(QStringLiteral("Mama"));
             return in(Form_Szybkie, Form_Szybkie->EN[1]);
         },
         "Mama12"},
        {"calculationAmount", // its own validator: digits and two decimals
         [](Windows&) {
             OpenToolWindow(Form_Kalk, [](TForm_Kalk&) {});
             Form_Kalk->C1->setText(QStringLiteral("5"));
             return in(Form_Kalk, Form_Kalk->C1);
         },
         "512"},
        {"biorhythmBirthDate", // its own validator: the date's length
         [](Windows&) {
             TForm_Biorytmy* f = TForm_Biorytmy::Otworz(QString());
             f->Edit_Urodziny->setText(QStringLiteral("01.02.19"));
             return in(f, f->Edit_Urodziny);
         },
         "01.02.1912"},
        {"biorhythmYear", // a spin box's edit takes digits only: the paste is refused
         [](Windows&) {
             TForm_Biorytmy* f = TForm_Biorytmy::Otworz(QString());
             return in(f, f->SpinEdit_Rok->findChild<QLineEdit*>());
         },
         nullptr},
#elif defined(PROGRAM_VARDEL2)
        {"settingsText",
         [](Windows& w) {
             w.form->MyComputerEdit->setText(QStringLiteral("Tip"));
             return in(w.form.get(), w.form->MyComputerEdit);
         },
         "Tip12"},
#elif defined(PROGRAM_QVN)
        {"valueToFind",
         [](Windows& w) {
             w.form->Edit6->setText(QStringLiteral("100"));
             return in(w.form.get(), w.form->Edit6);
         },
         "10012"},
        {"valueTableEntry",
         [](Windows& w) {
             w.form->Edit4->setText(QStringLiteral("a"));
             return in(w.form.get(), w.form->Edit4);
         },
         "a12"},
#endif
    };
    return all;
}

TEST_F(Edit, EveryWayInKeepsTheTextUpToTheFirstBreak) {
    for (const EditCase& c : cases())
        for (const Way& way : kWays)
            for (const char* text : {"12\n34", "12\r\n34"}) {
                SCOPED_TRACE(std::string(c.name) + " " + way.name);
                TearDown();
                SetUp();
                QLineEdit* e = c.open(*this);
                ASSERT_NE(e, nullptr);
                const QString before = e->text();
                way.put(e, QString::fromUtf8(text));
                EXPECT_EQ(e->text().toStdString(), c.pasted ? std::string(c.pasted) : before.toStdString());
                EXPECT_FALSE(holdsBreak(e->text()));
                // One Ctrl+Z gives the text back.
                key(keyTarget(e), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(e->text().toStdString(), before.toStdString());
                if (!c.pasted) continue;
                // Into the field emptied by a deletion: one Ctrl+Z empties
                // it again, the next gives the text back.
                key(keyTarget(e), Qt::Key_A, Qt::ControlModifier);
                key(keyTarget(e), Qt::Key_Delete, Qt::NoModifier);
                ASSERT_EQ(e->text().toStdString(), "");
                way.put(e, QString::fromUtf8(text));
                EXPECT_EQ(e->text().toStdString(), "12");
                key(keyTarget(e), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(e->text().toStdString(), "");
                key(keyTarget(e), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(e->text().toStdString(), before.toStdString());
            }
}

// "Wklej" in the field's menu is off for a clipboard whose text starts with
// a break, as for an empty one, and on for one with a first line.
TEST_F(Edit, TheMenuOffersAPasteOnlyOfAFirstLine) {
    for (const EditCase& c : cases()) {
        if (!c.pasted) continue; // a spin box's edit takes digits only, by its own menu
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QLineEdit* e = c.open(*this);
        ASSERT_NE(e, nullptr);
        const QString before = e->text();
        EXPECT_TRUE(onelineways::pasteOffered(e, QStringLiteral("12\n34")));
        EXPECT_FALSE(onelineways::pasteOffered(e, QStringLiteral("\r\n34")));
        EXPECT_FALSE(onelineways::pasteOffered(e, QString()));
        EXPECT_EQ(e->text(), before);
    }
}

#if defined(PROGRAM_KESTROVA)
// The note is many lines; a paste there keeps its breaks.
TEST_F(Edit, TheNoteKeepsItsLineBreaks) {
    TForm_Notatniczek& f = contacts();
    f.show();
    f.Memo_Notatki->setPlainText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("12\n34"));
    f.Memo_Notatki->paste();
    EXPECT_EQ(f.Memo_Notatki->toPlainText().toStdString(), "12\n34");
}

// A paste or drop that inserts nothing leaves the contact unchanged: going
// to the previous one (F6) asks nothing. One that inserts asks.
TEST_F(Edit, NothingInsertedLeavesTheContactUnchanged) {
    struct Field {
        const char* name;
        std::function<QLineEdit*(TForm_Notatniczek&)> edit;
    };
    const Field fields[] = {{"homePhone", [](TForm_Notatniczek& f) { return f.Edit_TelDom; }},
                            {"name", [](TForm_Notatniczek& f) { return f.ComboBox_Nazwa->lineEdit(); }}};
    struct Case {
        const char* text;
        bool asks;
    };
    for (const Field& field : fields)
        for (const Way& way : kWays)
            for (const Case& c : {Case{"\n34", false}, Case{"\r\n", false}, Case{"12\n34", true}}) {
                SCOPED_TRACE(std::string(field.name) + " " + way.name + " " + c.text);
                TearDown();
                SetUp();
                RekordKontaktu a, b;
                a.pola[nota::ID] = "1";
                a.pola[nota::Nazwa] = "Kowalski Jan";
                b.pola[nota::ID] = "2";
                b.pola[nota::Nazwa] = "Nowak Ewa";
                dir.write("Kestrova.data", plat::LineList::Join({a.Linia(), b.Linia()}));
                TForm_Notatniczek& f = contacts();
                QLineEdit* e = in(&f, field.edit(f));
                key(keyTarget(e), Qt::Key_F8, Qt::NoModifier); // the last contact
                ASSERT_EQ(Biezacy, 1);
                fake().boxes.clear();
                fake().boxAnswers = {plat::IDNO};
                way.put(e, QString::fromUtf8(c.text));
                key(keyTarget(e), Qt::Key_F6, Qt::NoModifier);
                EXPECT_EQ(fake().boxes.size(), c.asks ? 1u : 0u);
                EXPECT_EQ(Biezacy, 0);
            }
}
#elif defined(PROGRAM_VARDEL2)
// The paste is the user's change: the edit is marked and counted. One that
// inserts nothing marks nothing, and "Zastosuj" stays off.
TEST_F(Edit, ACutPasteMarksTheSettingChanged) {
    struct Case {
        const char* text;
        const char* kept;
        bool marked;
    };
    for (const Way& way : kWays)
        for (const Case& c : {Case{"12\n34", "12", true}, Case{"\n34", "", false}, Case{"\r\n", "", false}}) {
            SCOPED_TRACE(std::string(way.name) + " " + c.text);
            TearDown();
            SetUp();
            QLineEdit* e = in(form.get(), form->NetworkEdit);
            ASSERT_TRUE(e->text().isEmpty());
            way.put(e, QString::fromUtf8(c.text));
            EXPECT_EQ(e->text().toStdString(), c.kept);
            EXPECT_EQ(TForm1::Tag(e), c.marked ? 1 : 0);
            EXPECT_EQ(form->ChangeCount, c.marked ? 1 : 0);
            EXPECT_EQ(form->ZastosujButton->isEnabled(), c.marked);
        }
}

namespace {
const char* const kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

void store(const char* name, const plat::Bytes& data) {
    plat::TRegistry reg;
    reg.RootKey = plat::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(kCurrentVersion), true));
    reg.WriteRaw(QString::fromLatin1(name), plat::REG_SZ, data);
}

std::optional<plat::Bytes> stored(const char* name) {
    const plat::RegistryHive h = plat::RegistryStore::Read(plat::HKEY_LOCAL_MACHINE);
    const plat::Bytes prefix = plat::RegistryStore::PrefixFor(plat::HKEY_LOCAL_MACHINE);
    const plat::RegKey* k = h.key(prefix.empty() ? plat::Bytes(kCurrentVersion) : prefix + "\\" + kCurrentVersion);
    const plat::RegValue* v = k ? k->find(name) : nullptr;
    if (!v) return std::nullopt;
    return v->data;
}
} // namespace

// A stored text with line breaks (written by hand or another program) is
// shown whole, at start and after "Odczytaj"; "Zastosuj" after typing
// elsewhere writes it back byte for byte, and a character typed into it
// changes only that character.
TEST_F(Edit, AStoredTextWithBreaksStaysWhole) {
    store("RegisteredOwner", "Jan\r\nKowalski");
    store("RegisteredOrganization", "Firma");
    TearDown();
    SetUp();
    QLineEdit* owner = in(form.get(), form->RegisteredOwnerEdit);
    EXPECT_EQ(owner->text().toStdString(), "Jan\r\nKowalski");
    form->OdczytajButton->click();
    EXPECT_EQ(owner->text().toStdString(), "Jan\r\nKowalski");

    QLineEdit* organization = form->RegisteredOrganizationEdit;
    organization->setFocus();
    onelineways::endOfText(organization);
    key(organization, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    form->ZastosujButton->click();
    EXPECT_EQ(stored("RegisteredOrganization"), plat::Bytes("Firmax"));
    EXPECT_EQ(stored("RegisteredOwner"), plat::Bytes("Jan\r\nKowalski"));
    EXPECT_EQ(owner->text().toStdString(), "Jan\r\nKowalski");

    store("RegisteredOwner", "A\r\nB\r\nC");
    form->OdczytajButton->click();
    owner->setFocus();
    owner->setCursorPosition(0);
    key(owner, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    EXPECT_EQ(owner->text().toStdString(), "XA\r\nB\r\nC");
    form->ZastosujButton->click();
    EXPECT_EQ(stored("RegisteredOwner"), plat::Bytes("XA\r\nB\r\nC"));
}
#endif

} // namespace
