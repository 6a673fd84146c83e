// One calibration of a year of hourly prices (8760 points, time in years)
// with CMA-ES: the OU likelihood fit and the OU_VG moment fit; and the three
// likelihood fits as the market tab runs them with its defaults (unit of
// time Hour, scale "S0", start 1 / 0 / 1, its bounds, ES-CMA with tolerance
// 1e-6, 2000 iterations and step 10); and the O-U-V-G calibration as the tab
// runs it, the O-U fit first, with the model's distribution curve that the
// tab plots; and the O-U-V-G fit of a drawn year whose increments match no
// variance-gamma law, the bounded minimum searched over every face of the
// tab's bounds. Counters: the parameters found.
#include "Calibration.h"
#include "CalibrationFactory.h"
#include "OptimizerFactory.h"
#include "Optimizer_ES_CMA.h"
#include "SimulatedPrices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

const int hours = 8760;
const double dt = 1.0 / 8760.0;

Spot yearModel(Spot::Model model)
{
    Spot spot(model);
    spot.set_mean_reversion(365.0); // a half-life of about 17 hours
    spot.set_mean(0.1);
    spot.set_volatility(5.7);
    spot.set_brownian_coefficient(4.8);
    spot.set_gamma_coefficient(4380.0);
    spot.set_vg_drift(-2.4);
    spot.set_spot_scale(40.0);
    return spot;
}

// Times the calibration of the prices from start, each with a fresh optimizer
// drawing from the same sequence; counts the parameters found.
void timeCalibration(benchmark::State& state, Spot::Model model, const Spot& start,
                     const std::map<std::string, double>& bounds, const std::vector<double>& prices, double timeStep,
                     double scale, const std::function<Optimizer*()>& makeOptimizer)
{
    std::vector<double> best;
    for (auto _ : state) {
        std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
        calibration->initParametersFromSpot(&start, bounds, prices, timeStep, scale);
        std::srand(1);
        std::unique_ptr<Optimizer> optimizer(makeOptimizer());
        if (!calibration->compute(optimizer.get())) {
            state.SkipWithError("calibration failed");
            return;
        }
        best = calibration->get_best_model_param();
    }
    for (std::size_t i = 0; i < best.size(); ++i)
        state.counters["p" + std::to_string(i)] = best[i];
}

void calibrate(benchmark::State& state, Spot::Model model, const Spot& start,
               const std::map<std::string, double>& bounds, double step)
{
    timeCalibration(state, model, start, bounds, simulatedPrices(yearModel(model), hours, dt, 17), dt, 40.0,
                    [step] { return new Optimizer_ES_CMA(step, 0.0, 2000); });
}

void BM_CalibrationOU(benchmark::State& state)
{
    Spot start(Spot::OU);
    start.set_mean_reversion(100.0);
    start.set_mean(0.0);
    start.set_volatility(2.0);
    calibrate(state, Spot::OU, start,
              {{"minMeanReversion", 1.0}, {"maxMeanReversion", 5000.0}, {"minMeanParameter", -5.0},
               {"maxMeanParameter", 5.0}, {"minVolatility", 0.01}, {"maxVolatility", 100.0}},
              10.0);
}

void BM_CalibrationOU_VG(benchmark::State& state)
{
    Spot start = yearModel(Spot::OU_VG);
    start.set_brownian_coefficient(1.0);
    start.set_volatility(3.0);
    start.set_gamma_coefficient(2000.0);
    start.set_vg_drift(0.0);
    calibrate(state, Spot::OU_VG, start,
              {{"minVgBrownianDriftCoefTheta", -50.0}, {"maxVgBrownianDriftCoefTheta", 50.0},
               {"minVolatility", 0.01}, {"maxVolatility", 100.0},
               {"minVgGammaShapeKappa", 1.0}, {"maxVgGammaShapeKappa", 1e5},
               {"minVgAdditionalDriftM", -50.0}, {"maxVgAdditionalDriftM", 50.0}},
              10.0);
}

// An hourly year of the model from its scale 50, its parameters per hour.
void calibrateAtTabDefaults(benchmark::State& state, Spot::Model model, double kappa, double mu, double sigma)
{
    Spot truth(model);
    truth.set_mean_reversion(kappa);
    truth.set_mean(mu);
    truth.set_volatility(sigma);
    truth.set_spot_scale(50.0);
    const std::vector<double> prices = simulatedPrices(truth, hours, 1.0, 17);
    Spot start(model);
    start.set_mean_reversion(1.0);
    start.set_mean(0.0);
    start.set_volatility(1.0);
    const std::map<std::string, double> bounds = {
        {"minMeanReversion", 1e-16}, {"maxMeanReversion", 1e6}, {"minMeanParameter", -1000.0},
        {"maxMeanParameter", 1000.0}, {"minVolatility", 1e-16},  {"maxVolatility", 800.0}};
    timeCalibration(state, model, start, bounds, prices, 1.0, Calibration::compute_spot_scale(prices, 0),
                    [] { return OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30); });
}

void BM_TabDefaultsOU(benchmark::State& state)
{
    calibrateAtTabDefaults(state, Spot::OU, 0.05, 0.0, 0.05);
}

void BM_TabDefaultsOU2(benchmark::State& state)
{
    calibrateAtTabDefaults(state, Spot::OU2, 0.05, 0.83, 0.03);
}

void BM_TabDefaultsCIR(benchmark::State& state)
{
    calibrateAtTabDefaults(state, Spot::CIR, 0.05, 0.7, 0.05);
}

