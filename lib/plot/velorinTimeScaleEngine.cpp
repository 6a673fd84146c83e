/*
 * Places axis ticks on calendar boundaries instead of round numbers of seconds. divideScale()
 * picks a step from an ordered table by nominal length, then calendarTicks() walks real dates to
 * find where that step's units start, since months and years vary in length. If too few starts
 * fall in the span it moves back to finer steps, and the step it ends on also decides the minor
 * ticks. Ranges it does not handle go to the linear engine.
 */
#include "velorinTimeScaleEngine.h"

#include <qwt_scale_div.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// Runs from fine to coarse, and its values index the table in nominalSeconds(), so both must keep
// the same order.
enum Unit { Minute, Hour, Day, Week, Month, Year };

struct Step
{
    Unit unit;
    int count;
};

// Nominal lengths in seconds, for choosing a step.
double nominalSeconds(const Step &step)
{
    static const double seconds[] = {60.0, 3600.0, 86400.0, 7 * 86400.0, 30.44 * 86400.0, 365.25 * 86400.0};
    return seconds[step.unit] * step.count;
}

// Ascending in nominal length: divideScale() searches upward for the first step that fits and
// downward for a finer one. Minute and hour counts divide a day evenly, because calendarTicks()
// restarts them at each midnight.
const Step steps[] = {{Minute, 1}, {Minute, 2}, {Minute, 5}, {Minute, 10}, {Minute, 15}, {Minute, 30},
                      {Hour, 1},   {Hour, 2},   {Hour, 3},   {Hour, 6},    {Hour, 12},   {Day, 1},
                      {Day, 2},    {Week, 1},   {Month, 1},  {Month, 2},   {Month, 3},   {Month, 6},
                      {Year, 1},   {Year, 2},   {Year, 5},   {Year, 10},   {Year, 20},   {Year, 50},
                      {Year, 100}};
const int stepCount = int(sizeof(steps) / sizeof(steps[0]));

// The finer step whose ticks subdivide a major step; count 0 when none.
Step minorStep(const Step &major)
{
    switch (major.unit) {
    case Minute:
        // A count of 0 means no minor ticks, as calendarTicks() then returns an empty list.
        // Quarter hours divide into 5 minutes, the other multiples into single minutes.
        return {Minute, major.count == 1 ? 0 : major.count == 15 ? 5 : 1};
    case Hour:
        return {Hour, major.count > 1 ? 1 : 0};
    case Day:
        return major.count > 1 ? Step{Day, 1} : Step{Hour, 6};
    case Week:
        return {Day, 1};
    case Month:
        return {Month, major.count > 1 ? 1 : 0};
    case Year:
        if (major.count == 1)
            return {Month, 1};
        return {Year, major.count <= 10 ? 1 : 0};
    }
    return {Hour, 0};
}

// Seconds of a wall-clock date and time, counted as if it were UTC.
double wallClockSeconds(const QDate &date, const QTime &time)
{
    return double(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch());
}

// The starts of the step's units within low .. high, ascending.
QList<double> calendarTicks(double low, double high, const Step &step)
{
    QList<double> ticks;
    if (step.count <= 0)
        return ticks;
    // Rounded outward to whole seconds so that no day touching the range is missed; keep() then
    // drops what falls outside, both bounds included.
    const QDate first = QDateTime::fromSecsSinceEpoch(qint64(std::floor(low)), Qt::UTC).date();
    const QDate last = QDateTime::fromSecsSinceEpoch(qint64(std::ceil(high)), Qt::UTC).date();
    auto keep = [&](const QDate &date, const QTime &time) {
        const double seconds = wallClockSeconds(date, time);
        if (seconds >= low && seconds <= high)
            ticks << seconds;
    };
    switch (step.unit) {
    case Minute:
        for (QDate date = first; date <= last; date = date.addDays(1))
            for (int minute = 0; minute < 24 * 60; minute += step.count)
                keep(date, QTime(minute / 60, minute % 60));
        break;
    case Hour:
        for (QDate date = first; date <= last; date = date.addDays(1))
            for (int hour = 0; hour < 24; hour += step.count)
                keep(date, QTime(hour, 0));
        break;
    case Day:
        for (QDate date = first; date <= last; date = date.addDays(1))
            if (date.toJulianDay() % step.count == 0)
                keep(date, QTime(0, 0));
        break;
    case Week:
        for (QDate date = first; date <= last; date = date.addDays(1))
            if (date.dayOfWeek() == Qt::Monday)
                keep(date, QTime(0, 0));
        break;
    case Month:
        // Begins on the first of the month, which may lie before low and is then dropped by
        // keep(). A count of 3 gives January, April, July and October.
        for (QDate date(first.year(), first.month(), 1); date <= last; date = date.addMonths(1))
            if ((date.month() - 1) % step.count == 0)
                keep(date, QTime(0, 0));
        break;
    case Year:
        for (int year = first.year(); year <= last.year(); ++year)
            if (year % step.count == 0)
                keep(QDate(year, 1, 1), QTime(0, 0));
        break;
    }
    return ticks;
}

} // namespace

velorinTimeScaleEngine::velorinTimeScaleEngine() = default;

velorinTimeScaleEngine::~velorinTimeScaleEngine() = default;

QwtScaleDiv velorinTimeScaleEngine::divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps,
                                                double stepSize) const
{
    const double low = std::min(x1, x2);
    const double high = std::max(x1, x2);
    const double span = high - low;
    const int most = std::max(maxMajorSteps, 1);
    // The negated comparisons also send NaN to the linear engine. The upper bound is the 32-bit
    // range at which velorinTimeScaleDraw wraps its values.
    if (!(low >= 0.0) || !(high < 4294967296.0) || span < 2 * 60.0)
        return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, stepSize);

    // The finest step within the most intervals; when its units start fewer
    // than twice in the span, the coarsest finer step whose units do.
    int chosen = 0;
    // With a span of 86400 and at most 8 intervals, 2 hours gives 12 and is passed over, 3 hours
    // gives exactly 8 and is chosen.
    while (chosen < stepCount && span / nominalSeconds(steps[chosen]) > most)
        ++chosen;
    if (chosen == stepCount)
        return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, stepSize);
    QList<double> majors = calendarTicks(low, high, steps[chosen]);
    // From 8 to 18 January 2025 with at most 1 interval, the month step is chosen but has no start
    // there, and the week step has only Monday 13, so the 2-day step is used. A span of two
    // minutes or more holds at least two minute starts, so the search ends there at the latest.
    // chosen must follow along, as the minor ticks depend on it.
    while (majors.size() < 2 && chosen > 0)
        majors = calendarTicks(low, high, steps[--chosen]);
    if (majors.size() < 2)
        return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, stepSize);

    QList<double> minors;
    if (maxMinorSteps > 0)
        for (double tick : calendarTicks(low, high, minorStep(steps[chosen])))
            if (!majors.contains(tick))
                minors << tick;
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    ticks[QwtScaleDiv::MinorTick] = minors;
    ticks[QwtScaleDiv::MajorTick] = majors;
    // Takes x1 and x2 in the caller's order, not low and high, so an inverted axis stays inverted.
    return QwtScaleDiv(x1, x2, ticks);
}
