#pragma once

#include <qwt_scale_draw.h>

// Scale draw of an axis of seconds since 1970-01-01 00:00 UTC: labels are
// the dates of those seconds in UTC, with the system locale's month names,
// such as "5 Jan 2013", rotated by -60 degrees.
class velorinTimeScaleDraw : public QwtScaleDraw
{
public:
    velorinTimeScaleDraw();
    ~velorinTimeScaleDraw() override;

    QwtText label(double value) const override;
};
