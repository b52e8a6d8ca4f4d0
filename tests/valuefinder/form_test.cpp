/*
 * Drives the main form TForm1 through its buttons, lists and edits. The fake seam answers file
 * dialogs and records message boxes, opened files and the program's end. Each test runs in its own
 * temporary folder made current, because choosing a file moves the current directory and a search
 * writes its working files beside the save. The tests cover the layout, choosing a save, the
 * search passes (START, KONTYNUACJA, RESET) over the candidate list, the byte editor, the value
 * table, the monitor, help, the about box and Koniec.
 */
#include "qvn.h"

#include "aboutp.h"
#include "application.h"
#include "fakeseam.h"
#include "tempdir.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::fake;
using testing_support::TempDir;

// Collects the rows' texts in order, so a whole list is compared in one expectation.
QStringList itemsOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// The texts of the message boxes the fake seam recorded, in the order it holds them; tests check
// both which boxes came and how many.
QStringList boxTexts() {
    QStringList out;
    for (const auto& b : fake().boxes) out << b.text;
    return out;
}

// sendEvent delivers the double-click at once and straight to the widget, so its handler has run
// when this returns, with no window shown.
void doubleClick(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The picked row as TForm1::ItemIndex reports it, which the key test compares with Edit2.
int pickedRow(const TForm1& f) { return TForm1::ItemIndex(f.ListBox2); }

class FormTest : public ::testing::Test {
protected:
    TempDir dir;
    // Captured when the fixture is built, before SetUp changes folders, so TearDown can go back.
    QString startDir = QDir::currentPath();
    std::unique_ptr<TForm1> form;

    void SetUp() override {
        // The form is made after the change, so a start without a save file writes its working
        // file into the temporary folder.
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm1>();
    }
    void TearDown() override {
        // The form goes before the folder is restored; the TempDir member is destroyed after both
        // and removes the folder.
        form.reset();
        QDir::setCurrent(startDir);
    }
    // Chooses a save file through the dialog.
    void choose(const QString& path) {
        // The fake gives this answer to the next file dialog; an empty answer acts as Cancel.
        fake().dialogAnswers.push_back(path);
        form->Button14->click();
    }
    QString saveIn(const QString& folder, const std::string& data) {
        QDir(dir.path()).mkpath(folder);
        // Every save is game.sav inside the folder named, so that folder is where the working
        // files are expected.
        const QString path = dir.file(folder + QStringLiteral("/game.sav"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data.data(), qint64(data.size()));
        return path;
    }
    void rewrite(const std::string& data) {
        QFile f(form->SaveFileName);
        // Truncate drops any old tail when the new content is shorter than the save already there.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data.data(), qint64(data.size()));
    }
    std::string readFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray a = f.readAll();
        return std::string(a.constData(), size_t(a.size()));
    }
    // Index 0, 1 or 2 of the search-mode group; index 1 is "Zmiana wg. wartości".
    void mode(int index) { form->RadioGroup1->Item(index)->click(); }
};

TEST_F(FormTest, OpensWithEveryControlInPlace) {
    EXPECT_EQ(form->windowTitle(), "Quorvane ALPHA 0.01");
    EXPECT_EQ(form->size(), QSize(670, 456));
    struct Place {
        const char* name;
        const char* parent;
        QRect rect;
        const char* caption;
        bool enabled;
    };
    // Each entry gives the object name, the parent's object name, the geometry inside the parent,
    // the caption and whether the widget starts enabled.
    const Place places[] = {
        {"GroupBox1", "Form1", {8, 8, 137, 49}, "Plik SAVE", true},
        {"Edit1", "GroupBox1", {8, 16, 89, 21}, "", true},
        {"Button14", "GroupBox1", {104, 16, 25, 25}, "...", true},
        {"GroupBox2", "Form1", {8, 64, 137, 105}, "Adresy", true},
        {"Edit2", "GroupBox2", {8, 16, 121, 21}, "", true},
        {"Button1", "GroupBox2", {8, 40, 57, 25}, "Zapisz", true},
        {"Button2", "GroupBox2", {72, 40, 57, 25}, "Wczytaj", true},
        {"Edit3", "GroupBox2", {72, 72, 33, 21}, "", true},
        {"Label1", "GroupBox2", {8, 80, 40, 13}, "Wartosc", true},
        {"RadioGroup1", "Form1", {8, 176, 137, 105}, "Sposob wyszukiwania", true},
        {"GroupBox3", "Form1", {8, 288, 137, 89}, "Ustawienia", false},
        {"CheckBox1", "GroupBox3", {8, 16, 121, 17}, "SAVE o zmiennej dlg.", false},
        {"CheckBox2", "GroupBox3", {8, 40, 97, 17}, "Hint-y", false},
        {"CheckBox3", "GroupBox3", {8, 64, 97, 17}, "IQ x 2", false},
        {"GroupBox4", "Form1", {152, 8, 305, 161}, "Znalezione adresy", true},
        {"ListBox2", "GroupBox4", {8, 16, 281, 105}, "", true},
        {"Button3", "GroupBox4", {16, 128, 75, 25}, "START", false},
        {"Button4", "GroupBox4", {104, 128, 75, 25}, "RESET", false},
        {"Button5", "GroupBox4", {192, 128, 97, 25}, "KONTYNUACJA", false},
        {"GroupBox5", "Form1", {152, 176, 305, 201}, "Wartosci do zapisania w SAVE", true},
        {"ListBox1", "GroupBox5", {8, 16, 193, 177}, "", true},
        {"Button6", "GroupBox5", {216, 16, 75, 25}, "Usuń", true},
        {"Button7", "GroupBox5", {216, 48, 75, 25}, "Dodaj", true},
        {"Button8", "GroupBox5", {216, 80, 75, 25}, "Wczytaj", true},
        {"Button9", "GroupBox5", {216, 112, 75, 25}, "Zapisz", true},
        {"Edit4", "GroupBox5", {216, 144, 81, 21}, "", true},
        {"Edit5", "GroupBox5", {216, 168, 81, 21}, "", true},
        {"GroupBox6", "Form1", {464, 8, 201, 73}, "Wartosc do odnalezienia", true},
        {"Edit6", "GroupBox6", {8, 16, 185, 21}, "", true},
        {"Button10", "GroupBox6", {8, 40, 33, 25}, "?", true},
        {"ComboBox1", "GroupBox6", {48, 40, 145, 21}, "NONE", false},
        {"GroupBox7", "Form1", {464, 88, 201, 57}, "Postęp", true},
        {"ProgressBar1", "GroupBox7", {8, 24, 185, 16}, "", true},
        {"GroupBox8", "Form1", {464, 152, 201, 225}, "Monitor", true},
        {"ListBox3", "GroupBox8", {8, 16, 185, 169}, "", true},
        {"Button11", "GroupBox8", {8, 192, 67, 25}, "<<<<", false},
        {"Button13", "GroupBox8", {88, 192, 25, 25}, "o", true},
        {"Button12", "GroupBox8", {128, 192, 65, 25}, ">>>>", false},
        {"GroupBox9", "Form1", {8, 384, 657, 49}, "Opcje", true},
        {"Button15", "GroupBox9", {24, 16, 75, 25}, "Funkcja XOR", false},
        {"Button16", "GroupBox9", {112, 16, 75, 25}, "Edytuj", false},
        {"Button17", "GroupBox9", {200, 16, 75, 25}, "Trainer", false},
        {"Button18", "GroupBox9", {288, 16, 75, 25}, "Czysc", false},
        {"Button19", "GroupBox9", {376, 16, 75, 25}, "Pomoc", true},
        {"Button20", "GroupBox9", {464, 16, 75, 25}, "O programie", true},
        {"Button21", "GroupBox9", {552, 16, 75, 25}, "Koniec", true},
    };
    for (const Place& p : places) {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(p.parent)) << p.name;
        // At its place; a check box or label whose caption is wider in the
        // installed font takes the room to its right inside its frame.
        const bool fits = qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w);
        if (fits && w->width() != p.rect.width()) {
            EXPECT_EQ(w->pos(), p.rect.topLeft()) << p.name;
            EXPECT_EQ(w->height(), p.rect.height()) << p.name;
            EXPECT_GT(w->width(), p.rect.width()) << p.name;
        } else {
            EXPECT_EQ(w->geometry(), p.rect) << p.name;
        }
        if (fits) {
            // Even at its listed width the caption must not be clipped: the hint width has to fit
            // the width it has.
            EXPECT_LE(w->sizeHint().width(), w->width()) << p.name << ": caption clipped";
            EXPECT_LE(w->x() + w->width(), w->parentWidget()->width() - 2) << p.name;
        }
        EXPECT_EQ(w->isEnabled(), p.enabled) << p.name;
        QString caption;
        // A widget of none of these types, such as a list or the progress bar, is expected to have
        // an empty caption.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) caption = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w)) caption = c->currentText();
        EXPECT_EQ(caption, QString::fromUtf8(p.caption)) << p.name;
    }
    // No search mode is chosen at first; START starts disabled and is enabled once a file and a
    // mode are chosen, as the search test shows.
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), -1);
    EXPECT_EQ(form->RadioGroup1->Count(), 3);
    EXPECT_EQ(form->RadioGroup1->Item(1)->text(), QString::fromUtf8("Zmiana wg. wartości"));
    EXPECT_TRUE(form->CheckBox2->isChecked());
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->ComboBox1->count(), 6);
    EXPECT_EQ(form->ProgressBar1->minimum(), 0);
    // The bar runs from 0 to 18; a finished mode-2 pass, or a pass with a sign set, leaves it at
    // 18, while the first mode-1 pass leaves it at 0.
    EXPECT_EQ(form->ProgressBar1->maximum(), 18);
    // The filters keep the "description|pattern" form; the fake records the filter each dialog was
    // given.
    EXPECT_EQ(form->OpenDialog1.filter, "Wszystkie pliki (*.*)|*.*");
    EXPECT_EQ(form->OpenDialog2.filter, "Tablice QVN|*.qvn");
    EXPECT_TRUE(form->SaveFileName.isEmpty());
}

