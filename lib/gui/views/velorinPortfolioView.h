#pragma once

#include "velorinTabView.h"

class velorinPortfolioViewPrivate;

// The result area of the producer-portfolio tab: five plots of a simulated
// control path, dated over the previous calendar year ("ControlPathWealthUtility",
// "ControlPathWealth", "ControlPathCumulatedTotalEmission",
// "ControlPathCumulatedTotalProductionCapacity",
// "ControlPathPowerPlantsProductionCapacity"), and the multiple view
// "ControlPathMeanTimePowerPlantsProductionCapacity" into which a control-path
// run adds its charts.
class velorinPortfolioView : public velorinTabView
{
    Q_OBJECT

public:
    explicit velorinPortfolioView(QWidget *parent = nullptr);
    ~velorinPortfolioView() override;

    // Empties the plots; the charts of the multiple view leave the view factory and the view.
    void clear();

public slots:
    // Scales the per-plant plot from 0 to its highest curve, shows its legend
    // and draws its curves as crosses; then refreshes every settings pane.
    void updateView();

private:
    velorinPortfolioViewPrivate *d;
};
