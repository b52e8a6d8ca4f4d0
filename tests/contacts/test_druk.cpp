// Business cards: the layout at 300 pixels per inch on a recording page,
// the lines and their slots, the print menu, the refusals and the job.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"
#include "contacts/wizytowka.h"

#include "application.h"
#include "guiapplication.h"
#include "fakeprinter.h"
#include "okno_kontaktow.h"
#include "fakeseam.h"
#include "files.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using testing_support::Drawing;
using testing_support::DrawnText;
using testing_support::fake;
using testing_support::FakePrinter;
using testing_support::RecordingCanvas;

namespace {

// The program's font mapping, as at start-up.
class ProgramFonts : public ::testing::Environment {
    // Google Test calls SetUp of every registered environment once, before the first test, so
    // every measurement and drawing in this file goes through an application that has already been
    // initialised.
    void SetUp() override { plat::InitQtApplication(*qApp); }
};
// The registration has to run during static initialisation, before main starts the tests; the
// returned pointer is kept only so that it does. Google Test owns the environment from then on.
const auto* const kFonts = ::testing::AddGlobalTestEnvironment(new ProgramFonts);

// A4 in pixels at 300 dpi: 210 mm / 25.4 × 300 is about 2480.3, and 297 mm gives about 3507.9.
constexpr int kA4W = 2480, kA4H = 3508;

// Draws onto an A4-sized recording page. The layout is built from the same dpi as the page, so
// both agree on the pixel size. The inner block destroys the painter, which finishes painting
// before page.drawing is returned.
Drawing narysuj(const nota::Wizytowka& k, const nota::OpcjeWizytowki& o, int dpi = 300) {
    RecordingCanvas page(kA4W, kA4H, dpi, dpi);
    {
        QPainter p(&page);
        nota::RysujWizytowki(p, k, o, nota::Uklad(dpi, dpi));
    }
    return page.drawing;
}

// A font's text height on a 300 dpi page.
int wysokosc(const char* family, int points, bool bold = false, bool italic = false) {
    // Measuring against a 300 dpi paint device makes QFontMetrics scale the point size by that
    // device's resolution rather than the screen's. The page's 10×10 size plays no part.
    RecordingCanvas page(10, 10, 300, 300);
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    return QFontMetrics(f, &page).height();
}
// Same set-up as wysokosc. Here horizontalAdvance gives the width that the centring checks below
// divide by two.
int szerokosc(const char* family, int points, bool bold, bool italic, const QString& s) {
    RecordingCanvas page(10, 10, 300, 300);
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    return QFontMetrics(f, &page).horizontalAdvance(s);
}

// A frame as the corners it was drawn from: the outline covers the pixels
// up to, not including, the second corner.
struct Ramka {
    int x1, y1, x2, y2;
    // The defaulted == lets EXPECT_EQ compare whole frames.
    bool operator==(const Ramka&) const = default;
};
// Adds one to the right and bottom edges, then cuts each coordinate toward zero. For example, a
// rect at left 0 and top 0 with width 1131 and height 589 becomes (0,0)-(1132,590).
Ramka ramka(const QRectF& r) {
    return {static_cast<int>(r.left()), static_cast<int>(r.top()), static_cast<int>(r.left() + r.width() + 1),
            static_cast<int>(r.top() + r.height() + 1)};
}
// Google Test finds this overload by argument-dependent lookup and uses it to print a Ramka in
// failure messages.
void PrintTo(const Ramka& r, std::ostream* os) {
    *os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

// Lines in the card's upper half; the underlines of the headings are
// drawn as lines at the bottom.
std::vector<QLineF> reguly(const Drawing& d) {
    // The threshold 295 is half of the card height of 590. Only y1 is compared, so with ten cards
    // only the first row's upper halves count.
    std::vector<QLineF> out;
    for (const QLineF& l : d.lines)
        if (l.y1() < 295) out.push_back(l);
    return out;
}

// Every field is padded with blanks, so any text found in the drawing without them shows that the
// card trims. The name is stored surname first.
nota::Wizytowka pelna() {
    nota::Wizytowka k;
    k.Nazwa = "  Kowalski Jan  ";
    k.Firma = " Firma Sp. z o.o. ";
    k.Dep = " Dział zbytu ";
    k.Tytul = " Kierownik ";
    k.Email = " jan@example.pl ";
    k.TelKom = " 601 100 200 ";
    k.TelDom = " 22 111 22 33 ";
    k.DomKod = " 00-950 ";
    k.DomMiasto = " Warszawa ";
    k.DomUlica = " Długa 1 ";
    k.PracaURL = " www.firma.pl ";
    k.Faks = " 22 333 44 55 ";
    k.TelSlu = " 22 555 66 77 ";
    k.TelWew = " 12 ";
    k.PracaKod = " 31-000 ";
    k.PracaMiasto = " Kraków ";
    k.PracaUlica = " Rynek 5 ";
    return k;
}

// DziesiecKopii stays as constructed; the tests below rely on that giving a single card.
nota::OpcjeWizytowki wszystko() {
    nota::OpcjeWizytowki o;
    o.Osobiste = o.Sluzbowe = o.Komorka = o.Email = true;
    return o;
}

TEST(Wizytowka, GeometryAt300Dpi) {
    // At 300 dpi a centimetre is 300 / 2.54 ≈ 118.11 pixels, cut to 118. The card is then 9.6 ×
    // 118 = 1132.8 wide and 5 × 118 = 590 high.
    const nota::UkladWizytowki u = nota::Uklad(300, 300);
    EXPECT_EQ(u.cx, 118);
    EXPECT_EQ(u.cy, 118);
    EXPECT_DOUBLE_EQ(u.W, 1132.8);
    EXPECT_DOUBLE_EQ(u.Hc, 590.0);
    // Other resolutions: the centimetre is cut to whole pixels first.
    EXPECT_EQ(nota::Uklad(600, 360).cx, 236);
    // 360 / 2.54 ≈ 141.7 is cut to 141, not rounded to 142. Horizontally, 600 / 2.54 ≈ 236.2 gives
    // 236.
    EXPECT_EQ(nota::Uklad(600, 360).cy, 141);
    EXPECT_DOUBLE_EQ(nota::Uklad(600, 360).W, 9.6 * 236);

    const Drawing one = narysuj(pelna(), wszystko());
    ASSERT_EQ(one.rects.size(), 1u);
    // The right edge is 1132.8 cut to 1132.
    EXPECT_EQ(ramka(one.rects[0]), (Ramka{0, 0, 1132, 590}));

    nota::OpcjeWizytowki o = wszystko();
    o.DziesiecKopii = true;
    const Drawing ten = narysuj(pelna(), o);
    ASSERT_EQ(ten.rects.size(), 10u);
    // Row by row, left card first.
    for (int r = 0; r < 5; ++r) {
        // The second column starts at int(1132.8) = 1132 and ends at int(2 × 1132.8) = int(2265.6)
        // = 2265. The positions come from the unrounded width, not from twice 1132.
        EXPECT_EQ(ramka(ten.rects[2 * r]), (Ramka{0, 590 * r, 1132, 590 * (r + 1)})) << "row " << r + 1;
        EXPECT_EQ(ramka(ten.rects[2 * r + 1]), (Ramka{1132, 590 * r, 2265, 590 * (r + 1)})) << "row " << r + 1;
    }
    // The last rect is row 5 of the right column: from 4 × 590 = 2360 to 5 × 590 = 2950.
    EXPECT_EQ(ramka(ten.rects.back()), (Ramka{1132, 2360, 2265, 2950}));
    // Every card carries every line.
    EXPECT_EQ(ten.texts.size(), 10 * one.texts.size());
    EXPECT_EQ(ten.other, 0);

    // The right column of the first card, and of a card in the second column.
    const DrawnText* url = one.find("www.firma.pl");
    ASSERT_NE(url, nullptr);
    // The right column starts at half the card plus 30: 566.4 + 30 = 596.4, cut to 596.
    EXPECT_EQ(url->x, 596);
    int wPrawej = 0;
    for (const DrawnText& t : ten.texts)
        if (t.text == "www.firma.pl" && t.x > 1132) wPrawej = static_cast<int>(t.x);
    // On a right-hand card the offset is added to the unrounded 1132.8 before cutting: 1729.2
    // becomes 1729.
    EXPECT_EQ(wPrawej, static_cast<int>(1132.8 + 566.4 + 30));
}

TEST(Wizytowka, LinesAndSlotsWithBothGroups) {
    const Drawing d = narysuj(pelna(), wszystko());
    const int h7 = wysokosc("Arial CE", 7);
    const int t1 = wysokosc("Times New Roman CE", 10, true);
    ASSERT_GT(h7, 20); // 7 points at 300 dpi is about 29 pixels
    // Slots count upward from the bottom edge, 5 pixels in, one 7-point line apiece. If h7 were
    // 29, slot(1) would be 556 and slot(6) would be 411.
    auto slot = [&](int k) { return 590 - 5 - k * h7; };

    struct Linia {
        const char* text;
        int x, top;
    };
    // The left column sits 10 pixels in and the right column at 596. The department goes one pixel
    // below the rule, which is at 5 + t1. Slot 6 holds the heading, above the five address lines.
    const Linia linie[] = {
        {"Firma Sp. z o.o.", 10, 5},
        {"Dział zbytu", 10, 5 + t1 + 1},
        {"E-mail: jan@example.pl", 10, slot(1)},
        {"Tel. komórkowy: 601 100 200", 10, slot(2)},
        {"Tel. 22 111 22 33", 10, slot(3)},
        {"00-950 Warszawa", 10, slot(4)},
        {"Długa 1", 10, slot(5)},
        {"Dom:", 10, slot(6)},
        {"www.firma.pl", 596, slot(1)},
        {"Fax 22 333 44 55", 596, slot(2)},
        {"Tel. 22 555 66 77 w. 12", 596, slot(3)},
        {"31-000 Kraków", 596, slot(4)},
        {"Rynek 5", 596, slot(5)},
        {"Praca:", 596, slot(6)},
    };
    for (const Linia& l : linie) {
        const DrawnText* t = d.find(QString::fromUtf8(l.text));
        // ASSERT ends the test at the first missing line, so the checks below it never dereference
        // a null.
        ASSERT_NE(t, nullptr) << l.text;
        EXPECT_EQ(t->x, l.x) << l.text;
        EXPECT_EQ(t->top, l.top) << l.text;
    }
    // Only the two headings are underlined. Their underlines are why reguly ignores the lower half
    // of the card.
    EXPECT_TRUE(d.find("Dom:")->font.underline());
    EXPECT_TRUE(d.find("Praca:")->font.underline());
    EXPECT_FALSE(d.find("www.firma.pl")->font.underline());
    EXPECT_FALSE(d.find("Długa 1")->font.underline());

    // The rule under the company, across the card within the insets.
    const std::vector<QLineF> rule = reguly(d);
    // In the upper half, only the rule is drawn as a line.
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_EQ(rule[0].y1(), 5 + t1);
    EXPECT_EQ(rule[0].y2(), 5 + t1);
    EXPECT_EQ(rule[0].x1(), 10);
    // The rule ends one pixel before int(1132.8 − 10) = 1122, that is, at x 1121.
    EXPECT_EQ(rule[0].x2() + 1, static_cast<int>(1132.8 - 10));

    // The job title centred under the name.
    const int th8 = wysokosc("Arial CE", 8);
    const int tw8 = szerokosc("Arial CE", 8, false, false, "Kierownik");
    const DrawnText* tytul = d.find("Kierownik");
    ASSERT_NE(tytul, nullptr);
    EXPECT_EQ(tytul->x, static_cast<int>((1132.8 - tw8) / 2));
    EXPECT_EQ(tytul->top, static_cast<int>((590.0 - th8) / 2 + th8 - 20 + 2));

    // Fonts: the original names, drawn in the installed look-alikes.
    EXPECT_EQ(QFontInfo(d.find("Firma Sp. z o.o.")->font).family(), "Liberation Serif");
    EXPECT_TRUE(d.find("Firma Sp. z o.o.")->font.bold());
    EXPECT_EQ(QFontInfo(d.find("Długa 1")->font).family(), "Liberation Sans");
    EXPECT_EQ(d.find("Długa 1")->font.pointSize(), 7);
    EXPECT_EQ(d.find("Kierownik")->font.pointSize(), 8);

    // The name is reordered to first name first and keeps a trailing blank.
    EXPECT_NE(d.find("Jan Kowalski "), nullptr);
    // 14 table lines plus the name and the title make 16 texts.
    EXPECT_EQ(d.texts.size(), std::size(linie) + 2); // and the name and the title
}

// Only the first word moves: "Kowalski Jan Maria" becomes "Jan Maria Kowalski ", with the blank
// added after the moved word.
TEST(Wizytowka, NameFirstNameFirstCentredWithItsTrailingBlank) {
    nota::Wizytowka k;
    k.Nazwa = "  Kowalski Jan Maria ";
    // The default options still draw the name; the test looks at nothing else.
    const Drawing d = narysuj(k, nota::OpcjeWizytowki{});
    const QString nazwa = "Jan Maria Kowalski ";
    const DrawnText* t = d.find(nazwa);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->font.bold());
    EXPECT_TRUE(t->font.italic());
    EXPECT_EQ(t->font.pointSize(), 18);
    EXPECT_EQ(QFontInfo(t->font).family(), "Liberation Serif");
    const int tw = szerokosc("Times New Roman CE", 18, true, true, nazwa);
    // The trailing blank widens the text, so centring by the width without it would put x a few
    // pixels to the right.
    ASSERT_GT(tw, szerokosc("Times New Roman CE", 18, true, true, "Jan Maria Kowalski"));
    const int th = wysokosc("Times New Roman CE", 18, true, true);
    EXPECT_EQ(t->x, static_cast<int>((1132.8 - tw) / 2));
    // The name sits 25 pixels above the vertical centre of its own height, which puts it above the
    // title.
    EXPECT_EQ(t->top, static_cast<int>((590.0 - th) / 2 - 5 - 20));
}

TEST(Wizytowka, WhatEachOptionShows) {
    struct Przypadek {
        bool osobiste, sluzbowe, komorka, email;
        std::vector<const char*> sa, niema;
    };
    // The headings "Dom:" and "Praca:" appear only when both groups are on. The mobile number and
    // e-mail follow their own options even when the personal address is hidden.
    const Przypadek przypadki[] = {
        {true,
         false,
         true,
         true,
         {"Tel. 22 111 22 33", "Długa 1", "00-950 Warszawa", "E-mail: jan@example.pl", "Tel. komórkowy: 601 100 200"},
         {"Dom:", "Praca:", "Firma Sp. z o.o.", "Dział zbytu", "Kierownik", "www.firma.pl", "Rynek 5"}},
        {false,
         true,
         false,
         false,
         {"Firma Sp. z o.o.", "Dział zbytu", "Kierownik", "www.firma.pl", "Rynek 5", "Fax 22 333 44 55"},
         {"Dom:", "Praca:", "Tel. 22 111 22 33", "Długa 1", "E-mail: jan@example.pl", "Tel. komórkowy: 601 100 200"}},
        {true, true, false, false, {"Dom:", "Praca:"}, {"E-mail: jan@example.pl", "Tel. komórkowy: 601 100 200"}},
        {false, false, false, false, {"Jan Kowalski "}, {"Dom:", "Praca:", "Długa 1", "Rynek 5", "Tel. 22 111 22 33"}},
    };
    for (const Przypadek& p : przypadki) {
        nota::OpcjeWizytowki o;
        o.Osobiste = p.osobiste;
        o.Sluzbowe = p.sluzbowe;
        o.Komorka = p.komorka;
        o.Email = p.email;
        const Drawing d = narysuj(pelna(), o);
        // The label names only the two group flags; these already differ from case to case.
        const std::string jak =
            std::string("osobiste ") + (p.osobiste ? "1" : "0") + " sluzbowe " + (p.sluzbowe ? "1" : "0");
        for (const char* s : p.sa) EXPECT_NE(d.find(QString::fromUtf8(s)), nullptr) << jak << ": " << s;
        for (const char* s : p.niema) EXPECT_EQ(d.find(QString::fromUtf8(s)), nullptr) << jak << ": " << s;
        // The rule under the company is drawn only with the work group.
        EXPECT_EQ(reguly(d).size(), p.sluzbowe ? 1u : 0u) << jak;
        // The frame is drawn whatever the options are.
        EXPECT_EQ(d.rects.size(), 1u);
    }
}

TEST(Wizytowka, EmptyFieldsLeaveTheirSlotsEmpty) {
    const int h7 = wysokosc("Arial CE", 7);
    nota::Wizytowka k = pelna();
    k.TelDom = "   ";
    k.DomKod = "";
    k.TelSlu = ""; // an extension alone prints nothing
    k.Faks = " ";
    const Drawing d = narysuj(k, wszystko());
    // The street stays in slot 5, slot 3 holds nothing on either side.
    EXPECT_EQ(d.find("Długa 1")->top, 590 - 5 - 5 * h7);
    // A missing postcode leaves the town on its own; the street keeps slot 5 instead of moving
    // down.
    EXPECT_NE(d.find("Warszawa"), nullptr); // no postcode: no blank in front
    for (const DrawnText& t : d.texts) {
        // Blank fields leave their slot empty rather than closing up the gap. Slot 3 stays empty
        // because the home number is all blanks and the work number is empty.
        EXPECT_NE(t.top, 590 - 5 - 3 * h7) << t.text.toStdString();
        EXPECT_FALSE(t.x == 596 && t.top == 590 - 5 - 2 * h7) << t.text.toStdString(); // no fax
        EXPECT_FALSE(t.text.contains(" w. ")) << t.text.toStdString();
    }
    EXPECT_EQ(d.find("Tel. komórkowy: 601 100 200")->top, 590 - 5 - 2 * h7);
    EXPECT_EQ(d.find("E-mail: jan@example.pl")->top, 590 - 5 - h7);

    // A work number without an extension: no " w. ".
    k = pelna();
    // An extension of blanks counts as no extension.
    k.TelWew = "  ";
    const Drawing d2 = narysuj(k, wszystko());
    EXPECT_NE(d2.find("Tel. 22 555 66 77"), nullptr);
}

// The window and its printer.
class Druk : public okno::OknoKontaktow {
protected:
    // Each test's printer starts fresh. It is handed to the window in SetUp, after the base
    // fixture, so the window's print calls reach it.
    FakePrinter drukarka;

