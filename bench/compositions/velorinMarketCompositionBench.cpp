// The distribution and calibration compositions as the tabs' Run buttons
// make them (the composer tab's builder, the host's run with the tabs' plots
// filled):
// - distributions: 10,000 paths over one year of hourly steps (2013) of
//   two plants against an exponential Ornstein-Uhlenbeck price, alone: the
//   distribution plug-in called by itself draws other paths than the
//   composition, so it is no measure of the same work;
// - calibration: one year of hourly prices (examples/spot2025.csv, converted
//   by the market tab as its Run button does), the tab's optimizer settings,
//   the same seed, beside the calibration plug-in called directly with the
//   model objects and prices that the composition's data nodes emitted and
//   the same settings.
// Both run under a display (the tabs hold OpenGL surfaces): xvfb-run.

#include "velorinCompositionBenchSupport.h"

#include "guicomposerMarketSupport.h"

#include "velorinAbstractCalibration.h"
#include "velorinBenchRatio.h"
#include "velorinComposerPortTypes.h"
#include "velorinData.h"
#include "velorinPDFTab.h"
#include "velorinReferencePeriod.h"
#include "velorinSpotTab.h"

#include <jnxAbstractProcessFactory.h>
#include <jnxContainerVector.h>
#include <jnxPluginManager.h>
#include <velorinWallClock.h>

#include <Optimizer.h>
#include <OptimizerFactory.h>
#include <Spot.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <QVector>

#include <cstdlib>
#include <memory>

namespace {

const char *const pathSteps = "path-steps/s";
const char *const calibrations = "calibrations/s";
const int paths = 10000;
const int hoursOf2013 = 8760;

template <typename Interface>
std::unique_ptr<Interface> create(const char *identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    Interface *typed = qobject_cast<Interface *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<Interface>(typed);
}

// The mean of a histogram given by its bin centres and heights.
double histogramMean(const QVector<double> *x, const QVector<double> *y)
{
    if (!x || !y || x->size() != y->size())
        return 0.0;
    double sum = 0.0, weight = 0.0;
    for (int k = 0; k < x->size(); ++k) {
        sum += x->at(k) * y->at(k);
        weight += y->at(k);
    }
    return weight > 0.0 ? sum / weight : 0.0;
}

// The tabs, linked as the tab container links them; the spot price text
// file of the calibration is written in a folder of its own.
struct MarketCase
{
    MarketCase()
    {
        QDir::setCurrent(folder.path());
        tabs.addPlants({"coal", "gas"});
        tabs.spotTab->setUnitOfTime("Day");
        tabs.pdfTab->setNumberOfMonteCarloSimulations(paths);
        tabs.pdfTab->setNumberOfMonteCarloSimulationsPreStep(100);
        tabs.pdfTab->setNumberOfBins(50);
    }

    // The distributions' year; the composition is run once when another is loaded.
    bool distributions()
    {
        tabs.spotTab->setStartDate(velorinWallClock::dateText(QDate(2013, 1, 1)));
        tabs.spotTab->setStartHour(velorinWallClock::hourText(QTime(0, 0)));
        tabs.spotTab->setEndDate(velorinWallClock::dateText(QDate(2014, 1, 1)));
        tabs.spotTab->setEndHour(velorinWallClock::hourText(QTime(0, 0)));
        if (loaded != velorinComposerTab::PDFComposition) {
            velorinRunComposition(*tabs.composerTab, velorinComposerTab::PDFComposition);
            loaded = velorinComposerTab::PDFComposition;
        }
        return velorinEmitted<velorinData>(*tabs.composerTab, "data") != nullptr;
    }

    // The exchange file's year, converted to the spot price text file.
    bool calibration()
    {
        tabs.spotTab->setStartDate(velorinWallClock::dateText(QDate(2025, 1, 1)));
        tabs.spotTab->setStartHour(velorinWallClock::hourText(QTime(0, 0)));
        tabs.spotTab->setEndDate(velorinWallClock::dateText(QDate(2025, 12, 31)));
        tabs.spotTab->setEndHour(velorinWallClock::hourText(QTime(23, 0)));
        tabs.spotTab->setEpexSpotFileName(VELORIN_SOURCE_DIR "/examples/spot2025.csv");
        if (!converted && !(converted = tabs.spotTab->writeSpotFileFromEpexSpotFile()))
            return false;
        if (loaded != velorinComposerTab::CalibrationComposition) {
            std::srand(1);
            velorinRunComposition(*tabs.composerTab, velorinComposerTab::CalibrationComposition);
            loaded = velorinComposerTab::CalibrationComposition;
        }
        return velorinEmittedVector<double>(*tabs.composerTab, "calibrationSpotData") != nullptr;
    }

