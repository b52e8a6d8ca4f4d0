#pragma once
#include "datetime.h"

#include <QCalendarWidget>
#include <QDate>
#include <functional>

// The month grid. It holds one real date; a day, month or year that would
// make an impossible date is refused and changes nothing. Every real change
// runs OnChange. Only the days of the shown month can be picked.
class TCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TCalendar(QWidget* parent = nullptr);

    int Day() const { return date_.day(); }
    int Month() const { return date_.month(); }
    int Year() const { return date_.year(); }
    void SetDay(int day);
    void SetMonth(int month);
    void SetYear(int year);
    // Day, month and year at once.
    void SetCalendarDate(plat::TDateTime value);
    plat::TDateTime CalendarDate() const;

    std::function<void()> OnChange;

private:
    void apply(const QDate& d);
    void userSelected();
    QDate date_;
    bool applying_ = false;
};