    void SetUp() override {
        OknoKontaktow::SetUp();
        fake().printer = &drukarka;
    }
    void dane(const std::vector<std::map<nota::Pole, const char*>>& rekordy) {
        // Each map becomes one record. Values are converted from UTF-8 to CP1250 bytes before they
        // are stored, and each record is turned into one data line through Linia.
        std::vector<plat::Bytes> lines;
        for (const auto& pola : rekordy) {
            RekordKontaktu r;
            for (const auto& [p, v] : pola) r.pola[p] = plat::toCp1250(QString::fromUtf8(v));
            lines.push_back(r.Linia());
        }
        OknoKontaktow::dane(lines);
    }
    void odmowa(const char* tekst) {
        // A refusal is exactly one box with the given text and caption, one beep, and no job
        // started. The flags value 48 and the beep value 0x30 are the same number.
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].text, QString::fromUtf8(tekst));
        EXPECT_EQ(fake().boxes[0].caption, "Błąd!");
        EXPECT_EQ(fake().boxes[0].flags, 48u);
        ASSERT_EQ(fake().beeps.size(), 1u);
        EXPECT_EQ(fake().beeps[0], 0x30u);
        EXPECT_EQ(drukarka.begun, 0);
    }
};

TEST_F(Druk, MenuItemsAndTheirMarks) {
    auto& w = otworz();
    // The print button opens PMenu2 as its drop-down menu.
    EXPECT_EQ(w.Button_Drukuj->menu(), w.PMenu2);
    EXPECT_EQ(w.Button_Drukuj->toolTip(), "Drukuj...");
    struct P {
        QAction* a;
        const char* caption;
        bool checkable;
    };
    // Ten actions in menu order. The two separators and N1 have empty text.
    const P pozycje[] = {
        {w.druk1, "&Drukuj bieżący", false},
        {w.druk_sep1, "", false},
        {w.druk_osob, "Dane &osobiste", true},
        {w.druk_sluz, "Dane &służbowe", true},
        {w.druk_komorka, "Tel. &komórkowy", true},
        {w.druk_email, "&E-mail", true},
        {w.druk_sep2, "", false},
        {w.druk_10, "&10 kopii", true},
        {w.N1, "", false},
        {w.druk_Ustawienia, "&Ustawienia...", false},
    };
    const QList<QAction*> actions = w.PMenu2->actions();
    ASSERT_EQ(actions.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(actions[i], pozycje[i].a) << i;
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(pozycje[i].caption)) << i;
        EXPECT_EQ(actions[i]->isCheckable(), pozycje[i].checkable) << i;
    }
    // The settings' defaults are the design-time marks.
    EXPECT_TRUE(w.druk_osob->isChecked());
    EXPECT_FALSE(w.druk_sluz->isChecked());
    EXPECT_TRUE(w.druk_komorka->isChecked());
    EXPECT_TRUE(w.druk_email->isChecked());
    EXPECT_FALSE(w.druk_10->isChecked());

    // A click on an option reverses its mark once, and nothing is printed.
    for (QAction* a : {w.druk_osob, w.druk_sluz, w.druk_komorka, w.druk_email, w.druk_10}) {
        // Triggering a checkable action flips its mark. The flips end as osobiste off, sluzbowe
        // on, mobile off, e-mail off and ten copies on.
        const bool przed = a->isChecked();
        a->trigger();
        EXPECT_EQ(a->isChecked(), !przed) << a->objectName().toStdString();
    }
    // Calling the handler directly with druk_10 as sender flips it again: from on to off here,
    // then back on at the next call, so it is checked when the window closes.
    w.druk_osobClick(w.druk_10);
    EXPECT_FALSE(w.druk_10->isChecked());
    w.druk_osobClick(w.druk_10);
    EXPECT_EQ(drukarka.begun, 0);
    EXPECT_TRUE(fake().boxes.empty());

    // Closing keeps the marks in the settings, the next opening shows them.
    w.Button_Zamknij->click();
    // Processing deferred deletes lets the closed window be destroyed before main's print settings
    // are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main->DrukujOsobiste);
    EXPECT_TRUE(main->DrukujSluzbowe);
    EXPECT_FALSE(main->DrukujKomorke);
    EXPECT_FALSE(main->DrukujEmail);
    EXPECT_TRUE(main->Drukuj10Kopii);
    auto& w2 = otworz();
    EXPECT_FALSE(w2.druk_osob->isChecked());
    EXPECT_TRUE(w2.druk_sluz->isChecked());
    EXPECT_TRUE(w2.druk_10->isChecked());
}

