#include "HJBProcessSupport.h"

#include <velorinHJBAccuracy.h>
#include <velorinHJBSolve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

// The measured error of a run against the truth of a separable case: with
// no contract the plant runs where s > c + tau eps, whatever the emission,
// so V = exp(gamma tau e) Phi(t, s), Phi solving a problem in s alone. Phi
// is solved here apart from the program on the same spot grid (the
// companion refines the emission and the time, not the spot), by implicit
// steps at two counts extrapolated to a converged time. The run's error in
// ln V and in the prices (the slope of ln V, gamma tau exactly) is then
// known, and the estimate must stand within a factor 2 of it.
namespace {

const double kappa = 0.05, mu = 40.0, sigma = 3.0;
const double sLow = 0.0, sHigh = 150.0;
const double cost = 30.0, emissionRate = 0.9;
const char *const solver = "velorinSparseSystemSolverSparskitBGSTAB";

struct Case
{
    double gamma, tau, dx, hours, step, theta;
    int nx;
    // A contract of this production at this price, 0 for none.
    double otcProduction = 0.0, otcPrice = 0.0;
    // Spot prices on the grid.
    int ny = 11;
    // The plant's capacity.
    double capacity = 1.0;
};

std::string describe(const Case &c)
{
    std::ostringstream text;
    text << "gamma " << c.gamma << ", tau " << c.tau << ", gamma tau dx " << c.gamma * c.tau * c.dx << ", "
         << c.hours << " h in steps of " << c.step << " h, theta " << c.theta << ", " << c.nx << " emissions, contract "
         << c.otcProduction << " at " << c.otcPrice << ", " << c.ny << " spot prices, capacity " << c.capacity;
    return text.str();
}

MarketSettings settingsOf(const Case &c)
{
    MarketSettings m;
    m.kappa = kappa;
    m.mu = mu;
    m.sigma = sigma;
    m.plant = true;
    m.capacity = c.capacity;
    m.cost = cost;
    m.emissionFactor = emissionRate;
    m.elasticity = c.gamma;
    m.taxRate = c.tau;
    m.otcProduction = c.otcProduction;
    m.otcPrice = c.otcPrice;
    return m;
}

// Phi at the end of the period on the spot grid, n implicit steps.
std::vector<double> implicitFactor(const Case &c, long long n)
{
    const int ny = c.ny;
    const double dy = (sHigh - sLow) / (ny - 1), dt = c.hours / double(n);
    std::vector<double> lower(ny), diagonal(ny), upper(ny), phi(ny, 1.0);
    for (int j = 0; j < ny; ++j) {
        const double s = sLow + j * dy;
        const double m = kappa * (mu - s), d = sigma * sigma / 2.0 / (dy * dy);
        double south = d - m / (2.0 * dy), north = d + m / (2.0 * dy);
        if (south < 0.0) {
            south = d;
            north = d + m / dy;
        } else if (north < 0.0) {
            south = d - m / dy;
            north = d;
        }
        const double q = s > cost + c.tau * emissionRate ? c.capacity : 0.0;
        const double wealthRate = q * (s - cost) + c.otcProduction * (c.otcPrice - s);
        const double reaction = c.gamma * (q * emissionRate * c.tau - wealthRate);
        // Mirrored beyond both ends.
        const double below = j == 0 ? 0.0 : south + (j == ny - 1 ? north : 0.0);
        const double above = j == ny - 1 ? 0.0 : north + (j == 0 ? south : 0.0);
        lower[j] = -dt * below;
        upper[j] = -dt * above;
        diagonal[j] = 1.0 + dt * (south + north - reaction);
    }
    for (int j = 1; j < ny; ++j) {
        const double f = lower[j] / diagonal[j - 1];
        diagonal[j] -= f * upper[j - 1];
        lower[j] = f;
    }
    for (long long t = 0; t < n; ++t) {
        for (int j = 1; j < ny; ++j)
            phi[j] -= lower[j] * phi[j - 1];
        phi[ny - 1] /= diagonal[ny - 1];
        for (int j = ny - 2; j >= 0; --j)
            phi[j] = (phi[j] - upper[j] * phi[j + 1]) / diagonal[j];
    }
    return phi;
}

// ln Phi converged in time: two implicit counts, Richardson-extrapolated.
std::vector<double> logFactor(const Case &c)
{
    const int ny = c.ny;
    const long long n = std::max(4000LL, static_cast<long long>(c.hours * 200.0));
    const std::vector<double> coarse = implicitFactor(c, n), fine = implicitFactor(c, 2 * n);
    std::vector<double> out(ny);
    for (int j = 0; j < ny; ++j)
        out[j] = 2.0 * std::log(fine[j]) - std::log(coarse[j]);
    return out;
}

struct Errors
{
    double log = 0.0;
    double price = 0.0;
};

// The truth: the run's largest error in ln V at every stride-th emission,
// and of its prices over the intervals between them, relative to gamma tau;
// infinite where a value is not positive and finite.
Errors trueErrors(const Case &c, const std::vector<double> &v, int stride)
{
    const int ny = c.ny;
    Errors e;
    const std::vector<double> logPhi = logFactor(c);
    const double k = c.gamma * c.tau;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < c.nx; i += stride) {
            const double logV = std::log(v[size_t(c.nx * j + i)]);
            const double logError = std::fabs(logV - (k * i * c.dx + logPhi[j]));
            e.log = std::isnan(logError) ? HUGE_VAL : std::max(e.log, logError);
            if (i + stride < c.nx) {
                const double slope = (std::log(v[size_t(c.nx * j + i + stride)]) - logV) / (stride * c.dx);
                const double priceError = std::fabs(slope / k - 1.0);
                e.price = std::isnan(priceError) ? HUGE_VAL : std::max(e.price, priceError);
            }
        }
    return e;
}

