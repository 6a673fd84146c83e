// A long curve drawn to device pixels draws the extremes of its pixel
// columns: checked against every sample mapped one by one, and against the
// picture a plain Qwt curve of the same samples paints on the same plot.
#include "velorinPlotCurve.h"
#include "velorinPlotCurveSamples.h"
#include "velorinPlotView.h"

#include <gtest/gtest.h>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_series_data.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace {

// Samples over x = 0..count-1 of a shape, drawn from the seed.
enum Shape { RandomWalk, NoisySine, StepsAndSpikes, Sparse, NoisyPrice, OnOff };

QVector<QPointF> samplesOf(Shape shape, int count, unsigned int seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_int_distribution<int> oneIn(0, 999);
    QVector<QPointF> samples;
    double walk = 0.0;
    for (int i = 0; i < count; ++i) {
        double y = 0.0;
        switch (shape) {
        case RandomWalk:
            y = walk += noise(random);
            break;
        case NoisySine:
            y = 50.0 * std::sin(i * 6.0 / count) + 5.0 * noise(random);
            break;
        case StepsAndSpikes:
            y = (i / 5000) % 3 * 10.0 + (oneIn(random) == 0 ? 80.0 : 0.0);
            break;
        case Sparse:
            y = noise(random);
            break;
        case NoisyPrice:
            // An hourly price: a daily wave, noise that reverts within hours
            // and a few spikes far above.
            walk = 0.7 * walk + 4.0 * noise(random);
            y = 50.0 + 6.0 * std::sin(i * 2.0 * M_PI / 24.0) + walk + (oneIn(random) < 3 ? 300.0 : 0.0);
            break;
        case OnOff:
            // An hourly control path: a plant at its capacity while a daily
            // price wave is high, else off, with a little noise.
            y = (std::sin(i * 2.0 * M_PI / 24.0 + 0.3 * noise(random)) > 0.2 ? 100.0 : 0.0) + 0.01 * noise(random);
            break;
        }
        samples << QPointF(shape == Sparse ? i * 1000.0 : double(i), y);
    }
    return samples;
}

unsigned int drawnSeed()
{
    return std::random_device()();
}

// Every sample mapped and rounded to a pixel, half away from zero,
// consecutive equal points once: the polyline Qwt draws to pixels.
QPolygonF everySample(const QVector<QPointF> &samples, const QwtScaleMap &xMap, const QwtScaleMap &yMap)
{
    QPolygonF polyline;
    for (const QPointF &sample : samples) {
        const QPointF point(std::round(xMap.transform(sample.x())), std::round(yMap.transform(sample.y())));
        if (polyline.isEmpty() || polyline.last() != point)
            polyline << point;
    }
    return polyline;
}

struct Column
{
    QPointF first, last;
    double low = INFINITY, high = -INFINITY;
    int points = 0;
};

// Per pixel column from left to right: first and last point, lowest and highest row.
std::map<int, Column> columnsOf(const QPolygonF &polyline, int left, int right)
{
    std::map<int, Column> columns;
    for (const QPointF &point : polyline) {
        const int x = int(point.x());
        if (x < left || x > right)
            continue;
        Column &column = columns[x];
        if (column.low > column.high)
            column.first = point;
        column.last = point;
        column.low = std::min(column.low, point.y());
        column.high = std::max(column.high, point.y());
        ++column.points;
    }
    return columns;
}

QwtScaleMap map(double s1, double s2, double p1, double p2)
{
    QwtScaleMap scaleMap;
    scaleMap.setScaleInterval(s1, s2);
    scaleMap.setPaintInterval(p1, p2);
    return scaleMap;
}

} // namespace

