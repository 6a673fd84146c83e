// A chain of while loops in series (each loop's entry the exit of the one
// before, every box wanted at one place) opened as a composition on the
// Composer page of the shown main window (the analysis pages open projects
// only, and a project holds no loop), against the same file read and run by
// the framework alone.
// The ratio report gives window / read-and-run (target: at most 2); the
// peak_MB counter is the process's peak resident size once the case ran
// (the window cases run first, the largest last: target below 1024).
// The first large read in a process also pays for the growth of its heap:
// run with --benchmark_repetitions=3, the report takes each case's best.
// BM_WindowOpenNodes opens documents of 2^14 to 2^17 independent nodes (2^17
// the reader's bound): its time must grow about linearly, nodes_per_s about
// constant (each scope's order was once quadratic in its nodes).
// BM_ComposerPageRun runs, with the Composer page's Run key, the example
// project opened there with a spot path of 1.5 million points in place of
// its week: stall_ms is the longest the window's thread went without turning
// to its events from the key until a second after the run's end was handled
// (what the run draws included), start_ms the time the key took, load the
// machine's load then (target: stall and start below 50 ms).
// The window holds OpenGL surfaces: run under a display (xvfb-run).

#include "guimarketTestSupport.h"
#include "jnxComposerTestDocuments.h"
#include "velorinBenchComposition.h"
#include "velorinBenchFiles.h"
#include "velorinBenchMachine.h"
#include "velorinBenchRatio.h"
#include "velorinBenchWindow.h"
#include "velorinComposer.h"
#include "velorinComposerTab.h"
#include "velorinMainWindow.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTimer>

namespace {

// The chain of loops, written once per size.
QString chainFile(int loops)
{
    return velorinBenchFile(QStringLiteral("chain_%1.vmq").arg(loops),
                            [loops] { return docWrap(chain(loops)).toUtf8(); });
}

// A document of nodes independent real nodes, written once per size.
QString nodesFile(int nodes)
{
    return velorinBenchFile(QStringLiteral("nodes_%1.vmq").arg(nodes), [nodes] {
        QByteArray text = "<!DOCTYPE jnx><jnx>";
        for (int k = 0; k < nodes; ++k)
            text += "<node type=\"real\" id=\"" + QByteArray::number(k) + "\"><value>1</value></node>";
        return text + "</jnx>";
    });
}

// The example project with a spot path of points samples in place of its
// week, written once per size.
QString longSpotFile(int points)
{
    return velorinBenchFile(QStringLiteral("spot_%1.vmq").arg(points), [points] {
        QFile example(QDir(VELORIN_SOURCE_DIR).filePath(QStringLiteral("examples/example.vmq")));
        if (!example.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray text = example.readAll();
        const int node = text.indexOf("title=\"ElectricityMarketSpotPriceGraphsDataFile\"");
        const int from = text.indexOf("<content>", node) + 9;
        const int to = text.indexOf("</content>", from);
        if (node < 0 || from < 9 || to < from)
            return QByteArray();
        QByteArray curve = QByteArray::number(points) + '\n';
        curve.reserve(points * 24);
        for (int k = 0; k < points; ++k)
            curve += QByteArray::number(1735689600 + 3600LL * k) + ' ' + QByteArray::number(50 + (k % 97) * 0.25)
                + '\n';
        return text.replace(from, to - from, curve);
    });
}

void report(benchmark::State &state)
{
    state.counters["peak_MB"] = velorinBenchPeakMegabytes();
    state.counters["loops_per_s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// Opens path on the Composer page of a shown window once an iteration; a
// message box fails the bench.
void openInWindow(benchmark::State &state, const QString &path)
{
    DialogAnswerer answerer;
    velorinBenchWindow shown;
    velorinMainWindow &window = shown.window;
    window.findChild<QTabWidget *>()->setCurrentWidget(window.findChild<velorinComposerTab *>());
    QApplication::processEvents();
    for (auto _ : state) {
        window.openProject(path);
        QApplication::processEvents();
    }
    if (!answerer.messages().isEmpty())
        state.SkipWithError(qPrintable(answerer.messages().join(' ')));
}

void BM_WindowOpen(benchmark::State &state)
{
    openInWindow(state, chainFile(int(state.range(0))));
    report(state);
}
BENCHMARK(BM_WindowOpen)->Arg(9000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_WindowOpenNodes(benchmark::State &state)
{
    openInWindow(state, nodesFile(int(state.range(0))));
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowOpenNodes)
    ->RangeMultiplier(2)
    ->Range(1 << 14, 1 << 17)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ComposerPageRun(benchmark::State &state)
{
    const QString path = longSpotFile(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the composition could not be written");
        return;
    }
    DialogAnswerer answerer;
    velorinBenchWindow shown;
    velorinMainWindow &window = shown.window;
    auto *composer = window.findChild<velorinComposerTab *>();
    auto *host = composer ? composer->findChild<velorinComposer *>() : nullptr;
    QAction *run = nullptr;
    for (QAction *action : composer ? composer->findChildren<QAction *>() : QList<QAction *>())
        if (action->text() == QLatin1String("Run"))
            run = action;
    if (!host || !run) {
        state.SkipWithError("no Composer page with a Run key");
        return;
    }
    window.findChild<QTabWidget *>()->setCurrentWidget(composer);
    window.openProject(path);
    QApplication::processEvents();
    for (auto _ : state) {
        bool ended = false;
        const QMetaObject::Connection end =
            QObject::connect(host, &velorinComposer::evaluationStopped, [&ended] { ended = true; });
        qint64 longest = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(10);
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longest = qMax(longest, sinceTick.restart()); });
        sinceTick.start();
        ticks.start();
        QElapsedTimer started;
        started.start();
        run->trigger();
        const qint64 startMs = started.elapsed();
        QElapsedTimer waited;
        waited.start();
        while ((!ended || composer->isCompositionRunning()) && waited.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QObject::disconnect(end);
        if (!ended) {
            state.SkipWithError("the run did not end");
            return;
        }
        state.counters["stall_ms"] = double(qMax(longest, sinceTick.elapsed()));
        state.counters["start_ms"] = double(startMs);
        state.counters["load"] = velorinBenchLoad();
    }
    if (!answerer.messages().isEmpty())
        state.SkipWithError(qPrintable(answerer.messages().join(' ')));
}
BENCHMARK(BM_ComposerPageRun)->Arg(1500000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ReadAndRun(benchmark::State &state)
{
    const QString path = chainFile(int(state.range(0)));
    for (auto _ : state) {
        velorinBenchComposition composition;
        if (!composition.read(path)) {
            state.SkipWithError("the chain does not read");
            break;
        }
        composition.evaluator.run();
    }
    report(state);
}
BENCHMARK(BM_ReadAndRun)->Arg(9000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    return velorinBenchRatioMain(argc, argv,
                                 {{"BM_WindowOpen/9000/iterations:1/real_time", "BM_ReadAndRun/9000/iterations:1/real_time",
                                   "loops_per_s"},
                                  {"BM_WindowOpen/30000/iterations:1/real_time",
                                   "BM_ReadAndRun/30000/iterations:1/real_time", "loops_per_s"}});
}
