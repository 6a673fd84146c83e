#pragma once

#include <qwt_scale_draw.h>

#include <QDateTime>

// Scale draw of an axis of seconds since 1970-01-01 00:00 UTC, rotated by
// -60 degrees, whose labels name the calendar unit that all the major ticks
// start (velorinTimeScaleEngine puts them there): "2025" for years,
// "Jan 2025" for months, "6 Jan 2025" for days and weeks, "6 Jan 06:00"
// otherwise, "6 Jan 2025 06:00" on the first label and on the first label of
// each new year. The seconds count wall-clock time as if it were UTC, so the
// labels are the same in every time zone; month names are those of the
// system locale.
class velorinTimeScaleDraw : public QwtScaleDraw
{
public:
    enum Unit { Year, Month, Day, Time };

    velorinTimeScaleDraw();
    ~velorinTimeScaleDraw() override;

    QwtText label(double value) const override;

    // The coarsest unit whose starts hold every major tick of the scale
    // (Day when there is none).
    Unit unit() const;

    // The wall-clock time of a label's value: the value truncated toward zero
    // and wrapped to 32 bits, read as unsigned seconds; non-finite values
    // give 0.
    static QDateTime wallClockTime(double value);

private:
    // True when no major tick before value falls in its year.
    bool opensYear(double value) const;
};
