// The contacts search in the window: the steps from the last hit and the
// modeless find dialog.
#include "okno_kontaktow.h"

#include "contacts/nota_szukanie.h"
#include "tfinddialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using okno::linia;
using okno::pl;
using testing_support::fake;

namespace {

class Szukanie : public okno::OknoKontaktow {
protected:
    TForm_Notatniczek* w = nullptr;
    // Opens the window and forgets earlier beeps, so the steps see only their own.
    void otworzOkno() {
        w = &otworz();
        fake().beeps.clear();
    }
    // One press of "Znajdź następny" with the text typed; the shown name,
    // or "beep".
    std::string szukaj(const char* tekst) {
        // The beep count is taken before the click, so a beep is noticed even after earlier steps
        // beeped. Otherwise the name shown after the hit is returned.
        w->FindDialog1->Edit->setText(QString::fromUtf8(tekst));
        const size_t beeps = fake().beeps.size();
        w->FindDialog1->FindButton->click();
        if (fake().beeps.size() != beeps) return "beep";
        return w->ComboBox_Nazwa->Text().toStdString();
    }
};

struct Krok {
    const char* tekst; // "@reopen", "@delete" and "@next" are actions
    const char* wynik; // the name shown, or "beep"
};
// Each case holds a name for the trace, the data lines, and the steps run in order on one window.
struct Przypadek {
    const char* nazwa;
    std::vector<plat::Bytes> linie;
    std::vector<Krok> kroki;
};

// Each case writes its data afresh and opens a new window on it. It also gets notes for 10000
// holding "tajemnica", which the notes case must not find.
TEST_F(Szukanie, StepsFromTheLastHit) {
    const std::vector<plat::Bytes> nowakowie = {
        linia("10000", "Nowak Jan", {{nota::DomMiasto, "Opole"}}),
        linia("10001", "Nowakowska Ewa", {{nota::DomMiasto, "Gniezno"}}),
        linia("10002", "Zieliński Piotr", {{nota::DomMiasto, "Opole"}}),
    };
    // The search starts after the last hit; after the last record it beeps once, then wraps to the
    // first. "aa" in "aaa" hits at offsets 0 and 1, so Anna is shown twice before the beep.
    const Przypadek cases[] = {
        {"the Nowak cycle, typed in any case",
         nowakowie,
         {{"nOwAk", "Nowak Jan"}, {"nOwAk", "Nowakowska Ewa"}, {"nOwAk", "beep"}, {"nOwAk", "Nowak Jan"}}},
        {"a record holding the text twice is shown twice",
         {linia("10000", "Adamski", {{nota::DomMiasto, "Kraków"}, {nota::DomUlica, "Krakowska 5"}}),
          linia("10001", "Bąk", {{nota::DomMiasto, "Gdańsk"}})},
         {{"krak", "Adamski"}, {"krak", "Adamski"}, {"krak", "beep"}}},
        {"occurrences may overlap",
         {linia("10000", "Anna", {{nota::Pseudo, "aaa"}})},
         {{"aa", "Anna"}, {"aa", "Anna"}, {"aa", "beep"}}},
        {"notes are not searched", nowakowie, {{"tajemnica", "beep"}}},
        {"a hit across two adjacent fields",
         {linia("10000", "Adamski", {{nota::DomKod, "00-950"}, {nota::DomMiasto, "Warszawa"}})},
         {{"950warsz", "Adamski"}, {"950warsz", "beep"}}},
        {"the identifier is not searched", nowakowie, {{"10001", "beep"}, {"0001", "beep"}, {"0 ", "beep"}}},
        {"reopening the dialog starts at the first record",
         nowakowie,
         {{"opole", "Nowak Jan"}, {"opole", "Zieliński Piotr"}, {"@reopen", ""}, {"opole", "Nowak Jan"}}},
        {"bringing the open dialog to the front does not",
         nowakowie,
         {{"opole", "Nowak Jan"}, {"@front", ""}, {"opole", "Zieliński Piotr"}}},
        {"blanks only behave as the empty text", nowakowie, {{"   ", "beep"}, {"", "beep"}}},
        {"the same text in another case starts again",
         nowakowie,
         {{"nowak", "Nowak Jan"}, {"nowak", "Nowakowska Ewa"}, {"NOWAK", "Nowak Jan"}}},
        {"blanks around the text do not count", nowakowie, {{"nowak", "Nowak Jan"}, {"  nowak ", "Nowakowska Ewa"}}},
        {"Polish capitals",
         {linia("10000", "Łukasz Żółć"), linia("10001", "Lukasz Zolc")},
         {{"łukasz ż", "Łukasz Żółć"},
          {"łukasz ż", "beep"},
          {"ŁUKASZ Ż", "Łukasz Żółć"},
          {"lukasz z", "Lukasz Zolc"},
          {"lukasz z", "beep"}}},
        {"navigating does not move the search",
         nowakowie,
         {{"opole", "Nowak Jan"}, {"@next", "Nowakowska Ewa"}, {"opole", "Zieliński Piotr"}}},
        {"records deleted since the last hit",
         nowakowie,
         {{"opole", "Nowak Jan"},
          {"opole", "Zieliński Piotr"},
          {"@delete", "Nowakowska Ewa"},
          {"@delete", "Nowak Jan"},
          {"opole", "beep"},
          {"opole", "Nowak Jan"}}},
        {"no records", {}, {{"nowak", "beep"}}},
        {"a character the records cannot hold", nowakowie, {{"nowak€☃", "beep"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nazwa);
        dane(c.linie);
        QDir(dir.path()).mkpath("notes");
        dir.write("notes/10000.txt", "tajemnica\r\n");
        otworzOkno();
        w->Button_SzukajClick();
        // The dialog must be open before the first step, since the steps press its buttons.
        ASSERT_TRUE(w->FindDialog1->isVisible());
        for (const Krok& k : c.kroki) {
            SCOPED_TRACE(k.tekst);
            const std::string t = k.tekst;
            if (t == "@reopen") {
                // Cancel hides the dialog, and opening it again starts over from the first record;
                // @front only raises the dialog that is already open.
                w->FindDialog1->CancelButton->click();
                EXPECT_FALSE(w->FindDialog1->isVisible());
                w->Button_SzukajClick();
            } else if (t == "@front") {
                w->Button_SzukajClick();
            } else if (t == "@next") {
                w->BitBtn3Click();
                EXPECT_EQ(w->ComboBox_Nazwa->Text().toStdString(), k.wynik);
            } else if (t == "@delete") {
                // The delete's confirmation is answered OK. Deleting the last record shows the one
                // before it.
                fake().boxAnswers = {plat::IDOK};
                w->Button_KasujClick();
                EXPECT_EQ(w->ComboBox_Nazwa->Text().toStdString(), k.wynik);
            } else {
                EXPECT_EQ(szukaj(k.tekst), k.wynik);
                // A beep must be the exclamation kind. A hit must leave the counter's first number
                // at Biezacy + 1, so the global index and the label agree.
                if (std::string(k.wynik) == "beep") EXPECT_EQ(fake().beeps.back(), plat::MB_ICONEXCLAMATION);
                else EXPECT_EQ(w->Label_Ile->text().section('/', 0, 0).toInt(), Biezacy + 1);
            }
        }
        zamknij(*w);
    }
}

// The dialog is made with the window and placed from its geometry. It is modeless, so the window
// keeps working while the dialog is shown.
TEST_F(Szukanie, TheDialogIsModelessPlacedBesideTheWindowAndKeptWhileOpen) {
    dane({linia("10000", "Nowak Jan"), linia("10001", "Nowakowska Ewa")});
    otworzOkno();
    // Placed from the window's position at creation, before the frame is
    // known: the client area's corner then (the centred client stays put
    // when the frame is the same all round, as here).
    EXPECT_EQ(w->FindDialog1->pos(), w->geometry().topLeft() + QPoint(-8, 288));
    w->Button_SzukajClick();
    EXPECT_TRUE(w->FindDialog1->isVisible());
    EXPECT_FALSE(w->FindDialog1->isModal());
    EXPECT_EQ(w->FindDialog1->windowTitle(), QString::fromUtf8("Znajdowanie"));
    EXPECT_EQ(w->FindDialog1->FindButton->text(), QString::fromUtf8("Znajdź następny"));
    EXPECT_EQ(w->FindDialog1->CancelButton->text(), QString::fromUtf8("Anuluj"));
    EXPECT_EQ(OstatnieSzukanie, "!_!_!_!_!_!_!_!");
    // Enter in the text box is a press of the find button.
    w->FindDialog1->Edit->setText("nowak");
    // Return in the edit runs the same search as the button.
    QTest::keyClick(w->FindDialog1->Edit, Qt::Key_Return);
    EXPECT_EQ(w->ComboBox_Nazwa->Text(), "Nowak Jan");
    EXPECT_EQ(OstatnieSzukanie, "nowak");
    // The hit's place is kept in globals as a record index and a column, and the next press
    // continues from there.
    EXPECT_EQ(SzukajRekord, 0);
    EXPECT_EQ(SzukajKolumna, 339);
    // The window stays usable while the dialog is open.
    w->BitBtn3Click();
    EXPECT_EQ(w->ComboBox_Nazwa->Text(), "Nowakowska Ewa");
    EXPECT_EQ(szukaj("x"), "beep");
    // A search that found nothing does not leave its text in OstatnieSzukanie, and that value
    // stays after the window closes.
    EXPECT_EQ(OstatnieSzukanie, "_!_!_!_!_!_!_!_");
    // The search state outlives the window.
    zamknij(*w);
    EXPECT_EQ(OstatnieSzukanie, "_!_!_!_!_!_!_!_");
}

// Renamed Zawada, the first contact sorts last: Bąk 0, Cis 1, Zawada 2. Yes saves it before the
// hit is shown, so Cis is at index 1 and the counter reads 2/3.
TEST_F(Szukanie, AChangedContactIsAskedAboutBeforeTheHitIsShown) {
    dane({linia("10000", "Adamski", {{nota::DomMiasto, "Opole"}}), linia("10001", "Bąk"),
          linia("10002", "Cis", {{nota::DomMiasto, "Opole"}})});
    otworzOkno();
    w->Button_SzukajClick();
    EXPECT_EQ(szukaj("opole"), "Adamski");
    // Renamed so that it sorts last, then the next hit: saved on Yes.
    w->ComboBox_Nazwa->lineEdit()->setText("Zawada");
    // Tag 1 marks the contact changed, which makes the search ask before moving.
    w->Tag = 1;
    fake().boxAnswers = {plat::IDYES};
    EXPECT_EQ(szukaj("opole"), "Cis");
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].caption, QString::fromUtf8("Ostrzeżenie!"));
    EXPECT_EQ(w->SH_Data.Nazwa(2), "Zawada");
    EXPECT_EQ(Biezacy, 1);
    EXPECT_EQ(w->Label_Ile->text(), "2/3");
}

} // namespace
