// Calibrations run as the market tab runs them with its defaults (unit of
// time Hour, scale "S0", start 1 / 0 / 1, the default bounds, ES-CMA with
// step 10, tolerance 1e-6 and 2000 iterations) end at the maximum of their
// likelihood whatever the optimizer's draws and the unit of time: over many
// draw sequences, none of them pinned, every result lies within 0.1
// standard error of a closed-form fit computed here on its own.
#include "CIRWeightedRegression.h"
#include "Calibration.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationFactory.h"
#include "ExchangeFilePrices.h"
#include "OptimizerFactory.h"
#include "SimulatedPrices.h"
#include "velorinOUFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int runs = 40;

const std::map<std::string, double> tabBounds = {
    {"minMeanReversion", 1e-16}, {"maxMeanReversion", 1e6}, {"minMeanParameter", -1000.0},
    {"maxMeanParameter", 1000.0}, {"minVolatility", 1e-16},  {"maxVolatility", 800.0}};

// The tab's start fields.
Spot tabStart(Spot::Model model)
{
    Spot spot(model);
    spot.set_mean_reversion(1.0);
    spot.set_mean(0.0);
    spot.set_volatility(1.0);
    return spot;
}

// A fit and the standard errors of its three parameters.
struct Fit
{
    std::vector<double> value;
    std::vector<double> error;
};

// The least-squares AR(1) fit of y[t] on y[t - 1] over the transitions kept
// (all when kept is empty), read as an Ornstein-Uhlenbeck process over one
// step dt.
Fit autoregression(const std::vector<double>& y, const std::vector<bool>& kept, double dt)
{
    std::vector<double> older, newer;
    for (std::size_t t = 1; t < y.size(); ++t) {
        if (!kept.empty() && !kept[t])
            continue;
        older.push_back(y[t - 1]);
        newer.push_back(y[t]);
    }
    const OUFit fit = ouFit(older, newer, dt);
    return {{fit.kappa, fit.mu, fit.sigma}, {fit.kappaError, fit.muError, fit.sigmaError}};
}

// Weighted least squares of the CIR Euler step, the maximum of its likelihood.
Fit eulerCIR(const std::vector<double>& r, double dt)
{
    const CIRWeightedRegression fit = cirWeightedRegression(r);
    const double a = fit.a, b = fit.b, n = fit.n, w = fit.w, wr = fit.wr, wrr = fit.wrr, det = fit.det;
    const double s2 = fit.rss / n; // dt sigma^2
    const double varA = s2 * wrr / det, varB = s2 * w / det, covAB = -s2 * wr / det;
    const double mu = -a / b;
    const double varMu = (varA + 2.0 * mu * covAB + mu * mu * varB) / (b * b);
    const double sigma = std::sqrt(s2 / dt);
    return {{-b / dt, mu, sigma}, {std::sqrt(varB) / dt, std::sqrt(varMu), sigma / std::sqrt(2.0 * n)}};
}

// Log prices ln(shift + price / scale), oldest first, of a newest-first series.
std::vector<double> logPrices(const std::vector<double>& prices, double shift, double scale)
{
    std::vector<double> r(prices.rbegin(), prices.rend());
    for (double& value : r)
        value = std::log(shift + value / scale);
    return r;
}

// The independent fit of a model on a newest-first series at scale "S0",
// one step lasting dt.
Fit closedForm(Spot::Model model, const std::vector<double>& prices, double dt)
{
    const double scale = prices.back();
    if (model == Spot::OU)
        return autoregression(logPrices(prices, 0.0, scale), {}, dt);
    std::vector<double> r = logPrices(prices, 1.0, scale);
    if (model == Spot::CIR)
        return eulerCIR(r, dt);
    for (double& value : r)
        value = std::sqrt(value);
    return autoregression(r, {}, dt);
}

// The hourly prices of the example year, newest first, as the market tab
// converts them.
std::vector<double> exampleYear()
{
    return filePrices("examples/spot2025.csv");
}

// The seed of the generated years, drawn anew by every run of the test
// program and named in each failure: the search must find the maximum on
// whatever path the model gives, and the optimizers' draws go on from it.
int generatedSeed()
{
    static const int seed = int(std::random_device()() % 1000000000u);
    return seed;
}

// A year of hourly prices of the model, newest first, from its scale 50.
std::vector<double> generatedYear(Spot::Model model, double kappa, double mu, double sigma)
{
    Spot spot(model);
    spot.set_mean_reversion(kappa);
    spot.set_mean(mu);
    spot.set_volatility(sigma);
    spot.set_spot_scale(50.0);
    return simulatedPrices(spot, 8760, 1.0, generatedSeed());
}

struct Year
{
    const char* name;
    Spot::Model model;
    std::vector<double> (*prices)();
    // The unit of time in hours: 1 for "Hour", 24 for "Day", 8760 for a year.
    double hoursPerUnit;
    // The tab's other optimizer, "ES", takes its population size, 30.
    Optimizer::Type optimizer = Optimizer::ES_CMA;
};

