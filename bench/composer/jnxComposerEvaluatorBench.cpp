// Evaluator overhead per node run, the cost of a loop's feedback copy
// (plain vectors and containers), and reading loops of many ports.
#include "jnxComposerPortType.h"
#include "jnxComposerTestDocuments.h"
#include "jnxComposerValueCopier.h"
#include "jnxContainerVectorWrapper.h"
#include "velorinBenchComposition.h"

#include <benchmark/benchmark.h>

namespace {
QString leaf(int id, const char *type, const QString &value = QString())
{
    return QStringLiteral("<node x=\"0\" y=\"0\"  type=\"%1\" title=\"n%2\" id=\"%2\">%3</node>")
        .arg(QLatin1String(type)).arg(id).arg(value.isEmpty() ? QString() : "<value>" + value + "</value>");
}

QString edge(int s, int sp, int d, int dp, const char *st = "output", const char *dt = "input")
{
    return QStringLiteral("<edge> <source node=\"%1\" type=\"%2\" id=\"%3\"/> <destination node=\"%4\" type=\"%5\" "
                          "id=\"%6\"/> </edge>").arg(s).arg(QLatin1String(st)).arg(sp).arg(d).arg(QLatin1String(dt)).arg(dp);
}

// Iteration counts to max; with a size, the body also makes an array of
// `size` reals that becomes loop variable 2 (one feedback copy of it per
// pass). A loop variable without a value would end the loop.
QString loop(long long passes, int size)
{
    const QString condition = leaf(8, "lt") + edge(4, 0, 8, 0, "input", "input") + edge(4, 1, 8, 1, "input", "input")
        + edge(8, 0, 4, 0, "output", "output");
    QString body = leaf(9, "incr") + edge(3, 0, 9, 0, "input", "input") + edge(9, 0, 3, 0, "output", "output");
    QString entries;
    const QString ports =
        "    <port loop=\"1\" kind=\"proxy\" type=\"input\" id=\"0\" label=\"I\"/>"
        "    <port kind=\"proxy\" type=\"input\" id=\"1\" label=\"M*\"/>";
    QString bodyPorts =
        "    <port loop=\"1\" kind=\"variant\" type=\"input\" id=\"0\" label=\"I\"/>"
        "    <port kind=\"proxy\" type=\"input\" id=\"2\" label=\"S*\"/>"
        "    <port loop=\"1\" kind=\"variant\" twin=\"0\" type=\"output\" id=\"0\" label=\"I\"/>";
    if (size > 0) {
        body += leaf(10, "array_scalar") + edge(3, 2, 10, 1, "input", "input") + edge(10, 0, 3, 1, "output", "output");
        bodyPorts +=
            "    <port loop=\"2\" kind=\"variant\" type=\"input\" id=\"1\" label=\"U\"/>"
            "    <port loop=\"2\" kind=\"variant\" twin=\"1\" type=\"output\" id=\"1\" label=\"U\"/>";
        // The loop is entered with an array of that size too.
        entries = leaf(12, "array_scalar") + edge(11, 0, 12, 1) + edge(12, 0, 3, 1);
    }
    return "<!DOCTYPE jnx><jnx>" + leaf(1, "integer", "0") + leaf(2, "integer", QString::number(passes))
        + leaf(11, "integer", QString::number(size))
        + "<node x=\"0\" y=\"0\" w=\"1600\" h=\"600\" type=\"while\" title=\"loop\" id=\"5\">"
          "  <block w=\"1600\" x=\"0\" title=\"Conditional\" y=\"30\" h=\"148\" blockid=\"0\" type=\"composite\" id=\"4\">"
        + ports + condition
        + "  </block>  <block w=\"1600\" x=\"0\" title=\"Body\" y=\"174\" h=\"396\" blockid=\"1\" type=\"composite\" id=\"3\">"
        + bodyPorts + body + "  </block></node>" + edge(1, 0, 3, 0) + edge(2, 0, 4, 1) + edge(11, 0, 3, 2) + entries + "</jnx>";
}

// The composition of a document's text.
struct Composition : velorinBenchComposition
{
    explicit Composition(const QString &text) { if (!readString(text)) qFatal("unread"); }
};
}

