#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <memory>

class velorinPlotCurveSamplesPrivate;
class QwtScaleMap;

// The samples of a curve with what drawing them needs, gathered once by the
// thread that makes them: their bounding rectangle and, when x never
// decreases, the extremes and the turns of every block of samples.
// Copies share one set of samples; any thread may read them.
class velorinPlotCurveSamples
{
public:
    velorinPlotCurveSamples();
    explicit velorinPlotCurveSamples(const QVector<QPointF> &samples);
    ~velorinPlotCurveSamples();
    velorinPlotCurveSamples(const velorinPlotCurveSamples &other);
    velorinPlotCurveSamples &operator=(const velorinPlotCurveSamples &other);

    // Columns of at most this many samples keep every sample in
    // pixelPolyline(): drawing them costs little, and antialiased lines over
    // one another blend as the lines of every sample do.
    static const int everySampleUpTo = 64;

    // A pixel column that pixelPolyline() reduced and whose samples turn
    // back at least saturatedFrom times: antialiased lines of every sample
    // cover its range opaquely. first and last are the polyline's points of
    // its first and its last sample; its sweeps lie between them.
    struct SaturatedColumn
    {
        int first;
        int last;
    };
    static const int saturatedFrom = 8;

    // What the samples of a curve of count points hold, with what drawing
    // them needs, in bytes (about).
    static qint64 bytes(qint64 count);

    const QVector<QPointF> &samples() const;
    int size() const;
    // The rectangle Qwt computes for these samples.
    QRectF boundingRect() const;

    // The polyline of samples from..to in device pixels, each point rounded
    // to a pixel as Qwt rounds it when it draws to pixels, with the samples
    // of one pixel column of more than everySampleUpTo samples reduced to
    // the first, the lowest, the highest and the last of them in their order (swept from one extreme to the other
    // up to three times where the samples turn back and forth, as the lines
    // of every sample lie over one another): the pixels of the polyline of
    // every sample. Samples left or right of the canvas beyond margin pixels
    // are left out but for the one next to it. Empty when x decreases
    // somewhere, a value or a mapped point is not finite, or the x map runs
    // from right to left: the caller then draws every sample. Lists the
    // saturated columns in saturated, when given.
    QPolygonF pixelPolyline(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &canvasRect, int margin,
                            int from, int to, QVector<SaturatedColumn> *saturated = nullptr) const;

private:
    std::shared_ptr<const velorinPlotCurveSamplesPrivate> d;
};
