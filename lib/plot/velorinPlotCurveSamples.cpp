#include "velorinPlotCurveSamples.h"

#include <jnxBackgroundRun.h>

#include <qwt_scale_map.h>
#include <qwt_series_data.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The samples and, when x never decreases and every value is finite, a
// pyramid of extremes (on level 0 the index of the lowest and of the highest
// sample of each block of blockSize samples, on each next level those of two
// neighbouring entries of the level below) and the count of turning samples
// before each block.
class velorinPlotCurveSamplesPrivate
{
public:
    explicit velorinPlotCurveSamplesPrivate(const QVector<QPointF> &points) : samples(points)
    {
        // Slices of samples side by side, each whether its samples are in
        // order and finite, and the first level of the pyramid for its
        // blocks; meanwhile this thread Qwt's bounds of them.
        const QPointF *const p = samples.constData();
        const int size = samples.size();
        const int blocks = size >> blockShift;
        const int slices = (size + samplesPerSlice - 1) / samplesPerSlice;
        std::vector<char> sliceOrdered(static_cast<size_t>(slices));
        std::vector<int> lowest(blocks), highest(blocks);
        // The turns of each block, summed up once every slice is done.
        turnsBefore.assign(blocks + 1, 0);
        jnxBackgroundRun::forEach(
            slices,
            [&](int s) {
                const int from = s * samplesPerSlice, to = std::min(size, from + samplesPerSlice);
                bool inOrder = from == 0 || p[from - 1].x() <= p[from].x();
                for (int i = from; i < to && inOrder; ++i)
                    inOrder = std::isfinite(p[i].x()) && std::isfinite(p[i].y()) && (i == from || p[i - 1].x() <= p[i].x());
                sliceOrdered[size_t(s)] = inOrder;
                if (inOrder)
                    for (int b = from >> blockShift; b < std::min(to >> blockShift, blocks); ++b)
                        blockExtremes(b, lowest[b], highest[b], turnsBefore[b + 1]);
            },
            [&] { bounds = qwtBoundingRect(QwtPointSeriesData(samples)); });
        ordered = std::all_of(sliceOrdered.begin(), sliceOrdered.end(), [](char inOrder) { return inOrder; });
        if (ordered && blocks > 0)
            buildPyramid(std::move(lowest), std::move(highest));
        else
            turnsBefore.clear();
    }

    static const int blockShift = 4;
    static const int blockSize = 1 << blockShift;
    // Samples looked at by one thread at a time: whole blocks.
    static const int samplesPerSlice = 1 << 14;

    // Moves lowest and highest to the extremes of samples first..last.
    void extremes(int first, int last, int &lowest, int &highest) const
    {
        while (first <= last && first % blockSize != 0)
            consider(first++, lowest, highest);
        while (last >= first && (last + 1) % blockSize != 0)
            consider(last--, lowest, highest);
        // Whole blocks [lo, hi), walked up the pyramid.
        int lo = first >> blockShift;
        int hi = (last + 1) >> blockShift;
        for (size_t level = 0; lo < hi && level < lowestOfBlock.size(); ++level, lo >>= 1, hi >>= 1) {
            if (lo & 1) {
                consider(lowestOfBlock[level][lo], lowest, highest);
                consider(highestOfBlock[level][lo], lowest, highest);
                ++lo;
            }
            if (hi & 1) {
                --hi;
                consider(lowestOfBlock[level][hi], lowest, highest);
                consider(highestOfBlock[level][hi], lowest, highest);
            }
        }
    }

    // How many samples of first..last turn back (lie above or below both
    // neighbours), counted up to at most.
    int turns(int first, int last, int atMost) const
    {
        const int firstBlock = (first + blockSize - 1) >> blockShift;
        const int endBlock = (last + 1) >> blockShift;
        int count = 0;
        if (firstBlock < endBlock) {
            count = turnsBefore[endBlock] - turnsBefore[firstBlock];
            for (int k = first; k < firstBlock << blockShift && count < atMost; ++k)
                count += turnsAt(k);
            for (int k = endBlock << blockShift; k <= last && count < atMost; ++k)
                count += turnsAt(k);
        } else {
            for (int k = first; k <= last && count < atMost; ++k)
                count += turnsAt(k);
        }
        return std::min(count, atMost);
    }

    QVector<QPointF> samples;
    QRectF bounds;
    bool ordered = false;
    std::vector<std::vector<int> > lowestOfBlock;
    std::vector<std::vector<int> > highestOfBlock;
    // The samples that turn back before each block.
    std::vector<int> turnsBefore;

private:
    bool turnsAt(int k) const
    {
        if (k <= 0 || k >= samples.size() - 1)
            return false;
        const double y = samples.at(k).y();
        return (y - samples.at(k - 1).y()) * (samples.at(k + 1).y() - y) < 0.0;
    }

    void consider(int index, int &lowest, int &highest) const
    {
        const double y = samples.at(index).y();
        if (y < samples.at(lowest).y())
            lowest = index;
        if (y > samples.at(highest).y())
            highest = index;
    }

    // The lowest and the highest sample of block b and how many of its samples turn back.
    void blockExtremes(int b, int &low, int &high, int &turning) const
    {
        const QPointF *const p = samples.constData();
        const int first = b << blockShift, last = samples.size() - 1;
        low = high = first;
        turning = 0;
        for (int i = first; i < first + blockSize; ++i) {
            const double y = p[i].y();
            if (y < p[low].y())
                low = i;
            if (y > p[high].y())
                high = i;
            if (i > 0 && i < last)
                turning += (y - p[i - 1].y()) * (p[i + 1].y() - y) < 0.0;
        }
    }

