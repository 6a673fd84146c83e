#pragma once

#include "velorinSpotTab.h"
#include "velorinTabView.h"

#include <velorinPlotCurveSamples.h>

#include <QList>
#include <QStringList>

class velorinSpotViewPrivate;

// The result area of the electricity-market tab: the simulated spot-price
// plot ("ElectricityMarketSpotPrice", dated over the previous calendar year)
// and the three calibration plots ("ElectricityMarketCalibrationRentability",
// "ElectricityMarketCalibrationPrice", "ElectricityMarketCalibrationCDF").
class velorinSpotView : public velorinTabView
{
    Q_OBJECT

public:
    explicit velorinSpotView(QWidget *parent = nullptr);
    ~velorinSpotView() override;

    void clearSpot();
    void clearCalibration();
    void clear();

    void updateSpotViewLayout();
    void updateCalibrationViewLayout();

    // The default curve titles of the plot of that object name.
    QStringList defaultCurveNames(const QString &name, velorinSpotTab::SpotType type) const;
    // The y values of the spot-price plot's first curve in sample order; empty without a curve.
    QList<double> spotPlotViewPrices() const;
    // The samples of that curve, shared with it (empty without a curve), and
    // their y values in order: a long curve's are taken on any thread.
    velorinPlotCurveSamples spotPlotViewSamples() const;
    static QList<double> prices(const velorinPlotCurveSamples &samples);
    // Shows the calibration plots beside the spot-price plot, or the spot-price plot alone.
    void showCalibration(bool show);

private:
    velorinSpotViewPrivate *d;
};
