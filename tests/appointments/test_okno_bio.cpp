// The biorhythm window: opening from the tray and with a date, the chart it
// shows, month stepping, the read-out under the pointer, keys and closing.
#include "application.h"
#include "appointments/biorytm.h"
#include "appointments/timage.h"
#include "appointments/unit_bio.h"
#include "fakeseam.h"
#include "shell/unit_kalend.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using testing_support::fake;
using testing_support::TempDir;

namespace {

// Delivers every pending DeferredDelete event at once, so a window that closed itself with
// deferred deletion is really destroyed before the next check, and the QPointer okno then reads
// null.
void usunZamkniete() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Sends a mouse move with no button held, at p in w's own coordinates and with the matching screen
// point from mapToGlobal. sendEvent runs the handlers before it returns, so the labels can be
// checked right away.
void ruch(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Each test gets a fresh folder and registry, a clock fixed at noon on 10.05.2024, and an ini
// holding the birth date 24.04.2024 with automatic appointments off.
class OknoBio : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::TempRegistry rejestr;
    std::unique_ptr<TForm_Main> main;
    // A QPointer turns null once the window deletes itself, so TearDown's delete does nothing for
    // a window that has already gone.
    QPointer<TForm_Biorytmy> okno;

    // The fake paths, clock and ini are all set before the main form is built. The beeps are
    // cleared after it is built, so each test counts only the beeps of its own steps.
    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file(QStringLiteral("Kestrova"));
        // The fraction 0.5 is noon. The date part, 10 May, is the 'today' that oczekiwany fixes in
        // DzisDzien, DzisMiesiac and DzisRok.
        fake().now = plat::EncodeDate(2024, 5, 10) + 0.5;
        dir.write(QStringLiteral("Kestrova.ini"),
                  "[Biorytmy]\r\nUrodziny=24.04.2024\r\n[Terminy]\r\nAUTOTERMINY=0\r\n");
        main = std::make_unique<TForm_Main>();
        fake().beeps.clear();
    }
    // The window is destroyed before the main form, and Form_Biorytmy is reset, so the next test
    // starts with no window open.
    void TearDown() override {
        delete okno.data();
        usunZamkniete();
        main.reset();
        Form_Biorytmy = nullptr;
    }
    // Opens the window the way the tray menu does, then takes the window that BiorytmyClick left
    // in Form_Biorytmy.
    TForm_Biorytmy& otworz() {
        main->BiorytmyClick();
        okno = Form_Biorytmy;
        return *okno;
    }
    QString miesiac(int m) const { return plat::LongMonthName(m); }
    // The chart the window should show for its boxes.
    QImage oczekiwany(TForm_Biorytmy& w, int m, int y) {
        biorytm::Wykres k;
        k.Miesiac = m;
        k.Rok = y;
        k.Urodziny = plat::StrToDate(w.Edit_Urodziny->text());
        k.Inte = w.CB_Inte->isChecked();
        k.Emoc = w.CB_Emoc->isChecked();
        k.Fizy = w.CB_Fizy->isChecked();
        k.Dzisiaj = w.CB_Dzisiaj->isChecked();
        k.Zero = w.CB_Zero->isChecked();
        k.Siatka = w.CB_Siatka->isChecked();
        k.DzisDzien = 10;
        k.DzisMiesiac = 5;
        k.DzisRok = 2024;
        // The image is 452 by 184 pixels, the same size the window's Image1 must have.
        QImage obraz(biorytm::Szerokosc, biorytm::Wysokosc, QImage::Format_RGB32);
        biorytm::Biorytm_Rysuj(obraz, k);
        return obraz;
    }
};