TEST_F(Druk, PrintsTheShownContactAsShownInOneJobOfOnePage) {
    dane({{{nota::ID, "00001"},
           {nota::Nazwa, "Nowak Anna"},
           {nota::TelDom, "22 123 45 67"},
           {nota::DomUlica, "Polna 3"}}});
    auto& w = otworz();
    // Unsaved edits go on the card as the window shows them.
    w.Edit_DomUlica->setText("Łąkowa 7");
    // The text keeps its blanks. The job title is built from it as is, which gives the double
    // blank after the dash.
    w.ComboBox_Nazwa->SetText(" Nowak-Zielińska Anna ");
    w.druk1->trigger();
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(drukarka.begun, 1);
    EXPECT_EQ(drukarka.ended, 1);
    ASSERT_EQ(drukarka.pages.size(), 1u);
    ASSERT_EQ(drukarka.orientations.size(), 1u);
    EXPECT_EQ(drukarka.orientations[0], plat::TPrinterOrientation::poPortrait);
    // The job is named after the name box's text as it stands.
    EXPECT_EQ(drukarka.title, "Kestrova -  Nowak-Zielińska Anna ");
    // The card shows the edited street and name even though nothing has been saved; the stored
    // street is absent.
    const Drawing& d = drukarka.pages[0];
    EXPECT_NE(d.find("Anna Nowak-Zielińska "), nullptr);
    EXPECT_NE(d.find("Łąkowa 7"), nullptr);
    EXPECT_EQ(d.find("Polna 3"), nullptr);
    EXPECT_NE(d.find("Tel. 22 123 45 67"), nullptr);
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_EQ(ramka(d.rects[0]), (Ramka{0, 0, 1132, 590}));
    EXPECT_EQ(w.Tag, 1); // printing saves nothing

    // Ten copies: still one job of one page.
    w.druk_10->trigger();
    // With ten copies the job count rises to 2 but the page total reaches only 2, so all ten cards
    // go on one page.
    w.druk1Click();
    EXPECT_EQ(drukarka.begun, 2);
    ASSERT_EQ(drukarka.pages.size(), 2u);
    EXPECT_EQ(drukarka.pages[1].rects.size(), 10u);
}

