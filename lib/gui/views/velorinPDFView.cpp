/*
 * Builds six plots of distributions and hands them to the tab view it derives from. The
 * constructor gives them a common look through one helper and keeps a pointer to each, which
 * clear() later uses to empty them all.
 */
#include "velorinPDFView.h"

#include <velorinPlotView.h>

// Holds plain pointers; deleting this object does not delete the plots.
class velorinPDFViewPrivate
{
public:
    velorinPlotView *spotPrice = nullptr;
    velorinPlotView *cumulatedEmissions = nullptr;
    velorinPlotView *cumulatedProduction = nullptr;
    velorinPlotView *utility = nullptr;
    velorinPlotView *penaltyPaid = nullptr;
    velorinPlotView *wealth = nullptr;
};

velorinPDFView::velorinPDFView(QWidget *parent) : velorinTabView(parent), d(new velorinPDFViewPrivate)
{
    // The name is passed on to createView(), while the title is what the plot displays.
    auto plot = [](const QString &name, const QString &title) {
        auto *view = createView<velorinPlotView>(name);
        view->setTitle(title);
        view->setAlphaCurveAreaColor(20);
        // Densities: the area under a curve starts at 0.
        view->setAxisFromZeroY(true);
        // The curve's title tells how many paths the density leaves out.
        view->insertLegend(velorinPlotView::LegendBottom);
        return view;
    };
    d->spotPrice = plot(QStringLiteral("PDFElectricitySpotPrice"),
                        QStringLiteral("Distribution of the electricity spot price"));
    d->cumulatedEmissions = plot(QStringLiteral("PDFCumulatedCO2Emissions"),
                                 QStringLiteral("Distribution of the cumulated CO2 emissions"));
    d->cumulatedProduction = plot(QStringLiteral("PDFCumulatedElectricityProduction"),
                                  QStringLiteral("Distribution of the cumulated electricity production"));
    d->wealth = plot(QStringLiteral("PDFWealth"), QStringLiteral("Wealth at the end of conformity period"));
    d->utility = plot(QStringLiteral("PDFUtility"), QStringLiteral("Utility"));
    d->penaltyPaid = plot(QStringLiteral("PDFPenalityPaid"), QStringLiteral("Distribution of the penality paid"));

    // The order of this list, not that of the fields, is the one handed to addViews(): wealth
    // comes before utility.
    addViews({d->spotPrice, d->cumulatedEmissions, d->cumulatedProduction, d->wealth, d->utility, d->penaltyPaid});
}

velorinPDFView::~velorinPDFView()
{
    delete d;
}

void velorinPDFView::clear()
{
    // Names the plots one by one, so a plot added to the constructor must be added here too, or
    // clear() leaves its curves in place.
    for (velorinPlotView *plot :
         {d->spotPrice, d->cumulatedEmissions, d->cumulatedProduction, d->wealth, d->utility, d->penaltyPaid})
        plot->clearToEmpty();
}
