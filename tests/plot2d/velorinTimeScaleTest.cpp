// Time axes: ticks on the starts of calendar units of the program's wall
// clock (seconds counted as if UTC), chosen by span, labelled by the unit
// they start, the same in time zones with odd offsets and daylight-saving
// changes (checked with the C library's UTC calendar).
#include "velorinPlotView.h"
#include "velorinTimeScaleDraw.h"
#include "velorinTimeScaleEngine.h"
#include "velorinTimeZone.h"

#include <gtest/gtest.h>

#include <qwt_plot.h>
#include <qwt_scale_div.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cstdlib>
#include <ctime>

namespace {

std::tm utcOf(double seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    gmtime_r(&t, &local);
    return local;
}

// Seconds of a wall-clock date and time through the C library.
double secondsOf(int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    return double(timegm(&local));
}

QString monthName(const std::tm &local)
{
    return QLocale::system().monthName(local.tm_mon + 1, QLocale::ShortFormat);
}

} // namespace

// Spans from six hours to ten years, starting at an odd time just before a
// spring daylight-saving change, in zones at UTC, -3:30 with
// daylight saving, +5:45, and +1 with daylight saving: the major ticks start
// the unit the span calls for, their labels name it, and the step leaves at
// most the maximum number of intervals.
TEST(TimeScale, TicksStartTheCalendarUnitTheirLabelsName)
{
    const char *zones[] = {"UTC0", "NST3:30NDT,M3.2.0,M11.1.0", "<+0545>-5:45", "CET-1CEST,M3.5.0,M10.5.0/3"};
    const struct
    {
        const char *name;
        double seconds;
        velorinTimeScaleDraw::Unit unit;
        int weekday; // the weekday of every tick, 0 for any
    } spans[] = {{"six hours", 6 * 3600.0, velorinTimeScaleDraw::Time, 0},
                 {"two days", 2 * 86400.0, velorinTimeScaleDraw::Time, 0},
                 {"a week", 7 * 86400.0, velorinTimeScaleDraw::Day, 0},
                 {"a month", 31 * 86400.0, velorinTimeScaleDraw::Day, 1},
                 {"a quarter", 92 * 86400.0, velorinTimeScaleDraw::Month, 0},
                 {"a year", 365 * 86400.0, velorinTimeScaleDraw::Month, 0},
                 {"ten years", 3653 * 86400.0, velorinTimeScaleDraw::Year, 0}};
    const int most = 8;
    for (const char *zone : zones) {
        const velorinTimeZone timeZone(zone);
        const double start = secondsOf(2025, 3, 28, 13, 17);
        for (const auto &span : spans) {
            SCOPED_TRACE(std::string(zone) + ", " + span.name);
            const double end = start + span.seconds;
            const QwtScaleDiv div = velorinTimeScaleEngine().divideScale(start, end, most, 5);
            EXPECT_DOUBLE_EQ(div.lowerBound(), start);
            EXPECT_DOUBLE_EQ(div.upperBound(), end);
            const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
            ASSERT_GE(ticks.size(), 2);
            EXPECT_LE(ticks.size(), most + 1);
            velorinTimeScaleDraw draw;
            draw.setScaleDiv(div);
            EXPECT_EQ(draw.unit(), span.unit);
            for (int i = 0; i < ticks.size(); ++i) {
                const double tick = ticks.at(i);
                EXPECT_GE(tick, start);
                EXPECT_LE(tick, end);
                if (i > 0)
                    EXPECT_GT(tick, ticks.at(i - 1));
                const std::tm local = utcOf(tick);
                const QString label = draw.label(tick).text();
                SCOPED_TRACE(label.toStdString());
                EXPECT_EQ(local.tm_sec, 0);
                EXPECT_EQ(local.tm_min, 0);
                const QString year = QString::number(local.tm_year + 1900);
                switch (span.unit) {
                case velorinTimeScaleDraw::Year:
                    EXPECT_EQ(local.tm_mon, 0);
                    EXPECT_EQ(label, year);
                    Q_FALLTHROUGH();
                case velorinTimeScaleDraw::Month:
                    EXPECT_EQ(local.tm_mday, 1);
                    if (span.unit == velorinTimeScaleDraw::Month)
                        EXPECT_EQ(label, monthName(local) + " " + year);
                    Q_FALLTHROUGH();
                case velorinTimeScaleDraw::Day:
                    EXPECT_EQ(local.tm_hour, 0);
                    if (span.unit == velorinTimeScaleDraw::Day)
                        EXPECT_EQ(label, QString("%1 %2 %3").arg(local.tm_mday).arg(monthName(local), year));
                    break;
                case velorinTimeScaleDraw::Time:
                    // The year on the first label and on the first of a new year.
                    EXPECT_EQ(label, QString("%1 %2%3 %4:00")
                                         .arg(local.tm_mday)
                                         .arg(monthName(local))
                                         .arg(i == 0 || utcOf(ticks.at(i - 1)).tm_year != local.tm_year
                                                  ? " " + year
                                                  : QString())
                                         .arg(local.tm_hour, 2, 10, QChar('0')));
                    break;
                }
                if (span.weekday)
                    EXPECT_EQ(local.tm_wday, span.weekday);
            }
            // No unit start is skipped between two ticks: consecutive ticks
            // are one step apart in calendar terms.
            if (span.unit == velorinTimeScaleDraw::Day && !span.weekday)
                for (int i = 1; i < ticks.size(); ++i)
                    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(ticks.at(i - 1)), Qt::UTC).date().daysTo(
                                  QDateTime::fromSecsSinceEpoch(qint64(ticks.at(i)), Qt::UTC).date()),
                              1);
            // Minor ticks fall between the bounds and never on a major one.
            for (double minor : div.ticks(QwtScaleDiv::MinorTick)) {
                EXPECT_GE(minor, start);
                EXPECT_LE(minor, end);
                EXPECT_FALSE(ticks.contains(minor));
            }
        }
    }
}