// The card is laid out in the printer's own pixels: the centimetre from
// its resolution, the insets whole pixels of it.
TEST_F(Druk, CardInThePrintersPixels) {
    // At 600 dpi a centimetre is 236 pixels, so the card is int(9.6 × 236) = 2265 by 5 × 236 =
    // 1180. At 600×300 the width follows X and the height follows Y.
    dane({{{nota::ID, "00001"}, {nota::Nazwa, "Nowak Anna"}, {nota::DomUlica, "Polna 3"}}});
    auto& w = otworz();
    struct Rozdzielczosc {
        int dpiX, dpiY;
        Ramka ramka;
    };
    const Rozdzielczosc przypadki[] = {
        {300, 300, {0, 0, 1132, 590}},
        {600, 600, {0, 0, 2265, 1180}},
        {600, 300, {0, 0, 2265, 590}},
    };
    for (const Rozdzielczosc& r : przypadki) {
        SCOPED_TRACE(testing::Message() << r.dpiX << " x " << r.dpiY);
        drukarka.dpiX = r.dpiX;
        drukarka.dpiY = r.dpiY;
        w.druk1Click();
        ASSERT_FALSE(drukarka.pages.empty());
        const Drawing& d = drukarka.pages.back();
        ASSERT_EQ(d.rects.size(), 1u);
        EXPECT_EQ(ramka(d.rects[0]), r.ramka);
        const DrawnText* ulica = d.find("Polna 3");
        ASSERT_NE(ulica, nullptr);
        // The left inset stays 10 pixels at every resolution; it is not scaled with the dpi.
        EXPECT_EQ(ulica->x, 10);
    }
}