TEST_F(OknoBio, TheTrayItemOpensItWithTheSettingsDateAndASecondOpenBeeps) {
    TForm_Biorytmy& w = otworz();
    ASSERT_NE(Form_Biorytmy, nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(fake().beeps.empty());
    // The tray icon index is 1 while the window is open and 0 once it has closed.
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    EXPECT_EQ(w.Edit_Urodziny->text(), QStringLiteral("24.04.2024"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kestrova - Biorytmy"));
    EXPECT_EQ(w.size(), QSize(588, 237));
    EXPECT_TRUE(w.windowFlags() & Qt::Tool);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.Image1->size(), QSize(452, 184));
    EXPECT_EQ(w.focusWidget(), w.Button_Zamknij);

    // Another window on top; asking again beeps and brings this one back.
    QWidget inny;
    inny.show();
    inny.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.isActiveWindow());
    main->BiorytmyClick();
    EXPECT_EQ(Form_Biorytmy, &w);
    // A second open makes no new window. It beeps once with 0x30 and activates the existing
    // window.
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{0x30});
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isActiveWindow());
    // The contacts window's way in: the open window keeps its own date.
    inny.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.isActiveWindow());
    // Otworz with a date also returns the open window. It beeps, but it keeps the date already in
    // the box.
    EXPECT_EQ(TForm_Biorytmy::Otworz(QStringLiteral("01.01.2000")), &w);
    EXPECT_EQ(w.Edit_Urodziny->text(), QStringLiteral("24.04.2024"));
    EXPECT_EQ(fake().beeps, (std::vector<unsigned>{0x30, 0x30}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isActiveWindow());

    w.Button_Zamknij->click();
    EXPECT_EQ(Form_Biorytmy, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
    usunZamkniete();
    EXPECT_TRUE(okno.isNull());
}

// The month box is indexed from 0, so index 4 is May, today's month, not April, the month of the
// date given.
TEST_F(OknoBio, OpenedWithADateItShowsTodaysMonth) {
    okno = TForm_Biorytmy::Otworz(QStringLiteral("30.04.2024"));
    TForm_Biorytmy& w = *okno;
    EXPECT_EQ(Form_Biorytmy, &w);
    EXPECT_EQ(w.ComboBox1ItemIndex(), 4);
    EXPECT_EQ(w.SpinEdit_Rok->text(), QStringLiteral("2024"));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Wykres na miesiąc ") + miesiac(5) + QStringLiteral(" 2024 roku"));
    EXPECT_EQ(w.Image1->Tag, 30);
    EXPECT_EQ(w.Image1->Picture(), oczekiwany(w, 5, 2024));
    // Day 1 of life was 01.05; today, 10.05, is day 11.
    EXPECT_EQ(w.Label1->text(), biorytm::TekstWartosci(plat::EncodeDate(2024, 4, 30), plat::EncodeDate(2024, 5, 10)));
    // The day of life counts the birth day as day 1. From 30.04 to 10.05 is 10 days, so it reads
    // 11.
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Dzień życia: 11"));
    for (QCheckBox* c : {w.CB_Inte, w.CB_Emoc, w.CB_Fizy, w.CB_Dzisiaj, w.CB_Zero}) EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(w.CB_Siatka->isChecked());
    EXPECT_EQ(w.CB_Inte->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w.CB_Fizy->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(w.CB_Dzisiaj->palette().color(QPalette::WindowText), QColor(255, 255, 128));
    // The band of today is there.
    EXPECT_EQ(w.Image1->Picture().pixelColor(140, 5), biorytm::KolorDzisiaj);
}

// Each change redraws the picture at once, with no FormPaint call. setCurrentIndex does not emit
// activated, so the signal is emitted by hand as a user's pick would emit it.
TEST_F(OknoBio, EveryBoxRedraws) {
    TForm_Biorytmy& w = otworz();
    w.CB_Siatka->click();
    EXPECT_EQ(w.Image1->Picture(), oczekiwany(w, 5, 2024));
    w.CB_Fizy->click();
    w.CB_Dzisiaj->click();
    EXPECT_EQ(w.Image1->Picture(), oczekiwany(w, 5, 2024));
    w.ComboBox1->setCurrentIndex(1);
    emit w.ComboBox1->activated(1);
    EXPECT_EQ(w.Image1->Tag, 28);
    EXPECT_EQ(w.Image1->Picture(), oczekiwany(w, 2, 2024));
    w.SpinEdit_Rok->lineEdit()->setText(QStringLiteral("2023"));
    EXPECT_EQ(w.Image1->Tag, 27);
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Wykres na miesiąc ") + miesiac(2) + QStringLiteral(" 2023 roku"));
    w.Edit_Urodziny->setText(QStringLiteral("15.12.1974"));
    EXPECT_EQ(w.Image1->Picture(), oczekiwany(w, 2, 2023));
    // From 15.12.1974 to 10.05.2024 the same count gives day 18045.
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Dzień życia: 18045"));
}

// The bad dates cover an impossible day, digits without leading zeros, an empty box and dashes.
// Each one fills the whole picture, corner to corner, with KolorBezDaty.
TEST_F(OknoBio, ABirthDateThatIsNoDateGreysThePicture) {
    TForm_Biorytmy& w = otworz();
    const QString label1 = w.Label1->text();
    for (const char* zla : {"31.02.2000", "1.1.2000", "", "15-12-1974"}) {
        SCOPED_TRACE(zla);
        w.Edit_Urodziny->setText(QString::fromLatin1(zla));
        const QImage obraz = w.Image1->Picture();
        EXPECT_EQ(obraz.pixelColor(0, 0), biorytm::KolorBezDaty);
        EXPECT_EQ(obraz.pixelColor(451, 183), biorytm::KolorBezDaty);
        // Painting only sets the title.
        w.SpinEdit_Rok->lineEdit()->setText(QStringLiteral("2023"));
        w.FormPaint();
        EXPECT_EQ(w.GroupBox1->title(),
                  QStringLiteral("Wykres na miesiąc ") + miesiac(5) + QStringLiteral(" 2023 roku"));
        EXPECT_EQ(w.Image1->Picture().pixelColor(200, 100), biorytm::KolorBezDaty);
        EXPECT_EQ(w.Label1->text(), label1);
        w.Image1MouseMove(100);
        EXPECT_EQ(w.Label1->text(), label1);
        // Setting the year back restores the state, so every bad date starts from 2024.
        w.SpinEdit_Rok->lineEdit()->setText(QStringLiteral("2024"));
    }
}

// A year text shorter than four characters leaves both the picture and the title as they were,
// even after FormPaint.
TEST_F(OknoBio, AShortYearDrawsNothingAndAYearOfFourOddCharactersHasNoDays) {
    TForm_Biorytmy& w = otworz();
    const QImage przedtem = w.Image1->Picture();
    const QString tytul = w.GroupBox1->title();
    for (const char* krotki : {"202", "", "2"}) {
        w.SpinEdit_Rok->lineEdit()->setText(QString::fromLatin1(krotki));
        w.FormPaint();
        EXPECT_EQ(w.Image1->Picture(), przedtem) << krotki;
        EXPECT_EQ(w.GroupBox1->title(), tytul) << krotki;
    }
    w.SpinEdit_Rok->lineEdit()->setText(QStringLiteral("0999"));
    // For 0999 the picture is the bare background with a black line along row 91, and nothing else
    // is drawn.
    EXPECT_EQ(w.Image1->Tag, -1);
    QImage tlo(biorytm::Szerokosc, biorytm::Wysokosc, QImage::Format_RGB32);
    tlo.fill(biorytm::KolorTla);
    biorytm::Linia(tlo, QPoint(0, 91), QPoint(452, 91), Qt::black);
    EXPECT_EQ(w.Image1->Picture(), tlo);
}

TEST_F(OknoBio, MonthButtonsStepAndBeepAtTheYearBounds) {
    struct Case {
        int miesiac;
        const char* rok;
        bool wstecz;
        int poMiesiacu;
        const char* poRoku;
        bool beep;
    };
    // Month -1 means no month is chosen: forward picks January, and back stays at -1. At 1000 and
    // 3000 the step does not wrap. It beeps instead.
    const Case cases[] = {
        {4, "2024", true, 3, "2024", false},   {4, "2024", false, 5, "2024", false},
        {0, "2024", true, 11, "2023", false},  {11, "2023", false, 0, "2024", false},
        {0, "1000", true, 0, "1000", true},    {11, "3000", false, 11, "3000", true},
        {-1, "2024", false, 0, "2024", false}, {-1, "2024", true, -1, "2024", false},
    };
    TForm_Biorytmy& w = otworz();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.miesiac << " " << c.rok << (c.wstecz ? " back" : " on"));
        fake().beeps.clear();
        w.SpinEdit_Rok->lineEdit()->setText(QString::fromLatin1(c.rok));
        w.WybierzMiesiac(c.miesiac);
        (c.wstecz ? w.SpeedButton1 : w.SpeedButton2)->click();
        EXPECT_EQ(w.ComboBox1ItemIndex(), c.poMiesiacu);
        EXPECT_EQ(w.SpinEdit_Rok->text(), QString::fromLatin1(c.poRoku));
        EXPECT_EQ(fake().beeps, c.beep ? std::vector<unsigned>{0x30} : std::vector<unsigned>{});
        // With no month chosen, the title still has the spaces around an empty month name.
        const QString nazwa = c.poMiesiacu >= 0 ? miesiac(c.poMiesiacu + 1) : QString();
        EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Wykres na miesiąc ") + nazwa + QLatin1Char(' ') +
                                            QString::fromLatin1(c.poRoku) + QStringLiteral(" roku"));
    }
    // Wrapping an empty year is a conversion error in the standard box; nothing changes.
    w.SpinEdit_Rok->lineEdit()->setText(QString());
    w.WybierzMiesiac(0);
    fake().boxes.clear();
    w.SpeedButton1->click();
    EXPECT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(w.ComboBox1ItemIndex(), 0);
    EXPECT_EQ(w.SpinEdit_Rok->text(), QString());
}