TEST(PlotCurvePixels, ColumnsKeepTheirEndsAndExtremes)
{
    const struct
    {
        const char *name;
        Shape shape;
        int count;
        // Shown part of the x range, as a share of it.
        double from, to;
        int width;
    } cases[] = {
        {"walk, all shown", RandomWalk, 700001, 0.0, 1.0, 640},
        {"walk, middle shown", RandomWalk, 100003, 0.3, 0.35, 500},
        {"sine, all shown", NoisySine, 65536, 0.0, 1.0, 333},
        {"steps, beyond both ends", StepsAndSpikes, 200000, -0.2, 1.3, 800},
        {"sparse, fewer samples than columns", Sparse, 300, 0.0, 1.0, 900},
        {"short", RandomWalk, 5, 0.0, 1.0, 100},
    };
    for (const auto &c : cases) {
        const unsigned int seed = drawnSeed();
        SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
        const QVector<QPointF> samples = samplesOf(c.shape, c.count, seed);
        const velorinPlotCurveSamples curve(samples);
        const double span = samples.last().x() - samples.first().x();
        const QRectF canvas(0, 0, c.width, 300);
        const QRectF bounds = curve.boundingRect();
        const QwtScaleMap xMap = map(samples.first().x() + c.from * span, samples.first().x() + c.to * span, 0, c.width);
        const QwtScaleMap yMap = map(bounds.top(), bounds.bottom(), 300, 0);
        const int margin = 3;

        const QPolygonF reduced = curve.pixelPolyline(xMap, yMap, canvas, margin, 0, samples.size() - 1);
        const QPolygonF full = everySample(samples, xMap, yMap);
        ASSERT_FALSE(reduced.isEmpty());

        // Column by column alike over the canvas and its margin.
        const int left = -margin, right = c.width + margin;
        const std::map<int, Column> expected = columnsOf(full, left, right);
        const std::map<int, Column> drawn = columnsOf(reduced, left, right);
        for (const auto &entry : expected) {
            const auto found = drawn.find(entry.first);
            ASSERT_NE(found, drawn.end()) << "column " << entry.first;
            EXPECT_EQ(found->second.first, entry.second.first) << "column " << entry.first;
            EXPECT_EQ(found->second.last, entry.second.last) << "column " << entry.first;
            EXPECT_EQ(found->second.low, entry.second.low) << "column " << entry.first;
            EXPECT_EQ(found->second.high, entry.second.high) << "column " << entry.first;
        }
        // Points of the full polyline, column after column; every point of a
        // column of a few, else at most four and a few sweeps from one
        // extreme to the other.
        std::set<std::pair<double, double> > points;
        for (const QPointF &point : full)
            points.emplace(point.x(), point.y());
        for (int k = 0; k < reduced.size(); ++k) {
            ASSERT_EQ(points.count({reduced.at(k).x(), reduced.at(k).y()}), 1u)
                << "point " << reduced.at(k).x() << ", " << reduced.at(k).y();
            if (k > 0)
                ASSERT_LE(reduced.at(k - 1).x(), reduced.at(k).x());
        }
        int most = 2;
        for (const auto &entry : expected)
            most += std::max(9, entry.second.points <= velorinPlotCurveSamples::everySampleUpTo ? entry.second.points : 0);
        EXPECT_LE(reduced.size(), most);
        // Beyond the margin on either side only the sample next to it.
        const auto beyond = [left, right](const QPolygonF &polyline, bool leftSide) {
            return std::count_if(polyline.begin(), polyline.end(), [=](const QPointF &point) {
                return leftSide ? point.x() < left : point.x() > right;
            });
        };
        for (bool leftSide : {true, false})
            EXPECT_EQ(beyond(reduced, leftSide), std::min<long>(1, beyond(full, leftSide))) << leftSide;
    }
}

TEST(PlotCurvePixels, SamplesOutOfOrderOrNotFiniteAreLeftToEverySample)
{
    const QwtScaleMap xMap = map(0, 10, 0, 100);
    const QwtScaleMap yMap = map(0, 10, 100, 0);
    const QRectF canvas(0, 0, 100, 100);
    // Long curves in order but for one sample, wherever it lies (where the
    // samples are looked at in pieces: on either side of a piece's start).
    const auto longBut = [](int at, const QPointF &odd) {
        QVector<QPointF> samples;
        for (int i = 0; i < 100000; ++i)
            samples.append(QPointF(0.0001 * i, i % 7));
        samples[at] = odd;
        return samples;
    };
    const QVector<QPointF> cases[] = {
        {QPointF(0, 1), QPointF(2, 2), QPointF(1, 3)},
        {QPointF(0, 1), QPointF(1, NAN), QPointF(2, 3)},
        {QPointF(0, 1), QPointF(INFINITY, 2)},
        {},
        longBut(16384, QPointF(1.0, 0)),
        longBut(16383, QPointF(2.0, 0)),
        longBut(65536, QPointF(6.5536, NAN)),
        longBut(99999, QPointF(-INFINITY, 0)),
    };
    for (const QVector<QPointF> &samples : cases)
        EXPECT_TRUE(velorinPlotCurveSamples(samples).pixelPolyline(xMap, yMap, canvas, 3, 0, samples.size() - 1).isEmpty());
    // An x map from right to left.
    const QVector<QPointF> ordered{QPointF(0, 1), QPointF(1, 2)};
    EXPECT_TRUE(velorinPlotCurveSamples(ordered).pixelPolyline(map(0, 10, 100, 0), yMap, canvas, 3, 0, 1).isEmpty());
}