struct Estimate
{
    std::vector<double> v;
    velorinHJBAccuracy::Measured measured;
    long long companionSteps = 0;
    bool ran = false;
};

// The run and its estimate, as the accuracy estimate node makes it.
Estimate estimate(const Case &c)
{
    const int ny = c.ny;
    Estimate out;
    Market market(settingsOf(c));
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(c.nx, 0.0, c.dx * (c.nx - 1), ny, sLow, sHigh);
    std::unique_ptr<velorinStructuredGrid> coarse = velorinHJBSolve::coarseGrid(*grid);
    velorinHJBSolve::Settings settings;
    settings.data = &market.data;
    settings.theta = c.theta;
    settings.duration = c.hours;
    settings.steps = static_cast<long long>(std::ceil(c.hours / c.step - 1e-9));
    settings.tolerance = 1e-12;
    settings.policyIterations = 50;
    settings.solver = solver;
    velorinHJBSolve run, companion;
    if (!coarse || !run.run(settings, *grid).isEmpty())
        return out;
    const long long steps = settings.steps;
    if (!companion.runCompanion(settings, *coarse, run.values().data(), static_cast<long long>(run.values().size()))
             .isEmpty())
        return out;
    out.companionSteps = settings.steps;
    long long count = 0;
    const int mx = int(coarse->numberOfPoints(0));
    const velorinHJBAccuracy::Surface fine{run.values().data(), grid->coordinates(0).toArray(count), c.nx,
                                           grid->coordinates(1).toArray(count), ny};
    const velorinHJBAccuracy::Surface rough{companion.values().data(), coarse->coordinates(0).toArray(count), mx,
                                            coarse->coordinates(1).toArray(count), ny};
    const velorinHJBAccuracy::Steps measuredSteps{c.theta, steps, settings.steps, double(c.nx - 1) / double(mx - 1),
                                                  c.gamma * c.tau};
    out.measured = velorinHJBAccuracy::measured(fine, rough, measuredSteps, 0.0);
    out.v = run.values();
    out.ran = true;
    return out;
}

// The estimate's ln V and prices within a factor 2 of the separable truth.
void expectWithinAFactorTwo(const Case &c, const Estimate &e)
{
    const Errors truth = trueErrors(c, e.v, 1);
    const double told = std::fabs(e.measured.logError), toldPrice = std::fabs(e.measured.priceError);
    std::cout << describe(c) << ": ln V " << told << " / " << truth.log << ", prices " << toldPrice << " / "
              << truth.price << "\n";
    EXPECT_GE(told, 0.5 * truth.log);
    EXPECT_LE(told, 2.0 * truth.log);
    EXPECT_GE(toldPrice, 0.5 * truth.price);
    EXPECT_LE(toldPrice, 2.0 * truth.price);
}