TEST_F(OknoBio, ThePointerReadsOutTheDayUnderIt) {
    TForm_Biorytmy& w = otworz();
    const plat::TDateTime urodziny = plat::EncodeDate(2024, 4, 24);
    struct Case {
        int x;
        int dzien;
        bool dzis;
    };
    // Moving the pointer to x 15 still reads day 1, and x 16 reads day 2. The last pixel, 451,
    // reads 31 May. At x 140 is today, 10 May, and the day label turns bold.
    for (const Case& c : {Case{0, 1, false}, Case{15, 1, false}, Case{16, 2, false}, Case{140, 10, true},
                          Case{226, 16, false}, Case{451, 31, false}}) {
        SCOPED_TRACE(c.x);
        ruch(w.Image1, QPoint(c.x, 50));
        const plat::TDateTime d = plat::EncodeDate(2024, 5, c.dzien);
        EXPECT_EQ(w.Label2->text(),
                  QStringLiteral("%1.05.2024 - %2 dzień życia").arg(c.dzien, 2, 10, QLatin1Char('0')).arg(c.dzien + 7));
        EXPECT_EQ(w.Label2->font().bold(), c.dzis);
        EXPECT_EQ(w.Label1->text(), biorytm::TekstWartosci(urodziny, d));
        // Waiting for the labels to paint does not bring back today's values.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.Label2->text().endsWith(QStringLiteral(" dzień życia")));
    }
    // Around the picture the labels empty.
    for (QWidget* obok : std::initializer_list<QWidget*>{w.Panel1, w.Label1, w.SpeedButton2}) {
        ruch(w.Image1, QPoint(10, 10));
        ASSERT_FALSE(w.Label1->text().isEmpty());
        ruch(obok, QPoint(2, 2));
        EXPECT_TRUE(w.Label1->text().isEmpty()) << obok->objectName().toStdString();
        EXPECT_TRUE(w.Label2->text().isEmpty());
    }
    // Over a check box nothing is emptied.
    ruch(w.Image1, QPoint(10, 10));
    ruch(w.CB_Fizy, QPoint(2, 2));
    EXPECT_FALSE(w.Label1->text().isEmpty());
}

