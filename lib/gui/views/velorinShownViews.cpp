/*
 * Records what a list of views shows and can put it back. The constructor sorts the views by type
 * into three lists of records, and restore() goes through these lists and picks the matching
 * overload in the private class. Plots, curves and inner views are held through QPointer, so one
 * deleted meanwhile reads as null and is passed over. A surface needs more: its data lie in an
 * owner object below the view, which the constructor renames so that code freeing owners by their
 * usual name misses it. The destructor then hands that owner back to the view or deletes it.
 */
#include "velorinShownViews.h"

#include <jnxAbstractViewFactory.h>
#include <jnxContainerVector.h>
#include <velorinMultipleViews.h>
#include <velorinPlot3DView.h>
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
    // Both ranges stay default-constructed when the plot's widget is not a QwtPlot.
    QwtInterval rangeX;
    QwtInterval rangeY;
};

struct ShownViews
{
    QPointer<velorinMultipleViews> container;
    QList<QPointer<jnxAbstractView>> views;
};

// The child of a surface view that owns the surface it shows, as the
// surface view node names it: a new surface frees those of that name.
const char *const surfaceOwnerName = "velorinComposerNodePlot3DViewShown";
// The same while kept here, which nothing frees but the view.
const char *const keptSurfaceOwnerName = "velorinShownViewsKept";

struct ShownSurface
{
    QPointer<velorinPlot3DView> view;
    // Null for a view that showed no surface.
    QPointer<QObject> owner;
    // Plain pointers into data that the owner keeps alive: use them only after checking that owner
    // is not null.
    const jnxContainerVector<double> *x = nullptr;
    const jnxContainerVector<double> *y = nullptr;
    const jnxContainerVector<double> *z = nullptr;
};

} // namespace

class velorinShownViewsPrivate
{
public:
    QList<ShownPlot> plots;
    QList<ShownViews> containers;
    QList<ShownSurface> surfaces;

    void restore(const ShownSurface &shown) const
    {
        velorinPlot3DView *view = shown.view;
        if (!shown.owner) {
            // Static, because the view is given addresses: they must stay valid after this
            // function has returned.
            static const jnxContainerVector<double> none;
            view->setData(&none, &none, &none);
            view->update();
            return;
        }
        // The surfaces drawn since are shown no more.
        for (QObject *drawn : view->findChildren<QObject *>(surfaceOwnerName, Qt::FindDirectChildrenOnly))
            delete drawn;
        // The kept owner bears the other name, so the loop above passed it by and these three
        // vectors still exist.
        view->setData(shown.x, shown.y, shown.z);
        view->update();
    }

    void restore(const ShownPlot &shown) const
    {
        velorinPlotView *view = shown.view;
        QList<velorinPlotCurve *> curves;
        for (const QPointer<velorinPlotCurve> &curve : shown.curves)
            if (curve)
                curves << curve;
        // Also reached when the plot did show curves but all of them were deleted since.
        if (curves.isEmpty()) {
            view->clearToEmpty();
            return;
        }
        view->clear();
        for (velorinPlotCurve *curve : qAsConst(curves))
            *view << curve;
        // Titles and ranges follow the clearing and the adding of curves, so that nothing those
        // steps do to them lasts.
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
        // With A and B recorded and A and C held now, C leaves the factory, and the container is
        // then refilled with A and B in their recorded order. A recorded view that was deleted is
        // null in the list and cannot match a live one.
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
    // A null entry fails all three casts and is skipped, like a view of another kind.
    for (jnxAbstractView *view : views) {
        if (auto *plot = qobject_cast<velorinPlotView *>(view)) {
            ShownPlot shown;
            shown.view = plot;
            for (velorinPlotCurve *curve : plot->plotCurveList())
                shown.curves << curve;
            shown.title = plot->title();
            shown.axisTitleX = plot->axisTitleX();
            shown.axisTitleY = plot->axisTitleY();
            // The ranges are read from the bottom and left axes of the Qwt widget, as they stand
            // at this moment.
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
        } else if (auto *surface = qobject_cast<velorinPlot3DView *>(view)) {
            ShownSurface shown;
            shown.view = surface;
            QObject *owner = surface->findChild<QObject *>(surfaceOwnerName, Qt::FindDirectChildrenOnly);
            // Without an owner or without points the record keeps a null owner, which restore()
            // takes as an empty surface. The renaming has to happen before new data are drawn, or
            // the owner would be freed with them.
            if (owner && surface->numberOfPointsX() > 0) {
                owner->setObjectName(keptSurfaceOwnerName);
                shown.owner = owner;
                shown.x = surface->dataX();
                shown.y = surface->dataY();
                shown.z = surface->dataZ();
            }
            d->surfaces << shown;
        }
    }
}

velorinShownViews::~velorinShownViews()
{
    // A kept surface still shown is the view's as before; one shown no more
    // goes.
    for (const ShownSurface &shown : qAsConst(d->surfaces)) {
        // The owner is null if none was recorded, or if it was deleted meanwhile, for instance
        // together with its view.
        if (!shown.owner)
            continue;
        // The address of the z data tells whether the view still shows the recorded surface. If
        // so, the usual name returns, and a later surface can free this one again.
        if (shown.view && shown.view->dataZ() == shown.z)
            shown.owner->setObjectName(surfaceOwnerName);
        else
            delete shown.owner.data();
    }
    delete d;
}

// Counts what is still alive: a plot whose recorded curves were all deleted since no longer
// counts.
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
    for (const ShownSurface &shown : d->surfaces)
        if (shown.owner)
            return true;
    return false;
}

// The records stay unchanged and kept surfaces keep their other name, so a second call works like
// the first.
void velorinShownViews::restore() const
{
    for (const ShownPlot &shown : d->plots)
        if (shown.view)
            d->restore(shown);
    for (const ShownViews &shown : d->containers)
        if (shown.container)
            d->restore(shown);
    for (const ShownSurface &shown : d->surfaces)
        if (shown.view)
            d->restore(shown);
}
