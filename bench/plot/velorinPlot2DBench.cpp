// Curves text and PNG export of a plot of one hourly curve over a year.
// Run with QT_QPA_PLATFORM=offscreen.
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

namespace {

QVector<QPointF> yearOfHours()
{
    QVector<QPointF> samples;
    for (int h = 0; h < 8760; ++h)
        samples << QPointF(h, 40.0 + 15.0 * std::sin(h * 2.0 * M_PI / 24.0));
    return samples;
}

void BM_Content(benchmark::State &state)
{
    velorinPlotCurve curve("spot");
    curve.setData(yearOfHours());
    velorinPlotView view;
    view << &curve;
    for (auto _ : state)
        benchmark::DoNotOptimize(view.content());
    state.SetItemsProcessed(state.iterations() * 8760);
}
BENCHMARK(BM_Content)->Unit(benchmark::kMillisecond);

void BM_ExportPng(benchmark::State &state)
{
    QTemporaryDir dir;
    velorinPlotCurve curve("spot");
    curve.setData(yearOfHours());
    curve.setInterval(0, 8759, 0, 80);
    velorinPlotView view;
    view << &curve;
    view.updateAxes();
    view.widget()->resize(800, 500);
    view.widget()->show();
    const QString path = dir.filePath("plot.png");
    for (auto _ : state)
        view.onRenderer(path);
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
