#include "velorinReferencePeriod.h"
#include "velorinTimeZone.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>

#include <memory>

namespace {

QString text(const QDate &date)
{
    return velorinWallClock::dateText(date);
}

void setPeriod(velorinReferencePeriod &p, const QString &startDate, const QString &startHour, const QString &endDate,
               const QString &endHour, const QString &unit)
{
    p.setStartDate(startDate);
    p.setStartHour(startHour);
    p.setEndDate(endDate);
    p.setEndHour(endHour);
    p.setUnitOfTime(unit);
}

const double invalidHours = 4294967295.0 / 3600.0;

} // namespace

TEST(ReferencePeriod, UnitScales)
{
    struct Case { const char *unit; double scale; };
    const Case cases[] = {{"Hour", 1.0},
                          {"Day", 0.041666666666666664},
                          {"Week", 0.005956330707762557},
                          {"Month", 0.0013698630136986301},
                          {"Year", 0.00011415525114155251},
                          {"hour", 0.00011415525114155251},
                          {"", 0.00011415525114155251}};
    velorinReferencePeriod p;
    for (const Case &c : cases) {
        p.setUnitOfTime(c.unit);
        EXPECT_DOUBLE_EQ(p.scaleHour(), c.scale) << c.unit;
    }
}

TEST(ReferencePeriod, HourCounts)
{
    const QDate day(2000, 3, 26);
    struct Case {
        const char *zone;
        QString startDate, startHour, endDate, endHour;
        double minimum, duration;
    };
    const double day2000 = 10957.0 * 24.0 + 85.0 * 24.0; // 2000-03-26 00:00 UTC in hours
    const Case cases[] = {
        {"UTC", text(day), "00:00:00", text(day.addDays(1)), "00:00:00", day2000, 24.0},
        {"UTC", text(day), "06:30:00", text(day), "18:00:00", day2000 + 6.5, 11.5},
        {"UTC", text(day.addDays(1)), "00:00:00", text(day), "00:00:00", day2000 + 24.0, -24.0},
        {"UTC", text(day), "not an hour", text(day), "01:00:00", day2000, 1.0},
        {"UTC", "Sun Mar 26", "00:00:00", text(day), "00:00:00", invalidHours, day2000 - invalidHours},
        {"UTC", text(QDate(1969, 12, 31)), "00:00:00", text(day), "00:00:00", invalidHours, day2000 - invalidHours},
        // Wall-clock times: the same counts in every zone, and 24 hours on the
        // days of daylight-saving changes.
        {"Europe/Paris", text(day), "00:00:00", text(day.addDays(1)), "00:00:00", day2000, 24.0},
        {"Europe/Paris", text(QDate(2000, 10, 29)), "00:00:00", text(QDate(2000, 10, 30)), "00:00:00",
         day2000 + 217 * 24.0, 24.0},
        {"America/New_York", text(day), "06:30:00", text(day), "18:00:00", day2000 + 6.5, 11.5},
        {"Asia/Tokyo", text(QDate(1970, 1, 1)), "00:00:00", text(QDate(1970, 1, 2)), "00:00:00", 0.0, 24.0},
    };
    for (const Case &c : cases) {
        const velorinTimeZone zone(c.zone);
        velorinReferencePeriod p;
        setPeriod(p, c.startDate, c.startHour, c.endDate, c.endHour, "Hour");
        EXPECT_DOUBLE_EQ(p.timeMinimum(), c.minimum) << qPrintable(c.startDate) << " " << c.zone;
        EXPECT_DOUBLE_EQ(p.duration(), c.duration) << qPrintable(c.startDate) << " " << c.zone;
        EXPECT_DOUBLE_EQ(p.timeMaximum(), c.minimum + c.duration) << qPrintable(c.startDate) << " " << c.zone;
    }
}

TEST(ReferencePeriod, EnglishNamesWhateverTheSystemLocale)
{
    // The form written, in Qt's text form with the C locale's names.
    EXPECT_EQ(velorinWallClock::dateText(QDate(2000, 1, 1)), "Sat Jan 1 2000");
    EXPECT_EQ(velorinWallClock::dateText(QDate(2025, 12, 31)), "Wed Dec 31 2025");
    EXPECT_EQ(velorinWallClock::hourText(QTime(7, 5)), "07:05:00");
    velorinReferencePeriod p;
    p.setStartDate("Sat Jan 1 2000");
    EXPECT_DOUBLE_EQ(p.timeMinimum(), 10957.0 * 24.0);
    // Earlier versions wrote the names of the desktop's locale: read on any desktop.
    p.setStartDate("sam. janv. 1 2000");
    EXPECT_DOUBLE_EQ(p.timeMinimum(), 10957.0 * 24.0);
    p.setStartDate("sam. jnv. 1 2000");
    EXPECT_DOUBLE_EQ(p.timeMinimum(), invalidHours);
}