TEST(HJBAccuracyEstimate, StandsWithinAFactorTwoOfTheSeparableTruth)
{
    // gamma tau dx from 1e-3 to 1, horizons from an hour to a week, both
    // thetas; errors from a few thousandths to far beyond the bound.
    const Case cases[] = {
        {1e-3, 10.0, 0.1, 24.0, 1.0, 0.0, 21},   {1e-3, 10.0, 1.0, 24.0, 1.0, 0.0, 21},
        {1e-3, 10.0, 10.0, 24.0, 1.0, 0.0, 21},  {1e-3, 10.0, 100.0, 24.0, 1.0, 0.0, 21},
        {1e-3, 10.0, 10.0, 1.0, 0.25, 0.0, 21},  {1e-3, 10.0, 30.0, 168.0, 1.0, 0.0, 21},
        {1e-4, 30.0, 100.0, 168.0, 1.0, 0.5, 21}, {1e-3, 10.0, 10.0, 24.0, 1.0, 0.5, 21},
        {1e-2, 10.0, 1.0, 24.0, 1.0, 0.5, 21},   {1e-5, 100.0, 50.0, 168.0, 1.0, 0.0, 21},
        // A contract paying less than the spot price where no plant runs:
        // the value grows there, which the time step follows poorly.
        {1e-3, 10.0, 10.0, 24.0, 1.0, 0.0, 21, 2.0, 20.0},
        {1e-3, 10.0, 10.0, 24.0, 1.0, 0.5, 21, 2.0, 20.0},
        // On a 5 x 5 grid over three days the spot rows mix the contract's
        // time error alike into every row, far from each row's own rate.
        {3e-4, 10.0, 10.0, 72.0, 1.0, 0.5, 5, 20.0, 20.0, 5},
        // Ten times that contract: values no longer positive, both errors
        // not finite.
        {3e-3, 10.0, 10.0, 72.0, 1.0, 0.5, 5, 200.0, 20.0, 5},
        {1e-3, 10.0, 1.0, 72.0, 2.0, 0.0, 21, 1.0, 60.0},
        // Rows decaying by over 1 an hour where the plant earns most, at
        // hourly implicit steps: far from the first order's asymptote.
        {1e-2, 10.0, 1.0, 24.0, 1.0, 0.0, 21},  {1e-2, 10.0, 1.0, 1.0, 1.0, 0.0, 21},
        {1e-2, 10.0, 1.0, 6.0, 1.0, 0.0, 21},   {3e-3, 10.0, 3.0, 168.0, 1.0, 0.0, 21},
        // Half a day of the same: the rows' mixing has taken the error well
        // below what each row's own rate would make it.
        {1e-2, 10.0, 1.0, 12.0, 1.0, 0.0, 21},
        {1e-3, 10.0, 2.0, 12.0, 0.5, 0.0, 21, 0.0, 0.0, 11, 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c));
        const Estimate e = estimate(c);
        ASSERT_TRUE(e.ran);
        expectWithinAFactorTwo(c, e);
    }
}

// Where half the steps turn the companion's values negative (a theta 1/2
// step's factor is negative beyond a rate of 2 a step, and the plants earn
// 2 an hour here) while the run's stay positive, the companion takes the
// run's own steps, and the estimate stands within a factor 2 of the truth
// rather than telling an error without bound.
TEST(HJBAccuracyEstimate, TakesTheRunsOwnStepsWhereHalfOfThemDoNotHoldTheValues)
{
    for (double dx : {1.0, 3.0, 6.0}) {
        const Case c{0.0025, 40.0, dx, 24.0, 1.0, 0.5, 21, 0.0, 0.0, 11, 10.0};
        SCOPED_TRACE(describe(c));
        const Estimate e = estimate(c);
        ASSERT_TRUE(e.ran);
        EXPECT_EQ(e.companionSteps, 24);
        expectWithinAFactorTwo(c, e);
    }
}

// The run is told exactly where the separable solution finds it off: a
// silent run has ln V and the prices within 5 % at every grid point, a told
// one has either beyond 2.5 %, and the emission points and time steps it is
// advised bring it within 5 %. Over an hour, a day and a week, gamma tau dx
// from 1e-3 to 1, both thetas.
TEST(HJBAccuracyEstimate, TellsTheRunsTheSeparableSolutionFindsOffAndWhatHoldsThem)
{
    const double bound = 0.05;
    int silent = 0, told = 0, advised = 0;
    for (double hours : {1.0, 24.0, 168.0})
        for (double x : {1e-3, 1e-2, 0.05, 0.1, 0.3, 1.0})
            for (double theta : {0.0, 0.5}) {
                Case c{1e-3, 10.0, x / 1e-2, hours, 1.0, theta, 11};
                SCOPED_TRACE(describe(c));
                const Estimate e = estimate(c);
                ASSERT_TRUE(e.ran);
                const Errors truth = trueErrors(c, e.v, 1);
                const velorinHJBAccuracy::Measured &m = e.measured;
                const bool isTold =
                    !(std::expm1(std::fabs(m.logError)) <= bound && std::fabs(m.priceError) <= bound);
                if (!isTold) {
                    ++silent;
                    EXPECT_LE(std::expm1(truth.log), bound);
                    EXPECT_LE(truth.price, bound);
                    continue;
                }
                ++told;
                EXPECT_TRUE(std::expm1(truth.log) > bound / 2.0 || truth.price > bound / 2.0)
                    << truth.log << ", " << truth.price;
                Case held = c;
                held.nx = int(velorinHJBAccuracy::advisedPoints(c.nx, m));
                const double steps = velorinHJBAccuracy::advisedSteps(
                    static_cast<long long>(std::ceil(c.hours / c.step - 1e-9)), theta, m);
                held.step = c.hours / steps;
                held.dx = c.dx * (c.nx - 1) / (held.nx - 1);
                if (held.nx > 401 || steps > 4000)
                    continue;
                ++advised;
                SCOPED_TRACE(describe(held));
                const Estimate refined = estimate(held);
                ASSERT_TRUE(refined.ran);
                const Errors within = trueErrors(held, refined.v, 1);
                EXPECT_LE(std::expm1(within.log), bound);
                EXPECT_LE(within.price, bound);
            }
    EXPECT_GT(silent, 0);
    EXPECT_GT(told, 0);
    EXPECT_GT(advised, 0);
}

