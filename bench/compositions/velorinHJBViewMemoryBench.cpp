// Memory and time of a long HJB run whose views are refreshed: the
// composition as the HJB tab's Run button makes it, hourly steps on grids of
// 101 x 101 and 201 x 201, the value-function and indifference-price surfaces
// drawn every tenth step (the tab's default refresh), or only at the last
// step (refresh:1048576) for the time of the steps alone. The same
// composition runs first for 100 steps, then for the long run's steps;
// before each run the peak resident size is reset (/proc/self/clear_refs).
//
// Counters: the resident size after each run and its peak during it (MB),
// the long run's figures over the short run's (to stay within 1.1), and the
// time per step of the long run. viewCost compares the time per step with
// and without the views on 201 x 201, and gives the GUI thread's CPU time
// per refresh of the two surfaces beside the ratio (see there). The long run takes 1000 steps; --steps=N
// sets another count, --steps=8760 a year. Needs a display (OpenGL
// surfaces): xvfb-run.

#include "velorinBenchMachine.h"
#include "velorinCompositionBenchSupport.h"
#include "velorinHJBBenchCase.h"

#include "hjbCompositionTestSupport.h"

#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <jnxAbstractView.h>
#include <jnxPluginManager.h>
#include <velorinWallClock.h>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int shortSteps = 100;
long long longSteps = 1000;
// Repetitions of the view cost's pair of runs (--view_repetitions=N).
int viewCostRepetitions = 5;

// The four tabs, one coal plant, an Ornstein-Uhlenbeck price, a tax on every
// tonne, hourly steps from 4 January 2010, n x n points, the views refreshed
// every refresh steps.
struct RefreshedHJB
{
    RefreshedHJB(int n, int refresh)
    {
        velorinSetHJBBenchCase(tabs, n);
        tabs.hjb->setMaximumNumberOfTimeSteps(1 << 20);
        tabs.hjb->setViewRefreshTimeStep(refresh);
        tabs.hjb->setWriteValueFunctionHJBFile(1);
    }

    // Runs the composition over that many hourly steps.
    void run(long long steps)
    {
        const QDateTime start(QDate(2010, 1, 4), QTime(0, 0));
        const QDateTime end = start.addSecs(3600 * steps);
        tabs.spot->setEndDate(velorinWallClock::dateText(end.date()));
        tabs.spot->setEndHour(velorinWallClock::hourText(end.time()));
        velorinRunComposition(*tabs.composer, velorinComposerTab::HJBComposition);
    }

    HJBTabs tabs;
};

