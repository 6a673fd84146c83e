#include "velorinPlotCurve.h"

#include "velorinPlotCurveSeries.h"

#include <jnxReleaseAside.h>

#include <qwt_clipper.h>
#include <qwt_curve_fitter.h>
#include <qwt_painter.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_symbol.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

class velorinPlotCurvePrivate : public QwtPlotCurve
{
public:
    explicit velorinPlotCurvePrivate(const QString &title) : QwtPlotCurve(title) {}

    // Samples from this many on are freed on a pool thread, not where the
    // curve lets them go: freeing the hundreds of megabytes of a run's long
    // curves held the GUI thread, a cancelled run's among others.
    static const int freedAside = 1 << 16;

    // The samples shown until now, which the curve lets go.
    velorinPlotCurveSamples shownSamples() const
    {
        const auto *series = dynamic_cast<const velorinPlotCurveSeries *>(data());
        return series ? series->curveSamples() : velorinPlotCurveSamples();
    }

    // Lets go of samples, long ones on the thread that frees values aside.
    static void release(velorinPlotCurveSamples &samples)
    {
        if (samples.size() >= freedAside)
            jnxReleaseAside::release(samples);
    }

    // Forgets the polyline drawn last, with the samples it holds.
    void forgetPolyline() { reduced = Reduced(); }

    QwtInterval intervalX;
    QwtInterval intervalY;

protected:
    // Drawn to device pixels, a long curve of ordered samples draws the
    // polyline of its pixel columns' extremes, which paints the pixels of
    // the polyline of every sample at a small share of the work. Other
    // devices (PDF, SVG, scaled renderings) get every sample, as before.
    void drawLines(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &canvasRect,
                   int from, int to) const override
    {
        const auto *series = dynamic_cast<const velorinPlotCurveSeries *>(data());
        const bool fitted = testCurveAttribute(Fitted) && curveFitter();
        const double penWidth = std::max(1.0, painter->pen().widthF());
        if (!series || fitted || !QwtPainter::roundingAlignment(painter) ||
            !reduce(series->curveSamples(), xMap, yMap, canvasRect, int(std::ceil(penWidth)) + 2, from, to)) {
            QwtPlotCurve::drawLines(painter, xMap, yMap, canvasRect, from, to);
            return;
        }
        // As Qwt draws a polyline: the area first, then the clipped line.
        if (brush().style() != Qt::NoBrush && brush().color().alpha() > 0) {
            QPolygonF area = reduced.polyline;
            fillCurve(painter, xMap, yMap, canvasRect, area);
            if (painter->pen().style() == Qt::NoPen)
                return;
        }
        const QRectF clip = canvasRect.adjusted(-penWidth, -penWidth, penWidth, penWidth);
        const auto drawPiece = [&](const QPolygonF &piece) {
            QwtPainter::drawPolyline(painter, testPaintAttribute(ClipPolygons)
                                                  ? QwtClipper::clipPolygonF(clip, piece, false)
                                                  : piece);
        };
        const QPen linePen = painter->pen();
        const bool spans = painter->testRenderHint(QPainter::Antialiasing) && linePen.style() == Qt::SolidLine &&
                           linePen.widthF() <= 1.0 && linePen.color().alpha() == 255;
        if (!spans || reduced.saturated.isEmpty()) {
            drawPiece(reduced.polyline);
            return;
        }
        // A saturated column is one opaque span over the two pixel columns
        // its antialiased lines touch; the line runs from column to column,
        // its pieces ending flat inside the spans.
        QPen piecePen = linePen;
        piecePen.setCapStyle(Qt::FlatCap);
        painter->setPen(piecePen);
        const QPolygonF &polyline = reduced.polyline;
        int pieceStart = 0;
        for (const velorinPlotCurveSamples::SaturatedColumn &column : reduced.saturated) {
            if (column.first > pieceStart)
                drawPiece(polyline.mid(pieceStart, column.first - pieceStart + 1));
            double top = polyline.at(column.first).y(), bottom = top;
            for (int k = column.first + 1; k <= column.last; ++k) {
                top = std::min(top, polyline.at(k).y());
                bottom = std::max(bottom, polyline.at(k).y());
            }
            const QRectF span = QRectF(polyline.at(column.first).x() - 1.0, top, 2.0, bottom - top) & clip;
            if (!span.isEmpty())
                painter->fillRect(span, linePen.color());
            pieceStart = column.last;
        }
        if (pieceStart < polyline.size() - 1)
            drawPiece(polyline.mid(pieceStart));
        painter->setPen(linePen);
    }

private:
    // The polyline of the last drawing and what it was drawn for: repaints
    // of the same samples, maps and canvas draw it again.
    struct Reduced
    {
        velorinPlotCurveSamples samples;
        double xMap[5] = {};
        double yMap[5] = {};
        QRectF canvasRect;
        int margin = -1, from = -1, to = -1;
        QPolygonF polyline;
        QVector<velorinPlotCurveSamples::SaturatedColumn> saturated;
    };

