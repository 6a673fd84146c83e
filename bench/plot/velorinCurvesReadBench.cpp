// The Curves node turning stored curves text back into curves, as opening a
// project does for each plot: a curve of 75 years hourly (657 000 samples,
// x the time in seconds and y formatted as a project stores them).
// - BM_SplitToDouble: each line split at blanks and its fields converted by
//   QString::toDouble, the plain reference of the read;
// - BM_ReadContent: the node's read of the text alone;
// - BM_Run: the node's whole run from its File input (read, samples planned,
//   curve made).
// Items are samples. Run with QT_QPA_PLATFORM=offscreen.
#include <jnxComposerTransmitterEmitter.h>
#include <velorinComposerNodePlotCurves.h>
#include <velorinComposerPortTypes.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVector>

#include <cmath>

namespace {

const int samples = 75 * 8760;

const QString &content()
{
    static const QString text = [] {
        QString made = QString::number(samples) + QLatin1Char('\n');
        made.reserve(samples * 34);
        for (int h = 0; h < samples; ++h) {
            const double x = 1735689600.0 + 3600.0 * h;
            const double y = 50.0 + 15.0 * std::sin(h * 2.0 * M_PI / 24.0) + std::fmod(h * 0.618034, 7.0);
            made += QString::number(x, 'f', 12) + QLatin1Char(' ') + QString::number(y, 'g', 6) + QLatin1Char('\n');
        }
        return made;
    }();
    return text;
}

void BM_SplitToDouble(benchmark::State &state)
{
    const QString &text = content();
    for (auto _ : state) {
        const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVector<double> x, y;
        x.reserve(lines.size());
        y.reserve(lines.size());
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList parts = lines.at(i).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            x.append(parts.at(0).toDouble());
            y.append(parts.at(1).toDouble());
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_SplitToDouble)->Unit(benchmark::kMillisecond);

void BM_ReadContent(benchmark::State &state)
{
    const QString &text = content();
    for (auto _ : state) {
        velorinComposerNodePlotCurves node;
        if (!node.readContent(text)) {
            state.SkipWithError("the curves text was refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_ReadContent)->Unit(benchmark::kMillisecond);

void BM_Run(benchmark::State &state)
{
    QString text = content();
    jnxComposerTransmitterEmitter<QString> file;
    file.setData(&text);
    velorinComposerNodePlotCurves node;
    node.receivers().at(0)->connect(&file);
    for (auto _ : state) {
        node.run();
        const auto *curves = dynamic_cast<jnxComposerTransmitterEmitter<velorinPlotCurves> *>(node.emitters().at(0));
        if (!curves || !curves->data() || curves->data()->size() != 1) {
            state.SkipWithError("the node made no curves");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
