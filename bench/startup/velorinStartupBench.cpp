// Where the start-up of the program goes before its window shows, part by
// part, each part made (and shown, where the window shows it) on its own:
// - BM_Plugins: the plug-ins loaded, as the program loads them first;
// - BM_Page/<page>: one page of the tab container made alone (0 Composer,
//   1 Electricity market, 2 Producer portfolio, 3 Probability density
//   function analyse, 4 Hamilton-Jacobi-Bellman analyse);
// - BM_Tabs: the tab container with all its pages;
// - BM_Window: the main window made (container, bars, style sheet,
//   settings);
// - BM_WindowShown: the main window made, shown and first painted: the
//   time to a visible window, bar the splash's pause.
// Each case's time is its mean over the iterations. Run under a display
// (xvfb-run); the bench gives itself a home of its own (the window reads
// and writes its settings).
#include "velorinComposerTab.h"
#include "velorinHJBTab.h"
#include "velorinMainWindow.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinTab.h"

#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Times make, and its showing up to the window's first paint when show,
// once an iteration; the widget goes outside the time. first_ms is the first
// iteration's time (the program makes each part once, with cold caches);
// settled_ms, when shown, the time until the events that followed the first
// paint were handled too.
void timeMaking(benchmark::State &state, const std::function<QWidget *()> &make, bool show = false)
{
    double first = -1;
    double settled = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QWidget> widget(make());
        if (show) {
            widget->show();
            if (!QTest::qWaitForWindowExposed(widget.get())) {
                state.SkipWithError("the window did not show");
                return;
            }
        }
        const double seconds = clock.nsecsElapsed() * 1e-9;
        state.SetIterationTime(seconds);
        if (first < 0)
            first = seconds;
        if (show) {
            QApplication::processEvents();
            settled += clock.nsecsElapsed() * 1e-9;
        }
        widget.reset();
        QApplication::processEvents();
    }
    state.counters["first_ms"] = first * 1e3;
    if (show)
        state.counters["settled_ms"] = settled * 1e3 / double(state.iterations());
}

void BM_Plugins(benchmark::State &state)
{
    for (auto _ : state) {
        jnxPluginManager::instance()->uninitialize();
        QElapsedTimer clock;
        clock.start();
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
        state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
    }
    state.counters["plugins"] = double(jnxPluginManager::instance()->plugins().size());
}
BENCHMARK(BM_Plugins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Page(benchmark::State &state)
{
    const std::function<QWidget *()> pages[] = {
        [] { return new velorinComposerTab; }, [] { return new velorinSpotTab; },
        [] { return new velorinPortfolioTab; }, [] { return new velorinPDFTab; },
        [] { return new velorinHJBTab; }};
    timeMaking(state, pages[state.range(0)]);
}
BENCHMARK(BM_Page)->DenseRange(0, 4)->ArgName("page")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Tabs(benchmark::State &state)
{
    timeMaking(state, [] { return new velorinTab; });
}
BENCHMARK(BM_Tabs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Window(benchmark::State &state)
{
    timeMaking(state, [] { return new velorinMainWindow; });
}
BENCHMARK(BM_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowShown(benchmark::State &state)
{
    timeMaking(state, [] { return new velorinMainWindow; }, true);
}
BENCHMARK(BM_WindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
