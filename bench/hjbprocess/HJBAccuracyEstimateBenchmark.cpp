// An HJB run with and without the measure of its error: the run alone, and
// the run followed by its companion on every other emission point and half
// the time steps and the comparison of both, as the accuracy estimate node
// makes it. Load: the example's HJB page (a 21 x 21 grid over emissions
// 0 .. 20000 and spot prices 10 .. 110, a week of 168 hourly steps, theta
// 0.75, BGSTAB, 15 policy iterations to 1e-5) with its two plants, an O-U
// spot and a tax of 20 so that the emission matters. The ratio printed last
// (run with estimate / run alone, in time) is the figure held to 1.5.
#include <Control.h>
#include <Emission.h>
#include <PowerArray.h>
#include <PowerPlant.h>
#include <Spot.h>
#include <Tax.h>
#include <Utility.h>
#include <Wealth.h>
#include <jnxContainerVector.h>
#include <jnxPluginManager.h>
#include <velorinData.h>
#include <velorinHJBAccuracy.h>
#include <velorinHJBSolve.h>
#include <velorinStructuredGrid.h>

#include <velorinBenchRatio.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

const char *const runs = "runs/s";

struct Example
{
    Example()
        : spot(Spot::ORNSTEIN_UHLENBECK),
          plants{PowerPlant(100.0, 30.0, 0.9, "coal"), PowerPlant(50.0, 50.0, 0.4, "gas")},
          powerArray(&plants), utility(1e-5), tax(0.0, 20.0), control(&powerArray, &utility, &tax),
          emission(&powerArray, 0.0), wealth(&powerArray, 0.0, 0.0, 0.0)
    {
        spot.set_mean_reversion(0.05);
        spot.set_mean(50.0);
        spot.set_volatility(5.0);
        data.setSpot(&spot);
        data.setPowerArray(&powerArray);
        data.setUtility(&utility);
        data.setTax(&tax);
        data.setControl(&control);
        data.setEmission(&emission);
        data.setWealth(&wealth);

        grid.setNumberOfDimensions(2);
        const double lows[2] = {0.0, 10.0}, highs[2] = {20000.0, 110.0};
        for (int d = 0; d < 2; ++d) {
            grid.setNumberOfPoints(d, 21);
            jnxContainerVector<double> x;
            for (int k = 0; k < 21; ++k)
                x.append(k * (highs[d] - lows[d]) / 20.0 + lows[d]);
            grid.setCoordinates(d, x);
        }
        settings.data = &data;
        settings.theta = 0.75;
        settings.duration = 168.0;
        settings.steps = 168;
        settings.tolerance = 1e-5;
        settings.policyIterations = 15;
        settings.solver = QStringLiteral("velorinSparseSystemSolverSparskitBGSTAB");
    }

    Spot spot;
    std::vector<PowerPlant> plants;
    PowerArray powerArray;
    Utility utility;
    Tax tax;
    Control control;
    Emission emission;
    Wealth wealth;
    velorinData data;
    velorinStructuredGrid grid;
    velorinHJBSolve::Settings settings;
};

Example &example()
{
    static int argc = 0;
    static QCoreApplication app(argc, nullptr);
    static bool loaded = false;
    if (!loaded) {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
        loaded = true;
    }
    static Example e;
    return e;
}

void BM_RunAlone(benchmark::State &state)
{
    Example &e = example();
    velorinHJBSolve run;
    for (auto _ : state)
        if (!run.run(e.settings, e.grid).isEmpty())
            state.SkipWithError("the run failed");
    state.counters[runs] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RunWithEstimate(benchmark::State &state)
{
    Example &e = example();
    velorinHJBSolve run, companion;
    std::unique_ptr<velorinStructuredGrid> coarse = velorinHJBSolve::coarseGrid(e.grid);
    long long count = 0;
    for (auto _ : state) {
        velorinHJBSolve::Settings companionSettings = e.settings;
        if (!run.run(e.settings, e.grid).isEmpty()
            || !companion
                    .runCompanion(companionSettings, *coarse, run.values().data(),
                                  static_cast<long long>(run.values().size()))
                    .isEmpty()) {
            state.SkipWithError("a run failed");
            break;
        }
        const velorinHJBAccuracy::Surface fine{run.values().data(), e.grid.coordinates(0).toArray(count), 21,
                                               e.grid.coordinates(1).toArray(count), 21};
        const velorinHJBAccuracy::Surface rough{companion.values().data(), coarse->coordinates(0).toArray(count), 11,
                                                coarse->coordinates(1).toArray(count), 21};
        benchmark::DoNotOptimize(velorinHJBAccuracy::measured(fine, rough, {0.75, 168, companionSettings.steps, 2.0, 2e-4}, 0.0));
    }
    state.counters[runs] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_RunAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunWithEstimate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velorinBenchRatioMain(argc, argv, {{"BM_RunWithEstimate", "BM_RunAlone", runs}});
}