TEST(PlotCurvePixels, BoundingRectangleIsQwts)
{
    const QVector<QPointF> samples{QPointF(3, -1), QPointF(-2, 7), QPointF(5, 2)};
    EXPECT_EQ(velorinPlotCurveSamples(samples).boundingRect(), QRectF(QPointF(-2, -1), QPointF(5, 7)));
    velorinPlotCurve curve("c");
    curve.setData(samples);
    EXPECT_EQ(static_cast<const QwtPlotCurve *>(curve.plotItem())->boundingRect(), QRectF(QPointF(-2, -1), QPointF(5, 7)));

    // To the bit, rounding included: values of mixed magnitudes and signs,
    // zeros of both signs, infinities and not-a-number, in any order.
    const auto bitsOf = [](const QRectF &r) {
        std::vector<std::uint64_t> bits;
        for (double value : {r.x(), r.y(), r.width(), r.height()}) {
            std::uint64_t b = 0;
            std::memcpy(&b, &value, sizeof b);
            bits.push_back(b);
        }
        return bits;
    };
    const unsigned int seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const double odd[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, 1e308, -1e-308, 0.1, 3.0};
    for (int draw = 0; draw < 400; ++draw) {
        QVector<QPointF> drawn;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        const auto value = [&random, &odd, draw] {
            if (draw % 2 == 0 && std::uniform_int_distribution<int>(0, 9)(random) == 0)
                return odd[std::uniform_int_distribution<int>(0, 8)(random)];
            return std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                              std::uniform_int_distribution<int>(-60, 60)(random));
        };
        for (int i = 0; i < count; ++i) {
            const double x = draw % 4 == 1 ? double(i) + value() * 1e-3 : value();
            drawn.append(QPointF(x, value()));
        }
        ASSERT_EQ(bitsOf(velorinPlotCurveSamples(drawn).boundingRect()),
                  bitsOf(qwtBoundingRect(QwtPointSeriesData(drawn))))
            << "draw " << draw;
    }
}

