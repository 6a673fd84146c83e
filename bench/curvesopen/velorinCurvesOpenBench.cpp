// The example project with 1 000 to 10 000 stored one-point curves in its
// spot graphs data (titles of 210 characters), opened through the shown
// main window from an analysis page until the window has nothing left to
// do: its plot, legend and settings pane take the curves up to the view's
// bound. After the usual report, a table gives each count's time, the
// growth from the count before (about 2 for time linear in the curves, until
// the bound; about 1 beyond it), the longest slice of the window thread (the
// largest gap between the beats of a 5 ms timer it serves, from the open's
// start until the window has nothing left to do; target: at most 100 ms), the
// peak resident size and the load average of the minute before each case (a
// loaded machine stretches the times and slices, not their growth).
// A second benchmark opens the settings pane of the spot price plot by its
// gear once such a project is open, then refreshes it as a run's end does:
// the longest window slice of each (target: at most 100 ms), with the load
// average of the minute before.
// Run under a display (xvfb-run); --benchmark_repetitions=3 takes each
// count's best.

#include "guimarketTestSupport.h"
#include "velorinBenchFiles.h"
#include "velorinBenchMachine.h"
#include "velorinBenchWindow.h"
#include "velorinCurvesProject.h"
#include "velorinPlotView.h"
#include "velorinPlotViewInspectorSettings.h"
#include "velorinViewLayout.h"
#include "velorinViewSettings.h"
#include "velorinViewSidePane.h"

#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The longest window slice an open may take.
const double boundMs = 100.0;

// The project of count curves, written once per count.
QString curvesFile(int count)
{
    return velorinBenchFile(QStringLiteral("curves_%1.vmq").arg(count),
                            [count] { return velorinCurvesProject(QStringLiteral(VELORIN_C3), count); });
}

// The longest the window thread went without turning to its events while it
// lives: the largest gap between the beats of a 5 ms timer it serves, the
// one still open when read included.
class LongestSlice
{
public:
    LongestSlice()
    {
        beats.setInterval(5);
        beats.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beats, &QTimer::timeout, [this] { longest = std::max(longest, sinceBeat.restart()); });
        sinceBeat.start();
        beats.start();
    }
    double ms() const { return double(std::max(longest, sinceBeat.elapsed())); }

private:
    QTimer beats;
    QElapsedTimer sinceBeat;
    qint64 longest = 0;
};

// Turns the event loop until done() holds and the window has nothing left
// to do, or a minute has passed.
void settle(const std::function<bool()> &done = [] { return true; })
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()
           && (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents) || !done())) {
    }
}

// The layout of the spot price plot of the window, or null.
velorinViewLayout *spotPriceLayout(QWidget &window)
{
    for (velorinViewLayout *layout : window.findChildren<velorinViewLayout *>()) {
        auto *plot = qobject_cast<velorinPlotView *>(layout->view());
        if (plot && plot->title() == QLatin1String("Electricity spot price"))
            return layout;
    }
    return nullptr;
}

