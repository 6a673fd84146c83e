/*
 * Wraps a Qwt histogram item in a QObject and keeps an x and a y interval beside it, which
 * setData() neither reads nor updates. Samples, pen and brush are held by the Qwt item, which
 * plotItem() hands out and the wrapper deletes. setColor() also resets the pen, so a different pen
 * has to be set after it.
 */
#include "velorinPlotHistogram.h"

#include <qwt_column_symbol.h>
#include <qwt_plot_histogram.h>

#include <QPalette>

class velorinPlotHistogramPrivate : public QwtPlotHistogram
{
public:
    explicit velorinPlotHistogramPrivate(const QString &title) : QwtPlotHistogram(title) {}

    QwtInterval intervalX;
    QwtInterval intervalY;
};

velorinPlotHistogram::velorinPlotHistogram(const QString &title)
    : QObject(nullptr), d(new velorinPlotHistogramPrivate(title))
{
    d->setStyle(QwtPlotHistogram::Columns);
    setColor(Qt::gray);
    setPen(Qt::black);
}

// The copy gets its own Qwt item and samples, has no QObject parent and starts on no plot.
velorinPlotHistogram::velorinPlotHistogram(const velorinPlotHistogram &other)
    : QObject(nullptr), d(new velorinPlotHistogramPrivate(other.d->title().text()))
{
    d->setTitle(other.d->title());
    d->setStyle(other.d->style());
    QVector<QwtIntervalSample> samples;
    for (size_t i = 0; i < other.d->dataSize(); ++i)
        samples << other.d->sample(static_cast<int>(i));
    d->setSamples(samples);
    d->intervalX = other.d->intervalX;
    d->intervalY = other.d->intervalY;
    // Rebuilds the symbol from the brush colour but blackens the pen, so the other's pen must be
    // copied afterwards.
    setColor(other.d->brush().color());
    d->setPen(other.d->pen());
}

velorinPlotHistogram::~velorinPlotHistogram()
{
    delete d;
}

void velorinPlotHistogram::setData(const QVector<QwtIntervalSample> &samples)
{
    d->setSamples(samples);
}

int velorinPlotHistogram::dataSize() const
{
    return static_cast<int>(d->dataSize());
}

void velorinPlotHistogram::setInterval(const double &xmin, const double &xmax, const double &ymin,
                                       const double &ymax)
{
    d->intervalX = QwtInterval(xmin, xmax);
    d->intervalY = QwtInterval(ymin, ymax);
}

const QwtInterval &velorinPlotHistogram::intervalAxisX() const
{
    return d->intervalX;
}

const QwtInterval &velorinPlotHistogram::intervalAxisY() const
{
    return d->intervalY;
}

void velorinPlotHistogram::setPen(const QColor &color)
{
    d->setPen(QPen(color, 0.0));
}

void velorinPlotHistogram::setColor(const QColor &color)
{
    QColor fill(color);
    // Replaces the alpha of color: 180 of 255 leaves the fill about 70% opaque.
    fill.setAlpha(180);
    setPen(Qt::black);
    d->setBrush(QBrush(fill, Qt::SolidPattern));
    QwtColumnSymbol *symbol = new QwtColumnSymbol(QwtColumnSymbol::Box);
    symbol->setFrameStyle(QwtColumnSymbol::Raised);
    symbol->setLineWidth(2);
    symbol->setPalette(QPalette(fill));
    // The Qwt item takes ownership of the symbol and deletes the one it replaces.
    d->setSymbol(symbol);
}

QwtPlotItem *velorinPlotHistogram::plotItem() const
{
    return d;
}

void velorinPlotHistogram::detach()
{
    d->detach();
}
