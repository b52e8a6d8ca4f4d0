#pragma once
// Date values as the programs hold them: days since 30 December 1899 as a
// double, the fraction being the time of day. Texts are converted under the
// process-wide format.
#include <QLocale>
#include <QString>

namespace plat {

using TDateTime = double;

struct FormatSettings {
    QChar DateSeparator = QLatin1Char('/');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
};
// The process-wide format (tests may change it to prove a caller sets it).
FormatSettings& formatSettings();

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
// Raises EConvertError for a day that does not exist.
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// The text of a date under the short date format.
QString DateToStr(TDateTime value);
// Day, month and year in the short format's order, separated by the date
// separator; raises EConvertError for a text that is not such a date.
TDateTime StrToDate(const QString& text);
// Formats with d, dd, M, MM, yy, yyyy, and any other characters literally.
QString FormatDate(const QString& format, TDateTime value);

// The time of day under the system's long time format.
QString TimeToStr(TDateTime value);

// Today and now, from the clock seam.
TDateTime Now();
TDateTime Date();

// The system's locale as it is; on a machine with none configured (C or
// POSIX) the Polish one, the programs' own language.
QLocale UiLocale();

// Long month names (index 1..12) and weekday names (1 = Sunday .. 7) of
// that locale, in their nominative form.
QString LongMonthName(int month);
QString LongDayName(int dayOfWeek);

} // namespace plat