// Spans from an hour to a century, from the starts and ends a run meets
// (mid-year, at the turn of a year, on a leap day), under the default and
// a small maximum of intervals: at least two ticks, each with a label of its
// own, the year on the first label and on the first label of each new year.
TEST(TimeScale, EverySpanShowsTwoLabelsAndTheYear)
{
    const velorinTimeZone timeZone("EST5EDT,M3.2.0,M11.1.0");
    const struct
    {
        const char *name;
        double start;
        double end;
    } spans[] = {
        {"an hour", secondsOf(2025, 3, 9, 1, 30), secondsOf(2025, 3, 9, 2, 30)},
        {"an hour at the turn of a year", secondsOf(2024, 12, 31, 23, 30), secondsOf(2025, 1, 1, 0, 30)},
        {"five hours", secondsOf(2025, 6, 2, 7, 10), secondsOf(2025, 6, 2, 12, 10)},
        {"three days over new year", secondsOf(2024, 12, 30, 0, 0), secondsOf(2025, 1, 2, 0, 0)},
        {"a week", secondsOf(2024, 2, 26, 0, 0), secondsOf(2024, 3, 4, 0, 0)},
        {"eight weeks", secondsOf(2025, 1, 2, 0, 0), secondsOf(2025, 2, 28, 0, 0)},
        {"seven weeks, mid-month to mid-month", secondsOf(2025, 5, 10, 0, 0), secondsOf(2025, 6, 28, 0, 0)},
        {"a year from mid-year", secondsOf(2025, 7, 15, 0, 0), secondsOf(2026, 7, 14, 0, 0)},
        {"twenty months", secondsOf(2024, 5, 3, 0, 0), secondsOf(2026, 1, 3, 0, 0)},
        {"ten years", secondsOf(2020, 4, 1, 0, 0), secondsOf(2030, 4, 1, 0, 0)},
        {"a century", secondsOf(1999, 6, 1, 0, 0), secondsOf(2099, 6, 1, 0, 0)},
    };
    for (int most : {8, 3}) {
        for (const auto &span : spans) {
            SCOPED_TRACE(std::string(span.name) + ", at most " + std::to_string(most) + " intervals");
            const QwtScaleDiv div = velorinTimeScaleEngine().divideScale(span.start, span.end, most, 5);
            const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
            ASSERT_GE(ticks.size(), 2);
            velorinTimeScaleDraw draw;
            draw.setScaleDiv(div);
            QStringList labels;
            for (int i = 0; i < ticks.size(); ++i) {
                EXPECT_GE(ticks.at(i), span.start);
                EXPECT_LE(ticks.at(i), span.end);
                const QString label = draw.label(ticks.at(i)).text();
                SCOPED_TRACE(label.toStdString());
                EXPECT_FALSE(labels.contains(label));
                labels << label;
                const int year = utcOf(ticks.at(i)).tm_year;
                if (i == 0 || utcOf(ticks.at(i - 1)).tm_year != year) {
                    EXPECT_TRUE(label.contains(QString::number(year + 1900)));
                }
            }
        }
    }
}

// Outside the calendar, or under two minutes, the engine divides linearly;
// the plot's date axis takes the calendar engine, keeps it when set linear
// again, and its labels follow the ticks.
TEST(TimeScale, DateAxisOfAPlotDividesOnTheCalendar)
{
    const velorinTimeZone timeZone("UTC0");
    for (double start : {-86400.0 * 400, 1000.0}) {
        const double end = start < 0 ? start + 86400.0 * 100 : start + 90.0;
        const QwtScaleDiv linear = velorinTimeScaleEngine().divideScale(start, end, 8, 5);
        EXPECT_EQ(linear.ticks(QwtScaleDiv::MajorTick),
                  QwtLinearScaleEngine().divideScale(start, end, 8, 5).ticks(QwtScaleDiv::MajorTick));
    }

    velorinPlotView view;
    view.setAxisScaleDrawDateX();
    auto *plot = static_cast<QwtPlot *>(view.widget());
    for (velorinPlotView::Scale scale : {velorinPlotView::LinearScale, velorinPlotView::LogScale,
                                         velorinPlotView::LinearScale}) {
        view.setAxisScaleX(scale);
        view.setAxisScaleX(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch(),
                           QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
        plot->updateAxes();
        const bool calendar = dynamic_cast<const velorinTimeScaleEngine *>(plot->axisScaleEngine(QwtPlot::xBottom));
        EXPECT_EQ(calendar, scale == velorinPlotView::LinearScale);
    }
    const auto *draw = dynamic_cast<const velorinTimeScaleDraw *>(plot->axisScaleDraw(QwtPlot::xBottom));
    ASSERT_TRUE(draw);
    const QList<double> ticks = plot->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
    ASSERT_EQ(ticks.size(), 7);
    EXPECT_EQ(draw->label(ticks.first()).text(), QLocale::system().monthName(1, QLocale::ShortFormat) + " 2025");
    EXPECT_EQ(draw->label(ticks.last()).text(), QLocale::system().monthName(1, QLocale::ShortFormat) + " 2026");
}
