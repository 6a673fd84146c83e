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
// Run under a display (xvfb-run); --benchmark_repetitions=3 takes each
// count's best.

#include "guimarketTestSupport.h"
#include "velorinBenchFiles.h"
#include "velorinBenchMachine.h"
#include "velorinBenchWindow.h"
#include "velorinCurvesProject.h"

#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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
        const QDeadlineTimer deadline(60000);
        while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents) && !deadline.hasExpired()) {
        }
        sliceMs = std::max(sliceMs, slice.ms());
    }
    // Beyond the view's bound the run says how many curves it left out.
    const QStringList said = answerer.messages().filter(QRegularExpression("^(?!The run ended with these warnings)"));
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

// The console report, then per count its best time, its growth from the
// count before, its longest window slice, the peak size and the load.
class GrowthReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || !run.counters.count("curves"))
                continue;
            const int count = int(run.counters.at("curves").value);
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
        std::printf("\n%8s %12s %8s %10s %10s %6s\n", "curves", "open_ms", "growth", "slice_ms", "peak_MB", "load");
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
        if (!figures.empty())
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
    std::map<int, Figures> figures;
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
