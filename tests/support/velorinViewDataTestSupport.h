#pragma once

#include "velorinMultipleViews.h"
#include "velorinPlot3DView.h"
#include "velorinPlotView.h"

#include <jnxAbstractView.h>

#include <QMap>
#include <QStringList>

#include <qwt_plot.h>
#include <qwt_plot_item.h>

// The object names of the views that show data: a plot with a curve or a
// histogram, a surface with points, a multiple view with a view.
inline QStringList viewsShowingData(const QMap<QString, jnxAbstractView *> &views)
{
    QStringList names;
    for (jnxAbstractView *view : views) {
        bool shows = false;
        if (auto *plot = qobject_cast<velorinPlotView *>(view)) {
            const auto *canvas = qobject_cast<const QwtPlot *>(plot->widget());
            shows = canvas && (!canvas->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty() ||
                               !canvas->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty());
        } else if (auto *surface = qobject_cast<velorinPlot3DView *>(view)) {
            shows = surface->numberOfPointsX() > 0;
        } else if (auto *multiple = qobject_cast<velorinMultipleViews *>(view)) {
            shows = !qAsConst(*multiple).views().isEmpty();
        }
        if (shows)
            names << view->objectName();
    }
    return names;
}
