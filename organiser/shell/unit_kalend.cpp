/*
 * A frameless modal date picker, made and destroyed once per call of KalendarzWybierz and reached
 * in between through the global Form_Kalendarz. Showing it parses the date text in Panel_Data into
 * the TCalendar, then brings the month box and the year box into line. From then on the calendar's
 * OnChange rewrites the panel from its date. The month box moves the calendar to the 1st of the
 * chosen month, and the year box moves its year. OK, Anuluj, Enter and Esc end the modal loop
 * through SetModalResult, which also stores wynik_, and the caller takes the panel's text only for
 * result 1.
 */
#include "unit_kalend.h"

#include "application.h"
#include "trim.h"
#include "unit_shared.h"
#include "placewindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

// The one picker in existence, or nullptr. The constructor sets it; the destructor and the
// caller's cleanup clear it.
TForm_Kalendarz* Form_Kalendarz = nullptr;

// ---------------------------------------------------------- TForm_Kalendarz

TForm_Kalendarz::TForm_Kalendarz(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    // Registered before FormCreate runs, so the caller finds the picker through the global right
    // after new.
    Form_Kalendarz = this;
    setWindowTitle(QStringLiteral("Kalendarz"));
    buildControls();
    plat::Guarded([this] { FormCreate(); });
}

TForm_Kalendarz::~TForm_Kalendarz() {
    if (Form_Kalendarz == this) Form_Kalendarz = nullptr;
}

void TForm_Kalendarz::buildControls() {
    // Panel1 fills the whole frameless window at the same size and gives it its raised border.
    setFixedSize(162, 187);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 162, 187);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    Button_Anuluj = new QPushButton(QStringLiteral("&Anuluj"), Panel1);
    Button_Anuluj->setObjectName(QStringLiteral("Button_Anuluj"));
    Button_Anuluj->setGeometry(11, 7, 62, 23);
    Button_OK = new QPushButton(QStringLiteral("&OK"), Panel1);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setGeometry(88, 7, 62, 23);
    // Enter on a focused button is its own click, nothing else.
    Button_Anuluj->setAutoDefault(false);
    Button_OK->setAutoDefault(false);

    Panel_Data = new QLabel(Panel1);
    Panel_Data->setObjectName(QStringLiteral("Panel_Data"));
    Panel_Data->setGeometry(8, 35, 145, 17);
    Panel_Data->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Data->setAlignment(Qt::AlignCenter);
    Panel_Data->setAutoFillBackground(true);
    Panel_Data->setBackgroundRole(QPalette::Base);

    SpinEdit_Rok = new TRxSpinEdit(Panel1);
    SpinEdit_Rok->setObjectName(QStringLiteral("SpinEdit_Rok"));
    SpinEdit_Rok->setGeometry(8, 58, 57, 21);
    // A starting value only; FormShow sets the year from the calendar.
    SpinEdit_Rok->SetValue(1998);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(72, 58, 81, 21);
    ComboBox1->setEditable(true);
    // The month box can be typed into, but typing adds no item and offers no completion. Typed
    // text counts as no month (comboIndex_ -1).
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);

    Calendar1 = new TCalendar(Panel1);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGeometry(8, 85, 145, 97);

    // Tab order: Anuluj, OK, month box, calendar, year box.
    setTabOrder(Button_Anuluj, Button_OK);
    setTabOrder(Button_OK, ComboBox1);
    setTabOrder(ComboBox1, Calendar1);
    setTabOrder(Calendar1, SpinEdit_Rok);

    connect(Button_OK, &QPushButton::clicked, this, plat::Handler([this] { Button_OKClick(); }));
    connect(Button_Anuluj, &QPushButton::clicked, this, plat::Handler([this] { Button_AnulujClick(); }));
    Calendar1->OnChange = [this] { plat::Guarded([this] { Calendar1Change(); }); };
    SpinEdit_Rok->OnChange = [this] { plat::Guarded([this] { SpinEdit_RokChange(); }); };
    // The month box reports only what the user does: a pick or typing.
    connect(ComboBox1, &QComboBox::activated, this, plat::Handler([this](int index) {
                // activated is emitted only for the user's picks, so the code's own
                // setCurrentIndex calls never reach ComboBox1Change.
                comboIndex_ = index;
                ComboBox1Change();
            }));
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, plat::Handler([this](const QString&) {
                comboIndex_ = -1;
                ComboBox1Change();
            }));

    // Key presses of every control come to eventFilter, so Enter and Esc work wherever the focus
    // is. The calendar's inner item views are filtered too, since they take the keys inside it.
    for (QObject* o :
         {static_cast<QObject*>(Button_Anuluj), static_cast<QObject*>(Button_OK), static_cast<QObject*>(SpinEdit_Rok),
          static_cast<QObject*>(ComboBox1), static_cast<QObject*>(Calendar1)})
        o->installEventFilter(this);
    for (QAbstractItemView* v : Calendar1->findChildren<QAbstractItemView*>()) v->installEventFilter(this);
}

