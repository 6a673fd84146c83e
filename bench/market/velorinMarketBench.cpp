// Throughput of the distribution process in path-steps per second: 1000
// paths over one year of hourly steps (the first 100 fix the histograms).

#include "jnxAbstractProcessFactory.h"
#include "jnxPluginManager.h"
#include "velorinAbstractPDF.h"
#include "velorinData.h"
#include "velorinReferencePeriod.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "PowerPlant.h"
#include "RandomStuff.h"
#include "SpotFactory.h"
#include "Spot.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>

#include <memory>

namespace {

void distributions(benchmark::State &state)
{
    std::vector<PowerPlant> plants{PowerPlant(400.0, 30.0, 0.4, "gas"), PowerPlant(600.0, 20.0, 0.9, "coal"),
                                   PowerPlant(200.0, 60.0, 0.6, "peak")};
    PowerArray powerArray(&plants);
    Tax tax(2.0e6, 20.0);
    Utility utility(1.0e-7);
    Emission emission(&powerArray, 0.0);
    Wealth wealth(&powerArray, 100.0, 45.0, 0.0);
    Control control(&powerArray, &utility, &tax);
    std::unique_ptr<Spot> spot(SpotFactory::spotCreate(Spot::OU, 0.8, 0.0, 50.0, 40.0, 0.0, 0.0, 0.0));
    velorinData data;
    data.setSpot(spot.get());
    data.setEmission(&emission);
    data.setWealth(&wealth);
    data.setControl(&control);
    data.setUtility(&utility);
    data.setTax(&tax);
    data.setPowerArray(&powerArray);
    velorinReferencePeriod period;
    period.setStartDate(QDate(2011, 1, 1).toString(Qt::TextDate));
    period.setStartHour("00:00:00");
    period.setEndDate(QDate(2012, 1, 1).toString(Qt::TextDate));
    period.setEndHour("00:00:00");
    period.setUnitOfTime("Year");

    std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create("velorinPDF"));
    auto *pdf = qobject_cast<velorinAbstractPDF *>(process.get());
    if (!pdf) {
        state.SkipWithError("velorinPDF plug-in not loaded");
        return;
    }
    const int paths = 1000;
    pdf->setData(&data);
    pdf->setReferencePeriod(&period);
    pdf->setSimulationTimeStep(1.0);
    pdf->setInitialSpotPrice(40.0);
    pdf->setNumberOfBins(50);
    pdf->setNumberOfMonteCarloSimulations(paths);
    pdf->setNumberOfMonteCarloSimulationsPreStep(100);
    randomStuff::set_seed(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf->update());
    state.counters["path-steps/s"] =
        benchmark::Counter(double(paths) * period.duration(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(distributions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int qtArgc = 0;
    QCoreApplication app(qtArgc, nullptr);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