TEST_F(FormTest, ChoosingTheSaveFileSetsItsPathAndTheCurrentDirectory) {
    const QString path = saveIn(QStringLiteral("games"), "abc");
    choose(path);
    EXPECT_EQ(form->Edit1->text(), path);
    EXPECT_EQ(form->SaveFileName, path);
    // Choosing moves the current directory to the file's folder; canonical paths compare equal
    // even where the temporary path goes through a link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.file(QStringLiteral("games"))).canonicalPath());
    // Cancelling keeps the choice, and so does typing into Edit1.
    choose(QString());
    EXPECT_EQ(form->SaveFileName, path);
    form->Edit1->setText(QStringLiteral("/elsewhere/x.sav"));
    EXPECT_EQ(form->SaveFileName, path);
    // Each click of Button14 shows a dialog, the cancelled one included.
    ASSERT_EQ(fake().dialogs.size(), 2u);
    EXPECT_EQ(fake().dialogs[0].filter, "Wszystkie pliki (*.*)|*.*");
}

TEST_F(FormTest, ASearchNarrowsTheCandidatesAndAClickPicksOne) {
    // Ten bytes; in mode 1 the first pass keeps every offset, 0 to 9, as a candidate.
    choose(saveIn(QStringLiteral("g"), std::string("\x05\x7f\x06\x09\x01\x02\x03\x04\x05\x06", 10)));
    mode(1);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_TRUE(form->Button3->isEnabled());
    form->Button3->click();
    EXPECT_EQ(itemsOf(form->ListBox2), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_TRUE(form->Button4->isEnabled());
    EXPECT_TRUE(form->Button5->isEnabled());
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    // The working files are in the folder of the chosen file.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("g/plk_adr.tmp"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("g/sav_tm.sav"))));

    // Against the first save, byte 0 goes 5→6, byte 1 0x7f→0x80, byte 3 9→8 and byte 9 6→7. With
    // "+" and 1, only 0 and 9 stay, so byte 1 is not counted as +1; read as signed bytes it goes
    // from 127 to -128.
    rewrite(std::string("\x06\x80\x06\x08\x01\x02\x03\x04\x05\x07", 10));
    // The sign button cycles "?", "-", "+", "=": one click gives "-" in the reset test and a third
    // gives "=" below, so two clicks set "+".
    form->Button10->click();
    form->Button10->click();
    EXPECT_EQ(form->Button10->text(), "+");
    form->Edit6->setText(QStringLiteral("1"));
    form->Button5->click();
    EXPECT_EQ(itemsOf(form->ListBox2), QStringList({"0", "9"}));
    EXPECT_TRUE(form->Button5->isEnabled());
    // The candidate count matches the two rows shown.
    EXPECT_EQ(form->Search.CandidateCount, 2);

    form->ListBox2->setCurrentRow(1);
    // The click handler puts the clicked row's address, 9, into Edit2, and no message box comes.
    emit form->ListBox2->itemClicked(form->ListBox2->item(1));
    EXPECT_EQ(form->Edit2->text(), "9");
    EXPECT_TRUE(fake().boxes.empty());
}

// The keys that move the result list's selection pick a candidate as a
// click does; a list filled or cleared by a pass picks none.
TEST_F(FormTest, MovingThroughTheResultsWithTheKeysPicksTheCandidate) {
    // Forty bytes of 1 and then forty of 2 change every address by +1, so all 40 stay: more rows
    // than the 105-pixel list shows at once.
    std::string save(40, '\x01');
    choose(saveIn(QStringLiteral("g"), save));
    mode(1);
    form->Button3->click();
    rewrite(std::string(40, '\x02'));
    form->Button10->click();
    form->Button10->click();
    form->Edit6->setText(QStringLiteral("1"));
    form->Button5->click();
    ASSERT_EQ(form->ListBox2->count(), 40);
    // Shown and made active with focus, so the key clicks reach the list as real key presses
    // would.
    form->show();
    QApplication::setActiveWindow(form.get());
    form->ListBox2->setFocus();
    EXPECT_EQ(form->Edit2->text(), QString()) << "a filled list picks nothing";
    struct Step {
        int key;
        const char* edit2;
    };
    // Where the steps have no expected text, the row reached depends on where the selection starts
    // or on how many rows fit a page. Only Edit2 equal to the picked row is checked there.
    const Step steps[] = {{Qt::Key_Down, nullptr},     {Qt::Key_Down, nullptr},  {Qt::Key_End, "39"},
                          {Qt::Key_Up, "38"},          {Qt::Key_Home, "0"},      {Qt::Key_Down, "1"},
                          {Qt::Key_PageDown, nullptr}, {Qt::Key_PageUp, nullptr}};
    for (const Step& s : steps) {
        QTest::keyClick(form->ListBox2, Qt::Key(s.key));
        const int row = pickedRow(*form);
        SCOPED_TRACE(s.key);
        ASSERT_GE(row, 0);
        // Each row's text is its address, 0 to 39, so Edit2 must name the very row the key
        // reached.
        EXPECT_EQ(form->Edit2->text(), QString::number(row));
        if (s.edit2) {
            EXPECT_EQ(form->Edit2->text(), QString::fromLatin1(s.edit2));
        }
    }
    // A new pass fills the list anew and Reset clears it: Edit2 keeps the pick.
    const QString picked = form->Edit2->text();
    // The same bytes as the last pass, so "=" keeps all 40 unchanged addresses.
    rewrite(std::string(40, '\x02'));
    form->Button10->click(); // "="
    form->Button5->click();
    EXPECT_EQ(form->ListBox2->count(), 40);
    EXPECT_EQ(form->Edit2->text(), picked);
    form->Button4->click();
    EXPECT_EQ(form->ListBox2->count(), 0);
    EXPECT_EQ(form->Edit2->text(), picked);
}

// The three settings boxes are as wide on the screen as the form lays them
// out: assistive tools get the whole box, not its mark and caption only.
TEST_F(FormTest, TheSettingsBoxesReportTheirWholeWidth) {
    // Shown, so that mapToGlobal and the accessible rectangle both use real screen positions.
    form->show();
    for (QCheckBox* c : {form->CheckBox1, form->CheckBox2, form->CheckBox3}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->rect(), QRect(c->mapToGlobal(QPoint(0, 0)), c->size())) << c->objectName().toStdString();
    }
    // CheckBox2 keeps its listed 97 pixels, so the accessible width above is the form's own width.
    EXPECT_EQ(form->CheckBox2->width(), 97);
}

