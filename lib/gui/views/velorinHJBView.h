#pragma once

#include "velorinTabView.h"

class velorinHJBViewPrivate;

// The result area of the HJB tab: three surfaces over the (emission, spot)
// grid ("HJBInitialValueFunctionSurface", "HJBValueFunctionSurface",
// "HJBIndifferencePriceSurface") and the plot of isolines cut from one of
// them ("HJBIsolines"). clear() leaves the surfaces with the data of the run
// that last fed them, for the indifference-price and isolines runs that start
// from the value function; clearAll() empties them too.
class velorinHJBView : public velorinTabView
{
    Q_OBJECT

public:
    explicit velorinHJBView(QWidget *parent = nullptr);
    ~velorinHJBView() override;

    void clearIsolines();
    // Clears the isolines; the surfaces keep what they show.
    void clear();
    void clearIndifferencePrice();
    // Empties every view, the surfaces included.
    void clearAll();

private:
    velorinHJBViewPrivate *d;
};