TEST_F(Druk, NoContactShownPrintsTheFrameAndEmptyLines) {
    auto& w = otworz();
    // This turns on the work group. Together with the personal group, which is on by default, that
    // brings the headings into the drawing.
    w.druk_sluz->trigger();
    w.druk1Click();
    ASSERT_EQ(drukarka.pages.size(), 1u);
    const Drawing& d = drukarka.pages[0];
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_EQ(ramka(d.rects[0]), (Ramka{0, 0, 1132, 590}));
    EXPECT_EQ(drukarka.title, "Kestrova - ");
    // Only the headings carry letters; every other line is empty.
    for (const DrawnText& t : d.texts)
        EXPECT_TRUE(t.text.trimmed().isEmpty() || t.text == "Dom:" || t.text == "Praca:") << t.text.toStdString();
}

// Ctrl+P and Alt+P print the shown contact as the menu's print item does.
TEST_F(Druk, CtrlPAndAltPPrint) {
    // Each shortcut press sends one job. The page count therefore rises by one per modifier.
    dane({{{nota::ID, "1"}, {nota::Nazwa, "Kowalski Jan"}}});
    auto& w = otworz();
    // Qt delivers window shortcuts only to the active window, so the key clicks would print
    // nothing without this call.
    QApplication::setActiveWindow(&w);
    int strony = 0;
    for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier}) {
        // Focus sits in a line edit to show the shortcut works while text is being typed.
        w.Edit_Firma->setFocus();
        QTest::keyClick(w.Edit_Firma, Qt::Key_P, mod);
        ASSERT_EQ(drukarka.pages.size(), static_cast<size_t>(++strony));
        EXPECT_EQ(drukarka.title, "Kestrova - Kowalski Jan");
        EXPECT_NE(drukarka.pages.back().find("Jan Kowalski "), nullptr);
    }
    // Adding Shift means no print: the total stays at the two pages from the loop.
    QTest::keyClick(w.Edit_Firma, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(drukarka.pages.size(), 2u);
}

