#pragma once

#include <qwt_scale_engine.h>

// Scale engine of an axis of seconds since 1970-01-01 00:00 UTC: major ticks
// fall on the starts of local calendar units, a step chosen by the span among
// minutes (1, 2, 5, 10, 15, 30), hours (1, 2, 3, 6, 12), days (1, 2), weeks
// (Mondays), months (1, 2, 3, 6) and years (1, 2, 5, 10, 20, 50, 100): the
// finest step that gives no more than the maximum number of major intervals,
// or, when its units start fewer than twice in the span, the coarsest finer
// step whose units start at least twice. Minor ticks fall on a finer unit.
// Outside 1970 .. 2106, or for spans shorter than two minutes, the ticks are
// those of the linear engine.
class velorinTimeScaleEngine : public QwtLinearScaleEngine
{
public:
    velorinTimeScaleEngine();
    ~velorinTimeScaleEngine() override;

    QwtScaleDiv divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps,
                            double stepSize = 0.0) const override;
};
