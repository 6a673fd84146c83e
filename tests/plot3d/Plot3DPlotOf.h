#pragma once

#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"

#include <QApplication>
#include <QWidget>

// The plot of a 3-D view: inside the view's widget once that was shown, in
// a hidden window of its own before; null when the view has no widget.
inline velorinPlot3DViewPrivate *plotOf(velorinPlot3DView &view)
{
    if (!view.widget())
        return nullptr;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *plot = dynamic_cast<velorinPlot3DViewPrivate *>(widget))
            if (plot->stand == view.widget())
                return plot;
    return nullptr;
}