void TForm_Kalendarz::selectMonthItem(int index) {
    ComboBox1->setCurrentIndex(index);
    // comboIndex_ takes the index the box actually ends up with, so it matches the item shown.
    comboIndex_ = ComboBox1->currentIndex();
}

void TForm_Kalendarz::FormCreate() {
    // Month names 1 to 12 become items 0 to 11; no item is selected until FormShow.
    for (int m = 1; m <= 12; ++m) ComboBox1->addItem(plat::LongMonthName(m));
    comboIndex_ = -1;
    ComboBox1->setCurrentIndex(-1);
}

void TForm_Kalendarz::FormShow() {
    // wynik_ goes back to 0, so changes in the year box act again.
    wynik_ = 0;
    UstawFormatDaty();
    plat::PlaceWindow(this, QCursor::pos() - QPoint(10, 10));
    const QString text = plat::Trim(Panel_Data->text());
    // An empty panel keeps the calendar's own date, set to today when it was made; text that
    // TekstNaDate returns as -1 keeps it as well.
    if (!text.isEmpty()) {
        const plat::TDateTime d = TekstNaDate(text);
        if (d != -1.0) Calendar1->SetCalendarDate(d);
    }
    // Month 3 selects item 2.
    selectMonthItem(Calendar1->Month() - 1);
    SpinEdit_Rok->SetValue(Calendar1->Year());
    // When the box already held the bound, its change did not run.
    if (Calendar1->Year() != SpinEdit_Rok->Value()) SpinEdit_RokChange();
    // Tag 1 locks the year box; FormHide puts Tag back to 0.
    SpinEdit_Rok->setEnabled(Tag != 1);
    Calendar1Change();
    Button_Anuluj->setFocus(Qt::OtherFocusReason);
}

void TForm_Kalendarz::FormHide() { Tag = 0; }

void TForm_Kalendarz::Calendar1Change() {
    // The panel is rebuilt from the calendar's day, month and year, joined by dots.
    dzien_ = DwieCyfry(Calendar1->Day());
    miesiac_ = DwieCyfry(Calendar1->Month());
    rok_ = QString::number(Calendar1->Year());
    Panel_Data->setText(dzien_ + QLatin1Char('.') + miesiac_ + QLatin1Char('.') + rok_);
}

void TForm_Kalendarz::ComboBox1Change() {
    // Day 1 first, so the month change is never refused: moving from 31 January to February would
    // otherwise fail SetMonth's day check. Typed text (index -1) only moves the calendar to the
    // 1st.
    Calendar1->SetDay(1);
    if (comboIndex_ >= 0) Calendar1->SetMonth(comboIndex_ + 1);
}

void TForm_Kalendarz::ComboBox1Exit() {
    // Leaving the box with typed text selects item 0 in the box. The calendar does not move, since
    // setCurrentIndex does not emit activated.
    if (comboIndex_ < 0) selectMonthItem(0);
}

