/*
 * Turns an x and a y vector into a histogram item for the plot views. run() checks its inputs and
 * works out bins, axis range and colour in local variables, then hands only the change of the item
 * to the GUI thread and emits the pointer once that is done. Later runs change the same item in
 * place, so receivers keep one object until the node is destroyed.
 */
#include "velorinComposerNodePlotHistogram.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodePlotSupport.h"

#include <QColor>

#include <qwt_samples.h>

#include <algorithm>
#include <cmath>

class velorinComposerNodePlotHistogramPrivate
{
public:
    jnxComposerTransmitterReceiver<QVector<double> > vectorX;
    jnxComposerTransmitterReceiver<QVector<double> > vectorY;
    jnxComposerTransmitterReceiver<QString> color;
    jnxComposerTransmitterReceiver<double> xMinimum;
    jnxComposerTransmitterReceiver<double> xMaximum;
    jnxComposerTransmitterEmitter<velorinPlotHistogram> emitter;
    velorinPlotHistogram *histogram = nullptr;
};

velorinComposerNodePlotHistogram::velorinComposerNodePlotHistogram() : d(new velorinComposerNodePlotHistogramPrivate)
{
    // The order of the inputs is that of the labels in inputLabelHint().
    velorinComposerNodeCommon::attach(this, {&d->vectorX, &d->vectorY, &d->color, &d->xMinimum, &d->xMaximum}, {},
                                      {&d->emitter});
}

velorinComposerNodePlotHistogram::~velorinComposerNodePlotHistogram()
{
    // Copied out of d, because the posted work may run after d is deleted.
    velorinPlotHistogram *histogram = d->histogram;
    velorinComposerNodePlotSupport::postToGuiThread([histogram] { delete histogram; });
    delete d;
}

QString velorinComposerNodePlotHistogram::type() const
{
    return QStringLiteral("velorinPlotHistogram");
}

QString velorinComposerNodePlotHistogram::titleHint() const
{
    return QStringLiteral("Histogram");
}

QString velorinComposerNodePlotHistogram::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Vector x", "Vector y", "Color", "x minimum", "x maximum"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodePlotHistogram::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Histogram"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodePlotHistogram::run()
{
    using C = velorinComposerNodeCommon;
    // Unlinked, or linked to an emitter that holds no value.
    const QVector<double> *linkedX = d->vectorX.isEmpty() ? nullptr : d->vectorX.data();
    const QVector<double> *linkedY = d->vectorY.isEmpty() ? nullptr : d->vectorY.data();
    if (!linkedX)
        C::log(C::Warning, "no vector x speficied in histogram node!");
    if (!linkedY)
        C::log(C::Warning, "no vector y speficied in histogram node!");
    if (!linkedX || !linkedY)
        return;
    QVector<double> x = *linkedX;
    QVector<double> y = *linkedY;
    if (y.size() < x.size())
        return C::log(C::Warning, "vector y is shorter than vector x in histogram node!");

    QVector<QwtIntervalSample> bins;
    double ymax = 0.0;
    if (x.size() <= 1) {
        // An empty x gives one bin of height 0 from -0.5 to 0.5, whatever y holds; only the local
        // copies are changed.
        if (x.isEmpty()) {
            x.append(0.0);
            y = {0.0};
        }
        bins.append(QwtIntervalSample(y.at(0), x.at(0) - 0.5, x.at(0) + 0.5));
        ymax = y.at(0);
    } else {
        const int last = x.size() - 1;
        // An unlinked limit falls back to the extreme of x and drops nothing. The limits test the
        // x value, not the edges, so a kept bin may reach past them.
        const double xmin = C::value(d->xMinimum, *std::min_element(x.begin(), x.end()));
        const double xmax = C::value(d->xMaximum, *std::max_element(x.begin(), x.end()));
        for (int i = 0; i <= last; ++i) {
            if (x.at(i) < xmin || x.at(i) > xmax)
                continue;
            double lower, upper;
            // An end bin has one neighbour and mirrors the half-width on that side: x = {1, 2, 4}
            // gives bins 0.5 to 1.5, 1.5 to 3 and 3 to 5.
            if (i == 0) {
                upper = (x.at(0) + x.at(1)) / 2.0;
                lower = x.at(0) - std::fabs(x.at(0) - upper);
            } else if (i == last) {
                lower = (x.at(i - 1) + x.at(i)) / 2.0;
                upper = x.at(i) + std::fabs(x.at(i) - lower);
            } else {
                lower = (x.at(i - 1) + x.at(i)) / 2.0;
                upper = (x.at(i) + x.at(i + 1)) / 2.0;
            }
            bins.append(QwtIntervalSample(y.at(i), lower, upper));
            ymax = std::max(ymax, y.at(i));
        }
    }
    double xlower, xupper;
    // Limits that exclude every x value leave no bin, and first() and last() need one.
    if (bins.isEmpty()) {
        xlower = C::value(d->xMinimum, 0.0);
        xupper = C::value(d->xMaximum, 0.0);
    } else {
        xlower = bins.first().interval.minValue();
        xupper = bins.last().interval.maxValue();
    }
    const QString *color = d->color.isEmpty() ? nullptr : d->color.readOnlyData();
    const QColor named = color ? QColor(*color) : QColor();

    // Capturing locals by reference works because onGuiThread() returns only once the work has
    // ended or can no longer run.
    const bool drawn = velorinComposerNodePlotSupport::onGuiThread(*this, [&] {
        if (!d->histogram)
            d->histogram = new velorinPlotHistogram(QString());
        // An unlinked or unknown colour name leaves the item's colour as it was.
        if (named.isValid())
            d->histogram->setColor(named);
        d->histogram->setInterval(xlower, xupper, 0.0, ymax);
        d->histogram->setData(bins);
    });
    // After a dropped call the item may be null or hold an earlier run's bins, so it is not
    // emitted.
    if (drawn)
        d->emitter.setData(d->histogram);
}