TEST_F(FormTest, MoreThanFiftyCandidatesShowOnlyTheirCount) {
    // Mode 2 over 51 bytes keeps 51 candidates, more than 50, so the list shows one summary line
    // instead of the addresses.
    choose(saveIn(QStringLiteral("g"), std::string(51, 'a')));
    mode(2);
    form->Button3->click();
    EXPECT_EQ(itemsOf(form->ListBox2), QStringList({"Znaleziono 51 adresow!"}));
    EXPECT_TRUE(form->Button4->isEnabled());
    EXPECT_TRUE(form->Button5->isEnabled());
    EXPECT_EQ(form->ProgressBar1->value(), 18);
    // The summary line gives the first candidate.
    form->ListBox2->setCurrentRow(0);
    emit form->ListBox2->itemClicked(form->ListBox2->item(0));
    // The summary line picks address 0, the first candidate.
    EXPECT_EQ(form->Edit2->text(), "0");

    rewrite(std::string(50, 'a'));
    // START is off after a pass; it is enabled by hand so a new start runs over the 50-byte file,
    // which is listed in full.
    form->Button3->setEnabled(true);
    form->Button3->click();
    EXPECT_EQ(form->ListBox2->count(), 50);
}

TEST_F(FormTest, APassThatKeepsNothingSaysSoAndDisablesKontynuacja) {
    choose(saveIn(QStringLiteral("g"), "abc"));
    mode(2);
    form->Button3->click();
    form->Button5->click(); // the sign is still "?": nothing stays
    // With nothing kept, the list shows the "nothing found" line and KONTYNUACJA goes off;
    // clicking that line still puts 0 into Edit2.
    EXPECT_EQ(itemsOf(form->ListBox2), QStringList({QString::fromUtf8("Nie znaleziono żadnych adresow!!!")}));
    EXPECT_FALSE(form->Button5->isEnabled());
    form->ListBox2->setCurrentRow(0);
    emit form->ListBox2->itemClicked(form->ListBox2->item(0));
    EXPECT_EQ(form->Edit2->text(), "0");
}