TEST_F(OknoBio, WithoutAMonthTheReadOutShowsNothingNew) {
    TForm_Biorytmy& w = otworz();
    ruch(w.Image1, QPoint(10, 10));
    // setText does not emit textEdited, so the signal is emitted by hand. With text that is no
    // month name, the combo index becomes -1.
    w.ComboBox1->lineEdit()->setText(QStringLiteral("xyz"));
    emit w.ComboBox1->lineEdit()->textEdited(QStringLiteral("xyz"));
    EXPECT_EQ(w.ComboBox1ItemIndex(), -1);
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Wykres na miesiąc  2024 roku"));
    EXPECT_EQ(w.Image1->Tag, -1);
    const QString l1 = w.Label1->text(), l2 = w.Label2->text();
    // With no month, moving anywhere over the picture leaves the last read-out as it was.
    for (int x : {0, 200, 451}) ruch(w.Image1, QPoint(x, 10));
    EXPECT_EQ(w.Label1->text(), l1);
    EXPECT_EQ(w.Label2->text(), l2);
}

TEST_F(OknoBio, BornTomorrowEverythingIsZeroAndTheDayOfLifeIs0) {
    // At 0.9 of 31.12.1999 the birth date is tomorrow. The labels show 0% everywhere and day of
    // life 0, and once the clock reaches 01.01.2000 FormPaint shows day 1.
    fake().now = plat::EncodeDate(1999, 12, 31) + 0.9;
    TForm_Biorytmy& w = otworz();
    w.Edit_Urodziny->setText(QStringLiteral("01.01.2000"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Intelektualny  0%   Emocjonalny  0%   Fizyczny  0%"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Dzień życia: 0"));
    fake().now = plat::EncodeDate(2000, 1, 1);
    w.FormPaint();
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Dzień życia: 1"));
}

