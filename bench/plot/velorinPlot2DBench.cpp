// Curves text and PNG export of a plot of one hourly curve over a year, and
// the drawing of a plot of many curves of eighty years hourly, as the GUI
// thread draws a control path's results.
// Run with QT_QPA_PLATFORM=offscreen.
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"

#include <benchmark/benchmark.h>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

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

// Eighty years hourly of a plant that runs while a price wave is high: its
// capacity or nothing, with a little noise.
QVector<QPointF> controlPathCurve(int plant)
{
    const int hours = 80 * 365 * 24;
    QVector<QPointF> samples;
    samples.reserve(hours);
    for (int h = 0; h < hours; ++h) {
        const double wave = std::sin(h * 2.0 * M_PI / 24.0) + 0.5 * std::sin(h * 0.0007 * (plant + 1));
        const double noise = 0.01 * std::sin(h * 12.9898);
        samples << QPointF(h, (wave > 0.1 * plant - 1.0 ? 10.0 * (plant + 1) : 0.0) + noise);
    }
    return samples;
}

// One drawing of the canvas of a plot of state.range(0) such curves: drawn
// by the view's curves (state.range(1) = 1), or by plain Qwt curves of the
// same samples, which map and draw every sample.
void BM_DrawLongCurves(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool viewCurves = state.range(1) != 0;
    velorinPlotView view;
    auto *plot = static_cast<QwtPlot *>(view.widget());
    plot->resize(800, 500);
    std::vector<std::unique_ptr<velorinPlotCurve>> curves;
    std::vector<std::unique_ptr<QwtPlotCurve>> plainCurves;
    for (int k = 0; k < count; ++k) {
        const QVector<QPointF> samples = controlPathCurve(k);
        if (viewCurves) {
            curves.emplace_back(new velorinPlotCurve(QStringLiteral("plant%1").arg(k + 1)));
            curves.back()->setData(samples);
            view << curves.back().get();
        } else {
            plainCurves.emplace_back(new QwtPlotCurve(QStringLiteral("plant%1").arg(k + 1)));
            plainCurves.back()->setSamples(samples);
            plainCurves.back()->setRenderHint(QwtPlotItem::RenderAntialiased, true);
            plainCurves.back()->attach(plot);
        }
    }
    view.setAxisScaleX(0, 80 * 365 * 24);
    view.setAxisScaleY(0, 10.0 * (count + 1));
    plot->show();
    plot->replot();
    QImage image(plot->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        plot->drawCanvas(&painter);
    }
    for (QwtPlotItem *curve : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        curve->detach();
}
BENCHMARK(BM_DrawLongCurves)
    ->ArgNames({"curves", "viewCurves"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({37, 1})
    ->Unit(benchmark::kMillisecond);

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