// 10^5 passes of two trivial nodes ("lt" in the condition, "incr" in the
// body): the time per item is the evaluator's cost of one node run,
// including the loop's per-pass bookkeeping.
static void BM_NodeRunOverhead(benchmark::State &state)
{
    const long long passes = 100000;
    Composition composition(loop(passes, 0));
    for (auto _ : state)
        composition.evaluator.run();
    state.SetItemsProcessed(state.iterations() * passes * 2);
}
BENCHMARK(BM_NodeRunOverhead)->Unit(benchmark::kMillisecond);

// The feedback copy of a 40,000-element vector into the loop's storage, as
// done once per pass for a vector loop variable.
static void BM_FeedbackCopy40000(benchmark::State &state)
{
    QVector<double> produced(40000, 1.5);
    const QVariant source = jnxComposerToVariant(&produced);
    QVariant owned;
    for (auto _ : state) {
        produced[0] += 1.0;
        jnxComposerValueCopier::copy(source, owned);
        benchmark::DoNotOptimize(owned.constData());
    }
    jnxComposerValueCopier::release(owned);
    state.SetBytesProcessed(state.iterations() * 40000 * qint64(sizeof(double)));
}
BENCHMARK(BM_FeedbackCopy40000);

// The same copy for a container loop variable (what "array_scalar" and the
// vector ports publish): the wrapper assigns the whole vector, typed.
static void BM_ContainerFeedbackCopy40000(benchmark::State &state)
{
    jnxContainerVector<double> produced(40000, 1.5);
    jnxContainerVectorWrapper<double> wrapper(&produced);
    const QVariant source = jnxComposerToVariant<jnxAbstractContainerWrapper>(&wrapper);
    QVariant owned;
    for (auto _ : state) {
        produced[0] += 1.0;
        jnxComposerValueCopier::copy(source, owned);
        benchmark::DoNotOptimize(owned.constData());
    }
    jnxComposerValueCopier::release(owned);
    state.SetBytesProcessed(state.iterations() * 40000 * qint64(sizeof(double)));
}
BENCHMARK(BM_ContainerFeedbackCopy40000);

// For comparison: the element-by-element copy through QVariant values that
// wrappers of unknown element types fall back on.
static void BM_ContainerVariantCopy40000(benchmark::State &state)
{
    jnxContainerVector<double> produced(40000, 1.5), target;
    jnxContainerVectorWrapper<double> source(&produced), copy(&target);
    for (auto _ : state) {
        produced[0] += 1.0;
        copy.jnxAbstractContainerWrapper::assign(source);
        benchmark::DoNotOptimize(target.array());
    }
    state.SetBytesProcessed(state.iterations() * 40000 * qint64(sizeof(double)));
}
BENCHMARK(BM_ContainerVariantCopy40000);

// A whole pass with a 40,000-element vector loop variable (produce, copy).
static void BM_LoopPassWithVector40000(benchmark::State &state)
{
    const long long passes = 1000;
    Composition composition(loop(passes, 40000));
    for (auto _ : state)
        composition.evaluator.run();
    state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(BM_LoopPassWithVector40000)->Unit(benchmark::kMillisecond);

// Reading a chain of while loops in series, each loop's entry the exit of the
// one before: the loop variables' types are worked out along the chain once,
// so the time grows in proportion to the number of loops.
static void BM_ReadLoopChain(benchmark::State &state)
{
    const QString document = docWrap(chain(int(state.range(0))));
    for (auto _ : state) {
        velorinBenchComposition composition;
        benchmark::DoNotOptimize(composition.readString(document));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLoopChain)->RangeMultiplier(3)->Range(1000, 9000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Reading a loop of many variables and running its three passes: a twin is
// looked up by port id, so the time grows in proportion to the variables.
static void BM_ReadAndRunWideLoop(benchmark::State &state)
{
    const QString document = docWrap(rotatingLoop(int(state.range(0))));
    for (auto _ : state) {
        velorinBenchComposition composition;
        if (!composition.readString(document))
            qFatal("unread");
        benchmark::DoNotOptimize(composition.evaluator.run());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAndRunWideLoop)->RangeMultiplier(3)->Range(2000, 20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