class TabDefaultCalibration : public testing::TestWithParam<Year>
{
};

TEST_P(TabDefaultCalibration, everyDrawSequenceEndsAtTheMaximum)
{
    const Year year = GetParam();
    SCOPED_TRACE("generated years' seed " + std::to_string(generatedSeed()));
    const std::vector<double> prices = year.prices();
    ASSERT_EQ(prices.size(), 8760u);
    const double dt = 1.0 / year.hoursPerUnit;
    const Fit truth = closedForm(year.model, prices, dt);
    const Spot start = tabStart(year.model);
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(year.model));
        calibration->initParametersFromSpot(&start, tabBounds, prices, dt,
                                            Calibration::compute_spot_scale(prices, 0));
        std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(year.optimizer, 1e-6, 2000, 10.0, 30));
        ASSERT_TRUE(calibration->compute(optimizer.get())) << "run " << run << ": " << calibration->get_error_message();
        const std::vector<double> best = calibration->get_best_model_param();
        ASSERT_EQ(best.size(), 3u);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(best[i], truth.value[i], 0.1 * truth.error[i]) << "run " << run << ", parameter " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Years, TabDefaultCalibration,
    testing::Values(Year{"exampleYear", Spot::OU, exampleYear, 1.0},
                    Year{"exampleYearInDays", Spot::OU, exampleYear, 24.0},
                    Year{"exampleYearInYears", Spot::OU, exampleYear, 8760.0},
                    Year{"exampleYearWithES", Spot::OU, exampleYear, 1.0, Optimizer::ES},
                    Year{"OU", Spot::OU, [] { return generatedYear(Spot::OU, 0.1, 0.2, 0.08); }, 1.0},
                    Year{"OU2", Spot::OU2, [] { return generatedYear(Spot::OU2, 0.05, 0.83, 0.03); }, 1.0},
                    Year{"CIR", Spot::CIR, [] { return generatedYear(Spot::CIR, 0.05, 0.7, 0.05); }, 1.0}),
    [](const testing::TestParamInfo<Year>& info) { return std::string(info.param.name); });

// The market tab's day/night periods (day from 12:00, night from 0:00, each
// ending where the other starts) on the example year, whose newest price is
// at 23:00: the day model is fitted on the transitions from 12:00 to 0:00,
// the night model on those from 0:00 to 12:00, each on its consecutive hours
// only, never across the other period.
TEST(DayNightCalibration, eachPeriodFitsOnlyItsOwnConsecutiveHours)
{
    const std::vector<double> prices = exampleYear();
    ASSERT_EQ(prices.size(), 8760u) << "examples/spot2025.csv not read";
    std::vector<double> day, night;
    std::map<int, std::string> regimes;
    double mean = 0.0;
    Calibration::set_spot_obs_day_night(prices, {0, 12, 12, 0}, 23, day, night, regimes, mean);
    const double scale = prices.back();
    const Spot start = tabStart(Spot::OU);

    const struct
    {
        const char* regime;
        int firstHour; // of the older price of the period's transitions, twelve of them
        double kappa, sigma; // as a separate fit of the file's within-period transitions gave them
    } periods[] = {{"day", 12, 0.04435, 0.05004}, {"night", 0, 0.04922, 0.04914}};
    for (const auto& period : periods) {
        SCOPED_TRACE(period.regime);
        // Oldest first, the price t is at hour t mod 24.
        std::vector<bool> kept(prices.size(), false);
        for (std::size_t t = 1; t < prices.size(); ++t)
            kept[t] = static_cast<int>((t - 1) % 24) >= period.firstHour
                      && static_cast<int>((t - 1) % 24) < period.firstHour + 12;
        const Fit truth = autoregression(logPrices(prices, 0.0, scale), kept, 1.0);
        EXPECT_NEAR(truth.value[0], period.kappa, 5e-5);
        EXPECT_NEAR(truth.value[2], period.sigma, 5e-5);
        for (int run = 0; run < runs; ++run) {
            CalibrationEXP_OU calibration;
            calibration.setRegime(regimes, period.regime);
            calibration.initParametersFromSpot(&start, tabBounds, prices, 1.0, scale);
            std::unique_ptr<Optimizer> optimizer(
                OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30));
            ASSERT_TRUE(calibration.compute(optimizer.get())) << "run " << run << ": "
                                                              << calibration.get_error_message();
            const std::vector<double> best = calibration.get_best_model_param();
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(best[i], truth.value[i], 0.1 * truth.error[i]) << "run " << run << ", parameter " << i;
        }
    }
}