// Dates as earlier versions wrote them on desktops of other locales are read
// whatever the locale of this one; what cannot be read is named.
TEST(WallClock, EarlierDatesInTheNamesOfAnyLocale)
{
    struct Case
    {
        const char *text;
        QDate date;
        const char *unread;
    };
    const Case cases[] = {
        {"Wed Jan 1 2025", QDate(2025, 1, 1), ""},
        // English names with a day name that fits no locale: the month
        // every locale naming it "Jan" gives.
        {"Mon Jan 1 2025", QDate(2025, 1, 1), ""},
        {"Mi. Jan. 1 2025", QDate(2025, 1, 1), ""},
        {"sam. janv. 1 2000", QDate(2000, 1, 1), ""},
        {"mer. déc. 31 2025", QDate(2025, 12, 31), ""},
        // "lis" is November in Polish, October in Croatian: the day name
        // tells which (5 Nov 2025 is a Wednesday, 5 Oct 2025 a Sunday).
        {"śr. lis 5 2025", QDate(2025, 11, 5), ""},
        {"ned lis 5 2025", QDate(2025, 10, 5), ""},
        // Names holding blanks (Vietnamese).
        {"Th 4 thg 1 1 2025", QDate(2025, 1, 1), ""},
        // A day name of no locale with a month that every locale naming it
        // gives to January.
        {"Do. Jan. 1 2025", QDate(2025, 1, 1), ""},
        {"Mi. Jnx. 1 2025", QDate(), "the month \"Jnx.\" is the short month name of no locale"},
        {"Mi. Jan. 32 2025", QDate(), "the day \"32\" is no day of Jan 2025"},
        {"Sat Feb 29 2025", QDate(), "the day \"29\" is no day of Feb 2025"},
        {"Th 4 thg 2 30 2025", QDate(), "the day \"30\" is no day of Feb 2025"},
        {"Mi. Jan. x 2025", QDate(), "the day \"x\" is no day of a month"},
        {"Mi. Jan. 0 2025", QDate(), "the day \"0\" is no day of a month"},
        {"Mi. Jan. 1 MMXXV", QDate(), "the year \"MMXXV\" is no year"},
        {"Jan 1 2025", QDate(), "it is not a day name, a month, a day and a year separated by blanks"},
        {"", QDate(), "it is not a day name, a month, a day and a year separated by blanks"},
    };
    for (const Case &c : cases) {
        QString unread = "unchanged";
        EXPECT_EQ(velorinWallClock::date(QString::fromUtf8(c.text), &unread), c.date) << c.text;
        EXPECT_EQ(unread, c.date.isValid() ? "unchanged" : QString::fromUtf8(c.unread)) << c.text;
    }
}

// Teso's short month names include English ones for other months ("Mar"
// is May): a date an earlier version wrote on a Teso desktop is read in
// Teso, as its day name asks, on any desktop, every day of a year.
TEST(WallClock, EnglishMonthNamesOfAnotherLocaleAreReadByTheirDayName)
{
    const QLocale teso(QLocale::Teso, QLocale::Uganda);
    ASSERT_EQ(teso.toString(QDate(2024, 5, 1), "ddd MMM d yyyy"), "Uni Mar 1 2024");
    EXPECT_EQ(velorinWallClock::date("Uni Mar 1 2024"), QDate(2024, 5, 1));
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        const QString text = teso.toString(day, "ddd MMM d yyyy");
        EXPECT_EQ(velorinWallClock::date(text), day) << text.toStdString();
    }
}

// A month name that locales give to different months, with a day name that
// fits none of them, is named; unless this desktop's locale names the month.
TEST(WallClock, AMonthOfSeveralMonthsNeedsItsDayName)
{
    // "Kwa" is January in Teso, March in Makhuwa-Meetto.
    bool named = false;
    for (int month = 1; month <= 12; ++month)
        named = named || QLocale::system().monthName(month, QLocale::ShortFormat) == "Kwa"
                || QLocale::system().standaloneMonthName(month, QLocale::ShortFormat) == "Kwa";
    if (named)
        GTEST_SKIP() << "this desktop's locale names the month";
    QString unread;
    EXPECT_EQ(velorinWallClock::date("Xyz Kwa 1 2025", &unread), QDate());
    EXPECT_EQ(unread, "the month \"Kwa\" names different months in different locales, and the day name \"Xyz\" "
                      "fits none of them");
}

TEST(ReferencePeriod, UnitAloneAndCopies)
{
    velorinReferencePeriod p;
    setPeriod(p, "Sat Jan 1 2000", "00:00:00", "Sun Jan 2 2000", "12:00:00", "Hour");
    const double minimum = p.timeMinimum();
    p.setUnitOfTime("Day");
    EXPECT_DOUBLE_EQ(p.timeMinimum(), minimum);
    EXPECT_DOUBLE_EQ(p.duration(), 36.0);
    EXPECT_DOUBLE_EQ(p.scaleHour(), 1.0 / 24.0);

    velorinReferencePeriod copy(p);
    velorinReferencePeriod assigned;
    assigned = p;
    assigned = assigned;
    std::unique_ptr<jnxAbstractObject> cloned(p.clone());
    const velorinReferencePeriod *clone = qobject_cast<velorinReferencePeriod *>(cloned.get());
    ASSERT_NE(clone, nullptr);
    const velorinReferencePeriod *copies[] = {&copy, &assigned, clone};
    for (const velorinReferencePeriod *q : copies) {
        EXPECT_DOUBLE_EQ(q->timeMinimum(), p.timeMinimum());
        EXPECT_DOUBLE_EQ(q->timeMaximum(), p.timeMaximum());
        EXPECT_DOUBLE_EQ(q->duration(), p.duration());
        EXPECT_DOUBLE_EQ(q->scaleHour(), p.scaleHour());
        EXPECT_EQ(q->identifier(), "velorinReferencePeriod");
    }
    // The copy recomputes from the dates it carries.
    copy.setEndHour("00:00:00");
    EXPECT_DOUBLE_EQ(copy.duration(), 24.0);
    EXPECT_DOUBLE_EQ(p.duration(), 36.0);
    EXPECT_TRUE(p == p);
}