TEST_F(FormTest, StartWithoutASaveFileShowsBlad1) {
    mode(0);
    form->Button3->click();
    // With no file chosen, the start shows "Blad1" with the application's title, yet still
    // disables START and enables RESET.
    EXPECT_EQ(boxTexts(), QStringList({"Blad1"}));
    EXPECT_EQ(fake().boxes[0].caption, plat::Application::Title());
    EXPECT_EQ(itemsOf(form->ListBox2), QStringList({QString::fromUtf8("Nie znaleziono żadnych adresow!!!")}));
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_TRUE(form->Button4->isEnabled());
    EXPECT_FALSE(form->Button5->isEnabled());
    // readFile gives "" for a missing file too, so this holds whether plk_adr.tmp in the current
    // folder is empty or absent.
    EXPECT_EQ(readFile(dir.file(QStringLiteral("plk_adr.tmp"))), "");
}

TEST_F(FormTest, ResetGoesBackToTheStartStateAndDeletesTheWorkingFiles) {
    choose(saveIn(QStringLiteral("g"), std::string(40, 'a')));
    mode(1);
    // One click from "?" sets "-", and 12 is the value; both must outlast Reset.
    form->Button10->click();
    form->Edit6->setText(QStringLiteral("12"));
    form->Button3->click();
    // Asserted, because the reset checks below mean nothing unless the pass ran to its end.
    ASSERT_EQ(form->ProgressBar1->value(), 18);
    form->Button4->click();
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_FALSE(form->Button4->isEnabled());
    EXPECT_FALSE(form->Button5->isEnabled());
    EXPECT_EQ(form->ListBox2->count(), 0);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_EQ(form->Search.CandidateCount, 0);
    // Reset deletes both working files from the save's folder.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("g/plk_adr.tmp"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("g/sav_tm.sav"))));
    // Mode, sign and value stay.
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(form->Button10->text(), "-");
    EXPECT_EQ(form->Edit6->text(), "12");
}