    QTemporaryDir folder;
    MarketTabs tabs;
    int loaded = -1;
    bool converted = false;
};

// Made by the first benchmark, gone before the application.
std::unique_ptr<MarketCase> theCase;

MarketCase &marketCase()
{
    if (!theCase)
        theCase.reset(new MarketCase);
    return *theCase;
}

void composedDistributions(benchmark::State &state)
{
    MarketCase &c = marketCase();
    velorinBenchLog log;
    if (!c.distributions()) {
        state.SkipWithError("the distribution composition did not run");
        return;
    }
    log.clear();
    for (auto _ : state)
        velorinRunComposition(*c.tabs.composerTab, velorinComposerTab::PDFComposition);
    state.counters[pathSteps] =
        benchmark::Counter(double(paths) * hoursOf2013, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["wealthMean"] = histogramMean(velorinEmitted<QVector<double>>(*c.tabs.composerTab, "pdf", 6),
                                                 velorinEmitted<QVector<double>>(*c.tabs.composerTab, "pdf", 7));
    velorinReportFailures(state, log);
}
BENCHMARK(composedDistributions)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void setCalibrated(benchmark::State &state, const Spot *spot)
{
    if (!spot)
        return;
    state.counters["volatility"] = spot->get_volatility();
    state.counters["meanReversion"] = spot->get_mean_reversion();
}

void composedCalibration(benchmark::State &state)
{
    MarketCase &c = marketCase();
    velorinBenchLog log;
    if (!c.calibration()) {
        state.SkipWithError("the calibration composition did not run");
        return;
    }
    log.clear();
    for (auto _ : state) {
        // The optimizer draws from the process-wide generator.
        std::srand(1);
        velorinRunComposition(*c.tabs.composerTab, velorinComposerTab::CalibrationComposition);
    }
    state.counters[calibrations] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    setCalibrated(state, velorinEmitted<Spot>(*c.tabs.composerTab, "calibration"));
    velorinReportFailures(state, log);
}
BENCHMARK(composedCalibration)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void directCalibration(benchmark::State &state)
{
    MarketCase &c = marketCase();
    velorinBenchLog log;
    if (!c.calibration()) {
        state.SkipWithError("the calibration composition did not run");
        return;
    }
    const velorinComposerTab &tab = *c.tabs.composerTab;
    const velorinSpotTab &spotTab = *c.tabs.spotTab;
    const Spot *spot = velorinEmitted<Spot>(tab, "calibrationSpotParameters", 0);
    const StdMapStringDouble *bounds = velorinEmitted<StdMapStringDouble>(tab, "calibrationSpotParameters", 1);
    const jnxContainerVector<double> *prices = velorinEmittedVector<double>(tab, "calibrationSpotData");
    if (!spot || !bounds || !prices) {
        state.SkipWithError("the calibration composition emitted no inputs");
        return;
    }
    log.clear();
    std::unique_ptr<velorinAbstractCalibration> calibration;
    std::unique_ptr<Optimizer> optimizer;
    for (auto _ : state) {
        std::srand(1);
        calibration = create<velorinAbstractCalibration>("velorinCalibration");
        if (!calibration) {
            state.SkipWithError("velorinCalibration plug-in not loaded");
            return;
        }
        optimizer.reset(OptimizerFactory::optimizerCreate(
            Optimizer::Type(spotTab.optimizerType()), spotTab.optimizerTolerance(), spotTab.optimizerMaxNumberOfIte(),
            spotTab.optimizerStep(), spotTab.optimizerPopulationSize()));
        calibration->setSpot(spot);
        calibration->setSpotData(prices);
        calibration->setSpotParametersBoundaries(bounds);
        calibration->setOptimizer(optimizer.get());
        calibration->setSpotScaleType(spotTab.spotScaleType());
        calibration->setUnitOfTime(spotTab.unitOfTime());
        calibration->update();
    }
    state.counters[calibrations] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    setCalibrated(state, calibration->spot());
    velorinReportFailures(state, log);
}
BENCHMARK(directCalibration)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    const int status =
        velorinBenchRatioMain(argc, argv,
                              {{"composedCalibration/iterations:2/real_time",
                                "directCalibration/iterations:2/real_time", calibrations}});
    theCase.reset();
    jnxPluginManager::instance()->uninitialize();
    return status;
}
