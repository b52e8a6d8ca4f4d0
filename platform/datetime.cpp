/*
 * Converts between calendar dates and the day-count doubles the programs hold, and between those
 * values and text. A date is counted as a proleptic Gregorian ordinal from 0001-01-01, then
 * shifted by kEpoch so that 30 December 1899 is 0. DecodeDate inverts that count by 400-, 100-, 4-
 * and 1-year cycles. Text goes through FormatDate and StrToDate under the single FormatSettings
 * object. The clock comes from the seam, so the seam also decides the century of a two-digit year.
 */
#include "datetime.h"

#include "exceptions.h"
#include "seam.h"
#include "trim.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace plat {

FormatSettings& formatSettings() {
    // Built on the first call and shared by every caller afterwards; a change made through the
    // reference reaches DateToStr and StrToDate at once.
    static FormatSettings s;
    return s;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

namespace {
// Days from 0001-01-01 to the given date (proleptic Gregorian).
long long ordinal(int y, int m, int d) {
    // Whole years before y, traced for 1899: 1898*365 + 474 - 18 + 4 = 693230. Adding 334 for
    // January to November and 29 for the day gives kEpoch = 693593.
    long long yy = y - 1;
    long long n = yy * 365 + yy / 4 - yy / 100 + yy / 400;
    for (int i = 1; i < m; ++i) n += DaysInMonth(y, i);
    return n + d - 1;
}
const long long kEpoch = ordinal(1899, 12, 30);
} // namespace

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
    // Years 1..9999 only; 29 February passes only in a leap year, as DaysInMonth decides.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    out = double(ordinal(y, m, d) - kEpoch);
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime v;
    if (!TryEncodeDate(y, m, d, v)) throw EConvertError(QStringLiteral("Nieprawidłowa data"));
    return v;
}

void DecodeDate(TDateTime value, int& y, int& m, int& d) {
    // Value 0 traced: n = 693593; 4 cycles leave 109205, c = 2 leaves 36157, q = 24 leaves 1093, r
    // = 2 leaves 363, so y = 1899, and the month loop stops at December with d = 30.
    long long n = static_cast<long long>(std::floor(value)) + kEpoch; // days since 0001-01-01
    // 400-year cycles of 146097 days.
    long long cycles = n / 146097;
    n %= 146097;
    // The clamps to 3 keep the last day of a 400-year cycle, and the last day of a leap year, in
    // their own century or year instead of starting a fifth one.
    long long c = std::min<long long>(n / 36524, 3);
    n -= c * 36524;
    long long q = n / 1461;
    n %= 1461;
    long long r = std::min<long long>(n / 365, 3);
    n -= r * 365;
    y = static_cast<int>(cycles * 400 + c * 100 + q * 4 + r + 1);
    m = 1;
    while (n >= DaysInMonth(y, m)) {
        n -= DaysInMonth(y, m);
        ++m;
    }
    d = static_cast<int>(n) + 1;
}

int DayOfWeek(TDateTime value) {
    // 30 December 1899 was a Saturday.
    long long n = static_cast<long long>(std::floor(value));
    // Adding 7 before the last modulo keeps days before the epoch in range: n = 0 gives 6,
    // Saturday (7); n = -1 gives 5, Friday (6).
    int r = static_cast<int>(((n % 7) + 7 + 6) % 7); // 0 = Sunday
    return r + 1;
}

QString FormatDate(const QString& fmt, TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    QString out;
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        // n is the length of the run of equal characters starting at i. The whole run is one
        // token, so yyy, which no case matches, is copied as written.
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n] == c) ++n;
        // Example: "dd.MM.yyyy" on 5 March 2024 gives 05.03.2024; "d/M/yy" with separator '-'
        // gives 5-3-24.
        if (c == QLatin1Char('d') && n <= 2) out += n == 2 ? QString::asprintf("%02d", d) : QString::number(d);
        else if (c == QLatin1Char('M') && n <= 2) out += n == 2 ? QString::asprintf("%02d", m) : QString::number(m);
        else if (c == QLatin1Char('y') && (n == 2 || n == 4))
            out += n == 4 ? QString::asprintf("%04d", y) : QString::asprintf("%02d", y % 100);
        else if (c == QLatin1Char('/')) out += QString(n, formatSettings().DateSeparator);
        else out += QString(n, c);
        i += n;
    }
    return out;
}

QString DateToStr(TDateTime value) { return FormatDate(formatSettings().ShortDateFormat, value); }

TDateTime StrToDate(const QString& text) {
    const FormatSettings& fs = formatSettings();
    const QString s = Trim(text);
    auto fail = [&]() -> TDateTime { throw EConvertError(QStringLiteral("'%1' nie jest poprawną datą").arg(text)); };
    // The order of day, month and year comes from the short format.
    QString order;
    for (QChar c : fs.ShortDateFormat) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) && !order.contains(l)) order += l;
    }
    // Letters are matched in either case and only at their first occurrence; a format that lacks
    // one of them falls back to month, day, year.
    if (order.size() != 3) order = QStringLiteral("mdy");
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= s.size() || s[pos] != fs.DateSeparator) return fail();
            ++pos;
        }
        // Only ASCII digits are taken, at most four per part; a sign, a blank or an extra
        // separator fails.
        while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128) {
            if (digits[k] >= 4) return fail();
            parts[k] = parts[k] * 10 + (s[pos].unicode() - '0');
            ++digits[k];
            ++pos;
        }
        if (digits[k] == 0) return fail();
    }
    if (pos != s.size()) return fail();
    int y = 0, m = 0, d = 0, ydigits = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == QLatin1Char('d')) d = parts[k];
        else if (order[k] == QLatin1Char('m')) m = parts[k];
        else {
            y = parts[k];
            ydigits = digits[k];
        }
    }
    // A one- or two-digit year joins the current century from the seam's clock: 24 read in 2025
    // becomes 2024.
    if (ydigits <= 2) {
        int cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        y += (cy / 100) * 100;
    }
    TDateTime v;
    // Range checks, including a day past the month's end, are left to TryEncodeDate.
    if (!TryEncodeDate(y, m, d, v)) return fail();
    return v;
}

TDateTime Now() { return seam().Now(); }
// Midnight of today: the time-of-day fraction is dropped.
TDateTime Date() { return std::floor(seam().Now()); }

QLocale UiLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return QLocale(QLocale::Polish, QLocale::Poland);
    return system;
}

QString LongMonthName(int month) { return UiLocale().standaloneMonthName(month, QLocale::LongFormat); }

QString LongDayName(int dayOfWeek) {
    // Qt counts Monday as 1 and Sunday as 7.
    const int qt = dayOfWeek == 1 ? 7 : dayOfWeek - 1;
    return UiLocale().standaloneDayName(qt, QLocale::LongFormat);
}

QString TimeToStr(TDateTime value) {
    const double day = value - std::floor(value);
    // Rounding can reach 86400000 just before midnight, and the clamp keeps that at 23:59:59.999.
    // Example: 0.5 gives 43200000 ms, 12:00:00.
    const long long ms = std::min(86399999LL, std::max(0LL, std::llround(day * 86400000.0)));
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    // The clock of a Windows long time format: no time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removes every 't' and any blank left at the ends; an empty result falls back to 24-hour
    // time.
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    if (format.isEmpty()) format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(t, format);
}

} // namespace plat