TEST_F(FormTest, AContinuePassThatCannotWriteItsListKeepsTheResults) {
    choose(saveIn(QStringLiteral("g"), "abc"));
    mode(2);
    form->Button3->click();
    // A folder, with a folder inside it, now takes the path plk_adr2.tmp, where the continue
    // pass's list would be written, so that write fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("g/plk_adr2.tmp/x")));
    form->Button10->click();
    form->Button5->click();
    // "Blad4" reports the failed write; the three candidates from the first pass, the count and
    // KONTYNUACJA all stay.
    EXPECT_EQ(boxTexts(), QStringList({"Blad4"}));
    EXPECT_EQ(itemsOf(form->ListBox2), QStringList({"0", "1", "2"}));
    EXPECT_TRUE(form->Button5->isEnabled());
    EXPECT_EQ(form->Search.CandidateCount, 3);
}

TEST_F(FormTest, ByteEditorWritesAndReadsOneByte) {
    const QString path = saveIn(QStringLiteral("g"), std::string(12, 'a'));
    choose(path);
    form->Edit2->setText(QStringLiteral("10"));
    form->Edit3->setText(QStringLiteral("-1"));
    // Address 10, value -1: byte 10 becomes 0xFF and an "OK!" box confirms it; reading back shows
    // -1.
    form->Button1->click();
    EXPECT_EQ(boxTexts(), QStringList({"OK!"}));
    EXPECT_EQ(readFile(path), std::string(10, 'a') + "\xff" + "a");
    form->Edit3->clear();
    form->Button2->click();
    EXPECT_EQ(form->Edit3->text(), "-1");
    // A double-click on the value writes it too.
    form->Edit3->setText(QStringLiteral("256"));
    // 256 keeps only its low 8 bits, 0, and the double-click reports a second "OK!".
    doubleClick(form->Edit3);
    EXPECT_EQ(readFile(path), std::string(10, 'a') + std::string(1, '\0') + "a");
    EXPECT_EQ(boxTexts(), QStringList({"OK!", "OK!"}));
}