void refreshedHJBMemory(benchmark::State &state)
{
    RefreshedHJB c(int(state.range(0)), int(state.range(1)));
    velorinBenchLog log;
    double shortResident = 0.0, shortPeak = 0.0, longResident = 0.0, longPeak = 0.0, seconds = 0.0;
    bool peaks = true;
    for (auto _ : state) {
        peaks = velorinBenchResetPeak() && peaks;
        c.run(shortSteps);
        shortResident = velorinBenchStatusKilobytes("VmRSS") / 1024.0;
        shortPeak = velorinBenchStatusKilobytes("VmHWM") / 1024.0;
        peaks = velorinBenchResetPeak() && peaks;
        const auto start = std::chrono::steady_clock::now();
        c.run(longSteps);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longResident = velorinBenchStatusKilobytes("VmRSS") / 1024.0;
        longPeak = velorinBenchStatusKilobytes("VmHWM") / 1024.0;
    }
    velorinReportFailures(state, log);
    state.counters["steps"] = double(longSteps);
    state.counters["ms/step"] = 1e3 * seconds / double(longSteps);
    state.counters["RSS100_MB"] = shortResident;
    state.counters["RSS_MB"] = longResident;
    state.counters["RSSratio"] = shortResident > 0.0 ? longResident / shortResident : 0.0;
    if (peaks) {
        state.counters["peak100_MB"] = shortPeak;
        state.counters["peak_MB"] = longPeak;
        state.counters["peakRatio"] = shortPeak > 0.0 ? longPeak / shortPeak : 0.0;
    }
}
BENCHMARK(refreshedHJBMemory)
    ->ArgNames({"n", "refresh"})
    ->ArgsProduct({{101, 201}, {10, 1 << 20}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * double(now.tv_sec) + 1e-6 * double(now.tv_nsec);
}

// Counts the surfaces handed to the views it watches: each comes with an
// owner object among the view's children.
class SurfaceCount : public QObject
{
public:
    long long count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The time per step with the views refreshed every tenth step (the tab's
// default) and with no refresh before the last step, in runs of the same
// steps taken in turn, repetition by repetition, in one composition: the
// ratio of the two in each repetition, its median and range (target: at
// most 1.1, the views adding at most 10 %). Beside it, what a refresh of the
// two surfaces (value function and indifference price) costs the GUI thread:
// its CPU time in the run with the views less that in the run without,
// over the refreshes more (the surfaces a run handed to the value-function
// view; a step refreshed while the view still draws passes undrawn; target:
// at most 50 ms). The surfaces come prepared (copies, nodes, normals, box and
// the vertex arrays of their cells), and the GUI thread draws the 40,000
// cells of each from those arrays in a few OpenGL calls. The figures swing
// with the machine's load, which the output gives beside them: compare
// builds run in turn, several repetitions each (--view_repetitions=N).
void viewCost(benchmark::State &state)
{
    const int n = int(state.range(0));
    const long long steps = state.range(1);
    RefreshedHJB c(n, 10);
    velorinBenchLog log;
    SurfaceCount surfaces;
    c.tabs.hjb->hjbView()->views().value(QStringLiteral("HJBValueFunctionSurface"))->installEventFilter(&surfaces);
    std::vector<double> withView, withoutView, ratios, cpuPerRefresh, refreshes;
    // Milliseconds per step; the GUI thread's CPU time and the surfaces drawn.
    const auto timedRun = [&c, &surfaces, steps](int refresh, double &cpu, long long &drawn) {
        c.tabs.hjb->setViewRefreshTimeStep(refresh);
        surfaces.count = 0;
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        c.run(steps);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = threadCpuMs() - cpuStart;
        drawn = surfaces.count;
        return 1e3 * seconds / double(steps);
    };
    for (auto _ : state) {
        for (int repetition = 0; repetition < viewCostRepetitions; ++repetition) {
            double cpuWithout = 0.0, cpuWith = 0.0;
            long long drawnWithout = 0, drawnWith = 0;
            withoutView.push_back(timedRun(1 << 20, cpuWithout, drawnWithout));
            withView.push_back(timedRun(10, cpuWith, drawnWith));
            ratios.push_back(withView.back() / withoutView.back());
            refreshes.push_back(double(drawnWith - drawnWithout));
            if (drawnWith > drawnWithout)
                cpuPerRefresh.push_back((cpuWith - cpuWithout) / double(drawnWith - drawnWithout));
        }
    }
    velorinReportFailures(state, log);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["steps"] = double(steps);
    state.counters["ms/step_view"] = median(withView);
    state.counters["ms/step_noView"] = median(withoutView);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["refreshes"] = median(refreshes);
    state.counters["guiCpu_ms/refresh"] = median(cpuPerRefresh);
    state.counters["guiCpu_ms/refresh_max"] =
        cpuPerRefresh.empty() ? 0.0 : *std::max_element(cpuPerRefresh.begin(), cpuPerRefresh.end());
    std::printf("\nviewCost %d x %d, %lld steps, %zu repetitions, load %.1f %.1f %.1f: with/without views %.3f "
                "(%.3f .. %.3f; target at most 1.1); GUI thread CPU per refresh of the two surfaces %.1f ms (max "
                "%.1f; target at most 50), %.0f refreshes drawn a run\n",
                n, n, steps, ratios.size(), velorinBenchLoad(1), velorinBenchLoad(5), velorinBenchLoad(15),
                median(ratios),
                state.counters["ratio_min"].value, state.counters["ratio_max"].value, median(cpuPerRefresh),
                state.counters["guiCpu_ms/refresh_max"].value, median(refreshes));
    std::fflush(stdout);
}
BENCHMARK(viewCost)
    ->ArgNames({"n", "steps"})
    ->Args({201, 200})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // --steps=N: the long run's step count, taken out before the benchmark library reads the rest.
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--steps=", 8) == 0)
            longSteps = std::max(std::atoll(argv[i] + 8), static_cast<long long>(shortSteps));
        else if (std::strncmp(argv[i], "--view_repetitions=", 19) == 0)
            viewCostRepetitions = std::max(1, std::atoi(argv[i] + 19));
        else
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
