/*
 * Tests day-number dates, where EncodeDate counts days from 30 December 1899, DecodeDate reverses
 * it and DayOfWeek runs from 1 for Sunday to 7 for Saturday. Text conversion follows the
 * process-wide formatSettings, and Date and Now read the fake seam's clock. Month and day names
 * come from a separate peer process started with a chosen locale environment.
 */
#include "datetime.h"
#include "exceptions.h"
#include "fakeseam.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace plat;

TEST(Dates, KnownDayNumbersAndRoundTrip) {
    struct Case {
        int y, m, d;
        double value;
        int weekday;
    } cases[] = {
        {1899, 12, 30, 0, 7},    {1900, 1, 1, 2, 2},      {2000, 1, 1, 36526, 7},    {1974, 12, 15, 27378, 1},
        {2024, 5, 10, 45422, 6}, {2024, 2, 29, 45351, 5}, {1000, 6, 15, -328551, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        // A weekday of 0 means the case checks only the day number, as for the year 1000.
        if (c.weekday) {
            EXPECT_EQ(DayOfWeek(c.value), c.weekday);
        }
    }
    for (double v = -693593; v <= 2958465; v += 997) {
        int y, m, d;
        // The added 0.75 day checks that DecodeDate drops the time of day instead of rounding up
        // into the next day.
        DecodeDate(v + 0.75, y, m, d);
        EXPECT_EQ(EncodeDate(y, m, d), v);
    }
    // 2023 is not a leap year, so 29 February must be refused.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

TEST(Dates, TextsFollowTheProcessFormat) {
    // formatSettings is shared by the whole process, so the test sets both the separator and the
    // format before relying on them.
    formatSettings().DateSeparator = QLatin1Char('.');
    formatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    EXPECT_EQ(DateToStr(EncodeDate(1974, 12, 5)), QStringLiteral("05.12.1974"));
    EXPECT_EQ(StrToDate(QStringLiteral("15.12.1974")), 27378);
    EXPECT_EQ(StrToDate(QStringLiteral("5.1.2000")), EncodeDate(2000, 1, 5));
    // A two-digit year is read against the fake clock, so with now in 2024 the year 74 is expected
    // as 2074.
    testing_support::fake().now = EncodeDate(2024, 5, 10);
    EXPECT_EQ(StrToDate(QStringLiteral("15.12.74")), EncodeDate(2074, 12, 15));
    for (const char* bad : {"31.02.2000", "15-12-1974", "15.12.", "", "aa.bb.cccc", "15.12.1974x", "1.1.12345"})
        EXPECT_THROW(StrToDate(QString::fromLatin1(bad)), EConvertError) << bad;
    formatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    formatSettings().DateSeparator = QLatin1Char('/');
    EXPECT_EQ(StrToDate(QStringLiteral("12/15/1974")), 27378);
    // FormatDate uses the pattern it is given, not the M/d/yyyy short format set just above.
    EXPECT_EQ(FormatDate(QStringLiteral("dd.MM.yyyy"), 27378), QStringLiteral("15.12.1974"));
}

TEST(Dates, TodayComesFromTheClock) {
    testing_support::fake().now = 45422.75;
    // Date keeps only the whole day, so 45422.75 gives 45422.
    EXPECT_EQ(Date(), 45422);
    EXPECT_EQ(Now(), 45422.75);
}

TEST(Dates, PolishNamesAreTheNominativeForms) {
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pl_PL.UTF-8"));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("names")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    // The peer prints 12 month names and then 7 day names from Sunday, 19 in all, so index 12 is
    // Sunday.
    const QStringList names = QString::fromUtf8(peer.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    ASSERT_EQ(names.size(), 19);
    EXPECT_EQ(names[0], QStringLiteral("styczeń"));
    EXPECT_EQ(names[11], QStringLiteral("grudzień"));
    EXPECT_EQ(names[12], QStringLiteral("niedziela"));
    EXPECT_EQ(names[18], QStringLiteral("sobota"));
}

// With no locale configured the names are Polish; a real locale is kept.
TEST(Dates, NamesUnderNoLocaleArePolishAndARealLocaleIsKept) {
    struct Case {
        const char* variable;
        const char* value;
        const char* january;
        const char* sunday;
    } cases[] = {
        {"LC_ALL", "C", "styczeń", "niedziela"},        {"LC_ALL", "POSIX", "styczeń", "niedziela"},
        {"LC_ALL", "C.UTF-8", "styczeń", "niedziela"},  {nullptr, nullptr, "styczeń", "niedziela"},
        {"LC_ALL", "en_GB.UTF-8", "January", "Sunday"}, {"LC_ALL", "de_DE.UTF-8", "Januar", "Sonntag"},
    };
    for (const Case& c : cases) {
        QProcess peer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every locale variable is cleared first, so only the case's own variable applies, and the
        // nullptr case runs with none.
        for (const char* v : {"LC_ALL", "LANG", "LANGUAGE", "LC_TIME", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(v));
        if (c.variable) env.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
        peer.setProcessEnvironment(env);
        peer.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("names")});
        ASSERT_TRUE(peer.waitForFinished(30000));
        const QStringList names = QString::fromUtf8(peer.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
        ASSERT_EQ(names.size(), 19) << (c.value ? c.value : "none");
        EXPECT_EQ(names[0], QString::fromUtf8(c.january)) << (c.value ? c.value : "none");
        EXPECT_EQ(names[12], QString::fromUtf8(c.sunday)) << (c.value ? c.value : "none");
    }
}
