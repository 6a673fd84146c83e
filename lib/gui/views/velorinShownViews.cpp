#include "velorinShownViews.h"

#include <jnxAbstractViewFactory.h>
#include <velorinMultipleViews.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <qwt_interval.h>
#include <qwt_plot.h>

#include <QPointer>
#include <QString>

namespace {

struct ShownPlot
{
    QPointer<velorinPlotView> view;
    QList<QPointer<velorinPlotCurve>> curves;
    QString title;
    QString axisTitleX;
    QString axisTitleY;
    QwtInterval rangeX;
    QwtInterval rangeY;
};

struct ShownViews
{
    QPointer<velorinMultipleViews> container;
    QList<QPointer<jnxAbstractView>> views;
};

} // namespace

class velorinShownViewsPrivate
{
public:
    QList<ShownPlot> plots;
    QList<ShownViews> containers;

    void restore(const ShownPlot &shown) const
    {
        velorinPlotView *view = shown.view;
        QList<velorinPlotCurve *> curves;
        for (const QPointer<velorinPlotCurve> &curve : shown.curves)
            if (curve)
                curves << curve;
        if (curves.isEmpty()) {
            view->clearToEmpty();
            return;
        }
        view->clear();
        for (velorinPlotCurve *curve : qAsConst(curves))
            *view << curve;
        view->setTitle(shown.title);
        view->setAxisTitleX(shown.axisTitleX);
        view->setAxisTitleY(shown.axisTitleY);
        view->setAxisScaleX(shown.rangeX);
        view->setAxisScaleY(shown.rangeY);
        view->updateZoom();
        view->update();
    }

    void restore(const ShownViews &shown) const
    {
        velorinMultipleViews *container = shown.container;
        const QList<jnxAbstractView *> now = qAsConst(*container).views();
        for (jnxAbstractView *view : now)
            if (view && !shown.views.contains(view))
                jnxAbstractViewFactory::instance()->remove(view->objectName());
        container->clear();
        for (const QPointer<jnxAbstractView> &view : shown.views)
            if (view)
                container->addView(view);
        container->update();
    }
};

velorinShownViews::velorinShownViews(const QList<jnxAbstractView *> &views) : d(new velorinShownViewsPrivate)
{
    for (jnxAbstractView *view : views) {
        if (auto *plot = qobject_cast<velorinPlotView *>(view)) {
            ShownPlot shown;
            shown.view = plot;
            for (velorinPlotCurve *curve : plot->plotCurveList())
                shown.curves << curve;
            shown.title = plot->title();
            shown.axisTitleX = plot->axisTitleX();
            shown.axisTitleY = plot->axisTitleY();
            if (auto *widget = qobject_cast<QwtPlot *>(plot->widget())) {
                shown.rangeX = widget->axisInterval(QwtPlot::xBottom);
                shown.rangeY = widget->axisInterval(QwtPlot::yLeft);
            }
            d->plots << shown;
        } else if (auto *container = qobject_cast<velorinMultipleViews *>(view)) {
            ShownViews shown;
            shown.container = container;
            for (jnxAbstractView *inner : qAsConst(*container).views())
                shown.views << inner;
            d->containers << shown;
        }
    }
}

velorinShownViews::~velorinShownViews()
{
    delete d;
}

bool velorinShownViews::showsResults() const
{
    for (const ShownPlot &shown : d->plots)
        for (const QPointer<velorinPlotCurve> &curve : shown.curves)
            if (curve)
                return true;
    for (const ShownViews &shown : d->containers)
        for (const QPointer<jnxAbstractView> &view : shown.views)
            if (view)
                return true;
    return false;
}

void velorinShownViews::restore() const
{
    for (const ShownPlot &shown : d->plots)
        if (shown.view)
            d->restore(shown);
    for (const ShownViews &shown : d->containers)
        if (shown.container)
            d->restore(shown);
}