TEST_F(Druk, Refusals) {
    auto& w = otworz();
    // With no printer, printing and the set-up dialog are both refused before any orientation is
    // set or any dialog is shown.
    drukarka.count = 0;
    w.druk1Click();
    odmowa("W tym komputerze nie zainstalowano drukarki!");
    EXPECT_TRUE(drukarka.orientations.empty());

    fake().boxes.clear();
    fake().beeps.clear();
    w.druk_UstawieniaClick();
    odmowa("W tym komputerze nie zainstalowano drukarki!");
    EXPECT_EQ(drukarka.setupDialogs, 0);

    // Paper: the printable area in millimetres, for one card and for ten.
    drukarka.count = 1;
    // The papers give the boundaries: widths of 194 mm and below are refused and 195 is accepted;
    // heights of 249 mm and below are refused and 250 is accepted. These hold the same for one
    // card as for ten.
    struct Papier {
        int w, h;
        bool zaMaly;
    };
    const Papier papiery[] = {
        {142, 202, true}, // A5
        {194, 289, true}, {203, 249, true}, {195, 250, false}, {203, 289, false},
    };
    // Two passes over five papers make ten print attempts. Refused ones count too, so the check
    // below expects one orientation per attempt.
    for (bool dziesiec : {false, true}) {
        w.druk_10->setChecked(dziesiec);
        for (const Papier& p : papiery) {
            fake().boxes.clear();
            fake().beeps.clear();
            // The count of started jobs is cleared for each paper, so the refusal check that no
            // job was begun applies to that attempt alone.
            drukarka.begun = 0;
            drukarka.horzMM = p.w;
            drukarka.vertMM = p.h;
            w.druk1Click();
            SCOPED_TRACE(testing::Message() << p.w << " x " << p.h << (dziesiec ? " ten" : " one"));
            if (p.zaMaly) {
                odmowa("Drukarka ma ustawiony za mały format papieru!");
            } else {
                EXPECT_TRUE(fake().boxes.empty());
                EXPECT_EQ(drukarka.begun, 1);
            }
        }
    }
    // Portrait is set before the paper is measured.
    EXPECT_EQ(drukarka.orientations.size(), 10u);
}

// With the fixture's printer present, the set-up dialog opens once, shows no message, and starts
// no job.
TEST_F(Druk, SetupDialogOnThePrinter) {
    auto& w = otworz();
    w.druk_Ustawienia->trigger();
    EXPECT_EQ(drukarka.setupDialogs, 1);
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_TRUE(fake().beeps.empty());
    EXPECT_EQ(drukarka.begun, 0);
}

} // namespace
