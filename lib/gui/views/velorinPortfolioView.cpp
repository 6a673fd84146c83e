/*
 * Sets up the views that show a simulated control path and keeps direct pointers to them, so that
 * later calls need no lookup by name. The constructor creates and configures the plots first and
 * passes them to addViews() last, in the order of their places in the grid. Curves and charts come
 * from elsewhere: clear() takes them out again, and updateView() fits the per-plant plot to the
 * curves it holds at that moment, so it belongs after they were added.
 */
#include "velorinPortfolioView.h"

#include <jnxAbstractViewFactory.h>
#include <velorinMultipleViews.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>
#include <velorinWallClock.h>

#include <QDate>

class velorinPortfolioViewPrivate
{
public:
    velorinPlotView *wealthUtility = nullptr;
    velorinPlotView *wealth = nullptr;
    velorinPlotView *cumulatedEmission = nullptr;
    velorinPlotView *cumulatedProductionCapacity = nullptr;
    velorinPlotView *powerPlantsProductionCapacity = nullptr;
    velorinMultipleViews *meanTimeProductionCapacity = nullptr;

    // The multiple view is left out: clear() empties it differently, since its charts must also
    // leave the view factory.
    QList<velorinPlotView *> plots() const
    {
        return {wealthUtility, wealth, cumulatedEmission, cumulatedProductionCapacity, powerPlantsProductionCapacity};
    }
};

namespace {

// Midnight at the start of the date, as a double because the axis scale takes its ends that way.
double secondsSinceEpoch(const QDate &date)
{
    return double(velorinWallClock::dateTime(date, QTime(0, 0, 0)).toSecsSinceEpoch());
}

} // namespace

velorinPortfolioView::velorinPortfolioView(QWidget *parent) : velorinTabView(parent), d(new velorinPortfolioViewPrivate)
{
    // On a day in 2024 the axis runs from midnight of 1 January 2023 to midnight of 31 December
    // 2023.
    const int year = QDate::currentDate().year() - 1;
    const double start = secondsSinceEpoch(QDate(year, 1, 1));
    const double end = secondsSinceEpoch(QDate(year, 12, 31));
    auto datedPlot = [start, end](const QString &name, const QString &title) {
        auto *plot = createView<velorinPlotView>(name);
        plot->setTitle(title);
        plot->setAxisScaleX(start, end);
        plot->setAxisScaleDrawDateX();
        return plot;
    };

    d->wealthUtility = datedPlot(QStringLiteral("ControlPathWealthUtility"), QStringLiteral("Wealth utility"));
    d->wealth = datedPlot(QStringLiteral("ControlPathWealth"), QStringLiteral("Wealth"));
    d->cumulatedEmission = datedPlot(QStringLiteral("ControlPathCumulatedTotalEmission"),
                                     QStringLiteral("Cumulated total emission"));
    d->cumulatedProductionCapacity = datedPlot(QStringLiteral("ControlPathCumulatedTotalProductionCapacity"),
                                               QStringLiteral("Cumulated total production capacity used"));
    d->powerPlantsProductionCapacity = datedPlot(QStringLiteral("ControlPathPowerPlantsProductionCapacity"),
                                                 QStringLiteral("Total production capacity used"));
    d->meanTimeProductionCapacity =
        createView<velorinMultipleViews>(QStringLiteral("ControlPathMeanTimePowerPlantsProductionCapacity"));
    d->meanTimeProductionCapacity->setTitle(QStringLiteral("Mean time power plants production capacity used"));

    addViews({d->wealthUtility, d->wealth, d->cumulatedEmission, d->cumulatedProductionCapacity,
              d->powerPlantsProductionCapacity, d->meanTimeProductionCapacity});
}

velorinPortfolioView::~velorinPortfolioView()
{
    delete d;
}

void velorinPortfolioView::clear()
{
    for (velorinPlotView *plot : d->plots())
        plot->clearToEmpty();
    // The list is held by value, so the loop keeps its entries even if removing a chart changes
    // the container's own list.
    const QList<jnxAbstractView *> charts = qAsConst(*d->meanTimeProductionCapacity).views();
    for (jnxAbstractView *chart : charts) {
        if (chart)
            jnxAbstractViewFactory::instance()->remove(chart->objectName());
    }
    d->meanTimeProductionCapacity->clear();
}

void velorinPortfolioView::updateView()
{
    velorinPlotView *plot = d->powerPlantsProductionCapacity;
    // Curves with maxima 3, 7.5 and 5 give the axis 0 to 7.5. Starting from 0 keeps the bottom of
    // the scale at 0 as the lowest possible top.
    double yMax = 0.0;
    for (const velorinPlotCurve *curve : plot->plotCurveList()) {
        const double m = curve->intervalAxisY().maxValue();
        if (m > yMax)
            yMax = m;
    }
    plot->setAxisScaleY(0.0, yMax);
    plot->setLegendVisible(true);
    plot->setCurveStyle(velorinPlotCurve::CurveCrosses);
    plot->updateZoom();
    // The settings above were changed in code, so the panes have to read their views again to
    // agree with them.
    updateViewLayout();
}