TEST_F(OknoBio, TheDatePickerSetsTheBirthDate) {
    TForm_Biorytmy& w = otworz();
    struct Case {
        bool ok;
        const char* po;
    };
    for (const Case& c : {Case{false, "24.04.2024"}, Case{true, "03.04.2024"}}) {
        QString pokazana;
        // A zero timer runs inside the modal loop that the picker button starts. It picks day 3
        // and then presses OK or Cancel. If no picker is open it returns, so the checks fail
        // without dereferencing a null.
        QTimer::singleShot(0, [&] {
            if (!Form_Kalendarz) return;
            pokazana = Form_Kalendarz->Panel_Data->text();
            Form_Kalendarz->Calendar1->SetDay(3);
            (c.ok ? Form_Kalendarz->Button_OK : Form_Kalendarz->Button_Anuluj)->click();
        });
        w.SB_Urodziny->click();
        EXPECT_EQ(pokazana, QStringLiteral("24.04.2024"));
        // Cancel keeps 24.04.2024, and OK sets 03.04.2024. Either way the picker is gone
        // afterwards, and the tray icon still shows the window as open.
        EXPECT_EQ(w.Edit_Urodziny->text(), QString::fromLatin1(c.po));
        EXPECT_EQ(Form_Kalendarz, nullptr);
        EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    }
    // From 03.04 to 10.05 is 37 days, so the read-out is day 38.
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Dzień życia: 38"));
}

TEST_F(OknoBio, EscInTheLeftGroupCloses) {
    for (int i = 0; i < 4; ++i) {
        TForm_Biorytmy& w = otworz();
        // Each pass opens a fresh window and sends Esc to a different box in the left group. Each
        // one closes the window with result 2.
        QWidget* cele[] = {w.Edit_Urodziny, w.CB_Siatka, w.SpinEdit_Rok->lineEdit(), w.ComboBox1->lineEdit()};
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(cele[i], &esc);
        EXPECT_EQ(Form_Biorytmy, nullptr) << i;
        EXPECT_EQ(w.result(), 2);
        usunZamkniete();
        EXPECT_TRUE(okno.isNull());
    }
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
}

TEST_F(OknoBio, TypingIsLimitedToADateButAnOpenersLongerTextStaysWhole) {
    // Text passed to Otworz is kept as it stands, spaces included, while the chart reads the date
    // with the spaces trimmed.
    okno = TForm_Biorytmy::Otworz(QStringLiteral(" 24.04.2024 "));
    TForm_Biorytmy& w = *okno;
    EXPECT_EQ(w.Edit_Urodziny->text(), QStringLiteral(" 24.04.2024 "));
    EXPECT_EQ(w.Image1->Tag, 30) << "the date is read trimmed";
    w.Edit_Urodziny->setText(QStringLiteral("24.04.2024"));
    w.Edit_Urodziny->setCursorPosition(10);
    // Typing an eleventh character into the full ten-character date is refused, so the text stays
    // unchanged.
    QKeyEvent x(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(w.Edit_Urodziny, &x);
    EXPECT_EQ(w.Edit_Urodziny->text(), QStringLiteral("24.04.2024"));
}

} // namespace