// Bounds that hold every parameter at its start leave it the bounded
// maximum: a fit, said to lie on each bound, that the spot takes.
TEST(CalibrationBoundedFit, boundsHoldingTheStartMakeItTheFit)
{
    const std::vector<double> prices = exampleYear();
    ASSERT_EQ(prices.size(), 8760u) << "examples/spot2025.csv not read";
    for (Spot::Model model : {Spot::OU, Spot::OU2, Spot::CIR}) {
        Spot spot(model);
        spot.set_mean_reversion(0.05);
        spot.set_mean(0.01);
        spot.set_volatility(0.05);
        const std::map<std::string, double> pinned = {
            {"minMeanReversion", 0.05}, {"maxMeanReversion", 0.05}, {"minMeanParameter", 0.01},
            {"maxMeanParameter", 0.01}, {"minVolatility", 0.05},    {"maxVolatility", 0.05}};
        std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
        SCOPED_TRACE(calibration->modelTitle());
        calibration->initParametersFromSpot(&spot, pinned, prices, 1.0, prices.back());
        std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 50, 10.0, 30));
        ASSERT_TRUE(calibration->compute(optimizer.get())) << calibration->get_error_message();
        EXPECT_EQ(calibration->get_best_model_param(), std::vector<double>({0.05, 0.01, 0.05}));
        const std::string notice = calibration->get_bound_notice();
        EXPECT_EQ(notice.rfind("The " + calibration->modelTitle()
                                   + " fit lies on a bound: Mean reversion on its lower and upper bound 0.05",
                               0),
                  0u)
            << notice;
        EXPECT_NE(notice.find("; Mean parameter on its lower and upper bound 0.01"), std::string::npos) << notice;
        EXPECT_NE(notice.find("; Volatility on its lower and upper bound 0.05"), std::string::npos) << notice;
        const std::string ending = ". Those bounds hold the fit: widen them to reach that maximum, or choose another model";
        EXPECT_EQ(notice.substr(notice.size() - std::min(notice.size(), ending.size())), ending) << notice;
    }
}

// The O-U² fit searches with an evolution strategy: five fits of one path
// in one program, with either strategy and other draws of the process-wide
// sequence between them, give the same bits.
TEST(CalibrationRepeat, ouSquaredFitsOneSeriesTheSameEveryTime)
{
    Spot truth(Spot::OU);
    truth.set_mean_reversion(2.0);
    truth.set_mean(0.1);
    truth.set_volatility(0.5);
    truth.set_spot_scale(40.0);
    const double dt = 1.0 / 24.0;
    const std::vector<double> prices = simulatedPrices(truth, 20000, dt, 3);
    for (Optimizer::Type type : {Optimizer::ES, Optimizer::ES_CMA}) {
        std::vector<double> first;
        for (int run = 0; run < 5; ++run) {
            for (int draw = 0; draw < run * 7 + 1; ++draw)
                std::rand();
            Spot start(Spot::OU2);
            start.set_mean_reversion(2.0);
            start.set_mean(0.1);
            start.set_volatility(0.5);
            std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(Spot::OU2));
            calibration->initParametersFromSpot(&start, tabBounds, prices, dt, 40.0);
            std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(type, 0.0, 120, 0.5, 0));
            ASSERT_TRUE(calibration->compute(optimizer.get())) << "run " << run << ": "
                                                               << calibration->get_error_message();
            if (run == 0)
                first = calibration->get_best_model_param();
            else
                EXPECT_EQ(calibration->get_best_model_param(), first) << "strategy " << type << ", run " << run;
        }
    }
}

// A volatility held by equal bounds says on which side the series' own
// maximum lies: above a bound far below the path's volatility, below one far
// above it, while the other parameters are free.
TEST(CalibrationBoundedFit, equalBoundsSayOnWhichSideTheMaximumLies)
{
    Spot truth(Spot::OU);
    truth.set_mean_reversion(2.0);
    truth.set_mean(0.1);
    truth.set_volatility(0.5);
    truth.set_spot_scale(40.0);
    const double dt = 1.0 / 24.0;
    const std::vector<double> prices = simulatedPrices(truth, 2000, dt, 7);
    const struct
    {
        double volatility;
        const char* side;
    } cases[] = {{0.05, "above"}, {5.0, "below"}};
    for (const auto& c : cases) {
        std::map<std::string, double> bounds = tabBounds;
        bounds["minVolatility"] = c.volatility;
        bounds["maxVolatility"] = c.volatility;
        CalibrationEXP_OU calibration;
        Spot start(Spot::OU);
        start.set_mean_reversion(1.0);
        start.set_mean(0.0);
        start.set_volatility(c.volatility);
        calibration.initParametersFromSpot(&start, bounds, prices, dt, 40.0);
        std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 200, 10.0, 30));
        ASSERT_TRUE(calibration.compute(optimizer.get())) << calibration.get_error_message();
        EXPECT_EQ(calibration.get_bound_notice(),
                  "The Exponential O-U fit lies on a bound: Volatility on its lower and upper bound "
                      + std::string(c.volatility == 5.0 ? "5" : "0.05") + ", the series' own maximum lying " + c.side
                      + " it. That bound holds the fit: widen it to reach that maximum, or choose another model");
    }
}

} // namespace
