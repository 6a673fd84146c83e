// The calibration's search at the market tab's defaults (start 1 / 0 / 1 or
// far starts, the default bounds, ES-CMA with step 10, tolerance 1e-6 and
// 2000 iterations) on series with no interior maximum, prices outside the
// models, series without variation and starts at the maximum: every run
// ends within 0.005 of log-likelihood of an independent fit written here, at
// a point meeting the optimality conditions of the bounded maximum, or is
// refused with the reason. Each run draws its optimizer seed and names it
// in a failure, so that the run can be replayed with std::srand(seed).
#include "CIRWeightedRegression.h"
#include "ExchangeFilePrices.h"
#include "Calibration.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationEXP_OU_VG.h"
#include "CalibrationFactory.h"
#include "OptimizerFactory.h"
#include "VarianceGammaMoments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::map<std::string, double> tabBounds = {
    {"minMeanReversion", 1e-16}, {"maxMeanReversion", 1e6}, {"minMeanParameter", -1000.0},
    {"maxMeanParameter", 1000.0}, {"minVolatility", 1e-16},  {"maxVolatility", 800.0}};

const double hoursPerUnit[] = {1.0, 24.0, 8760.0};
const char* unitNames[] = {"Hour", "Day", "Year"};

const double pi = std::acos(-1.0);

// A seed for one run's optimizer draws, new at every run of the program.
unsigned drawSeed()
{
    static std::random_device device;
    return device() % 1000000000u;
}

std::unique_ptr<Optimizer> tabOptimizer()
{
    return std::unique_ptr<Optimizer>(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30));
}

Spot startSpot(Spot::Model model, double kappa, double mu, double sigma)
{
    Spot spot(model);
    spot.set_mean_reversion(kappa);
    spot.set_mean(mu);
    spot.set_volatility(sigma);
    return spot;
}

// The tab's start fields for the model.
Spot tabStart(Spot::Model model)
{
    return startSpot(model, 1.0, model == Spot::OU ? 0.0 : 1.0, 1.0);
}

// Log prices ln(shift + price / scale), oldest first, of a newest-first series.
std::vector<double> logPrices(const std::vector<double>& prices, double shift)
{
    std::vector<double> r(prices.rbegin(), prices.rend());
    const double scale = prices.back();
    for (double& value : r)
        value = std::log(shift + value / scale);
    return r;
}

double clamp(double x, double low, double high)
{
    return std::min(std::max(x, low), high);
}

// Log-likelihood of the exact discretisation of an O-U process y observed every dt.
double ouLogLikelihood(const std::vector<double>& y, double dt, double kappa, double mu, double sigma)
{
    const double reverted = -std::expm1(-kappa * dt);
    const double v = sigma * sigma * -std::expm1(-2.0 * kappa * dt) / (2.0 * kappa);
    double rss = 0.0;
    for (std::size_t t = 1; t < y.size(); ++t)
        rss += std::pow(y[t] - y[t - 1] + reverted * (y[t - 1] - mu), 2);
    const double n = double(y.size() - 1);
    return -0.5 * n * std::log(2.0 * pi * v) - rss / (2.0 * v);
}

struct Fit
{
    double logLikelihood;
    std::vector<double> x;
};

// The optimality conditions of a maximum of the O-U log-likelihood within
// the bounds at x = (mean reversion, mean, volatility), by differences: a
// coordinate inside its bounds has a slope whose gain over one standard error
// (the curvature's scale) is below 1e-3; one on a bound loses towards the
// inside (its slope points out of the box); one pinned by equal bounds is not free.
void expectOUBoundedMaximum(const std::vector<double>& y, double dt, const std::vector<double>& x,
                            const std::map<std::string, double>& bounds = tabBounds)
{
    const double lower[3] = {bounds.at("minMeanReversion"), bounds.at("minMeanParameter"), bounds.at("minVolatility")};
    const double upper[3] = {bounds.at("maxMeanReversion"), bounds.at("maxMeanParameter"), bounds.at("maxVolatility")};
    const auto at = [&](std::size_t i, double shift) {
        std::vector<double> z = x;
        z[i] += shift;
        return ouLogLikelihood(y, dt, z[0], z[1], z[2]);
    };
    const double value = at(0, 0.0);
    ASSERT_TRUE(std::isfinite(value));
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("coordinate " + std::to_string(i) + " at " + std::to_string(x[i]));
        if (lower[i] == upper[i])
            continue;
        const double h = 1e-5 * std::max(std::fabs(x[i]), 1e-4);
        const double rounding = 1e-12 * std::fabs(value);
        if (x[i] >= upper[i]) {
            EXPECT_GE(value, at(i, -h) - rounding) << "the upper bound does not hold the maximum";
        } else if (x[i] <= lower[i]) {
            EXPECT_GE(value, at(i, h) - rounding) << "the lower bound does not hold the maximum";
        } else {
            // A step long enough for the second difference to stand above rounding.
            double step = h, up = at(i, step), down = at(i, -step);
            for (int grow = 0; grow < 12 && std::fabs(up - 2.0 * value + down) < 1e3 * rounding
                               && x[i] - 10.0 * step > lower[i] && x[i] + 10.0 * step < upper[i];
                 ++grow) {
                step *= 10.0;
                up = at(i, step);
                down = at(i, -step);
            }
            const double slope = (up - down) / (2.0 * step), curvature = (up - 2.0 * value + down) / (step * step);
            ASSERT_LT(curvature, 0.0);
            EXPECT_LT(std::fabs(slope) / std::sqrt(-curvature), 1e-3) << "slope " << slope;
        }
    }
}

// Log-likelihood of the CIR Euler step of log prices r.
double cirLogLikelihood(const std::vector<double>& r, double dt, double kappa, double mu, double sigma)
{
    double sum = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        const double sd = std::sqrt(dt * std::fabs(r[t - 1])) * sigma;
        const double z = (r[t] - r[t - 1] - dt * kappa * (mu - r[t - 1])) / sd;
        sum += -0.5 * z * z - std::log(sd) - 0.5 * std::log(2.0 * pi);
    }
    return sum;
}

// The CIR maximum: weighted least squares of the step on (1, r), weights 1 / |r|.
Fit cirFit(const std::vector<double>& r, double dt)
{
    const CIRWeightedRegression fit = cirWeightedRegression(r);
    const std::vector<double> x = {-fit.b / dt, -fit.a / fit.b, std::sqrt(fit.rss / fit.n / dt)};
    return {cirLogLikelihood(r, dt, x[0], x[1], x[2]), x};
}

// Log-likelihood of the O-U² model: the square root of the log price r is an
// O-U process folded at 0.
double ou2LogLikelihood(const std::vector<double>& r, double dt, double kappa, double mu, double sigma)
{
    const double e = std::exp(-kappa * dt);
    const double sd = sigma * std::sqrt(-std::expm1(-2.0 * kappa * dt) / (2.0 * kappa));
    double sum = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        const double root = std::sqrt(r[t]);
        const double m = e * (std::sqrt(r[t - 1]) - mu) + mu;
        // The two folded branches on the log scale: a spike's density is far below the smallest double.
        const double near = -0.5 * std::pow((root - m) / sd, 2), mirrored = -0.5 * std::pow((root + m) / sd, 2);
        const double top = std::max(near, mirrored);
        sum += top + std::log(std::exp(near - top) + std::exp(mirrored - top)) - std::log(std::sqrt(2.0 * pi) * sd * 2.0 * root);
    }
    return sum;
}

