// The start-up of the program, measured from outside and part by part:
// - BM_Program: the program started as a process under the bench's display
//   and timed from its exec to the first paint of its main window (the
//   splash and its pause included): the moment Qt flushes the window's
//   first painted pixels to the display, which the program logs with the
//   category qt.widgets.painting on; splash_ms is the splash's first paint;
// - in the bench's own process, each part made (and shown, where the window
//   shows it) on its own: BM_Plugins, the plug-ins loaded as the program
//   loads them first; BM_Page/<page>, one page of the tab container made
//   alone (0 Composer, 1 Electricity market, 2 Producer portfolio,
//   3 Probability density function analyse, 4 Hamilton-Jacobi-Bellman
//   analyse); BM_Tabs, the container with all its pages; BM_Window, the main
//   window made; BM_WindowShown, the main window made, shown and first
//   painted.
// Each case's time is its mean over the iterations. Run under a display
// (xvfb-run); the bench, and the program it starts, get a home of their
// own (the window reads and writes its settings). The machine's load
// (uptime) goes beside the figures.
#include "velorinComposerTab.h"
#include "velorinHJBTab.h"
#include "velorinMainWindow.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinTab.h"
#include "velorinBenchProgram.h"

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

// The program started with painting logged, until its main window's first
// flush: the seconds from the start to the first flush of the splash and of
// the window, each -1 when it never came; the program's last words when the
// window's did not.
struct Startup
{
    double splash = -1;
    double window = -1;
    QByteArray lastWords;
};

Startup startProgram()
{
    Startup startup;
    velorinBenchRunProgram(QStringLiteral(VELORIN_PROGRAM), QStringList(), 120000,
                           [&startup](const QByteArray *line, double now) {
                               if (!line)
                                   return true;
                               if (startup.splash < 0 && velorinBenchFlushes(*line, "QSplashScreen"))
                                   startup.splash = now;
                               if (startup.window < 0 && velorinBenchFlushes(*line, "velorinMainWindow"))
                                   startup.window = now;
                               if (!line->startsWith("qt.widgets.painting"))
                                   startup.lastWords = *line;
                               return startup.window < 0;
                           });
    return startup;
}

void BM_Program(benchmark::State &state)
{
    double first = -1;
    double splash = 0;
    for (auto _ : state) {
        const Startup startup = startProgram();
        if (startup.window < 0) {
            state.SkipWithError(("the window never painted: " + startup.lastWords).constData());
            return;
        }
        state.SetIterationTime(startup.window);
        if (first < 0)
            first = startup.window;
        splash += startup.splash;
    }
    state.counters["first_ms"] = first * 1e3;
    state.counters["splash_ms"] = splash * 1e3 / double(state.iterations());
}
BENCHMARK(BM_Program)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
