/*
 * Holds the plots of the electricity market: the spot price at place 0 and the three calibration
 * plots at places 1 to 3. Filling and clearing go through the stored pointers, while refreshing
 * the panes and switching between the two groups go through the places, so the order given to
 * addViews() must agree with the place numbers used further down. The simulated prices can be read
 * back from the spot-price curve as samples or as a plain list.
 */
#include "velorinSpotView.h"

#include "velorinGridView.h"
#include "velorinViewLayout.h"

#include <velorinPlotCurve.h>
#include <velorinPlotView.h>
#include <velorinWallClock.h>

#include <QDate>

class velorinSpotViewPrivate
{
public:
    velorinPlotView *spotPrice = nullptr;
    velorinPlotView *rentability = nullptr;
    velorinPlotView *price = nullptr;
    velorinPlotView *cdf = nullptr;
};

namespace {

// A calibration plot: titled, with its legend.
void setCalibrationPlot(velorinPlotView *plot, const QString &title)
{
    plot->setTitle(title);
    plot->setLegendVisible(true);
}

// Midnight at the start of the date, in the unit the date axis is scaled in: seconds, as a double.
double secondsSinceEpoch(const QDate &date)
{
    return double(velorinWallClock::dateTime(date, QTime(0, 0, 0)).toSecsSinceEpoch());
}

} // namespace

velorinSpotView::velorinSpotView(QWidget *parent) : velorinTabView(parent), d(new velorinSpotViewPrivate)
{
    d->spotPrice = createView<velorinPlotView>(QStringLiteral("ElectricityMarketSpotPrice"));
    d->spotPrice->setTitle(QStringLiteral("Electricity spot price"));
    d->spotPrice->setAxisTitleY(QStringLiteral("Price"));
    // Seen from any day in 2024, the axis covers 1 January to 31 December 2023, both at midnight.
    const int year = QDate::currentDate().year() - 1;
    d->spotPrice->setAxisScaleX(secondsSinceEpoch(QDate(year, 1, 1)), secondsSinceEpoch(QDate(year, 12, 31)));
    d->spotPrice->setAxisScaleDrawDateX();

    d->rentability = createView<velorinPlotView>(QStringLiteral("ElectricityMarketCalibrationRentability"));
    setCalibrationPlot(d->rentability, QStringLiteral("Rentability"));
    d->price = createView<velorinPlotView>(QStringLiteral("ElectricityMarketCalibrationPrice"));
    setCalibrationPlot(d->price, QStringLiteral("Price"));
    d->cdf = createView<velorinPlotView>(QStringLiteral("ElectricityMarketCalibrationCDF"));
    setCalibrationPlot(d->cdf, QStringLiteral("CDF"));

    // The order is relied on: place 0 is used as the spot price, places 1 to 3 as the calibration
    // plots.
    addViews({d->spotPrice, d->rentability, d->price, d->cdf});
}

velorinSpotView::~velorinSpotView()
{
    delete d;
}

void velorinSpotView::clearSpot()
{
    d->spotPrice->clearToEmpty();
}

void velorinSpotView::clearCalibration()
{
    d->rentability->clearToEmpty();
    d->price->clearToEmpty();
    d->cdf->clearToEmpty();
}

void velorinSpotView::clear()
{
    clearSpot();
    clearCalibration();
}

void velorinSpotView::updateSpotViewLayout()
{
    viewLayout(0)->updateView();
}

void velorinSpotView::updateCalibrationViewLayout()
{
    // Place 0 is left out, as the spot-price plot has its own update.
    for (int place = 1; place <= 3; ++place)
        viewLayout(place)->updateView();
}

QStringList velorinSpotView::defaultCurveNames(const QString &name, velorinSpotTab::SpotType type) const
{
    const bool simple = type == velorinSpotTab::Simple;
    // This test must come first: "ElectricityMarketSpotPrice" also contains "Price" and would
    // otherwise get the calibration names. The matching is by case-sensitive part of the name.
    if (name.contains(QLatin1String("Spot")))
        return {QStringLiteral("Curve")};
    if (name.contains(QLatin1String("Rentability")) || name.contains(QLatin1String("Price"))) {
        if (simple)
            return {QStringLiteral("Observed"), QStringLiteral("Simulated")};
        // Any type other than Simple has two pairs, one for the year and one for day and night,
        // each with the observed curve before the simulated one.
        return {QStringLiteral("ObservedYear"), QStringLiteral("SimulatedYear"), QStringLiteral("ObservedDayNight"),
                QStringLiteral("SimulatedDayNight")};
    }
    if (name.contains(QLatin1String("CDF"))) {
        if (simple)
            return {QStringLiteral("Observed"), QStringLiteral("Theoric")};
        return {QStringLiteral("ObservedYear"), QStringLiteral("TheoricYear"), QStringLiteral("ObservedDayNight"),
                QStringLiteral("TheoricDayNight")};
    }
    // A name that matches none of the tests has no default titles.
    return QStringList();
}

QList<double> velorinSpotView::spotPlotViewPrices() const
{
    return prices(spotPlotViewSamples());
}

velorinPlotCurveSamples velorinSpotView::spotPlotViewSamples() const
{
    const velorinPlotCurve *curve = d->spotPrice->plotCurve(QString());
    // Without a curve the samples are empty, and so is the price list made from them.
    return curve ? curve->samples() : velorinPlotCurveSamples();
}

// Works on its argument alone and touches no view, so it does not need the thread of the widgets.
// Samples (0, 31.5) and (3600, 29) give 31.5, 29; the x values are dropped.
QList<double> velorinSpotView::prices(const velorinPlotCurveSamples &samples)
{
    QList<double> prices;
    prices.reserve(samples.size());
    for (const QPointF &sample : samples.samples())
        prices << sample.y();
    return prices;
}

void velorinSpotView::showCalibration(bool show)
{
    // Both calls take the opposite of show: hiding the calibration turns the single window on and
    // makes the cell at place 0 fill it, showing it undoes both.
    gridView()->setOneWindowVisible(!show);
    gridView()->switchFullScreenView(viewLayout(0), !show);
}