// Least squares of the AR(1) regression of the square roots, which leaves the fold out.
Fit ou2RootRegression(const std::vector<double>& r, double dt)
{
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t) {
        const double x = std::sqrt(r[t - 1]), y = std::sqrt(r[t]);
        n += 1.0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double det = n * sxx - sx * sx;
    const double phi = (n * sxy - sx * sy) / det;
    const double c = (sxx * sy - sx * sxy) / det;
    double rss = 0.0;
    for (std::size_t t = 1; t < r.size(); ++t)
        rss += std::pow(std::sqrt(r[t]) - c - phi * std::sqrt(r[t - 1]), 2);
    const double kappa = -std::log(phi) / dt;
    const std::vector<double> x = {kappa, c / (1.0 - phi), std::sqrt(2.0 * kappa * (rss / n) / (1.0 - phi * phi))};
    return {ou2LogLikelihood(r, dt, x[0], x[1], x[2]), x};
}

// One calibration of a newest-first series at scale "S0".
struct Outcome
{
    bool fitted;
    std::vector<double> x;
    std::string message;
    std::string notice;
};

Outcome calibrate(Spot::Model model, const Spot& start, const std::vector<double>& prices, double dt, unsigned seed,
              const std::map<std::string, double>& bounds = tabBounds)
{
    std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
    calibration->initParametersFromSpot(&start, bounds, prices, dt, Calibration::compute_spot_scale(prices, 0));
    std::srand(seed);
    const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
    const bool fitted = calibration->compute(optimizer.get());
    return {fitted, calibration->get_best_model_param(), calibration->get_error_message(),
            calibration->get_bound_notice()};
}

// A start drawn far and wide within the tab's bounds.
Spot farStart(Spot::Model model, std::mt19937& draws)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return startSpot(model, std::pow(10.0, -12.0 + 17.0 * unit(draws)), -900.0 + 1800.0 * unit(draws),
                     std::pow(10.0, -10.0 + 12.8 * unit(draws)));
}

struct SeriesCase
{
    const char* name;
    const char* file;
    int first, last; // yyyymmdd, 0: the whole file
    // Part of the notice of every fit; empty: none asked for.
    const char* notice;
};

class OUWithoutInteriorMaximum : public testing::TestWithParam<SeriesCase>
{
};

// Series whose lag-one coefficient is not in (0, 1), in every unit of time,
// from the tab's start and from far ones: the fit is the bounded maximum.
TEST_P(OUWithoutInteriorMaximum, everyRunEndsAtTheBoundedMaximumInEveryUnit)
{
    const SeriesCase c = GetParam();
    const std::vector<double> prices = filePrices(c.file, c.first, c.last);
    ASSERT_GE(prices.size(), 24u) << c.file << " not read";
    const std::vector<double> y = logPrices(prices, 0.0);
    std::mt19937 starts(drawSeed());
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(std::string("unit ") + unitNames[unit]);
        const double dt = 1.0 / hoursPerUnit[unit];
        for (int run = 0; run < 40; ++run) {
            const unsigned seed = drawSeed();
            const Spot start = run == 0 ? tabStart(Spot::OU) : farStart(Spot::OU, starts);
            SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed) + ", start "
                         + std::to_string(start.get_mean_reversion()) + " / " + std::to_string(start.get_mean())
                         + " / " + std::to_string(start.get_volatility()));
            const Outcome fit = calibrate(Spot::OU, start, prices, dt, seed);
            ASSERT_TRUE(fit.fitted) << fit.message;
            expectOUBoundedMaximum(y, dt, fit.x);
            EXPECT_NE(fit.notice.find(c.notice), std::string::npos) << fit.notice;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, OUWithoutInteriorMaximum,
    testing::Values(
        // The log price alternates: the maximum lies on the large mean-reversion bound.
        SeriesCase{"alternatingWeek", "tests/calibration/repro/alternating.csv", 0, 0,
                   "Mean reversion on its upper bound 1e+06 (the series shows no correlation from one price to the "
                   "next, or a negative one: choose another model)"},
        // Lag-one coefficients above 1: a drift, the mean far on its bound.
        SeriesCase{"randomWalkYear", "tests/calibration/repro/randomwalk.csv", 0, 0,
                   "The Exponential O-U fit lies on a bound: Mean parameter on its upper bound 1000"},
        SeriesCase{"exampleDay15April", "examples/spot2025.csv", 20250415, 20250415, ""},
        SeriesCase{"exampleDay1May", "examples/spot2025.csv", 20250501, 20250501, ""},
        SeriesCase{"exampleDay7August", "examples/spot2025.csv", 20250807, 20250807, ""},
        // An interior maximum, from far starts.
        SeriesCase{"exampleYear", "examples/spot2025.csv", 0, 0, ""}),
    [](const testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

// O-U² and CIR have no closed form of their bounded maximum on every series;
// from far starts every run reaches the same fit, at least as likely as the
// independent regression (CIR: equal to it, it is the maximum).
TEST(SearchFromFarStarts, ou2AndCirReachOneFitWhateverTheStart)
{
    const std::vector<double> prices = filePrices("examples/spot2025.csv");
    ASSERT_EQ(prices.size(), 8760u) << "examples/spot2025.csv not read";
    const std::vector<double> r = logPrices(prices, 1.0);
    std::mt19937 starts(drawSeed());
    for (Spot::Model model : {Spot::OU2, Spot::CIR}) {
        SCOPED_TRACE(model == Spot::OU2 ? "O-U2" : "CIR");
        const auto logLikelihood = model == Spot::OU2 ? ou2LogLikelihood : cirLogLikelihood;
        const Fit truth = model == Spot::OU2 ? ou2RootRegression(r, 1.0) : cirFit(r, 1.0);
        double first = NAN;
        for (int run = 0; run < 20; ++run) {
            const unsigned seed = drawSeed();
            const Spot start = run == 0 ? tabStart(model) : farStart(model, starts);
            SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed) + ", start "
                         + std::to_string(start.get_mean_reversion()) + " / " + std::to_string(start.get_mean())
                         + " / " + std::to_string(start.get_volatility()));
            const Outcome fit = calibrate(model, start, prices, 1.0, seed);
            ASSERT_TRUE(fit.fitted) << fit.message;
            const double value = logLikelihood(r, 1.0, fit.x[0], fit.x[1], fit.x[2]);
            EXPECT_GE(value, truth.logLikelihood - 0.005);
            if (model == Spot::CIR)
                EXPECT_NEAR(value, truth.logLikelihood, 0.005);
            if (run == 0)
                first = value;
            EXPECT_NEAR(value, first, 0.005) << "two different fits of one series";
        }
    }
}

