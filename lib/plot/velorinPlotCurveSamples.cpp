#include "velorinPlotCurveSamples.h"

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
        bounds = qwtBoundingRect(QwtPointSeriesData(samples));
        ordered = true;
        for (int i = 0; i < samples.size() && ordered; ++i) {
            const QPointF &p = samples.at(i);
            ordered = std::isfinite(p.x()) && std::isfinite(p.y()) && (i == 0 || samples.at(i - 1).x() <= p.x());
        }
        if (ordered)
            buildPyramid();
    }

    static const int blockShift = 4;
    static const int blockSize = 1 << blockShift;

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

    void buildPyramid()
    {
        const int blocks = samples.size() >> blockShift;
        if (blocks == 0)
            return;
        std::vector<int> lowest(blocks), highest(blocks);
        for (int b = 0; b < blocks; ++b) {
            int low = b << blockShift, high = low;
            for (int i = low + 1; i < (b + 1) << blockShift; ++i)
                consider(i, low, high);
            lowest[b] = low;
            highest[b] = high;
        }
        lowestOfBlock.push_back(std::move(lowest));
        highestOfBlock.push_back(std::move(highest));
        turnsBefore.assign(blocks + 1, 0);
        for (int b = 0; b < blocks; ++b) {
            int count = 0;
            for (int k = b << blockShift; k < (b + 1) << blockShift; ++k)
                count += turnsAt(k);
            turnsBefore[b + 1] = turnsBefore[b] + count;
        }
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
