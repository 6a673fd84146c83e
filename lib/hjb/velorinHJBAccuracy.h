#pragma once

#include <QString>

// How far the figures of an HJB run stand from the model's.
//
// Measured after the run: a companion run on a coarser grid and fewer steps
// is compared with it (measured()), the difference scaled by Richardson's
// rule for the orders of the scheme (richardsonDivisor()). This is what a
// run is told of.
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
        double logEmission = 0.0;
        double logSpot = 0.0;
        double priceError = 0.0;
        double priceEmission = 0.0;
        double priceSpot = 0.0;
    };
    // The run against its companion on the same spot grid and a coarser
    // emission grid over the same range: ln V compared at the companion's
    // emissions (the run's ln V linear between its points), the prices (the
    // slope of ln V along the emission) over each interval of the
    // companion's grid, relative to the largest of the run's price, a
    // thousandth of its largest price and slopeFloor. Each difference,
    // companion less run, is divided by divisor.
    static Measured measured(const Surface &run, const Surface &companion, double divisor, double slopeFloor);
    // What the companion's error stands above the run's, as a multiple of the
    // run's: with errors a dx + b dt^q, the emission step spaceRatio times and
    // the time step timeRatio times the run's, the smaller of spaceRatio - 1
    // and timeRatio^q - 1, q = 2 at theta 1/2 and 1 at any other theta;
    // spaceRatio - 1 alone when the time step is the run's.
    static double richardsonDivisor(double spaceRatio, double timeRatio, double theta);
    // The factor by which the emission and time steps would have to shrink
    // (to the power of their order) to bring the measured errors to 70 % of
    // the bound; 1 when they are within it.
    static double refinement(const Measured &measured);

    // The error in ln V that n steps of h leave where the rows grow by G an
    // hour: a theta step multiplies by (1 + theta h G) / (1 - (1 - theta) h G)
    // where the growth is e^{h G}. Positive when the value comes out too
    // high; infinite when the implicit part does not hold the growth.
    static double growthLogError(double theta, double step, double growth, double steps);
    // The fewest steps over the duration whose error stays within
    // ln(1 + bound); infinity beyond the most steps a run can take.
    static double stepsWithin(double duration, double theta, double growth);
};
