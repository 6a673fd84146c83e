#pragma once

#include "velorinTabView.h"

class velorinHJBViewPrivate;

// The result area of the HJB tab: three surfaces over the (emission, spot)
// grid ("HJBInitialValueFunctionSurface", "HJBValueFunctionSurface",
// "HJBIndifferencePriceSurface") and the plot of isolines cut from one of
// them ("HJBIsolines"). Only the isolines are ever cleared: the surfaces keep
// the data of the run that last fed them.
class velorinHJBView : public velorinTabView
{
    Q_OBJECT

public:
    explicit velorinHJBView(QWidget *parent = nullptr);
    ~velorinHJBView() override;

    void clearIsolines();
    // Clears the isolines; the surfaces keep what they show.
    void clear();

private:
    velorinHJBViewPrivate *d;
};