    // The pyramid on the first level given, the turns of each block summed.
    void buildPyramid(std::vector<int> lowest, std::vector<int> highest)
    {
        for (size_t b = 1; b < turnsBefore.size(); ++b)
            turnsBefore[b] += turnsBefore[b - 1];
        lowestOfBlock.push_back(std::move(lowest));
        highestOfBlock.push_back(std::move(highest));
        while (lowestOfBlock.back().size() > 1) {
            const std::vector<int> &belowLow = lowestOfBlock.back();
            const std::vector<int> &belowHigh = highestOfBlock.back();
            const size_t count = (belowLow.size() + 1) / 2;
            std::vector<int> low(count), high(count);
            for (size_t m = 0; m < count; ++m) {
                low[m] = belowLow[2 * m];
                high[m] = belowHigh[2 * m];
                if (2 * m + 1 < belowLow.size()) {
                    consider(belowLow[2 * m + 1], low[m], high[m]);
                    consider(belowHigh[2 * m + 1], low[m], high[m]);
                }
            }
            lowestOfBlock.push_back(std::move(low));
            highestOfBlock.push_back(std::move(high));
        }
    }
};

namespace {

// Antialiased lines over one another blend darker: the lines of a pixel
// column whose samples turn back and forth go from one extreme to the other
// as many times as the samples turn, up to this many.
const int sweepsAtMost = 3;

// A mapped coordinate rounded as Qwt rounds it to a pixel: half away from 0.
double roundedToPixel(double value)
{
    return value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
}

} // namespace

velorinPlotCurveSamples::velorinPlotCurveSamples() : velorinPlotCurveSamples(QVector<QPointF>()) {}

velorinPlotCurveSamples::velorinPlotCurveSamples(const QVector<QPointF> &samples)
    : d(std::make_shared<const velorinPlotCurveSamplesPrivate>(samples))
{
}

qint64 velorinPlotCurveSamples::bytes(qint64 count)
{
    // The points; per block its lowest and highest index on every level of
    // the pyramid (twice the first level in all) and its turns before it.
    using P = velorinPlotCurveSamplesPrivate;
    const qint64 blocks = count / P::blockSize + 1;
    return count * qint64(sizeof(QPointF)) + blocks * qint64(5 * sizeof(int));
}

velorinPlotCurveSamples::~velorinPlotCurveSamples() = default;
velorinPlotCurveSamples::velorinPlotCurveSamples(const velorinPlotCurveSamples &other) = default;
velorinPlotCurveSamples &velorinPlotCurveSamples::operator=(const velorinPlotCurveSamples &other) = default;

const QVector<QPointF> &velorinPlotCurveSamples::samples() const
{
    return d->samples;
}

int velorinPlotCurveSamples::size() const
{
    return d->samples.size();
}

QRectF velorinPlotCurveSamples::boundingRect() const
{
    return d->bounds;
}

QPolygonF velorinPlotCurveSamples::pixelPolyline(const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                                                 const QRectF &canvasRect, int margin, int from, int to,
                                                 QVector<SaturatedColumn> *saturated) const
{
    if (saturated)
        saturated->clear();
    const QVector<QPointF> &samples = d->samples;
    to = std::min(to, samples.size() - 1);
    from = std::max(from, 0);
    if (!d->ordered || from > to || xMap.p1() > xMap.p2())
        return QPolygonF();

    bool finite = true;
    const auto column = [&](int i) {
        const double x = roundedToPixel(xMap.transform(samples.at(i).x()));
        finite = finite && std::isfinite(x);
        return x;
    };
    const auto pixel = [&](int i) {
        const double y = roundedToPixel(yMap.transform(samples.at(i).y()));
        finite = finite && std::isfinite(y);
        return QPointF(column(i), y);
    };
    // The last sample from first..to in the column of first (or left of
    // limit): the columns never decrease with the index.
    const auto lastIn = [&](int first, double limit) {
        int inside = first, step = 1;
        while (inside + step <= to && column(inside + step) <= limit) {
            inside += step;
            step *= 2;
        }
        for (; step > 0; step /= 2)
            if (inside + step <= to && column(inside + step) <= limit)
                inside += step;
        return inside;
    };

    QPolygonF polyline;
    const auto append = [&polyline](const QPointF &point) {
        if (polyline.isEmpty() || polyline.last() != point)
            polyline.append(point);
    };
    const double left = std::floor(canvasRect.left()) - margin;
    const double right = std::ceil(canvasRect.right()) + margin;
    int i = from;
    if (column(i) < left) {
        i = lastIn(i, left - 1);
        append(pixel(i++));
    }
    while (i <= to && finite) {
        const double c = column(i);
        if (c > right) {
            append(pixel(i));
            break;
        }
        const int last = lastIn(i, c);
        if (last - i < everySampleUpTo) {
            for (; i <= last; ++i)
                append(pixel(i));
            continue;
        }
        int lowest = i, highest = i;
        d->extremes(i, last, lowest, highest);
        const QPointF extremes[] = {pixel(std::min(lowest, highest)), pixel(std::max(lowest, highest))};
        const int turns = d->turns(i + 1, last - 1, saturatedFrom);
        const int sweeps = std::max(1, std::min(turns, sweepsAtMost));
        append(pixel(i));
        const int firstPoint = polyline.size() - 1;
        append(extremes[0]);
        for (int sweep = 0; sweep < sweeps; ++sweep)
            append(extremes[(sweep + 1) % 2]);
        append(pixel(last));
        if (saturated && turns >= saturatedFrom)
            saturated->append({firstPoint, polyline.size() - 1});
        i = last + 1;
    }
    if (finite)
        return polyline;
    if (saturated)
        saturated->clear();
    return QPolygonF();
}