// A start that is already the maximum, as the last fit left it or as the
// form shows it (six significant digits), is the fit again; for O-U-VG the
// O-U fit from its maximum comes first, as the calibration runs them.
TEST(SearchFromTheMaximum, aStartAtTheMaximumIsTheFit)
{
    const std::vector<double> prices = filePrices("examples/spot2025.csv", 20250101, 20250131);
    ASSERT_EQ(prices.size(), 31u * 24u) << "examples/spot2025.csv not read";
    for (Spot::Model model : {Spot::OU, Spot::OU2, Spot::CIR}) {
        const unsigned seed = drawSeed();
        SCOPED_TRACE("model " + std::to_string(int(model)) + ", optimizer seed " + std::to_string(seed));
        const Outcome first = calibrate(model, tabStart(model), prices, 1.0, seed);
        ASSERT_TRUE(first.fitted) << first.message;
        for (const bool shown : {false, true}) {
            std::vector<double> x = first.x;
            if (shown) {
                for (double& value : x) {
                    std::ostringstream text;
                    text << std::setprecision(6) << value;
                    value = std::stod(text.str());
                }
            }
            const Outcome again = calibrate(model, startSpot(model, x[0], x[1], x[2]), prices, 1.0, seed + 1);
            ASSERT_TRUE(again.fitted) << again.message;
            std::unique_ptr<Calibration> objective(CalibrationFactory::createCalibration(model));
            const Spot any = tabStart(model);
            objective->initParametersFromSpot(&any, tabBounds, prices, 1.0, prices.back());
            EXPECT_NEAR(objective->f(again.x)[0], objective->f(first.x)[0], 0.005);
        }
    }

    const std::map<std::string, double> vgBounds = {
        {"minVgBrownianDriftCoefTheta", -10.0}, {"maxVgBrownianDriftCoefTheta", 10.0},
        {"minVolatility", 1e-6},                {"maxVolatility", 10.0},
        {"minVgGammaShapeKappa", 1e-3},         {"maxVgGammaShapeKappa", 1e3},
        {"minVgAdditionalDriftM", -10.0},       {"maxVgAdditionalDriftM", 10.0}};
    const unsigned seed = drawSeed();
    SCOPED_TRACE("O-U-VG, optimizer seed " + std::to_string(seed));
    Spot vg(Spot::OU_VG);
    const Outcome ou = calibrate(Spot::OU, tabStart(Spot::OU), prices, 1.0, seed);
    ASSERT_TRUE(ou.fitted) << ou.message;
    const Outcome ouAgain = calibrate(Spot::OU, startSpot(Spot::OU, ou.x[0], ou.x[1], ou.x[2]), prices, 1.0, seed);
    ASSERT_TRUE(ouAgain.fitted) << ouAgain.message;
    vg.set_mean_reversion(ou.x[0]);
    vg.set_mean(ou.x[1]);
    vg.set_brownian_coefficient(0.0);
    vg.set_volatility(0.05);
    vg.set_gamma_coefficient(1.0);
    vg.set_vg_drift(0.0);
    CalibrationEXP_OU_VG first;
    first.initParametersFromSpot(&vg, vgBounds, prices, 1.0, prices.back());
    std::srand(seed);
    std::unique_ptr<Optimizer> optimizer = tabOptimizer();
    ASSERT_TRUE(first.compute(optimizer.get())) << first.get_error_message();
    first.initSpotFromParameters(&vg);
    CalibrationEXP_OU_VG again;
    again.initParametersFromSpot(&vg, vgBounds, prices, 1.0, prices.back());
    std::srand(seed + 1);
    optimizer = tabOptimizer();
    ASSERT_TRUE(again.compute(optimizer.get())) << again.get_error_message();
    EXPECT_LE(again.f(again.get_best_model_param())[0], first.f(first.get_best_model_param())[0] + 1e-9);
}

// The newest-first position of the oldest price equal to value.
std::size_t oldestPosition(const std::vector<double>& prices, double value)
{
    for (std::size_t i = prices.size(); i-- > 0;) {
        if (prices[i] == value)
            return i;
    }
    return prices.size();
}

struct RefusalCase
{
    const char* name;
    Spot::Model model;
    const char* file;
    // The message without the position, which the test adds when the file holds -5.
    const char* message;
};

class SeriesRefusal : public testing::TestWithParam<RefusalCase>
{
};