TEST_F(FormTest, ByteEditorNeverReportsAFailedWriteAsDone) {
    // No save file chosen yet.
    form->Edit2->setText(QStringLiteral("0"));
    form->Edit3->setText(QStringLiteral("5"));
    // With no save chosen, the write fails with "Błąd zapisu!" and makes no file in the current
    // folder.
    form->Button1->click();
    EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8("Błąd zapisu!")}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const QString path = saveIn(QStringLiteral("g"), "abc");
    choose(path);
    form->Edit2->setText(QStringLiteral("-5"));
    // A negative address fails too, and the save stays "abc".
    form->Button1->click();
    EXPECT_EQ(boxTexts().last(), QString::fromUtf8("Błąd zapisu!"));
    EXPECT_EQ(readFile(path), "abc");

    // A read with no byte there leaves the value empty.
    form->Edit3->setText(QStringLiteral("7"));
    form->Edit2->setText(QStringLiteral("3"));
    // "abc" has bytes 0 to 2, so address 3 reads nothing and Edit3 is emptied, not left at 7.
    form->Button2->click();
    EXPECT_EQ(form->Edit3->text(), "");
    form->Edit3->setText(QStringLiteral("7"));
    form->Edit2->setText(QStringLiteral("3.9"));
    form->Button2->click();
    EXPECT_EQ(form->Edit3->text(), "");
    // The fraction is dropped: 3.9 acts as 3 (no byte) and 2.9 as 2, whose byte 'c' shows as 99.
    form->Edit2->setText(QStringLiteral("2.9"));
    form->Button2->click();
    EXPECT_EQ(form->Edit3->text(), "99");
}