void TForm_Kalendarz::SpinEdit_RokChange() {
    // Once a result is set the panel holds the answer: the year box losing
    // the focus as the picker closes must not move it.
    if (wynik_ != 0) return;
    const int year = SpinEdit_Rok->Value();
    // 29 February carried into a year without it becomes the 28th, so the
    // grid and the year box never disagree.
    if (year >= 1 && Calendar1->Month() == 2 && Calendar1->Day() == 29 && !plat::IsLeapYear(year))
        Calendar1->SetDay(28);
    // SetYear refuses a year outside 1 to 9999 and leaves the calendar as it was.
    Calendar1->SetYear(year);
}

void TForm_Kalendarz::FormKeyPress(QObject*, int key) {
    // 27 is Esc and 13 is Enter, as keyPressEvent and eventFilter pass them; 2 cancels and 1
    // accepts.
    if (key == 27) SetModalResult(2);
    else if (key == 13) SetModalResult(1);
}

void TForm_Kalendarz::Button_OKClick() {
    // A click moves the focus to the button first, and the year box left so
    // puts a year outside its bounds to the nearer one (also for a click
    // made without the pointer).
    if (SpinEdit_Rok->hasFocus()) Button_OK->setFocus(Qt::MouseFocusReason);
    // With the default bounds, a typed 4500 becomes 3000 here. Its text change runs
    // SpinEdit_RokChange while wynik_ is still 0, so the calendar and the panel move to 3000
    // before the result is set.
    SpinEdit_Rok->Clamp();
    SetModalResult(1);
}
void TForm_Kalendarz::Button_AnulujClick() { SetModalResult(2); }

void TForm_Kalendarz::SetModalResult(int result) {
    // Enter accepts the date the panel shows, a year still being typed as
    // it stands.
    wynik_ = result;
    done(result);
}

// Returns the value done was given: 1 for accept, 2 for cancel.
int TForm_Kalendarz::ShowModal() { return exec(); }

// Cancels through done directly, without setting wynik_.
void TForm_Kalendarz::reject() { done(2); }

void TForm_Kalendarz::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) plat::Guarded([this] { FormShow(); });
}

void TForm_Kalendarz::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // Tag is reset only on hides the program makes.
    if (!e->spontaneous()) FormHide();
}

void TForm_Kalendarz::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) plat::Guarded([this] { FormKeyPress(this, 27); });
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) plat::Guarded([this] { FormKeyPress(this, 13); });
    else QDialog::keyPressEvent(e);
}

bool TForm_Kalendarz::eventFilter(QObject* watched, QEvent* e) {
    // ComboBox1Exit runs on focus loss, except when the focus goes to the box's own popup list;
    // the event still reaches the box.
    if (e->type() == QEvent::FocusOut && watched == ComboBox1) {
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) plat::Guarded([this] { ComboBox1Exit(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key != Qt::Key_Escape && !enter) return false;
    if (enter) {
        // Enter on a focused button clicks that button instead of accepting, so Enter on Anuluj
        // cancels.
        if (auto* b = qobject_cast<QPushButton*>(watched)) {
            b->click();
            return true;
        }
    }
    // Enter on any other control accepts and Esc anywhere cancels; either way the key is consumed.
    plat::Guarded([&] { FormKeyPress(watched, enter ? 13 : 27); });
    return true;
}

// ------------------------------------------------------------------ callers

bool KalendarzWybierz(int tag, QString& tekstDaty) {
    // The picker goes in every case, also when something in between throws.
    struct Sprzatanie {
        // Deletes whatever the global holds when the function leaves, so the picker goes even when
        // setup or ShowModal throws.
        ~Sprzatanie() {
            delete Form_Kalendarz;
            Form_Kalendarz = nullptr;
        }
    } sprzatanie;
    // The constructor stores itself in Form_Kalendarz, so the result of new is not kept.
    new TForm_Kalendarz(nullptr);
    // The QPointer turns null if the picker is deleted during exec, so the text is read only from
    // a live picker.
    QPointer<TForm_Kalendarz> picker = Form_Kalendarz;
    picker->Tag = tag;
    picker->Panel_Data->setText(tekstDaty);
    const int result = picker->ShowModal();
    if (result == 1 && picker) {
        // Only an accepted picker writes the caller's text; a cancel leaves it untouched.
        tekstDaty = picker->Panel_Data->text();
        return true;
    }
    return false;
}
