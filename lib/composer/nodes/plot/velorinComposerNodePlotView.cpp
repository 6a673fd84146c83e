/*
 * Gathers the linked curves and histograms into one plot view and scales its axes to what they
 * cover. onRun() finds the view, empties it unless a view name was read, then adds curves and
 * after them histograms, widening a shared x and y interval on the way. Titles and scales come
 * last, as they depend on what was added, and the view is then refreshed and emitted.
 */
#include "velorinComposerNodePlotView.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodePlotSupport.h"

#include <jnxLogger.h>
#include <velorinPlotView.h>

#include <qwt_interval.h>

class velorinComposerNodePlotViewPrivate
{
public:
    jnxComposerTransmitterReceiver<QString> title;
    jnxComposerTransmitterReceiver<QString> axisTitleX;
    jnxComposerTransmitterReceiver<QString> axisTitleY;
    jnxComposerTransmitterReceiver<velorinPlotHistogram> histograms;
    jnxComposerTransmitterReceiver<velorinPlotCurves> curves;
    jnxComposerTransmitterReceiver<QString> viewName;
    jnxComposerTransmitterEmitter<jnxAbstractView> emitter;
    // Kept between runs by target(), which replaces it when the implementation has changed. The
    // destructor leaves the view alone.
    velorinPlotView *view = nullptr;
};

velorinComposerNodePlotView::velorinComposerNodePlotView() : d(new velorinComposerNodePlotViewPrivate)
{
    // The order of the inputs is that of the labels in inputLabelHint().
    velorinComposerNodeCommon::attach(
        this, {&d->title, &d->axisTitleX, &d->axisTitleY, &d->histograms, &d->curves, &d->viewName},
        {&d->histograms, &d->curves}, {&d->emitter});
}

velorinComposerNodePlotView::~velorinComposerNodePlotView()
{
    delete d;
}

QString velorinComposerNodePlotView::type() const
{
    return QStringLiteral("velorinPlotView");
}

QString velorinComposerNodePlotView::titleHint() const
{
    return QStringLiteral("Plot view");
}

QString velorinComposerNodePlotView::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"Title", "X axis title", "Y axis title", "Histograms", "Curves", "Object view name"},
        jnxComposerNodeLeafView::inputLabelHint(port));
}

QString velorinComposerNodePlotView::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"View"}, jnxComposerNodeLeafView::outputLabelHint(port));
}

bool velorinComposerNodePlotView::isAbstractView() const
{
    return true;
}

QString velorinComposerNodePlotView::abstractViewType() const
{
    return QStringLiteral("velorinPlotView");
}

void velorinComposerNodePlotView::onRun()
{
    using C = velorinComposerNodeCommon;
    using S = velorinComposerNodePlotSupport;
    if (d->curves.isEmpty() && d->histograms.isEmpty())
        return C::log(C::Warning, "no curve or histogram specified in PlotView node!");
    QString name;
    velorinPlotView *view = S::target(this, d->view, d->viewName, &name);
    if (!view)
        return C::log(C::Warning, "no implementation specified in PlotView node!");

    // Both start invalid (0 to -1), so the first interval united with them is taken as it is and 0
    // is not drawn into the range.
    QwtInterval x, y;
    // Histograms shown; curves are counted by the view.
    int histograms = 0;
    // Without a name each run starts from an empty view, so items do not pile up. With a name the
    // content stays, even when the view came from the implementation.
    if (name.isEmpty())
        view->clear();
    if (!d->curves.isEmpty()) {
        for (velorinPlotCurves *list : d->curves.allData()) {
            if (!list)
                continue;
            // Curves already in the view, from an earlier list or kept under a view name, must
            // stay inside the new axis range too.
            for (velorinPlotCurve *shown : view->plotCurveList()) {
                x |= shown->intervalAxisX();
                y |= shown->intervalAxisY();
            }
            // A colour of none of the panel's was chosen for its curve (one
            // the document stores), which keeps it.
            const int taken = view->addCurves(*list, velorinPlotView::KeepOtherColors);
            // Only the first entries, those the view took, widen the range; a null entry is
            // skipped. Of 30 curves with 20 taken, the last 10 have no effect on the axes.
            for (int k = 0; k < taken; ++k) {
                if (const velorinPlotCurve *curve = list->at(k)) {
                    x |= curve->intervalAxisX();
                    y |= curve->intervalAxisY();
                }
            }
            if (taken < list->size())
                jnxLogWarning(17, QStringLiteral("%1 of the %2 curves given are not shown: the plot shows the first "
                                                 "%3. The file keeps all %2.")
                                      .arg(list->size() - taken)
                                      .arg(list->size())
                                      .arg(taken));
        }
    }
    if (!d->histograms.isEmpty()) {
        for (velorinPlotHistogram *histogram : d->histograms.allData()) {
            if (!histogram)
                continue;
            *view << histogram;
            // Counted here because plotCurveList() holds curves only, and the axis titles below
            // also need to know of histograms.
            ++histograms;
            x |= histogram->intervalAxisX();
            y |= histogram->intervalAxisY();
            view->setAxisMaxMinorX(0);
            // Allows up to about one major tick per bin. Each histogram overwrites the setting, so
            // after ones of 5 and 12 bins it is 12.
            view->setAxisMaxMajorX(histogram->dataSize());
        }
    }
    if (!d->title.isEmpty())
        view->setTitle(S::text(d->title));
    // Axis titles name what is drawn: a view left with nothing keeps the
    // titles of an empty view.
    const bool drawn = !view->plotCurveList().isEmpty() || histograms > 0;
    if (drawn && !d->axisTitleX.isEmpty())
        view->setAxisTitleX(S::text(d->axisTitleX));
    if (drawn && !d->axisTitleY.isEmpty())
        view->setAxisTitleY(S::text(d->axisTitleY));
    // False when nothing widened x, as -1 is not above 0, and when all x values coincide; both
    // axes then keep their scales.
    if (x.maxValue() > x.minValue()) {
        view->setAxisScaleX(x);
        view->setAxisScaleY(y);
    }
    view->updateZoom();
    view->update();
    // Reached even when every linked entry was null, so an empty view is emitted as well.
    d->emitter.setData(view);
}
