// Cancel latency of each run kind, as a user meets it in the program's window:
// a long run started by a click on its page's Simulate button, Cancel clicked
// in the progress dialog a while after the run got under way (its dialog up,
// the evaluator running), then a click on the File menu. The
// time reported is that from the click on Cancel until the menu was open.
// The control path is also cancelled while it draws its curves: once the
// first curve of the long run shows in a plot of its page.
// The window holds OpenGL surfaces: run under a display (xvfb-run).

#include "velorinCancelRuns.h"
#include "velorinMainWindow.h"
#include "velorinPlotCurve.h"

#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// The window, the folder the control-path runs write their prices in, and
// the long run last set up.
struct CancelCase
{
    CancelCase()
    {
        QDir::setCurrent(folder.path());
        window.resize(1400, 900);
        window.show();
        runs.setSmall();
    }

    QTemporaryDir folder;
    velorinMainWindow window;
    velorinCancelRuns runs{&window};
    int prepared = -1;
};

std::unique_ptr<CancelCase> theCase;

// The long control path's plants, three times the end-to-end test's, so that
// its run outlasts the latest cancel point on an idle machine too.
const unsigned int controlPathPlants = 36;
// A curve of the long control path: eighty years hourly.
const int longCurve = 80 * 365 * 24;

// Times the runs of the kind that cancelled() makes and cancels.
void measure(benchmark::State &state, velorinCancelRuns::Kind kind,
             const std::function<velorinCancelRuns::Outcome()> &cancelled)
{
    if (!theCase)
        theCase.reset(new CancelCase);
    if (theCase->prepared != kind) {
        theCase->runs.setLong(kind, controlPathPlants);
        theCase->prepared = kind;
    }
    for (auto _ : state) {
        const velorinCancelRuns::Outcome outcome = cancelled();
        if (outcome.latency < 0) {
            state.SkipWithError("the run ended before Cancel");
            return;
        }
        if (!outcome.messages.isEmpty()) {
            state.SkipWithError(outcome.messages.first().toStdString().c_str());
            return;
        }
        state.SetIterationTime(outcome.latency / 1000.0);
    }
}

void cancelLatency(benchmark::State &state)
{
    const auto kind = velorinCancelRuns::Kind(state.range(0));
    const int after = int(state.range(1));
    measure(state, kind, [kind, after] { return theCase->runs.runAndCancel(kind, after); });
}

// Cancel once the first long curve of this run shows.
void cancelLatencyWhileDrawing(benchmark::State &state)
{
    const auto kind = velorinCancelRuns::ControlPath;
    measure(state, kind, [kind] {
        const QList<velorinPlotCurve *> before = theCase->runs.curves(kind);
        return theCase->runs.runAndCancel(kind, [kind, before] {
            for (velorinPlotCurve *curve : theCase->runs.curves(kind))
                if (curve->dataSize() >= longCurve && !before.contains(curve))
                    return true;
            return false;
        });
    });
}

const char *const kindNames[] = {"distribution", "controlPath", "calibration", "hjb"};

void registerKinds()
{
    for (int kind = velorinCancelRuns::Distribution; kind <= velorinCancelRuns::HJB; ++kind)
        for (int after : {300, 700})
            benchmark::RegisterBenchmark((std::string("cancelLatency/") + kindNames[kind]).c_str(), cancelLatency)
                ->Args({kind, after})
                ->ArgNames({"", "cancelAfterMs"})
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cancelLatency/controlPath/whileDrawingCurves", cancelLatencyWhileDrawing)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    registerKinds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    theCase.reset();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