void BM_OpenCurves(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = curvesFile(count);
    const double load = velorinBenchLoad();
    DialogAnswerer answerer;
    velorinBenchWindow shown;
    velorinMainWindow &window = shown.window;
    double sliceMs = 0.0;
    for (auto _ : state) {
        const LongestSlice slice;
        window.openProject(path);
        // Until the window has nothing left to do: the settings pane's rows
        // come a slice per turn of the event loop.
        settle();
        sliceMs = std::max(sliceMs, slice.ms());
    }
    // Beyond the view's bound the restored graphs say how many curves they left out.
    const QStringList said =
        answerer.messages().filter(QRegularExpression("^(?!The graphs were restored with these warnings)"));
    if (!said.isEmpty())
        state.SkipWithError(qPrintable(said.join(' ')));
    state.counters["curves"] = count;
    state.counters["slice_ms"] = sliceMs;
    state.counters["peak_MB"] = velorinBenchPeakMegabytes();
    state.counters["load"] = load;
}
BENCHMARK(BM_OpenCurves)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The settings pane of the spot price plot after the open of a project of
// that many curves: opened by a click on its gear until it has slid open
// and the window has nothing left to do, then refreshed; the longest window
// slice of each.
void BM_PaneOfOpenedCurves(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = curvesFile(count);
    const double load = velorinBenchLoad();
    DialogAnswerer answerer;
    velorinBenchWindow shown;
    shown.window.openProject(path);
    settle();
    velorinViewLayout *layout = spotPriceLayout(shown.window);
    auto *pane = layout ? layout->findChild<velorinViewSidePane *>() : nullptr;
    auto *settings = layout ? layout->findChild<velorinViewSettings *>() : nullptr;
    QAction *gear = nullptr;
    for (QAction *action : pane ? pane->actions() : QList<QAction *>())
        if (action->text() == QLatin1String("Setting..."))
            gear = action;
    if (!gear || !settings) {
        state.SkipWithError("no settings pane beside the spot price plot");
        return;
    }
    const auto slidOpen = [settings] {
        auto *form = settings->findChild<velorinPlotViewInspectorSettings *>();
        return form && form->isVisible() && settings->width() == 25 + form->sizeHint().width() + 10;
    };
    double openMs = 0.0;
    double refreshMs = 0.0;
    for (auto _ : state) {
        {
            const LongestSlice slice;
            QTest::mouseClick(pane->widgetForAction(gear), Qt::LeftButton);
            settle(slidOpen);
            openMs = std::max(openMs, slice.ms());
        }
        {
            const LongestSlice slice;
            layout->updateView();
            settle();
            refreshMs = std::max(refreshMs, slice.ms());
        }
        state.PauseTiming();
        QTest::mouseClick(pane->widgetForAction(gear), Qt::LeftButton);
        settle([settings] { return settings->width() == settings->sizeHint().width(); });
        state.ResumeTiming();
    }
    state.counters["curves"] = count;
    state.counters["pane_slice_ms"] = openMs;
    state.counters["refresh_slice_ms"] = refreshMs;
    state.counters["load"] = load;
}
BENCHMARK(BM_PaneOfOpenedCurves)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The console report, then per count its best time, its growth from the
// count before, its longest window slice, the peak size and the load; then
// per count the longest slices of the settings pane's opening and refresh.
class GrowthReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || !run.counters.count("curves"))
                continue;
            const int count = int(run.counters.at("curves").value);
            if (run.counters.count("pane_slice_ms")) {
                PaneFigures &p = panes[count];
                p.open = std::max(p.open, run.counters.at("pane_slice_ms").value);
                p.refresh = std::max(p.refresh, run.counters.at("refresh_slice_ms").value);
                p.load = run.counters.at("load").value;
                continue;
            }
            Figures &f = figures[count];
            const double ms = run.GetAdjustedRealTime();
            f.ms = f.ms > 0.0 ? std::min(f.ms, ms) : ms;
            f.slice = std::max(f.slice, run.counters.at("slice_ms").value);
            f.peak = std::max(f.peak, run.counters.at("peak_MB").value);
            f.load = run.counters.at("load").value;
        }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        if (!figures.empty())
            std::printf("\n%8s %12s %8s %10s %10s %6s\n", "curves", "open_ms", "growth", "slice_ms", "peak_MB",
                        "load");
        double before = 0.0;
        double longest = 0.0;
        for (const auto &entry : figures) {
            const Figures &f = entry.second;
            if (before > 0.0)
                std::printf("%8d %12.1f %8.2f %10.0f %10.0f %6.2f\n", entry.first, f.ms, f.ms / before, f.slice,
                            f.peak, f.load);
            else
                std::printf("%8d %12.1f %8s %10.0f %10.0f %6.2f\n", entry.first, f.ms, "-", f.slice, f.peak, f.load);
            before = f.ms;
            longest = std::max(longest, f.slice);
        }
        if (!panes.empty())
            std::printf("\n%8s %14s %17s %6s\n", "curves", "pane_slice_ms", "refresh_slice_ms", "load");
        for (const auto &entry : panes) {
            const PaneFigures &p = entry.second;
            std::printf("%8d %14.0f %17.0f %6.2f\n", entry.first, p.open, p.refresh, p.load);
            longest = std::max({longest, p.open, p.refresh});
        }
        if (!figures.empty() || !panes.empty())
            std::printf("Every window slice within %.0f ms: %s (longest %.0f ms)\n", boundMs,
                        longest <= boundMs ? "yes" : "no", longest);
        std::fflush(stdout);
    }

private:
    struct Figures
    {
        double ms = 0.0;
        double slice = 0.0;
        double peak = 0.0;
        double load = 0.0;
    };
    struct PaneFigures
    {
        double open = 0.0;
        double refresh = 0.0;
        double load = 0.0;
    };
    std::map<int, Figures> figures;
    std::map<int, PaneFigures> panes;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
