#pragma once

#include <QString>

// How far the figures of an HJB run stand from the model's.
//
// Measured after the run: a companion run on a coarser grid and fewer steps
// is compared with it (measured()). This is what a run is told of.
//
// Estimated from the run's inputs before it, to advise a count of time
// steps: the time step's error where a growth of the rows sets it.
class velorinHJBAccuracy
{
public:
    // The relative error a run is told of beyond.
    static constexpr double bound = 0.05;
    // The factor beyond which an error not finite is told: "more than" it.
    static constexpr double largestFactor = 10.0;

    // A relative error as a percentage of at most three significant figures.
    static QString percent(double error);
    // How far an error of ln V puts V: a percentage, or a factor once V is
    // twice what it should be (or half); "more than 10 times" for an error
    // not finite.
    static QString ofValue(double logError);

    // Values of a run at its end on an emission x spot grid, point (i, j) at
    // nx j + i; the emissions increasing.
    struct Surface
    {
        const double *values;
        const double *emissions;
        int nx;
        const double *spots;
        int ny;
    };
    // The error a run is estimated to have, signed: positive where its
    // figure is too high; infinite where the companion holds no figure to
    // compare. Each comes with the grid point where it is largest, and of
    // the prices, the middle of the emission interval.
    struct Measured
    {
        double logError = 0.0;
        // The time steps' part of logError.
        double logTimeError = 0.0;
        double logEmission = 0.0;
        double logSpot = 0.0;
        double priceError = 0.0;
        double priceEmission = 0.0;
        double priceSpot = 0.0;
    };
    // How the companion was run beside the run: theta, the numbers of time
    // steps over the same period, the companion's emission step over the
    // run's, and k of the terminal value exp(k e+) both start from.
    struct Steps
    {
        double theta;
        long long run;
        long long companion;
        double spaceRatio;
        double k;
    };
    // The run against its companion on the same spot grid and a coarser
    // emission grid over the same range, at the companion's emissions (the
    // run's ln V linear between its points). The difference of ln V,
    // companion less run, is the sum of the emission step's part, which
    // grows with the step (order 1), and the time step's. At the upper
    // emission row, which takes the tax's derivative rather than a
    // difference, it is the time step's alone, and taken as that part along
    // its row of spots. The run's time error is that part divided by the
    // excess of the companion's steps, (run / companion steps)^q - 1, q = 2
    // at theta 1/2 and 1 otherwise (Richardson); where a constant rate of
    // ln V over the run's change (stepLogError(), the companion's by
    // stepLogErrorAt()) is borne out (the part at least half the rate's
    // predicted excess, of its sign), the geometric mean of that and of the
    // rate's ratio of error to excess times the part; the rate's error
    // alone at the same steps. The rest of the difference is divided by
    // spaceRatio - 1 (Richardson); the run's error is the sum of both.
    // Its prices' error is the slope of the difference over each interval
    // of the companion's grid, divided by spaceRatio - 1, relative to the
    // largest of the run's price there, a thousandth of its largest price
    // and slopeFloor (prices as slopes of ln V).
    static Measured measured(const Surface &run, const Surface &companion, const Steps &steps, double slopeFloor);
    // The error in ln V that n theta steps leave where ln V changes by change
    // over them at a constant rate g: each step multiplies V by (1 + theta
    // z) / (1 - (1 - theta) z), z = g h, where e^z is exact; positive when
    // V comes out too high.
    static double stepLogError(double theta, double change, double steps);
    // The same error at companionSteps steps of ratio times the step;
    // not a number where those steps do not hold the rate.
    static double stepLogErrorAt(double theta, double change, double steps, double ratio, double companionSteps);
    // The factors by which the emission step and the time step (to the power
    // of its order) would have to shrink to bring the measured errors to
    // 60 % of the bound; 1 for a step that need not. Each part of ln V's
    // error is given half that aim or, where the other needs less, the rest
    // of it; the prices' error, of which the time steps may have a share
    // the slopes cannot tell apart, asks both.
    static double spaceRefinement(const Measured &measured);
    static double timeRefinement(const Measured &measured);
    // The emission points and time steps those factors ask of a run of
    // points and steps: each step shrunk by its factor to the power of one
    // over its order (the time step's 2 at theta 1/2); infinite where the
    // error is not finite.
    static double advisedPoints(long long points, const Measured &measured);
    static double advisedSteps(long long steps, double theta, const Measured &measured);

    // The error in ln V that n steps of h leave where the rows grow by G an
    // hour: a theta step multiplies by (1 + theta h G) / (1 - (1 - theta) h G)
    // where the growth is e^{h G}. Positive when the value comes out too
    // high; infinite when the implicit part does not hold the growth.
    static double growthLogError(double theta, double step, double growth, double steps);
    // The fewest steps over the duration whose error stays within
    // ln(1 + bound); infinity beyond the most steps a run can take.
    static double stepsWithin(double duration, double theta, double growth);
};
