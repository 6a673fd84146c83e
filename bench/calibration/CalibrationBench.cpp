// One calibration of a year of hourly prices (8760 points, time in years)
// with CMA-ES: the OU likelihood fit and the OU_VG moment fit. Counters: the
// parameters found.
#include "Calibration.h"
#include "CalibrationFactory.h"
#include "Optimizer_ES_CMA.h"
#include "SimulatedPrices.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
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

void calibrate(benchmark::State& state, Spot::Model model, const Spot& start,
               const std::map<std::string, double>& bounds, double step)
{
    const std::vector<double> prices = simulatedPrices(yearModel(model), hours, dt, 17);
    std::vector<double> best;
    for (auto _ : state) {
        std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
        calibration->initParametersFromSpot(&start, bounds, prices, dt, 40.0);
        std::srand(1);
        Optimizer_ES_CMA optimizer(step, 0.0, 2000);
        if (!calibration->compute(&optimizer)) {
            state.SkipWithError("calibration failed");
            return;
        }
        best = calibration->get_best_model_param();
    }
    for (std::size_t i = 0; i < best.size(); ++i)
        state.counters["p" + std::to_string(i)] = best[i];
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

} // namespace

BENCHMARK(BM_CalibrationOU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibrationOU_VG)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
