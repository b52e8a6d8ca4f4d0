/*
 * Wraps QCalendarWidget as a one-month grid that holds a single valid date in date_. Every change,
 * from the setters or from a user's click, goes through apply. apply narrows the widget's range to
 * the new date's month, selects the date, turns the page and then runs OnChange. applying_ marks
 * that stretch, so the selection and page signals apply itself causes are not taken as the user's.
 */
#include "tcalendar.h"

#include "application.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace {

// An impossible year, month and day combination gives an invalid QDate, which apply ignores.
QDate toQDate(plat::TDateTime v) {
    int y, m, d;
    plat::DecodeDate(v, y, m, d);
    return QDate(y, m, d);
}

} // namespace

TCalendar::TCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setSelectionMode(QCalendarWidget::SingleSelection);
    // Seven rows in a small grid; the other months' days stay blank.
    QPalette p = palette();
    // Disabled cells (the days outside the date range) get text in the background colour, so they
    // look blank.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Base));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Base));
    setPalette(p);
    if (auto* view = findChild<QTableView*>()) {
        view->verticalHeader()->setMinimumSectionSize(11);
        view->horizontalHeader()->setMinimumSectionSize(11);
    }
    // Starts on today; date_ is still a null QDate, so apply sees a change.
    apply(toQDate(plat::Date()));
    connect(this, &QCalendarWidget::selectionChanged, this, plat::Handler([this] { userSelected(); }));
    // The page follows the held date only; wheel and page keys cannot leave it.
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int y, int m) {
        // A page turned by the user, for example with the wheel, is put back to the held date's
        // month.
        if (!applying_ && (y != date_.year() || m != date_.month())) {
            applying_ = true;
            setCurrentPage(date_.year(), date_.month());
            applying_ = false;
        }
    });
}

void TCalendar::apply(const QDate& d) {
    if (!d.isValid() || d == date_) return;
    date_ = d;
    applying_ = true;
    // Only the shown month's days can be picked, as on a grid of one month.
    const QDate first(d.year(), d.month(), 1);
    // For February 2024 the range is 1 to 29 February: the first plus 28 days.
    setDateRange(first, first.addDays(first.daysInMonth() - 1));
    setSelectedDate(d);
    setCurrentPage(d.year(), d.month());
    applying_ = false;
    if (OnChange) OnChange();
}

void TCalendar::userSelected() {
    if (applying_) return;
    const QDate s = selectedDate();
    // Selections apply makes itself, and reselecting the held date, change nothing.
    if (s.isValid() && s != date_) apply(s);
}

void TCalendar::SetDay(int day) {
    if (day < 1 || day > plat::DaysInMonth(Year(), Month())) return;
    apply(QDate(Year(), Month(), day));
}

void TCalendar::SetMonth(int month) {
    // With 31 January held, SetMonth(2) is refused because 31 is more than February's days, and
    // the date stays as it was.
    if (month < 1 || month > 12 || Day() > plat::DaysInMonth(Year(), month)) return;
    apply(QDate(Year(), month, Day()));
}

void TCalendar::SetYear(int year) {
    if (year < 1 || year > 9999 || Day() > plat::DaysInMonth(year, Month())) return;
    apply(QDate(year, Month(), Day()));
}

void TCalendar::SetCalendarDate(plat::TDateTime value) { apply(toQDate(value)); }

plat::TDateTime TCalendar::CalendarDate() const { return plat::EncodeDate(Year(), Month(), Day()); }