// A series outside the model or without variation is refused, whatever the
// draws, naming the reason, and keeps no result.
TEST_P(SeriesRefusal, isRefusedWithTheReason)
{
    const RefusalCase c = GetParam();
    const std::vector<double> prices = filePrices(c.file);
    ASSERT_EQ(prices.size(), 8760u) << c.file << " not read";
    const std::size_t position = oldestPosition(prices, -5.0);
    std::string expected = c.message;
    if (position < prices.size())
        expected = "the price -5 (position " + std::to_string(position) + ", newest first) " + expected;
    std::unique_ptr<Calibration> named(CalibrationFactory::createCalibration(c.model));
    expected = "Unable to calibrate the " + named->modelTitle() + " model: " + expected;
    for (int run = 0; run < 3; ++run) {
        const unsigned seed = drawSeed();
        SCOPED_TRACE("optimizer seed " + std::to_string(seed));
        const Outcome fit = calibrate(c.model, tabStart(c.model), prices, 1.0, seed);
        EXPECT_FALSE(fit.fitted);
        EXPECT_EQ(fit.message.substr(0, expected.size()), expected);
        EXPECT_TRUE(fit.x.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, SeriesRefusal,
    testing::Values(
        RefusalCase{"negativeOU", Spot::OU, "tests/calibration/repro/negative.csv",
                    "has no finite log price; this model needs prices above 0"},
        RefusalCase{"negativeOU2", Spot::OU2, "tests/calibration/repro/negative.csv",
                    "has a negative log price ln(1 + price / scale); this model needs prices of at least 0"},
        RefusalCase{"negativeCIR", Spot::CIR, "tests/calibration/repro/negative.csv",
                    "has a negative log price ln(1 + price / scale); this model needs prices of at least 0"},
        RefusalCase{"constantOU", Spot::OU, "tests/calibration/repro/const_all.csv",
                    "the prices of the series do not vary (every one is 50)"},
        RefusalCase{"constantOU2", Spot::OU2, "tests/calibration/repro/const_all.csv",
                    "the prices of the series do not vary (every one is 50)"},
        RefusalCase{"constantCIR", Spot::CIR, "tests/calibration/repro/const_all.csv",
                    "the prices of the series do not vary (every one is 50)"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A day/night regime whose prices do not vary is refused on its own; the
// other regime fits.
TEST(SeriesRefusal, aRegimeWithoutVariationIsRefused)
{
    std::vector<double> prices = filePrices("examples/spot2025.csv");
    ASSERT_EQ(prices.size(), 8760u) << "examples/spot2025.csv not read";
    // Newest first, the newest price at 23:00: night hours 0 to 11 all at 50.
    for (std::size_t i = 0; i < prices.size(); ++i) {
        if ((23 - int(i % 24) + 24) % 24 < 12)
            prices[i] = 50.0;
    }
    std::vector<double> day, night;
    std::map<int, std::string> regimes;
    double mean = 0.0;
    Calibration::set_spot_obs_day_night(prices, {0, 11, 12, 23}, 23, day, night, regimes, mean);
    const Spot start = tabStart(Spot::OU);
    for (const char* regime : {"day", "night"}) {
        const unsigned seed = drawSeed();
        SCOPED_TRACE(std::string(regime) + ", optimizer seed " + std::to_string(seed));
        CalibrationEXP_OU calibration;
        calibration.setRegime(regimes, regime);
        calibration.initParametersFromSpot(&start, tabBounds, prices, 1.0, prices.back());
        std::srand(seed);
        const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
        const bool fitted = calibration.compute(optimizer.get());
        EXPECT_EQ(fitted, std::string(regime) == "day") << calibration.get_error_message();
        if (!fitted)
            EXPECT_EQ(calibration.get_error_message(), "Unable to calibrate the Exponential O-U model: the prices of "
                                                       "the night hours of the series do not vary (every one is 50): "
                                                       "they give no volatility and no mean reversion");
    }
}

// A regime of two hours a day over two days holds two transitions, fewer
// than the three parameters plus one: refused, saying so.
TEST(SeriesRefusal, aRegimeWithTooFewTransitionsIsRefused)
{
    const std::vector<double> prices = filePrices("examples/spot2025.csv", 20250101, 20250102);
    ASSERT_EQ(prices.size(), 48u) << "examples/spot2025.csv not read";
    std::vector<double> day, night;
    std::map<int, std::string> regimes;
    double mean = 0.0;
    Calibration::set_spot_obs_day_night(prices, {0, 1, 2, 23}, 23, day, night, regimes, mean);
    const Spot start = tabStart(Spot::OU);
    CalibrationEXP_OU calibration;
    calibration.setRegime(regimes, "night");
    calibration.initParametersFromSpot(&start, tabBounds, prices, 1.0, prices.back());
    const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
    EXPECT_FALSE(calibration.compute(optimizer.get()));
    EXPECT_EQ(calibration.get_error_message(),
              "Unable to calibrate the Exponential O-U model: the night hours of the series hold 2 transitions "
              "between consecutive hours; the model's 3 parameters need at least 4");
}


// The market tab's bounds with one changed.
std::map<std::string, double> tabBoundsWith(const std::map<std::string, double>& changed)
{
    std::map<std::string, double> bounds = tabBounds;
    for (const auto& entry : changed)
        bounds[entry.first] = entry.second;
    return bounds;
}

struct ClampCase
{
    const char* name;
    std::map<std::string, double> bounds;
};

class OUClampedVolatility : public testing::TestWithParam<ClampCase>
{
};

// A volatility pinned or bounded below what the series shows: every run,
// from the tab's start and far ones, ends at the profile maximum over the
// mean reversion, the volatility on its bound, and never asks for more
// iterations.
TEST_P(OUClampedVolatility, everyRunEndsAtTheProfileMaximum)
{
    const ClampCase c = GetParam();
    const std::vector<double> prices = filePrices("examples/spot2025.csv");
    ASSERT_EQ(prices.size(), 8760u) << "examples/spot2025.csv not read";
    const std::vector<double> y = logPrices(prices, 0.0);
    const unsigned startSeed = drawSeed();
    std::mt19937 starts(startSeed);
    SCOPED_TRACE("start seed " + std::to_string(startSeed));
    // The fit ignores its start and draws nothing: the tab's start and two far ones give the same bits.
    std::vector<double> first;
    for (int run = 0; run < 3; ++run) {
        const unsigned seed = drawSeed();
        const Spot start = run == 0 ? tabStart(Spot::OU) : farStart(Spot::OU, starts);
        SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed));
        const Outcome fit = calibrate(Spot::OU, start, prices, 1.0, seed, c.bounds);
        ASSERT_TRUE(fit.fitted) << fit.message;
        expectOUBoundedMaximum(y, 1.0, fit.x, c.bounds);
        EXPECT_EQ(fit.x[2], c.bounds.at("maxVolatility"));
        EXPECT_NE(fit.notice.find("Volatility on its "), std::string::npos) << fit.notice;
        EXPECT_EQ(fit.message.find("iterations"), std::string::npos) << fit.message;
        if (run == 0)
            first = fit.x;
        EXPECT_EQ(fit.x, first) << "two starts, two fits";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, OUClampedVolatility,
    testing::Values(ClampCase{"pinned", tabBoundsWith({{"minVolatility", 0.01}, {"maxVolatility", 0.01}})},
                    ClampCase{"boundedBelowTheFit", tabBoundsWith({{"maxVolatility", 0.002}})},
                    ClampCase{"pinnedWithTheMeanBounded",
                              tabBoundsWith({{"minVolatility", 0.02}, {"maxVolatility", 0.02},
                                             {"minMeanParameter", 0.05}})}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// The notice of a fit on a bound says why in one clause: the series' reason
// only where the maximum without bounds lies outside the model, otherwise
// that the bound holds the fit and how to go on.
TEST(BoundNotice, saysWhetherTheSeriesOrTheBoundHoldsTheFit)
{
    const std::vector<double> prices = filePrices("examples/spot2025.csv");
    ASSERT_EQ(prices.size(), 8760u) << "examples/spot2025.csv not read";
    const Outcome held = calibrate(Spot::OU, tabStart(Spot::OU), prices, 1.0, drawSeed(),
                                   tabBoundsWith({{"maxMeanReversion", 0.01}}));
    ASSERT_TRUE(held.fitted) << held.message;
    EXPECT_EQ(held.notice, "The Exponential O-U fit lies on a bound: Mean reversion on its upper bound 0.01. That "
                           "bound holds the fit, the series' own maximum lying beyond it: widen it to reach that "
                           "maximum, or choose another model");

    const std::vector<double> alternating = filePrices("tests/calibration/repro/alternating.csv");
    ASSERT_FALSE(alternating.empty());
    const Outcome series = calibrate(Spot::OU, tabStart(Spot::OU), alternating, 1.0, drawSeed());
    ASSERT_TRUE(series.fitted) << series.message;
    EXPECT_EQ(series.notice.rfind("The Exponential O-U fit lies on a bound: Mean reversion on its upper bound 1e+06 "
                                  "(the series shows no correlation from one price to the next, or a negative one: "
                                  "choose another model)",
                                  0),
              0u)
        << series.notice;
    EXPECT_EQ(series.notice.find("holds the fit"), std::string::npos) << series.notice;

    // A first step of another model's fit names that model.
    CalibrationEXP_OU first;
    first.setTitle("Exponential O-U V-G");
    const Spot start = tabStart(Spot::OU);
    first.initParametersFromSpot(&start, tabBoundsWith({{"maxMeanReversion", 0.01}}), prices, 1.0, prices.back());
    const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
    ASSERT_TRUE(first.compute(optimizer.get())) << first.get_error_message();
    EXPECT_EQ(first.get_bound_notice().rfind("The Exponential O-U V-G fit lies on a bound: Mean reversion", 0), 0u)
        << first.get_bound_notice();
}

// Pattern search of f from x: each sweep probes the coordinate axes and,
// with draws, eight drawn directions (a kink of f that stops every axis
// gives way along some), each probe moved into the bounds lower .. upper;
// steps of at most 0.5 of each scale double after a sweep that moved (a long
// valley takes few sweeps) and halve after one that did not, down to floor.
// converged: the steps got there within maxSweeps sweeps.
template <typename Objective>
double patternMinimum(const Objective& f, std::vector<double>& x, const std::vector<double>& scales,
                      const std::vector<double>& lower, const std::vector<double>& upper, std::mt19937* draws,
                      double floor, int maxSweeps, bool& converged)
{
    std::normal_distribution<double> normal(0.0, 1.0);
    const std::size_t n = x.size();
    double value = f(x);
    double h = 0.5;
    for (int sweeps = 0; h > floor && sweeps < maxSweeps; ++sweeps) {
        std::vector<std::vector<double> > directions;
        for (std::size_t i = 0; i < n; ++i) {
            directions.emplace_back(n, 0.0);
            directions.back()[i] = 1.0;
        }
        for (int k = 0; draws && k < 8; ++k) {
            std::vector<double> direction(n);
            for (double& component : direction)
                component = normal(*draws);
            directions.push_back(direction);
        }
        bool moved = false;
        for (const std::vector<double>& direction : directions) {
            for (double sign : {1.0, -1.0}) {
                std::vector<double> probe = x;
                for (std::size_t i = 0; i < n; ++i)
                    probe[i] = clamp(probe[i] + sign * h * scales[i] * direction[i], lower[i], upper[i]);
                const double probeValue = f(probe);
                if (probeValue < value) {
                    x = probe;
                    value = probeValue;
                    moved = true;
                }
            }
        }
        h = moved ? std::min(2.0 * h, 0.5) : 0.5 * h;
    }
    converged = h <= floor;
    return value;
}

// Compass search: the pattern search along the axes alone, down to 1e-9 or 2000 sweeps.
template <typename Objective>
double compassMinimum(const Objective& f, std::vector<double>& x, const std::vector<double>& scales,
                      const std::vector<double>& lower, const std::vector<double>& upper, bool& converged)
{
    return patternMinimum(f, x, scales, lower, upper, nullptr, 1e-9, 2000, converged);
}

struct SpikeCase
{
    const char* name;
    std::vector<double> (*prices)();
};

class SpikedSeries : public testing::TestWithParam<SpikeCase>
{
};

// The example year with its price of 1 July at noon sixty times higher.
std::vector<double> oneSpike()
{
    std::vector<double> prices = filePrices("examples/spot2025.csv");
    if (prices.size() == 8760u)
        prices[8760 - (181 * 24 + 12) - 1] *= 60.0;
    return prices;
}

// A year with about eleven prices sixty times higher.
std::vector<double> elevenSpikes()
{
    return filePrices("tests/calibration/repro/spikes_11.csv");
}

// Price spikes change no estimator: CIR ends at the weighted least squares
// of its Euler step, O-U² at the maximum of its likelihood that a
// multi-start search here finds, whatever the number of spikes, the draws
// and the start.
TEST_P(SpikedSeries, cirAndOu2EndAtTheirMaximumLikelihood)
{
    const std::vector<double> prices = GetParam().prices();
    ASSERT_EQ(prices.size(), 8760u) << "spiked series not read";
    const std::vector<double> r = logPrices(prices, 1.0);
    const unsigned startSeed = drawSeed();
    SCOPED_TRACE("start seed " + std::to_string(startSeed));
    std::mt19937 starts(startSeed);

    // O-U²: the best of compass searches over (log kappa, mu, log sigma)
    // from the root regression and from drawn starts about it.
    const Fit regression = ou2RootRegression(r, 1.0);
    const auto negative = [&r](const std::vector<double>& u) {
        const double value = -ou2LogLikelihood(r, 1.0, std::exp(u[0]), u[1], std::exp(u[2]));
        return std::isfinite(value) ? value : HUGE_VAL;
    };
    double ou2Best = HUGE_VAL;
    bool ou2Converged = false;
    std::uniform_real_distribution<double> spread(-2.0, 2.0);
    for (int start = 0; start < 6; ++start) {
        std::vector<double> u = {std::log(regression.x[0]), regression.x[1], std::log(regression.x[2])};
        if (start > 0)
            u = {u[0] + spread(starts), u[1] * (1.0 + 0.5 * spread(starts)), u[2] + spread(starts)};
        bool done = false;
        const double value = compassMinimum(negative, u, {1.0, 0.5, 1.0}, {-37.0, 1e-16, -37.0},
                                            {std::log(1e6), 1000.0, std::log(800.0)}, done);
        if (value < ou2Best) {
            ou2Best = value;
            ou2Converged = done;
        }
    }
    EXPECT_TRUE(ou2Converged) << "the best reference search was cut short";
    const Fit cir = cirFit(r, 1.0);

    for (Spot::Model model : {Spot::CIR, Spot::OU2}) {
        SCOPED_TRACE(model == Spot::CIR ? "CIR" : "O-U2");
        double first = NAN;
        for (int run = 0; run < 8; ++run) {
            const unsigned seed = drawSeed();
            const Spot start = run == 0 ? tabStart(model) : farStart(model, starts);
            SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed));
            const Outcome fit = calibrate(model, start, prices, 1.0, seed);
            ASSERT_TRUE(fit.fitted) << fit.message;
            if (model == Spot::CIR) {
                EXPECT_NEAR(cirLogLikelihood(r, 1.0, fit.x[0], fit.x[1], fit.x[2]), cir.logLikelihood, 0.005);
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(fit.x[i], cir.x[i], 1e-6 * std::fabs(cir.x[i])) << "parameter " << i;
            } else {
                const double value = ou2LogLikelihood(r, 1.0, fit.x[0], fit.x[1], fit.x[2]);
                EXPECT_GE(value, -ou2Best - 0.005);
                if (run == 0)
                    first = value;
                EXPECT_NEAR(value, first, 0.005) << "two different fits of one series";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spikes, SpikedSeries,
                         testing::Values(SpikeCase{"one", oneSpike}, SpikeCase{"eleven", elevenSpikes}),
                         [](const testing::TestParamInfo<SpikeCase>& info) { return std::string(info.param.name); });

const std::map<std::string, double> vgTabBounds = {
    {"minVgBrownianDriftCoefTheta", -500.0}, {"maxVgBrownianDriftCoefTheta", 500.0},
    {"minVolatility", 1e-16},                {"maxVolatility", 800.0},
    {"minVgGammaShapeKappa", 1e-8},          {"maxVgGammaShapeKappa", 3000.0},
    {"minVgAdditionalDriftM", -500.0},       {"maxVgAdditionalDriftM", 500.0}};

// Raw moments 1 to 4 of the increments left after the Euler step of the O-U drift.
std::vector<double> incrementMoments(const std::vector<double>& y, double dt, double kappa, double mu)
{
    std::vector<double> moments(5, 0.0);
    for (std::size_t t = 1; t < y.size(); ++t) {
        const double increment = y[t] - y[t - 1] - dt * kappa * (mu - y[t - 1]);
        for (int n = 1; n <= 4; ++n)
            moments[n] += std::pow(increment, n) / double(y.size() - 1);
    }
    return moments;
}

// Newton's method on the four moment equations of the variance-gamma law from
// x, each step halved until it lowers the largest relative residual; true when
// that residual falls below 1e-11.
bool solveMoments(const std::vector<double>& observed, double dt, std::vector<double>& x)
{
    const auto residuals = [&](const std::vector<double>& p) {
        std::vector<double> r(4);
        if (!(p[1] > 0.0 && p[2] > 0.0))
            return std::vector<double>(4, HUGE_VAL);
        const std::vector<double> m = varianceGammaMoments(p[0], p[1], p[2], p[3], dt);
        for (int n = 0; n < 4; ++n)
            r[n] = (m[n + 1] - observed[n + 1]) / std::fabs(observed[n + 1]);
        return r;
    };
    const auto size = [](const std::vector<double>& r) {
        double largest = 0.0;
        for (double value : r)
            largest = std::max(largest, std::fabs(value));
        return largest;
    };
    std::vector<double> r = residuals(x);
    for (int iteration = 0; iteration < 200 && size(r) > 1e-11; ++iteration) {
        double a[4][5];
        for (int j = 0; j < 4; ++j) {
            std::vector<double> up = x;
            const double h = 1e-7 * std::max(std::fabs(x[j]), 1e-6);
            up[j] += h;
            const std::vector<double> shifted = residuals(up);
            for (int i = 0; i < 4; ++i)
                a[i][j] = (shifted[i] - r[i]) / h;
        }
        for (int i = 0; i < 4; ++i)
            a[i][4] = -r[i];
        for (int c = 0; c < 4; ++c) {
            int pivot = c;
            for (int i = c + 1; i < 4; ++i)
                if (std::fabs(a[i][c]) > std::fabs(a[pivot][c]))
                    pivot = i;
            std::swap(a[c], a[pivot]);
            for (int i = c + 1; i < 4; ++i) {
                const double factor = a[i][c] / a[c][c];
                for (int k = c; k < 5; ++k)
                    a[i][k] -= factor * a[c][k];
            }
        }
        double step[4];
        for (int i = 3; i >= 0; --i) {
            double sum = a[i][4];
            for (int k = i + 1; k < 4; ++k)
                sum -= a[i][k] * step[k];
            step[i] = sum / a[i][i];
        }
        bool lowered = false;
        for (double t = 1.0; t > 1e-6 && !lowered; t *= 0.5) {
            std::vector<double> next = x;
            for (int i = 0; i < 4; ++i)
                next[i] += t * step[i];
            const std::vector<double> nextResiduals = residuals(next);
            if (size(nextResiduals) < size(r)) {
                x = next;
                r = nextResiduals;
                lowered = true;
            }
        }
        if (!lowered)
            return false;
    }
    return size(r) <= 1e-11;
}

// The market tab's O-U-V-G calibration: the O-U fit first, whose mean
// reversion and mean the O-U-V-G fit holds.
struct VGOutcome
{
    Outcome ou;
    Outcome vg;
    double objective = NAN;
};

VGOutcome calibrateVG(const Spot& ouStart, Spot vg, const std::vector<double>& prices, unsigned seed,
                      const std::map<std::string, double>& bounds = vgTabBounds)
{
    VGOutcome outcome;
    outcome.ou = calibrate(Spot::OU, ouStart, prices, 1.0, seed);
    if (!outcome.ou.fitted)
        return outcome;
    vg.set_mean_reversion(outcome.ou.x[0]);
    vg.set_mean(outcome.ou.x[1]);
    CalibrationEXP_OU_VG calibration;
    calibration.initParametersFromSpot(&vg, bounds, prices, 1.0, prices.back());
    std::srand(seed + 1);
    const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
    const bool fitted = calibration.compute(optimizer.get());
    outcome.vg = {fitted, calibration.get_best_model_param(), calibration.get_error_message(),
                  calibration.get_bound_notice()};
    if (fitted)
        outcome.objective = calibration.f(outcome.vg.x)[0];
    return outcome;
}

// An O-U-V-G start drawn far and wide within the tab's bounds.
Spot farVGStart(std::mt19937& draws)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Spot spot(Spot::OU_VG);
    spot.set_brownian_coefficient(-400.0 + 800.0 * unit(draws));
    spot.set_volatility(std::pow(10.0, -10.0 + 12.9 * unit(draws)));
    spot.set_gamma_coefficient(std::pow(10.0, -8.0 + 11.4 * unit(draws)));
    spot.set_vg_drift(-400.0 + 800.0 * unit(draws));
    return spot;
}

Spot tabVGStart()
{
    Spot spot(Spot::OU_VG);
    spot.set_brownian_coefficient(0.0);
    spot.set_volatility(1.0);
    spot.set_gamma_coefficient(1.0);
    spot.set_vg_drift(0.0);
    return spot;
}

// A year of an O-U path (0.05 per hour) plus variance-gamma increments
// (theta -0.02, sigma 0.05, shape 0.5 per hour, M 0.01).
std::vector<double> vgYear()
{
    return filePrices("tests/calibration/repro/vg_year.csv");
}

// A year of O-U plus variance-gamma increments: every run, whatever the
// optimizer's draws and the start, ends at the one point whose moments are
// the increments' (found here by Newton's method from many drawn starts,
// all of which that converge agree), near the generating law.
TEST(VarianceGammaSearch, everyRunEndsAtTheOneMinimum)
{
    const std::vector<double> prices = vgYear();
    ASSERT_EQ(prices.size(), 8760u) << "vg_year.csv not read";
    const std::vector<double> y = logPrices(prices, 0.0);
    const unsigned startSeed = drawSeed();
    SCOPED_TRACE("start seed " + std::to_string(startSeed));
    std::mt19937 starts(startSeed);

    // The fit ignores its start and draws nothing: the tab's start and two far ones give the same bits.
    std::vector<double> first;
    for (int run = 0; run < 3; ++run) {
        const unsigned seed = drawSeed();
        SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed));
        const VGOutcome fit = calibrateVG(run == 0 ? tabStart(Spot::OU) : farStart(Spot::OU, starts),
                                          run == 0 ? tabVGStart() : farVGStart(starts), prices, seed);
        ASSERT_TRUE(fit.vg.fitted) << fit.ou.message << fit.vg.message;
        ASSERT_EQ(fit.vg.x.size(), 6u);
        if (run == 0) {
            first = fit.vg.x;
            // The reference: Newton's method on the moment equations from drawn starts.
            const std::vector<double> observed = incrementMoments(y, 1.0, fit.ou.x[0], fit.ou.x[1]);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            std::vector<double> reference;
            for (int start = 0; start < 30; ++start) {
                const double theta = -0.1 + 0.2 * unit(starts);
                std::vector<double> x = {theta, 0.01 * std::pow(20.0, unit(starts)), 0.05 * std::pow(400.0, unit(starts)),
                                         observed[1] - theta};
                if (!solveMoments(observed, 1.0, x))
                    continue;
                if (reference.empty())
                    reference = x;
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(x[i], reference[i], 1e-6 * std::fabs(reference[i])) << "two moment matches";
            }
            ASSERT_FALSE(reference.empty()) << "no start of the reference converged";
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(fit.vg.x[i], reference[i], 1e-6 * std::fabs(reference[i])) << "parameter " << i;
            EXPECT_LT(fit.objective, 1e-12);
            EXPECT_NEAR(fit.vg.x[0], -0.02, 0.005);
            EXPECT_NEAR(fit.vg.x[1], 0.05, 0.003);
            EXPECT_NEAR(fit.vg.x[2], 0.5, 0.1);
            EXPECT_NEAR(fit.vg.x[3], 0.02, 0.005);
            EXPECT_EQ(fit.vg.notice, "");
        }
        EXPECT_EQ(fit.vg.x, first) << "two starts, two fits";
    }
}

// Bounds that leave out the matching point: every run ends at the least
// objective within them that a multi-start search here finds, the same
// point each time, said to be held by the bound.
TEST(VarianceGammaSearch, boundsLeavingOutTheMatchGiveTheirOneMinimum)
{
    const std::vector<double> prices = vgYear();
    ASSERT_EQ(prices.size(), 8760u) << "vg_year.csv not read";
    std::map<std::string, double> bounds = vgTabBounds;
    bounds["maxVgGammaShapeKappa"] = 0.3;
    const unsigned startSeed = drawSeed();
    SCOPED_TRACE("start seed " + std::to_string(startSeed));
    std::mt19937 starts(startSeed);

    std::vector<double> first;
    double firstValue = NAN;
    for (int run = 0; run < 3; ++run) {
        const unsigned seed = drawSeed();
        SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed));
        const VGOutcome fit = calibrateVG(tabStart(Spot::OU), run == 0 ? tabVGStart() : farVGStart(starts), prices,
                                          seed, bounds);
        ASSERT_TRUE(fit.vg.fitted) << fit.ou.message << fit.vg.message;
        if (run == 0) {
            first = fit.vg.x;
            firstValue = fit.objective;
            // The reference: pattern searches of the program's objective from drawn starts.
            Spot vg = tabVGStart();
            vg.set_mean_reversion(fit.ou.x[0]);
            vg.set_mean(fit.ou.x[1]);
            CalibrationEXP_OU_VG objective;
            objective.initParametersFromSpot(&vg, bounds, prices, 1.0, prices.back());
            const auto f = [&objective](const std::vector<double>& x) { return objective.f(x)[0]; };
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            double reference = HUGE_VAL;
            bool converged = false;
            for (int start = 0; start < 12; ++start) {
                std::vector<double> x = {-0.1 + 0.2 * unit(starts), 0.01 * std::pow(20.0, unit(starts)),
                                         0.01 + 0.29 * unit(starts), 0.04 * unit(starts) - 0.02};
                bool done = false;
                // Drawn directions: theta and M trade along a narrow valley
                // (their sum is the mean), which the axes alone crawl along.
                const double value = patternMinimum(f, x, {0.02, 0.02, 0.05, 0.02}, {-500.0, 1e-16, 1e-8, -500.0},
                                                    {500.0, 800.0, 0.3, 500.0}, &starts, 1e-9, 2000, done);
                if (value < reference) {
                    reference = value;
                    converged = done;
                }
            }
            EXPECT_TRUE(converged) << "the best reference search was cut short";
            EXPECT_LE(fit.objective, reference * (1.0 + 1e-6) + 1e-15) << "reference " << reference;
            EXPECT_EQ(fit.vg.x[2], 0.3) << "the gamma shape held by its bound";
            EXPECT_NE(fit.vg.notice.find("Gamma shape on its upper bound 0.3. That bound holds the fit"),
                      std::string::npos)
                << fit.vg.notice;
        }
        EXPECT_EQ(fit.objective, firstValue);
        EXPECT_EQ(fit.vg.x, first) << "two starts, two fits";
    }
}

// A year of log prices (oldest first, hourly) of the exponential O-U-V-G
// model with a heavy-tailed law: mean reversion 0.1, mean 0.2, theta -0.05,
// sigma 0.08, gamma shape 0.2, M 0.05.
std::vector<double> drawnVGLogPrices(std::mt19937& draws)
{
    std::gamma_distribution<double> gamma(0.2, 1.0 / 0.2);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> y(8760);
    y[0] = 0.2;
    for (std::size_t t = 1; t < y.size(); ++t) {
        const double g = gamma(draws);
        y[t] = y[t - 1] + 0.1 * (0.2 - y[t - 1]) + 0.05 - 0.05 * g + 0.08 * std::sqrt(g) * normal(draws);
    }
    return y;
}

// Mean absolute error of the variance-gamma law's raw moments 1 to 4 (from
// its cumulants) beside the observed ones.
double momentError(const std::vector<double>& observed, const std::vector<double>& x)
{
    const std::vector<double> m = varianceGammaMoments(x[0], x[1], x[2], x[3], 1.0);
    double error = 0.0;
    for (int n = 1; n <= 4; ++n)
        error += std::fabs(m[n] - observed[n]);
    return error / 4.0;
}


// Years whose increments match no variance-gamma law: every fit is the least
// moment error within the tab's bounds that an independent search finds
// (compass searches over theta, log sigma, log k and M from many drawn
// starts, each run to convergence), its notice says that no law matches and
// holds no advice to widen the volatility's floor; a far start gives the
// same bits.
TEST(VarianceGammaSearch, yearsMatchingNoLawEndAtTheBoundedMinimum)
{
    const unsigned pathSeed = drawSeed();
    SCOPED_TRACE("path seed " + std::to_string(pathSeed));
    std::mt19937 draws(pathSeed);
    const double logFloor = std::log(1e-16), logShapeFloor = std::log(1e-8);
    int years = 0;
    for (int drawn = 0; years < 20 && drawn < 400; ++drawn) {
        const std::vector<double> y = drawnVGLogPrices(draws);
        const std::vector<double> observed = incrementMoments(y, 1.0, 0.1, 0.2);
        const double c2 = observed[2] - observed[1] * observed[1];
        const double c3 = observed[3] - 3.0 * observed[1] * observed[2] + 2.0 * std::pow(observed[1], 3);
        const double c4 = observed[4] - 4.0 * observed[1] * observed[3] + 6.0 * observed[1] * observed[1] * observed[2]
                          - 3.0 * std::pow(observed[1], 4) - 3.0 * c2 * c2;
        if (c4 * c2 > 1.5 * c3 * c3)
            continue;
        ++years;
        SCOPED_TRACE("year " + std::to_string(drawn) + " of the path seed");
        std::vector<double> prices(y.size());
        for (std::size_t t = 0; t < y.size(); ++t)
            prices[y.size() - 1 - t] = 50.0 * std::exp(y[t]);

        std::vector<double> fit;
        for (bool far : {false, true}) {
            Spot vg = far ? farVGStart(draws) : tabVGStart();
            vg.set_mean_reversion(0.1);
            vg.set_mean(0.2 + std::log(50.0 / prices.back()));
            CalibrationEXP_OU_VG calibration;
            calibration.initParametersFromSpot(&vg, vgTabBounds, prices, 1.0, prices.back());
            const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
            ASSERT_TRUE(calibration.compute(optimizer.get())) << calibration.get_error_message();
            const std::string notice = calibration.get_bound_notice();
            EXPECT_EQ(notice.rfind("No variance-gamma law matches the moments of the series' increments", 0), 0u)
                << notice;
            EXPECT_EQ(notice.find("widen"), std::string::npos) << notice;
            if (far)
                EXPECT_EQ(calibration.get_best_model_param(), fit) << "two starts, two fits";
            fit = calibration.get_best_model_param();
        }

        // The reference, in u = (theta, log sigma, log k, M).
        const auto error = [&observed](const std::vector<double>& u) {
            return momentError(observed, {u[0], std::exp(u[1]), std::exp(u[2]), u[3]});
        };
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        double reference = HUGE_VAL;
        bool converged = false;
        for (int start = 0; start < 20; ++start) {
            std::vector<double> u = {-0.3 + 0.6 * unit(draws), std::log(0.2) + (start % 2 ? logFloor : 0.0) * unit(draws),
                                     std::log(1e-3) + 12.0 * unit(draws), -0.2 + 0.4 * unit(draws)};
            bool done = false;
            const double value = patternMinimum(error, u, {0.05, 4.0, 2.0, 0.05},
                                                {-500.0, logFloor, logShapeFloor, -500.0},
                                                {500.0, std::log(800.0), std::log(3000.0), 500.0}, &draws, 1e-10,
                                                5000, done);
            if (value < reference) {
                reference = value;
                converged = done;
            }
        }
        // And on the face of the volatility's floor, the gamma law, in its
        // cumulant coordinates (mean, log shape a, scale s): from the law
        // whose first three cumulants are the increments' and about it.
        const double scale = c3 / (2.0 * c2);
        const auto gammaError = [&observed](const std::vector<double>& v) {
            const double a = std::exp(v[1]), k = a, theta = v[2] * a;
            return momentError(observed, {theta, 1e-16, k, v[0] - theta});
        };
        for (int start = 0; start < 10; ++start) {
            std::vector<double> v = {observed[1], std::log(c2 / (scale * scale)), scale};
            if (start > 0)
                v = {v[0] * (1.0 + 0.5 * (unit(draws) - 0.5)), v[1] + unit(draws) - 0.5,
                     v[2] * (1.0 + 0.5 * (unit(draws) - 0.5))};
            bool done = false;
            const double value = patternMinimum(gammaError, v, {1e-3, 0.5, 1e-3}, {-1.0, logShapeFloor, -1.0},
                                                {1.0, std::log(3000.0), 1.0}, &draws, 1e-10, 5000, done);
            if (value < reference) {
                reference = value;
                converged = done;
            }
        }
        EXPECT_TRUE(converged) << "the best reference search was cut short";
        EXPECT_LE(momentError(observed, fit), reference * (1.0 + 1e-9))
            << "fit " << fit[0] << " / " << fit[1] << " / " << fit[2] << " / " << fit[3];
    }
    EXPECT_EQ(years, 20) << "too few drawn years match no law";
}

// O-U-V-G fitted on prices with the mean reversion 0 held, so that the
// increments are the log prices' steps.
Outcome calibrateSteps(const std::vector<double>& prices, const std::map<std::string, double>& bounds,
                       const Spot& start)
{
    Spot vg = start;
    vg.set_mean_reversion(0.0);
    vg.set_mean(0.0);
    CalibrationEXP_OU_VG calibration;
    calibration.initParametersFromSpot(&vg, bounds, prices, 1.0, prices.back());
    const std::unique_ptr<Optimizer> optimizer = tabOptimizer();
    const bool fitted = calibration.compute(optimizer.get());
    return {fitted, calibration.get_best_model_param(), calibration.get_error_message(),
            calibration.get_bound_notice()};
}

// Steps of a fixed size, in pairs of either order (no mean, no skew, excess
// kurtosis -2), match no variance-gamma law and come nearest the normal law: with the
// gamma shape unbounded the objective falls on towards ever larger shapes,
// refused saying so; within the tab's bounds the fit is their minimum, the
// same bits from the tab's start and a far one.
TEST(VarianceGammaSearch, noMinimumInsideTheBoundsIsRefused)
{
    const unsigned pathSeed = drawSeed();
    SCOPED_TRACE("path seed " + std::to_string(pathSeed));
    std::mt19937 signs(pathSeed);
    // 8760 steps: the pairs leave no mean and no skew.
    std::vector<double> prices(8761, 50.0);
    double y = 0.0;
    bool up = false;
    for (std::size_t t = 1; t < prices.size(); ++t) {
        up = t % 2 ? signs() % 2 == 1 : !up;
        y += up ? 0.05 : -0.05;
        prices[t] = 50.0 * std::exp(y);
    }
    std::reverse(prices.begin(), prices.end());

    std::map<std::string, double> unbounded = vgTabBounds;
    unbounded["maxVgGammaShapeKappa"] = INFINITY;
    const Outcome refused = calibrateSteps(prices, unbounded, tabVGStart());
    EXPECT_FALSE(refused.fitted);
    EXPECT_EQ(refused.message,
              "Unable to calibrate the Exponential O-U V-G model: no variance-gamma law has the increments' four "
              "moments (their fourth cumulant is not above 3/2 of the squared third over the variance), and with "
              "the gamma shape unbounded the objective falls on towards ever larger shapes and need have no minimum "
              "inside the bounds; bound the gamma shape, or choose the Exponential O-U model");
    EXPECT_TRUE(refused.x.empty());

    std::mt19937 starts(pathSeed + 1);
    const Outcome fit = calibrateSteps(prices, vgTabBounds, tabVGStart());
    ASSERT_TRUE(fit.fitted) << fit.message;
    EXPECT_NEAR(fit.x[2], 3000.0, 3e-6) << "the gamma shape on its upper bound";
    EXPECT_EQ(calibrateSteps(prices, vgTabBounds, farVGStart(starts)).x, fit.x) << "two starts, two fits";
}

// Bounds of 0 for the volatility and the gamma shape, where the objective has
// no law (shape 0) or the gamma law (volatility 0): the fit is as with the
// tab's floors, the faces of 0 giving no number that the search compares.
TEST(VarianceGammaSearch, boundsOfZeroGiveTheFitOfTheFloors)
{
    const std::vector<double> prices = filePrices("tests/calibration/repro/vg_no_matching_law.csv");
    ASSERT_EQ(prices.size(), 8760u) << "vg_no_matching_law.csv not read";
    std::map<std::string, double> zero = vgTabBounds;
    zero["minVolatility"] = 0.0;
    zero["minVgGammaShapeKappa"] = 0.0;
    const unsigned seed = drawSeed();
    const VGOutcome floors = calibrateVG(tabStart(Spot::OU), tabVGStart(), prices, seed);
    const VGOutcome zeros = calibrateVG(tabStart(Spot::OU), tabVGStart(), prices, seed, zero);
    ASSERT_TRUE(floors.vg.fitted) << floors.vg.message;
    ASSERT_TRUE(zeros.vg.fitted) << zeros.vg.message;
    EXPECT_TRUE(std::isfinite(zeros.objective));
    EXPECT_LE(zeros.objective, floors.objective * (1.0 + 1e-9));
    EXPECT_NEAR(zeros.objective, floors.objective, 1e-6 * floors.objective);
}

// A year matching no law whose minimum lies at a finite gamma shape is fitted
// there with the shape unbounded too, not refused.
TEST(VarianceGammaSearch, aMinimumAtAFiniteShapeIsFittedWithTheShapeUnbounded)
{
    const std::vector<double> prices = filePrices("tests/calibration/repro/vg_no_matching_law.csv");
    ASSERT_EQ(prices.size(), 8760u) << "vg_no_matching_law.csv not read";
    std::map<std::string, double> unbounded = vgTabBounds;
    unbounded["maxVgGammaShapeKappa"] = INFINITY;
    const VGOutcome fit = calibrateVG(tabStart(Spot::OU), tabVGStart(), prices, drawSeed(), unbounded);
    ASSERT_TRUE(fit.vg.fitted) << fit.ou.message << fit.vg.message;
    EXPECT_LT(fit.vg.x[2], 3000.0);
    EXPECT_EQ(fit.vg.x[1], 1e-16) << "the volatility on its floor";
    EXPECT_EQ(fit.vg.notice,
              "No variance-gamma law matches the moments of the series' increments (their fourth cumulant is not "
              "above 3/2 of the squared third over the variance): the Exponential O-U V-G fit comes as near them as "
              "the bounds allow. The Exponential O-U V-G fit lies on a bound: Volatility on its lower bound 1e-16 "
              "(the model's floor)");
}

} // namespace