// The emission points advised are at most twice the fewest that hold the
// run within 5 % at the advised steps: where the time steps bear most of
// the error, the points stay as they are.
TEST(HJBAccuracyEstimate, AdvisesAtMostTwiceThePointsThatHoldTheRun)
{
    const double bound = 0.05;
    const Case cases[] = {
        {1e-3, 10.0, 2.0, 12.0, 0.5, 0.0, 21, 0.0, 0.0, 11, 10.0},
        {1e-4, 10.0, 10.0, 24.0, 1.0, 0.0, 21, 0.0, 0.0, 11, 100.0},
        {3e-4, 10.0, 10.0, 72.0, 1.0, 0.5, 5, 20.0, 20.0, 5},
        {2e-4, 30.0, 30.0, 24.0, 1.0, 0.0, 21, 0.0, 0.0, 11, 30.0},
    };
    // A run that failed holds nothing: the check that needs it fails.
    const auto within = [&](const Case &c) {
        const Estimate e = estimate(c);
        EXPECT_TRUE(e.ran) << describe(c);
        if (!e.ran)
            return true;
        const Errors truth = trueErrors(c, e.v, 1);
        return std::expm1(truth.log) <= bound && truth.price <= bound;
    };
    int refined = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c));
        const Estimate e = estimate(c);
        ASSERT_TRUE(e.ran);
        const int points = int(velorinHJBAccuracy::advisedPoints(c.nx, e.measured));
        const double steps = velorinHJBAccuracy::advisedSteps(
            static_cast<long long>(std::ceil(c.hours / c.step - 1e-9)), c.theta, e.measured);
        ASSERT_GT(points, 0);
        if (points == c.nx)
            continue;
        ++refined;
        Case half = c;
        half.step = c.hours / steps;
        half.nx = std::max(c.nx, (points - 1) / 2 + 1);
        half.dx = c.dx * (c.nx - 1) / (half.nx - 1);
        SCOPED_TRACE(describe(half));
        EXPECT_FALSE(within(half)) << points << " points advised";
    }
    // Some case has more points advised, or the test checks nothing.
    EXPECT_GT(refined, 0);
}

// The figures told: percentages of at most three significant figures, a
// factor once V is twice what it should be, "more than 10 times" where the
// estimate is not finite.
TEST(HJBAccuracyEstimate, FiguresAreToldWithAtMostThreeSignificantFigures)
{
    const struct
    {
        double error;
        const char *percent;
    } percents[] = {{0.0727, "7.27 %"},  {0.05, "5 %"},         {0.123456, "12.3 %"},
                    {1.23456e-4, "0.0123 %"}, {477539.2, "47800000 %"}, {9.996, "1000 %"},
                    {-0.031, "3.1 %"}};
    for (const auto &c : percents)
        EXPECT_EQ(velorinHJBAccuracy::percent(c.error).toStdString(), c.percent) << c.error;
    const struct
    {
        double logError;
        const char *told;
    } values[] = {{std::log(1.0727), "7.27 %"},
                  {-std::log(1.0727), "7.27 %"},
                  {std::log(2.08), "2.08 times"},
                  {std::log(1.4e9), "1400000000 times"},
                  {800.0, "e^800 times"},
                  {HUGE_VAL, "more than 10 times"},
                  {std::nan(""), "more than 10 times"}};
    for (const auto &c : values)
        EXPECT_EQ(velorinHJBAccuracy::ofValue(c.logError).toStdString(), c.told) << c.logError;
}

} // namespace
