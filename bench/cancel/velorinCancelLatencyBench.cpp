// Cancel latency of each run kind, as a user meets it in the program's window:
// a long run started by a click on its page's Simulate button, Cancel clicked
// in the progress dialog a while later, then a click on the File menu. The
// time reported is that from the click on Cancel until the menu was open.
// The window holds OpenGL surfaces: run under a display (xvfb-run).

#include "velorinCancelRuns.h"
#include "velorinMainWindow.h"

#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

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

void cancelLatency(benchmark::State &state)
{
    if (!theCase)
        theCase.reset(new CancelCase);
    const auto kind = velorinCancelRuns::Kind(state.range(0));
    const int after = int(state.range(1));
    if (theCase->prepared != kind) {
        theCase->runs.setLong(kind);
        theCase->prepared = kind;
    }
    for (auto _ : state) {
        const velorinCancelRuns::Outcome outcome = theCase->runs.runAndCancel(kind, after);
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
