/*
 * Runs the biorhythm tool window. buildControls lays out the birth-date box, the curve check
 * boxes, the year box, the month box and a TImage chart, and sends their changes to
 * Edit_UrodzinyChange. That method redraws through Biorytm_Rysuj and the biorytm module once the
 * year text has four characters and the birth date converts. miesiacIndeks_ holds the month on
 * show; it changes through a pick, through typing (to -1), and through WybierzMiesiac, which the
 * arrows and FormShow call. Moving the pointer over the chart shows that day's values in the
 * labels, and the event filter clears them for moves elsewhere.
 */
#include "unit_bio.h"

#include "application.h"
#include "biorytm.h"
#include "exceptions.h"
#include "limit_dlugosci.h"
#include "seam.h"
#include "timage.h"
#include "trim.h"
#include "shell/pictures.h"
#include "shell/unit_kalend.h"
#include "shell/opentoolwindow.h"
#include "shell/toolwindows.h"
#include "shell/unit_shared.h"
#include "placewindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

// The curve colours are read back from the check boxes' caption colour, so a box's caption colour
// is also the colour of its curve.
QColor kolorNapisu(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// Three roles are set so the caption takes the colour whichever of them the style paints it with.
void ustawKolorNapisu(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// A month button's arrow.
QIcon rysujStrzalke(bool wPrawo) {
    // A 7 by 7 black triangle pointing right or left.
    QPixmap p(7, 7);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    const QPolygon t = wPrawo ? QPolygon({QPoint(2, 0), QPoint(5, 3), QPoint(2, 6)})
                              : QPolygon({QPoint(4, 0), QPoint(1, 3), QPoint(4, 6)});
    g.drawPolygon(t);
    return QIcon(p);
}

std::vector<QIcon> rysujStrzalki() { return {rysujStrzalke(false), rysujStrzalke(true)}; }

// Index 0 is the left arrow and index 1 the right, matching the order in rysujStrzalki.
QIcon strzalka(bool wPrawo) { return pictures::Shared<rysujStrzalki>()[wPrawo ? 1 : 0]; }

} // namespace

TForm_Biorytmy::TForm_Biorytmy(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    setWindowTitle(QStringLiteral("Kestrova - Biorytmy"));
    buildControls();
    // FormCreate needs the controls built: it fills ComboBox1 and sets the validator on
    // Edit_Urodziny.
    plat::Guarded([this] { FormCreate(); });
}

TForm_Biorytmy::~TForm_Biorytmy() {
    // The controls go after this part of the window: what they report on
    // the way (a box losing the focus) must not reach the handlers.
    for (QObject* o : findChildren<QObject*>()) o->blockSignals(true);
    // The shared pointer is cleared only when it points at this window.
    if (Form_Biorytmy == this) Form_Biorytmy = nullptr;
}

TForm_Biorytmy* TForm_Biorytmy::Otworz(const QString& dataUrodzin) {
    // The birth date goes into the box; setting it fires textChanged, and so a redraw.
    return OpenToolWindow(Form_Biorytmy, [&](TForm_Biorytmy& w) { w.Edit_Urodziny->setText(dataUrodzin); });
}

void TForm_Biorytmy::buildControls() {
    // A fixed 11-pixel font and a fixed 588 by 237 window keep the hand-placed geometry below in
    // place.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(588, 237);
    // Mouse tracking lets pointer moves arrive without a button held, for the label read-out.
    setMouseTracking(true);

    GroupBox2 = new QGroupBox(QStringLiteral("Data urodzin:"), this);
    GroupBox2->setGeometry(0, 0, 114, 237);
    Edit_Urodziny = new QLineEdit(GroupBox2);
    Edit_Urodziny->setObjectName(QStringLiteral("Edit_Urodziny"));
    Edit_Urodziny->setGeometry(8, 18, 74, 21);
    SB_Urodziny = new QToolButton(GroupBox2);
    SB_Urodziny->setObjectName(QStringLiteral("SB_Urodziny"));
    SB_Urodziny->setGeometry(84, 17, 23, 23);
    SB_Urodziny->setAutoRaise(true);
    SB_Urodziny->setFocusPolicy(Qt::NoFocus);
    SB_Urodziny->setIcon(pictures::menuImages()[4]);

    // Builds one check box at x 8 and the given y. The boxes step 17 pixels apart, and each
    // caption gets its curve colour.
    auto pole = [this](const QString& name, const QString& text, const QColor& kolor, bool zaznaczone, int y) {
        auto* c = new QCheckBox(text, GroupBox2);
        c->setObjectName(name);
        c->setGeometry(8, y, 100, 17);
        c->setChecked(zaznaczone);
        ustawKolorNapisu(c, kolor);
        return c;
    };
    CB_Inte = pole(QStringLiteral("CB_Inte"), QStringLiteral("Intelektualny"), biorytm::KolorInte, true, 44);
    CB_Emoc = pole(QStringLiteral("CB_Emoc"), QStringLiteral("Emocjonalny"), biorytm::KolorEmoc, true, 61);
    CB_Fizy = pole(QStringLiteral("CB_Fizy"), QStringLiteral("Fizyczny"), biorytm::KolorFizy, true, 78);
    CB_Dzisiaj = pole(QStringLiteral("CB_Dzisiaj"), QStringLiteral("Dziś"), biorytm::KolorDzisiaj, true, 95);
    CB_Zero = pole(QStringLiteral("CB_Zero"), QStringLiteral("Linia zerowa"), biorytm::KolorZero, true, 112);
    CB_Siatka = pole(QStringLiteral("CB_Siatka"), QStringLiteral("Siatka"), biorytm::KolorSiatka, false, 129);

    Label_rm = new QLabel(QStringLiteral("Na rok i miesiąc"), GroupBox2);
    Label_rm->setGeometry(8, 148, 100, 14);
    SpinEdit_Rok = new TRxSpinEdit(GroupBox2);
    SpinEdit_Rok->setObjectName(QStringLiteral("SpinEdit_Rok"));
    SpinEdit_Rok->setGeometry(8, 162, 56, 21);
    // The bounds 1000 and 3000 are also where the month arrows stop and beep.
    SpinEdit_Rok->MinValue = 1000;
    SpinEdit_Rok->MaxValue = 3000;
    // The year 1998 is shown only until FormShow writes the current year.
    SpinEdit_Rok->lineEdit()->setText(QStringLiteral("1998"));
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 186, 98, 21);
    // Typed text neither adds items nor completes to one; typing sets miesiacIndeks_ to -1.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setEditText(QStringLiteral("Miesiąc"));
    Button_Zamknij = new QPushButton(QStringLiteral("&Zamknij"), GroupBox2);
    Button_Zamknij->setObjectName(QStringLiteral("Button_Zamknij"));
    Button_Zamknij->setGeometry(8, 210, 98, 23);
    // With autoDefault off, Enter in a box does not press the close button.
    Button_Zamknij->setAutoDefault(false);

    GroupBox1 = new QGroupBox(QStringLiteral("Wykres"), this);
    GroupBox1->setGeometry(114, 0, 474, 237);
    Panel1 = new QFrame(GroupBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(3, 15, 468, 200);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The chart control takes the size the biorytm module draws for.
    Image1->setGeometry(8, 8, biorytm::Szerokosc, biorytm::Wysokosc);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // The month arrows sit at the top right of the chart's group box.
    SpeedButton1->setGeometry(474 - 32, 1, 13, 13);
    SpeedButton1->setIcon(strzalka(false));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton2 = new QToolButton(GroupBox1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(474 - 18, 1, 13, 13);
    SpeedButton2->setIcon(strzalka(true));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    Label1 = new QLabel(QStringLiteral("Wartości"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 218, 340, 15);
    Label2 = new QLabel(QStringLiteral("Dzień życia:"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(250, 218, 216, 15);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont pogrubiona = f;
    pogrubiona.setBold(true);
    Label2->setFont(pogrubiona);

    // The group boxes paint their own ground, so a label changing its text
    // does not repaint the window (whose painting redraws the chart).
    for (QGroupBox* g : {GroupBox1, GroupBox2}) g->setAutoFillBackground(true);

    // The tab order ends with the year box, after Zamknij.
    setTabOrder(Edit_Urodziny, CB_Inte);
    setTabOrder(CB_Inte, CB_Emoc);
    setTabOrder(CB_Emoc, CB_Fizy);
    setTabOrder(CB_Fizy, CB_Dzisiaj);
    setTabOrder(CB_Dzisiaj, CB_Zero);
    setTabOrder(CB_Zero, CB_Siatka);
    setTabOrder(CB_Siatka, ComboBox1);
    setTabOrder(ComboBox1, Button_Zamknij);
    setTabOrder(Button_Zamknij, SpinEdit_Rok);

    // The birth-date text and all six check boxes share one redraw handler.
    auto zmiana = plat::Handler([this] { Edit_UrodzinyChange(); });
    connect(Edit_Urodziny, &QLineEdit::textChanged, this, zmiana);
    for (QCheckBox* c : {CB_Inte, CB_Emoc, CB_Fizy, CB_Dzisiaj, CB_Zero, CB_Siatka})
        connect(c, &QCheckBox::toggled, this, zmiana);
    SpinEdit_Rok->OnChange = [this] { plat::Guarded([this] { Edit_UrodzinyChange(); }); };
    // The month box reports only what the user does: a pick or typing.
    connect(ComboBox1, &QComboBox::activated, this, plat::Handler([this](int index) {
                // activated fires only on a user pick. The index is stored here because
                // WybierzMiesiac's setCurrentIndex does not fire activated.
                miesiacIndeks_ = index;
                Edit_UrodzinyChange();
            }));
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, plat::Handler([this](const QString&) {
                // Typed month text gives no month; the chart then has month 0 and the read-out
                // stays off.
                miesiacIndeks_ = -1;
                Edit_UrodzinyChange();
            }));
    connect(Button_Zamknij, &QPushButton::clicked, this, plat::Handler([this] { Button_ZamknijClick(); }));
    connect(SB_Urodziny, &QToolButton::clicked, this, plat::Handler([this] { SB_UrodzinyClick(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, plat::Handler([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, plat::Handler([this] { SpeedButton2Click(); }));
    // Only x matters, since the day is read from the horizontal position.
    Image1->OnMouseMove = [this](int x, int) { plat::Guarded([&] { Image1MouseMove(x); }); };

    // The filter catches Escape on each input control, so Escape anywhere closes the window.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Urodziny, CB_Inte, CB_Emoc, CB_Fizy, CB_Dzisiaj, CB_Zero,
                                                      CB_Siatka, SpinEdit_Rok, SpinEdit_Rok->lineEdit(), ComboBox1,
                                                      ComboBox1->lineEdit(), Button_Zamknij})
        w->installEventFilter(this);
    // The containers, labels and arrows report pointer moves, so leaving the chart clears the
    // read-out.
    for (QWidget* w : std::initializer_list<QWidget*>{this, GroupBox1, GroupBox2, Panel1, Label1, Label2, SpeedButton1,
                                                      SpeedButton2}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// ------------------------------------------------------------ the chart

int TForm_Biorytmy::Biorytm_Licz(int okres, double urodziny, double dzien) const {
    return biorytm::Biorytm_Licz(okres, urodziny, dzien);
}

void TForm_Biorytmy::Biorytm_Rysuj_Sin(int n, int mid, int miesiac, int rok, double urodziny, const QColor& kolor,
                                       int okres) {
    // A copy of the current picture gets one more curve and is set back. SetPicture repaints only
    // when the picture changed.
    QImage obraz = Image1->Picture();
    biorytm::Biorytm_Rysuj_Sin(obraz, n, mid, miesiac, rok, urodziny, kolor, okres);
    Image1->SetPicture(obraz);
}

int TForm_Biorytmy::rokZTekstu() const {
    const QString t = plat::Trim(SpinEdit_Rok->text());
    bool ok = false;
    const int rok = t.toInt(&ok);
    // A year text that is not an integer, such as "19a8", raises EConvertError.
    if (!ok) throw plat::EConvertError(plat::NotAnIntegerText(t));
    return rok;
}

void TForm_Biorytmy::Biorytm_Rysuj(const QString& urodziny) {
    // Only a picked month has a name; a typed month leaves the name empty.
    const QString nazwa = miesiacIndeks_ >= 0 ? ComboBox1->itemText(miesiacIndeks_) : QString();
    // The title follows the year and month even when the birth date does not convert and no chart
    // is drawn.
    GroupBox1->setTitle(QStringLiteral("Wykres na miesiąc ") + nazwa + QLatin1Char(' ') + SpinEdit_Rok->text() +
                        QStringLiteral(" roku"));
    const plat::TDateTime urodz = TekstNaDate(urodziny);
    // -1 is what TekstNaDate gives for a text that is no date; the chart is then left as it is.
    if (urodz == -1.0) return;
    const int rok = rokZTekstu();
    rokWykresu_ = static_cast<unsigned short>(rok);
    // Month indexes 0..11 become 1..12, and no month (-1) becomes 0.
    miesiacWykresu_ = static_cast<unsigned short>(miesiacIndeks_ + 1);

    biorytm::Wykres w;
    w.Miesiac = miesiacWykresu_;
    w.Rok = rokWykresu_;
    w.Urodziny = urodz;
    w.Inte = CB_Inte->isChecked();
    w.Emoc = CB_Emoc->isChecked();
    w.Fizy = CB_Fizy->isChecked();
    w.Dzisiaj = CB_Dzisiaj->isChecked();
    w.Zero = CB_Zero->isChecked();
    w.Siatka = CB_Siatka->isChecked();
    w.ColorInte = kolorNapisu(CB_Inte);
    w.ColorEmoc = kolorNapisu(CB_Emoc);
    w.ColorFizy = kolorNapisu(CB_Fizy);
    w.ColorDzisiaj = kolorNapisu(CB_Dzisiaj);
    w.ColorSiatka = kolorNapisu(CB_Siatka);
    // Today's day, month and year are the ones FormShow stored, not read again here.
    w.DzisDzien = dzis_[0];
    w.DzisMiesiac = dzis_[1];
    w.DzisRok = dzis_[2];
    QImage obraz(Image1->size(), QImage::Format_RGB32);
    // Tag keeps Biorytm_Rysuj's return value for Image1MouseMove; a negative Tag disables the
    // read-out.
    Image1->Tag = biorytm::Biorytm_Rysuj(obraz, w);
    Image1->SetPicture(obraz);

    // The labels show the values for today's date as it is now.
    const plat::TDateTime dzis = plat::Date();
    Label1->setText(biorytm::TekstWartosci(urodz, dzis));
    Label2->setText(QStringLiteral("Dzień życia: ") + QString::number(biorytm::DzienZycia(urodz, dzis)));
}

void TForm_Biorytmy::Edit_UrodzinyChange() {
    // A year text such as "19a8" passes this check and raises in rokZTekstu.
    if (SpinEdit_Rok->text().size() < 4) return; // the year is still being typed
    if (TekstNaDate(Edit_Urodziny->text()) != -1.0) {
        Biorytm_Rysuj(Edit_Urodziny->text());
    } else {
        // Without a valid birth date, the chart is filled with the no-date colour.
        QImage obraz(Image1->size(), QImage::Format_RGB32);
        obraz.fill(biorytm::KolorBezDaty);
        Image1->SetPicture(obraz);
    }
}

void TForm_Biorytmy::FormPaint() {
    // Every paint of the window redraws the chart. Setting an unchanged picture asks for no new
    // paint, so the redraw settles.
    if (SpinEdit_Rok->text().size() >= 4) Biorytm_Rysuj(Edit_Urodziny->text());
}

// ------------------------------------------------------------ the pointer

void TForm_Biorytmy::Image1MouseMove(int x) {
    const plat::TDateTime urodz = TekstNaDate(Edit_Urodziny->text());
    if (urodz == -1.0) return;
    // Without a month the chart has no days to read out.
    if (miesiacIndeks_ < 0 || Image1->Tag < 0) return;
    // The day is worked out from Tag, the pointer's x and the chart's width.
    const int d = biorytm::DzienPodWskaznikiem(Image1->Tag, x, Image1->width());
    // Builds a "d.m.yyyy" text from the day, month index plus 1 and the year box's value. A text
    // that does not convert leaves the labels as they are.
    const QString tekst = QString::number(d) + QLatin1Char('.') + QString::number(miesiacIndeks_ + 1) +
                          QLatin1Char('.') + QString::number(SpinEdit_Rok->Value());
    plat::TDateTime dzien;
    try {
        dzien = plat::StrToDate(tekst);
    } catch (const plat::EConvertError&) {
        return;
    }
    QFont f = Label2->font();
    // The label turns bold when the day under the pointer is today.
    f.setBold(dzien == plat::Date());
    Label2->setFont(f);
    Label2->setText(plat::FormatDate(QStringLiteral("dd.MM.yyyy"), dzien) + QStringLiteral(" - ") +
                    QString::number(biorytm::DzienZycia(urodz, dzien)) + QStringLiteral(" dzień życia"));
    Label1->setText(biorytm::TekstWartosci(urodz, dzien));
}

void TForm_Biorytmy::Panel1MouseMove() {
    // Both labels are emptied when the pointer is off the chart.
    Label1->clear();
    Label2->clear();
}

// ------------------------------------------------------------ months

void TForm_Biorytmy::WybierzMiesiac(int index) {
    // An index out of range becomes -1, which shows no item.
    if (index < 0 || index >= ComboBox1->count()) index = -1;
    ComboBox1->setCurrentIndex(index);
    // setCurrentIndex does not fire activated, so the index is stored here as well.
    miesiacIndeks_ = index;
}

void TForm_Biorytmy::SpeedButton1Click() {
    // From January (0), the month goes back to December of the year before, unless the year is at
    // MinValue, which only beeps. With no month (-1), the index becomes -2, which WybierzMiesiac
    // turns back into -1.
    if (miesiacIndeks_ != 0) {
        WybierzMiesiac(miesiacIndeks_ - 1);
    } else {
        // rokZTekstu raises when the year text is not an integer.
        const int rok = rokZTekstu();
        if (rok == SpinEdit_Rok->MinValue) {
            plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        } else {
            WybierzMiesiac(11);
            SpinEdit_Rok->lineEdit()->setText(QString::number(rok - 1));
        }
    }
    // The chart is redrawn after the month or year changes.
    Edit_UrodzinyChange();
}

void TForm_Biorytmy::SpeedButton2Click() {
    // From December (11), the month goes on to January of the next year, unless the year is at
    // MaxValue, which only beeps. With no month (-1), this picks January.
    if (miesiacIndeks_ == 11) {
        const int rok = rokZTekstu();
        if (rok == SpinEdit_Rok->MaxValue) {
            plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        } else {
            WybierzMiesiac(0);
            SpinEdit_Rok->lineEdit()->setText(QString::number(rok + 1));
        }
    } else {
        WybierzMiesiac(miesiacIndeks_ + 1);
    }
    Edit_UrodzinyChange();
}

// ------------------------------------------------------------ window

void TForm_Biorytmy::FormCreate() {
    // Items 0..11 hold the long names of months 1..12.
    for (int m = 1; m <= 12; ++m) ComboBox1->addItem(plat::LongMonthName(m));
    WybierzMiesiac(-1);
    ComboBox1->setEditText(QStringLiteral("Miesiąc"));
    // Typing in the birth box is limited to the length of the short date format string.
    Edit_Urodziny->setValidator(
        new TLimitDlugosci(static_cast<int>(plat::formatSettings().ShortDateFormat.size()), Edit_Urodziny));
}

void TForm_Biorytmy::FormShow() {
    ToolWindowShown();
    // The date format is set before today's date is decoded and the year text is written.
    UstawFormatDaty();
    int y, m, d;
    plat::DecodeDate(plat::Date(), y, m, d);
    // dzis_ holds day, month and year in that order, as Biorytm_Rysuj reads them.
    dzis_[0] = static_cast<unsigned short>(d);
    dzis_[1] = static_cast<unsigned short>(m);
    dzis_[2] = static_cast<unsigned short>(y);
    // The window opens on the current month and year.
    WybierzMiesiac(m - 1);
    SpinEdit_Rok->lineEdit()->setText(QString::number(y));
}

void TForm_Biorytmy::CB_InteKeyPress(QObject*, int key) {
    // 27 is the Escape code that eventFilter passes. The result 2 is set before closing.
    if (key == 27) {
        wynik_ = 2;
        close();
    }
}

void TForm_Biorytmy::SB_UrodzinyClick() {
    QString tekst = Edit_Urodziny->text();
    // The box's text is replaced only when the calendar reports a pick.
    if (KalendarzWybierz(0, tekst)) Edit_Urodziny->setText(tekst);
}

void TForm_Biorytmy::Button_ZamknijClick() { close(); }

void TForm_Biorytmy::FormClose() { ToolWindowClosed(Form_Biorytmy); }

void TForm_Biorytmy::reject() {
    // Escape in the dialog closes it with result 2, through close, so closeEvent runs and the
    // window is deleted.
    wynik_ = 2;
    close();
}

void TForm_Biorytmy::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show started by the program does this work, not one the window system reports on its
    // own.
    if (!e->spontaneous()) {
        plat::CentreWindow(this);
        Button_Zamknij->setFocus(Qt::OtherFocusReason);
        // FormShow runs before FormPaint, so today's date and the current month are set for the
        // first chart.
        plat::Guarded([this] { FormShow(); });
        // The first paint of a shown window.
        plat::Guarded([this] { FormPaint(); });
    }
}

void TForm_Biorytmy::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // Every window paint also redraws the chart.
    plat::Guarded([this] { FormPaint(); });
}

void TForm_Biorytmy::closeEvent(QCloseEvent* e) {
    plat::Guarded([this] { FormClose(); });
    // setResult passes the stored result on to whoever waits for the dialog.
    setResult(wynik_);
    e->accept();
}

bool TForm_Biorytmy::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove) {
        auto* w = qobject_cast<QWidget*>(watched);
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        // Over the window or a group box itself, not over one of their controls.
        const bool pojemnik = w == this || w == GroupBox1 || w == GroupBox2;
        // The chart's panel, the labels and the arrows count as off the chart.
        const bool obok = w == Panel1 || w == Label1 || w == Label2 || w == SpeedButton1 || w == SpeedButton2;
        // childAt gives null when the pointer is on the container's own area. The event goes on to
        // the widget either way.
        if (obok || (pojemnik && !w->childAt(pos))) plat::Guarded([this] { Panel1MouseMove(); });
        return false;
    }
    // Escape is consumed, so the watched control, such as the month box, does not handle it as
    // well.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        plat::Guarded([&] { CB_InteKeyPress(watched, 27); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