TEST_F(FormTest, ValueTableEntriesAreComposedAddedDeletedSavedAndLoaded) {
    form->Edit2->setText(QStringLiteral("100"));
    form->Edit3->setText(QStringLiteral("5"));
    // A double-click on Edit2 composes Edit4 as the address, a space and the value.
    doubleClick(form->Edit2);
    EXPECT_EQ(form->Edit4->text(), "100 5");
    form->Button7->click();
    form->Edit4->setText(QStringLiteral("200 -1"));
    form->Button7->click();
    form->Edit4->clear();
    form->Button7->click(); // also an empty entry
    EXPECT_EQ(itemsOf(form->ListBox1), QStringList({"100 5", "200 -1", ""}));

    form->ListBox1->clearSelection();
    // With no row selected, Usuń deletes nothing.
    form->Button6->click();
    EXPECT_EQ(form->ListBox1->count(), 3) << "nothing selected, nothing deleted";
    form->ListBox1->setCurrentRow(2);
    form->Button6->click();
    EXPECT_EQ(itemsOf(form->ListBox1), QStringList({"100 5", "200 -1"}));
    // The deleted item takes the selection with it: a second click deletes nothing more.
    EXPECT_EQ(TForm1::ItemIndex(form->ListBox1), -1);
    form->ListBox1->setCurrentRow(0);
    form->Edit4->setText(QStringLiteral("x"));
    // Dodaj appends "x" after the last row even while row 0 is current, so "x" is row 2; the two
    // clicks of Usuń below remove only it.
    form->Button7->click();
    form->ListBox1->setCurrentRow(2);
    form->Button6->click();
    form->Button6->click();
    EXPECT_EQ(itemsOf(form->ListBox1), QStringList({"100 5", "200 -1"}));

    form->Edit4->setText(QStringLiteral("300 7"));
    form->Button7->click();
    form->Edit5->setText(dir.file(QStringLiteral("t.qvn")));
    form->Button9->click();
    // Zapisz writes the rows in list order, each ended by CRLF, to the path in Edit5.
    EXPECT_EQ(readFile(dir.file(QStringLiteral("t.qvn"))), "100 5\r\n200 -1\r\n300 7\r\n");

    // The entry comes from the file, not from the list item.
    form->ListBox1->setCurrentRow(0);
    // With row 0 taken out, "300 7" is now row 1, yet the double-click on row 1 yields 200 and -1,
    // the file's second entry.
    delete form->ListBox1->takeItem(0);
    form->ListBox1->setCurrentRow(1);
    emit form->ListBox1->itemDoubleClicked(form->ListBox1->item(1));
    EXPECT_EQ(form->Edit2->text(), "200");
    EXPECT_EQ(form->Edit3->text(), "-1");

    // Loading through the dialog; a cancelled dialog changes nothing.
    form->ListBox1->clear();
    // A cancelled load leaves the cleared list empty.
    fake().dialogAnswers.push_back(QString());
    form->Button8->click();
    EXPECT_EQ(form->ListBox1->count(), 0);
    QDir(dir.path()).mkpath(QStringLiteral("tables"));
    QFile::copy(dir.file(QStringLiteral("t.qvn")), dir.file(QStringLiteral("tables/u.qvn")));
    fake().dialogAnswers.push_back(dir.file(QStringLiteral("tables/u.qvn")));
    form->Button8->click();
    // A load puts the chosen path into Edit5, fills the list from the file and moves the current
    // directory to the table's folder.
    EXPECT_EQ(form->Edit5->text(), dir.file(QStringLiteral("tables/u.qvn")));
    EXPECT_EQ(itemsOf(form->ListBox1), QStringList({"100 5", "200 -1", "300 7"}));
    EXPECT_EQ(fake().dialogs.back().filter, "Tablice QVN|*.qvn");
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.file(QStringLiteral("tables"))).canonicalPath());

    // A third entry the file lacks shows the last number read.
    form->Edit5->setText(dir.file(QStringLiteral("none.qvn")));
    form->ListBox1->setCurrentRow(2);
    // none.qvn does not exist, yet no message box appears and both edits read 0.
    emit form->ListBox1->itemDoubleClicked(form->ListBox1->item(2));
    EXPECT_EQ(form->Edit2->text(), "0");
    EXPECT_EQ(form->Edit3->text(), "0");
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(FormTest, SavingATableWithoutAFileNameShowsTheErrorBoxAndKeepsTheList) {
    form->Edit4->setText(QStringLiteral("1 2"));
    form->Button7->click();
    // Edit5 is empty, so Zapisz has no file name; one error box comes and the list keeps its row.
    form->Button9->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    // Only the icon bits, taken with MB_ICONMASK, are compared; the buttons in the flags do not
    // matter.
    EXPECT_EQ(fake().boxes[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONSTOP));
    EXPECT_EQ(form->ListBox1->count(), 1);
}

