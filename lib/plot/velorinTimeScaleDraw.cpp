/*
 * Turns axis values into calendar labels. The level of detail belongs to the whole scale, not to
 * one value: label() asks unit(), which reads the major ticks of the current scale division, so
 * the text for a value can change when the ticks do. Calendar fields come from wallClockTime(),
 * which reads them in UTC.
 */
#include "velorinTimeScaleDraw.h"

#include <qwt_scale_div.h>

#include <QLocale>

#include <cmath>

velorinTimeScaleDraw::velorinTimeScaleDraw()
{
    setLabelRotation(-60.0);
    setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSpacing(5);
}

velorinTimeScaleDraw::~velorinTimeScaleDraw() = default;

QDateTime velorinTimeScaleDraw::wallClockTime(double value)
{
    const double span = 4294967296.0;
    double wrapped = std::isfinite(value) ? std::fmod(std::trunc(value), span) : 0.0;
    // std::fmod keeps the sign of its first operand, so -1 is moved up to 4294967295, within what
    // quint32 holds.
    if (wrapped < 0.0)
        wrapped += span;
    return QDateTime::fromSecsSinceEpoch(static_cast<quint32>(wrapped), Qt::UTC);
}

velorinTimeScaleDraw::Unit velorinTimeScaleDraw::unit() const
{
    const QList<double> ticks = scaleDiv().ticks(QwtScaleDiv::MajorTick);
    if (ticks.isEmpty())
        return Day;
    // Unit runs from coarse to fine, so std::max keeps the finest start needed: ticks on 1 Jan and
    // 1 Feb give Month.
    Unit coarsest = Year;
    for (double tick : ticks) {
        const QDateTime at = wallClockTime(tick);
        Unit unit = Time;
        if (at.time() == QTime(0, 0))
            unit = at.date().day() != 1 ? Day : at.date().month() != 1 ? Month : Year;
        coarsest = std::max(coarsest, unit);
    }
    return coarsest;
}

bool velorinTimeScaleDraw::opensYear(double value) const
{
    const int year = wallClockTime(value).date().year();
    // Strictly below, so the tick being labelled does not rule itself out.
    for (double tick : scaleDiv().ticks(QwtScaleDiv::MajorTick))
        if (tick < value && wallClockTime(tick).date().year() == year)
            return false;
    return true;
}

QwtText velorinTimeScaleDraw::label(double value) const
{
    const QDateTime at = wallClockTime(value);
    const QDate date = at.date();
    const QString month = QLocale::system().monthName(date.month(), QLocale::ShortFormat);
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    switch (unit()) {
    case Year:
        return QwtText(year);
    case Month:
        return QwtText(month + QLatin1Char(' ') + year);
    case Day:
        return QwtText(QStringLiteral("%1 %2 %3").arg(date.day()).arg(month, year));
    case Time:
        break;
    }
    const QString day = QStringLiteral("%1 %2").arg(date.day()).arg(month);
    const QString time = at.time().toString(QStringLiteral("HH:mm"));
    if (opensYear(value))
        return QwtText(QStringLiteral("%1 %2 %3").arg(day, year, time));
    return QwtText(day + QLatin1Char(' ') + time);
}
