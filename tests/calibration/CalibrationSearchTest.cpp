// The calibration's search at the market tab's defaults (start 1 / 0 / 1 or
// far starts, the default bounds, ES-CMA with step 10, tolerance 1e-6 and
// 2000 iterations) on series with no interior maximum, prices outside the
// models, series without variation and starts at the maximum: every run
// ends within 0.005 of log-likelihood of an independent fit written here, or
// is refused with the reason. Each run draws its optimizer seed and names it
// in a failure, so that the run can be replayed with std::srand(seed).
#include "CIRWeightedRegression.h"
#include "ExchangeFilePrices.h"
#include "Calibration.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationEXP_OU_VG.h"
#include "CalibrationFactory.h"
#include "OptimizerFactory.h"

#include <gtest/gtest.h>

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

// The O-U fit within the tab's bounds by the profile likelihood in the mean
// reversion: for each mean reversion the best mean (the sum of squares is
// quadratic in it) and the best volatility (the likelihood is unimodal in
// the variance) moved into their bounds; the profile is searched on a grid of
// its logarithm, then by golden sections around the grid's best.
Fit ouProfile(const std::vector<double>& y, double dt)
{
    const auto at = [&](double logKappa) {
        const double kappa = std::pow(10.0, logKappa);
        const double reverted = -std::expm1(-kappa * dt);
        double sum = 0.0;
        for (std::size_t t = 1; t < y.size(); ++t)
            sum += y[t] - y[t - 1] + reverted * y[t - 1];
        const double n = double(y.size() - 1);
        const double mu = clamp(sum / (n * reverted), -1000.0, 1000.0);
        double rss = 0.0;
        for (std::size_t t = 1; t < y.size(); ++t)
            rss += std::pow(y[t] - y[t - 1] + reverted * (y[t - 1] - mu), 2);
        const double sigma = clamp(std::sqrt(2.0 * kappa * (rss / n) / -std::expm1(-2.0 * kappa * dt)), 1e-16, 800.0);
        return Fit{ouLogLikelihood(y, dt, kappa, mu, sigma), {kappa, mu, sigma}};
    };
    const double low = -16.0, high = 6.0;
    const int points = 2200;
    int best = 0;
    double bestValue = -INFINITY;
    for (int i = 0; i <= points; ++i) {
        const double value = at(low + (high - low) * i / points).logLikelihood;
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    double a = low + (high - low) * std::max(best - 1, 0) / points;
    double b = low + (high - low) * std::min(best + 1, points) / points;
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int step = 0; step < 80; ++step) {
        const double c = b - golden * (b - a), d = a + golden * (b - a);
        if (at(c).logLikelihood > at(d).logLikelihood)
            b = d;
        else
            a = c;
    }
    const Fit refined = at(0.5 * (a + b));
    return refined.logLikelihood > bestValue ? refined : at(low + (high - low) * best / points);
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
        const double density = (std::exp(-0.5 * std::pow((root - m) / sd, 2))
                                + std::exp(-0.5 * std::pow((root + m) / sd, 2)))
                               / (std::sqrt(2.0 * pi) * sd * 2.0 * root);
        sum += std::log(density);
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
        const Fit truth = ouProfile(y, dt);
        for (int run = 0; run < 40; ++run) {
            const unsigned seed = drawSeed();
            const Spot start = run == 0 ? tabStart(Spot::OU) : farStart(Spot::OU, starts);
            SCOPED_TRACE("run " + std::to_string(run) + ", optimizer seed " + std::to_string(seed) + ", start "
                         + std::to_string(start.get_mean_reversion()) + " / " + std::to_string(start.get_mean())
                         + " / " + std::to_string(start.get_volatility()));
            const Outcome fit = calibrate(Spot::OU, start, prices, dt, seed);
            ASSERT_TRUE(fit.fitted) << fit.message;
            EXPECT_NEAR(ouLogLikelihood(y, dt, fit.x[0], fit.x[1], fit.x[2]), truth.logLikelihood, 0.005)
                << "fit " << fit.x[0] << " / " << fit.x[1] << " / " << fit.x[2] << ", profile " << truth.x[0]
                << " / " << truth.x[1] << " / " << truth.x[2];
            EXPECT_NE(fit.notice.find(c.notice), std::string::npos) << fit.notice;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, OUWithoutInteriorMaximum,
    testing::Values(
        // The log price alternates: the maximum lies on the large mean-reversion bound.
        SeriesCase{"alternatingWeek", "tests/calibration/repro/alternating.csv", 0, 0,
                   "Mean reversion on its upper bound 1e+06 (the series shows no correlation"},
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

} // namespace