// An hourly year of O-U plus variance-gamma increments: the tab's O-U fit,
// the O-U-V-G fit that holds its mean reversion and mean, and the model's
// distribution of one increment on the tab's 1000 points.
void BM_TabDefaultsOU_VGWithDistribution(benchmark::State& state)
{
    Spot truth(Spot::OU_VG);
    truth.set_mean_reversion(0.05);
    truth.set_mean(0.0);
    truth.set_brownian_coefficient(-0.02);
    truth.set_volatility(0.05);
    truth.set_gamma_coefficient(0.5);
    truth.set_vg_drift(0.01);
    truth.set_spot_scale(50.0);
    const std::vector<double> prices = simulatedPrices(truth, hours, 1.0, 17);
    const double scale = Calibration::compute_spot_scale(prices, 0);
    Spot start(Spot::OU_VG);
    start.set_mean_reversion(1.0);
    start.set_mean(0.0);
    start.set_volatility(1.0);
    start.set_brownian_coefficient(0.0);
    start.set_gamma_coefficient(1.0);
    start.set_vg_drift(0.0);
    const std::map<std::string, double> ouBounds = {
        {"minMeanReversion", 1e-16}, {"maxMeanReversion", 1e6}, {"minMeanParameter", -1000.0},
        {"maxMeanParameter", 1000.0}, {"minVolatility", 1e-16},  {"maxVolatility", 800.0}};
    const std::map<std::string, double> vgBounds = {
        {"minVgBrownianDriftCoefTheta", -500.0}, {"maxVgBrownianDriftCoefTheta", 500.0},
        {"minVolatility", 1e-16},                {"maxVolatility", 800.0},
        {"minVgGammaShapeKappa", 1e-8},          {"maxVgGammaShapeKappa", 3000.0},
        {"minVgAdditionalDriftM", -500.0},       {"maxVgAdditionalDriftM", 500.0}};
    std::vector<double> best;
    std::size_t points = 0;
    for (auto _ : state) {
        Spot fitted = start;
        for (Spot::Model model : {Spot::OU, Spot::OU_VG}) {
            std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
            calibration->initParametersFromSpot(&fitted, model == Spot::OU ? ouBounds : vgBounds, prices, 1.0, scale);
            std::srand(1);
            std::unique_ptr<Optimizer> optimizer(
                OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30));
            if (!calibration->compute(optimizer.get())) {
                state.SkipWithError(calibration->get_error_message().c_str());
                return;
            }
            calibration->initSpotFromParameters(&fitted);
            if (model == Spot::OU_VG) {
                const std::vector<std::vector<double> > cdf = calibration->cdf_data({}, {}, {}, 0.0);
                benchmark::DoNotOptimize(cdf);
                points = cdf[2].size();
                best = calibration->get_best_model_param();
            }
        }
    }
    for (std::size_t i = 0; i < best.size(); ++i)
        state.counters["p" + std::to_string(i)] = best[i];
    state.counters["curvePoints"] = double(points);
}

} // namespace

// A year of exponential O-U-V-G prices drawn with a heavy-tailed law (theta
// -0.05, sigma 0.08, shape 0.2 per hour) whose increments' cumulants match no
// law (the first such year of the draws from seed 1), fitted at the tab's
// bounds with the mean reversion 0.1 and the mean 0.2 held.
void BM_OU_VGWithoutMatchingLaw(benchmark::State& state)
{
    std::mt19937 draws(1);
    std::gamma_distribution<double> gamma(0.2, 5.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> prices;
    for (int year = 0; year < 100 && prices.empty(); ++year) {
        std::vector<double> y(hours, 0.2), increments;
        for (int t = 1; t < hours; ++t) {
            const double g = gamma(draws);
            increments.push_back(0.05 - 0.05 * g + 0.08 * std::sqrt(g) * normal(draws));
            y[t] = y[t - 1] + 0.1 * (0.2 - y[t - 1]) + increments.back();
        }
        double m[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        for (double x : increments)
            for (int n = 1; n <= 4; ++n)
                m[n] += std::pow(x, n) / increments.size();
        const double c2 = m[2] - m[1] * m[1], c3 = m[3] - 3.0 * m[1] * m[2] + 2.0 * std::pow(m[1], 3);
        const double c4 = m[4] - 4.0 * m[1] * m[3] + 6.0 * m[1] * m[1] * m[2] - 3.0 * std::pow(m[1], 4) - 3.0 * c2 * c2;
        if (c4 * c2 <= 1.5 * c3 * c3)
            for (int t = hours - 1; t >= 0; --t)
                prices.push_back(50.0 * std::exp(y[t]));
    }
    if (prices.empty()) {
        state.SkipWithError("no drawn year matches no law");
        return;
    }
    Spot start(Spot::OU_VG);
    start.set_mean_reversion(0.1);
    start.set_mean(0.2 + std::log(50.0 / prices.back()));
    start.set_volatility(1.0);
    start.set_gamma_coefficient(1.0);
    timeCalibration(state, Spot::OU_VG, start,
                    {{"minVgBrownianDriftCoefTheta", -500.0}, {"maxVgBrownianDriftCoefTheta", 500.0},
                     {"minVolatility", 1e-16}, {"maxVolatility", 800.0}, {"minVgGammaShapeKappa", 1e-8},
                     {"maxVgGammaShapeKappa", 3000.0}, {"minVgAdditionalDriftM", -500.0},
                     {"maxVgAdditionalDriftM", 500.0}},
                    prices, 1.0, prices.back(), [] { return new Optimizer_ES_CMA(10.0, 1e-6, 2000); });
}

BENCHMARK(BM_TabDefaultsOU_VGWithDistribution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OU_VGWithoutMatchingLaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibrationOU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibrationOU_VG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabDefaultsOU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabDefaultsOU2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabDefaultsCIR)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