namespace {

// The canvas of the plot as the user sees it, drawn anew.
QImage canvasImage(QwtPlot *plot)
{
    plot->replot();
    return plot->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How two pictures of a curve differ: the largest shift of the topmost or
// the bottommost painted pixel of a pixel column (away from the canvas's
// edge), the share of the painted
// pixels (in either) that differ at all, and their mean difference of colour.
struct Comparison
{
    int painted = 0;
    int largestShift = 0;
    double differing = 0.0;
    double meanDifference = 0.0;
};

Comparison compare(const QImage &drawn, const QImage &expected, QRgb background)
{
    Comparison comparison;
    int differing = 0;
    double difference = 0.0;
    for (int x = 0; x < expected.width(); ++x) {
        int top[2] = {-1, -1}, bottom[2] = {-1, -1};
        for (int y = 0; y < expected.height(); ++y) {
            const QRgb pixels[2] = {drawn.pixel(x, y), expected.pixel(x, y)};
            for (int k = 0; k < 2; ++k)
                if (pixels[k] != background) {
                    top[k] = top[k] < 0 ? y : top[k];
                    bottom[k] = y;
                }
            if (pixels[0] == background && pixels[1] == background)
                continue;
            ++comparison.painted;
            differing += pixels[0] != pixels[1];
            difference += std::abs(qRed(pixels[0]) - qRed(pixels[1])) + std::abs(qGreen(pixels[0]) - qGreen(pixels[1])) +
                          std::abs(qBlue(pixels[0]) - qBlue(pixels[1]));
        }
        // An end on the canvas's edge row is where the curve leaves the
        // canvas: Qwt cuts its lines there at points between pixels, which
        // the raster engine paints a few rows off either way.
        const int lastRow = expected.height() - 1;
        if (top[0] != 0 && top[1] != 0)
            comparison.largestShift = std::max(comparison.largestShift, std::abs(top[0] - top[1]));
        if (bottom[0] != lastRow && bottom[1] != lastRow)
            comparison.largestShift = std::max(comparison.largestShift, std::abs(bottom[0] - bottom[1]));
    }
    if (comparison.painted > 0) {
        comparison.differing = double(differing) / comparison.painted;
        comparison.meanDifference = difference / (3.0 * comparison.painted);
    }
    return comparison;
}

} // namespace

TEST(PlotCurvePixels, PaintsThePixelsOfAPlainQwtCurveOfEverySample)
{
    const struct
    {
        const char *name;
        Shape shape;
        int count;
        bool antialiased;
        int fillAlpha;
        // Shown part of the x range, as a share of it.
        double from, to;
    } cases[] = {
        {"walk", RandomWalk, 300000, false, 0, 0.0, 1.0},
        {"walk, antialiased", RandomWalk, 300000, true, 0, 0.0, 1.0},
        {"sine, area filled", NoisySine, 300000, false, 120, 0.0, 1.0},
        {"steps, zoomed in", StepsAndSpikes, 300000, false, 0, 0.41, 0.43},
        {"steps, antialiased, area filled, beyond both ends", StepsAndSpikes, 300000, true, 90, -0.1, 1.2},
        // A year of hourly prices, about fourteen samples a pixel column: a
        // column's few lines over one another blend darker the more they are.
        {"hourly prices over a year, antialiased", NoisyPrice, 8760, true, 0, 0.0, 1.0},
        {"hourly prices over a year", NoisyPrice, 8760, false, 0, 0.0, 1.0},
        // Eight years hourly of a plant switched on and off every day: most
        // columns run over the whole range many times.
        {"control path, antialiased", OnOff, 8 * 8760, true, 0, 0.0, 1.0},
        {"control path, antialiased, zoomed in", OnOff, 8 * 8760, true, 0, 0.45, 0.5},
        {"control path", OnOff, 8 * 8760, false, 0, 0.0, 1.0},
    };
    for (const auto &c : cases) {
        const unsigned int seed = drawnSeed();
        SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
        const QVector<QPointF> samples = samplesOf(c.shape, c.count, seed);
        const QRectF bounds = velorinPlotCurveSamples(samples).boundingRect();

        velorinPlotView view;
        auto *plot = qobject_cast<QwtPlot *>(view.widget());
        ASSERT_NE(plot, nullptr);
        plot->resize(640, 420);
        plot->show();
        velorinPlotCurve curve("c");
        curve.setAntialiased(c.antialiased);
        view << &curve;
        view.setAlphaCurveAreaColor(c.fillAlpha);
        // Drawn first with other scales, then other samples: each drawing
        // follows.
        curve.setData(samplesOf(c.shape, c.count, seed + 1));
        view.setAxisScaleX(bounds.left(), bounds.left() + 0.7 * bounds.width());
        view.setAxisScaleY(bounds.top() - bounds.height(), bounds.bottom());
        canvasImage(plot);
        const double span = bounds.width();
        view.setAxisScaleX(bounds.left() + c.from * span, bounds.left() + c.to * span);
        // Part of the curve above the canvas.
        view.setAxisScaleY(bounds.top(), bounds.bottom() - 0.1 * bounds.height());
        canvasImage(plot);
        curve.setData(samples);
        const QImage drawn = canvasImage(plot);

        auto *item = static_cast<QwtPlotCurve *>(curve.plotItem());
        QwtPlotCurve plain;
        plain.setSamples(samples);
        plain.setPen(item->pen());
        plain.setBrush(item->brush());
        plain.setBaseline(item->baseline());
        plain.setRenderHint(QwtPlotItem::RenderAntialiased, c.antialiased);
        curve.detach();
        plain.attach(plot);
        const QImage expected = canvasImage(plot);
        plain.detach();

        ASSERT_EQ(drawn.size(), expected.size());
        const Comparison comparison = compare(drawn, expected, plot->canvasBackground().color().rgb());
        EXPECT_GT(comparison.painted, drawn.width());
        // Column by column the same extent, a pixel at an end aside. Without
        // antialiasing a few such pixels differ; with it, lines over one
        // another blend a little otherwise.
        EXPECT_LE(comparison.largestShift, 1);
        if (!c.antialiased)
            EXPECT_LT(comparison.differing, 0.01);
        EXPECT_LT(comparison.meanDifference, c.antialiased ? 20.0 : 2.0);
    }
}

TEST(PlotCurvePixels, DrawsAFewPointsAPixelColumnToPixelsAndEverySampleToVectors)
{
    const unsigned int seed = drawnSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const QVector<QPointF> samples = samplesOf(RandomWalk, 300000, seed);
    velorinPlotView view;
    auto *plot = qobject_cast<QwtPlot *>(view.widget());
    ASSERT_NE(plot, nullptr);
    plot->resize(640, 420);
    velorinPlotCurve curve("c");
    curve.setData(samples);
    view << &curve;
    const QRectF bounds = velorinPlotCurveSamples(samples).boundingRect();
    view.setAxisScaleX(bounds.left(), bounds.right());
    view.setAxisScaleY(bounds.top(), bounds.bottom());
    plot->replot();

    // Recorded at the plot's pixels, the drawing holds a few points a
    // column; every sample would take 16 bytes.
    QPicture picture;
    QPainter painter(&picture);
    plot->drawCanvas(&painter);
    painter.end();
    EXPECT_LT(picture.size(), 640 * 20 * 16);

    // Scaled, as an export to a page draws, every sample.
    QPicture scaled;
    QPainter scaledPainter(&scaled);
    scaledPainter.scale(2.0, 2.0);
    plot->drawCanvas(&scaledPainter);
    scaledPainter.end();
    EXPECT_GT(scaled.size(), 16 * samples.size() / 2);
}
