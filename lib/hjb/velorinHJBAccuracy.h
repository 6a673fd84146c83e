#pragma once

#include <QString>

// How far the figures of an HJB run may stand from the model's, estimated
// from the run's inputs before it: the emission step's error, which adds up
// along the emissions of the run, and the time step's where a growth of the
// rows sets it. k = gamma tau is the exponent of the terminal value
// exp(k e+), x = k dx.
class velorinHJBAccuracy
{
public:
    // The relative error a run is told of beyond.
    static constexpr double bound = 0.05;

    // A relative error as a percentage: two digits, none after the point
    // from 10 % on.
    static QString percent(double error);
    // How far an error of ln V puts V: a percentage, or a factor once V is
    // twice what it should be (or half).
    static QString ofValue(double logError);

    // How far the forward difference of exp(k e) over the step stands above
    // its derivative: (e^x - 1) / x - 1; 0 for x not positive.
    static double overstatement(double x);

    // How far the interior rows lower the slope of ln V along the emission
    // once settled next to the upper row, which keeps the exact derivative:
    // each row then stands e^x / (1 + x) above the next one's share, the
    // slope being ln(1 + x) / dx for k; 1 - ln(1 + x) / x.
    static double settledOverstatement(double x);

    // The error in ln V the interior rows leave at the emissions' lower end
    // over a horizon in hours: it grows by k E times the overstatement an
    // hour, E the plants' largest emission rate, and settles at k times the
    // positive part of the grid times the settled overstatement, which it
    // stays within (the whole of it for a horizon not positive, which stands
    // for one not known). 0 when the grid ends at or below 0 or no plant
    // emits.
    static double emissionLogError(double k, double dx, double emissionRate, double hours, double low,
                                   double high);
    // The relative error of an indifference price, the understated slope of
    // ln V: growing by E / dx times the overstatement an hour, settling at
    // the settled overstatement. 0 when no plant emits.
    static double emissionPriceError(double k, double dx, double emissionRate, double hours);
    // The fewest emission points over [low, high] that keep both errors
    // within the bound.
    static double emissionPointsWithin(double k, double low, double high, double emissionRate, double hours);

    // The error in ln V that n steps of h leave where the rows grow by G an
    // hour: a theta step multiplies by (1 + theta h G) / (1 - (1 - theta) h G)
    // where the growth is e^{h G}. Positive when the value comes out too
    // high; infinite when the implicit part does not hold the growth.
    static double growthLogError(double theta, double step, double growth, double steps);
    // The fewest steps over the duration whose error stays within
    // ln(1 + bound); infinity beyond the most steps a run can take.
    static double stepsWithin(double duration, double theta, double growth);
};