    // The scale and paint intervals of a map and where it takes the middle
    // of its scale, which tells a linear from a logarithmic one.
    static void mapKey(const QwtScaleMap &map, double key[5])
    {
        const double values[5] = {map.s1(), map.s2(), map.p1(), map.p2(), map.transform(0.5 * (map.s1() + map.s2()))};
        std::copy(values, values + 5, key);
    }

    // Brings the reduced polyline up to date; false when it is empty.
    bool reduce(const velorinPlotCurveSamples &samples, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                const QRectF &canvasRect, int margin, int from, int to) const
    {
        double xKey[5], yKey[5];
        mapKey(xMap, xKey);
        mapKey(yMap, yKey);
        const bool same = &reduced.samples.samples() == &samples.samples() && std::equal(xKey, xKey + 5, reduced.xMap) &&
                          std::equal(yKey, yKey + 5, reduced.yMap) && reduced.canvasRect == canvasRect &&
                          reduced.margin == margin && reduced.from == from && reduced.to == to;
        if (!same) {
            reduced = Reduced();
            reduced.polyline = samples.pixelPolyline(xMap, yMap, canvasRect, margin, from, to, &reduced.saturated);
            reduced.samples = samples;
            std::copy(xKey, xKey + 5, reduced.xMap);
            std::copy(yKey, yKey + 5, reduced.yMap);
            reduced.canvasRect = canvasRect;
            reduced.margin = margin;
            reduced.from = from;
            reduced.to = to;
        }
        return !reduced.polyline.isEmpty();
    }

    mutable Reduced reduced;
};

velorinPlotCurve::velorinPlotCurve(const QString &title)
    : QObject(nullptr), d(new velorinPlotCurvePrivate(title))
{
    setColor(Qt::blue);
    setAntialiased(true);
    d->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
}

velorinPlotCurve::~velorinPlotCurve()
{
    velorinPlotCurveSamples shown = d->shownSamples();
    delete d;
    velorinPlotCurvePrivate::release(shown);
}

void velorinPlotCurve::setData(const QVector<QPointF> &samples)
{
    setData(velorinPlotCurveSamples(samples));
}

void velorinPlotCurve::setData(const velorinPlotCurveSamples &samples)
{
    velorinPlotCurveSamples shown = d->shownSamples();
    d->forgetPolyline();
    d->setData(new velorinPlotCurveSeries(samples));
    velorinPlotCurvePrivate::release(shown);
}

int velorinPlotCurve::dataSize() const
{
    return static_cast<int>(d->dataSize());
}

velorinPlotCurveSamples velorinPlotCurve::samples() const
{
    return d->shownSamples();
}

double velorinPlotCurve::sampleX(const int &i) const
{
    return d->sample(i).x();
}

double velorinPlotCurve::sampleY(const int &i) const
{
    return d->sample(i).y();
}

void velorinPlotCurve::setInterval(const double &xmin, const double &xmax, const double &ymin, const double &ymax)
{
    d->intervalX = QwtInterval(xmin, xmax);
    d->intervalY = QwtInterval(ymin, ymax);
}

const QwtInterval &velorinPlotCurve::intervalAxisX() const
{
    return d->intervalX;
}

const QwtInterval &velorinPlotCurve::intervalAxisY() const
{
    return d->intervalY;
}

QColor velorinPlotCurve::color() const
{
    return d->pen().color();
}

void velorinPlotCurve::setColor(const QColor &color)
{
    d->setPen(QPen(color, 0.0));
}

void velorinPlotCurve::setColorArea(const QColor &color)
{
    d->setBrush(QBrush(color, Qt::SolidPattern));
}

QString velorinPlotCurve::title() const
{
    return d->title().text();
}

void velorinPlotCurve::setTitle(const QString &title)
{
    QwtText text = d->title();
    QFont font(QStringLiteral("verdana"));
    font.setPointSize(text.font().pointSize());
    font.setBold(false);
    text.setText(title);
    text.setFont(font);
    d->setTitle(text);
}

// The cross symbol stays once set: later styles draw on top of it.
void velorinPlotCurve::setStyle(Style style)
{
    switch (style) {
    case CurveDots:
        d->setStyle(QwtPlotCurve::Dots);
        break;
    case CurveCrosses:
        d->setStyle(QwtPlotCurve::NoCurve);
        d->setSymbol(new QwtSymbol(QwtSymbol::XCross, QBrush(Qt::NoBrush), d->pen(), QSize(5, 5)));
        break;
    default:
        d->setStyle(QwtPlotCurve::Lines);
        break;
    }
}

void velorinPlotCurve::setAntialiased(bool on)
{
    d->setRenderHint(QwtPlotItem::RenderAntialiased, on);
}

void velorinPlotCurve::showLegend(bool on)
{
    d->setLegendAttribute(QwtPlotCurve::LegendShowLine, on);
}

QwtPlotItem *velorinPlotCurve::plotItem() const
{
    return d;
}

void velorinPlotCurve::detach()
{
    d->detach();
}