TEST_F(FormTest, MonitorShowsTheSaveFileAsTextAndKeepsItsLinesOnAFailure) {
    // Twelve bytes; the zero byte ends the text, so "GH" never shows.
    const QString path = saveIn(QStringLiteral("g"), std::string("AB\r\nCD\nEF\0GH", 12));
    choose(path);
    form->Button13->click();
    EXPECT_EQ(itemsOf(form->ListBox3), QStringList({"AB", "CD", "EF"}));
    QFile::remove(path);
    // With the file gone, the monitor shows one box and keeps its earlier lines instead of
    // clearing them.
    form->Button13->click();
    EXPECT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(itemsOf(form->ListBox3), QStringList({"AB", "CD", "EF"}));
}

TEST_F(FormTest, HelpOpensPomocTxtFromTheCurrentDirectoryElseBesideTheProgram) {
    TempDir program;
    // The fake reports this folder, with its trailing separator, as the program's folder.
    fake().programFolder = program.folder();
    form->Button19->click();
    EXPECT_TRUE(fake().opened.empty()) << "no help file anywhere: nothing happens";

    program.write(QStringLiteral("pomoc.txt"), "pomoc");
    form->Button19->click();
    ASSERT_EQ(fake().opened.size(), 1u);
    // With the file only beside the program, that one is opened.
    EXPECT_EQ(fake().opened[0].second, program.file(QStringLiteral("pomoc.txt")));

    // dir is the current folder since SetUp, so a pomoc.txt here wins over the program's.
    dir.write(QStringLiteral("pomoc.txt"), "tu");
    form->Button19->click();
    ASSERT_EQ(fake().opened.size(), 2u);
    EXPECT_EQ(fake().opened[1].second, QDir::current().absoluteFilePath(QStringLiteral("pomoc.txt")));
    // Help opens the file through the seam and never starts a program.
    EXPECT_TRUE(fake().started.empty());
}

TEST_F(FormTest, AboutBoxShowsModallyAndItsAddressOpensInTheBrowser) {
    bool shown = false;
    // The box is modal, so the click returns only once it closes; this zero-time timer runs inside
    // its event loop, notes that it is visible and presses OK.
    QTimer::singleShot(0, [&] {
        shown = AboutBox && AboutBox->isVisible();
        if (AboutBox) AboutBox->OKButton->click();
    });
    form->Button20->click();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(AboutBox);
    EXPECT_EQ(AboutBox->windowTitle(), "About");
    EXPECT_EQ(AboutBox->size(), QSize(298, 249));
    EXPECT_EQ(AboutBox->ProductName->text(), "Quorvane ALPHA 0.1");
    EXPECT_EQ(AboutBox->Version->text(), "Wersja ALPHA 0.01");
    EXPECT_EQ(AboutBox->Label2->toolTip(), "Strona WWW autora!");
    EXPECT_FALSE(AboutBox->ProgramIcon->pixmap().isNull());
    // Called directly, Label2Click opens AuthorPage through the seam; the test does not spell out
    // the address.
    AboutBox->Label2Click();
    ASSERT_EQ(fake().opened.size(), 1u);
    EXPECT_EQ(fake().opened[0].second, TAboutBox::AuthorPage());
}

TEST_F(FormTest, KoniecEndsTheProgramAndLeavesTheWorkingFiles) {
    choose(saveIn(QStringLiteral("g"), "abc"));
    mode(2);
    form->Button3->click();
    form->Button21->click();
    // The ResetSeam listener clears this flag before each test; Koniec sets it and deletes neither
    // working file.
    EXPECT_TRUE(plat::Application::Terminated());
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("g/plk_adr.tmp"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("g/sav_tm.sav"))));
}

} // namespace
