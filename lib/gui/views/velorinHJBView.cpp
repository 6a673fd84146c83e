#include "velorinHJBView.h"

#include <jnxContainerVector.h>
#include <velorinPlot3DView.h>
#include <velorinPlotView.h>

namespace {

// Shows no surface. The view keeps pointers to the vectors it shows: the
// empty ones live as long as the program.
void emptySurface(velorinPlot3DView *surface)
{
    static const jnxContainerVector<double> none;
    surface->setData(&none, &none, &none);
    surface->update();
}

} // namespace

class velorinHJBViewPrivate
{
public:
    velorinPlot3DView *initialValueFunction = nullptr;
    velorinPlot3DView *valueFunction = nullptr;
    velorinPlot3DView *indifferencePrice = nullptr;
    velorinPlotView *isolines = nullptr;
};

velorinHJBView::velorinHJBView(QWidget *parent) : velorinTabView(parent), d(new velorinHJBViewPrivate)
{
    auto surface = [](const QString &name, const QString &title) {
        auto *view = createView<velorinPlot3DView>(name);
        view->setTitle(title);
        view->setAxisTitleX(QStringLiteral("Emission"));
        view->setAxisTitleY(QStringLiteral("Spot"));
        return view;
    };
    d->initialValueFunction =
        surface(QStringLiteral("HJBInitialValueFunctionSurface"), QStringLiteral("Initial Value function"));
    d->valueFunction = surface(QStringLiteral("HJBValueFunctionSurface"), QStringLiteral("Value function"));
    d->indifferencePrice =
        surface(QStringLiteral("HJBIndifferencePriceSurface"), QStringLiteral("Indifference Price"));
    d->isolines = createView<velorinPlotView>(QStringLiteral("HJBIsolines"));
    d->isolines->setTitle(QStringLiteral("Isolines"));
    // One entry per level: a level line may come in several pieces. The
    // entries, long numbers, stand under the plot, where they take the
    // plot's width in as many columns as fit rather than its canvas's.
    d->isolines->setCurvesOfATitleAlike(true);
    d->isolines->insertLegend(velorinPlotView::LegendBottom);

    addViews({d->initialValueFunction, d->valueFunction, d->indifferencePrice, d->isolines});
}

velorinHJBView::~velorinHJBView()
{
    delete d;
}

void velorinHJBView::clearIsolines()
{
    d->isolines->clearToEmpty();
}

void velorinHJBView::clear()
{
    clearIsolines();
}

void velorinHJBView::clearIndifferencePrice()
{
    emptySurface(d->indifferencePrice);
}

void velorinHJBView::clearAll()
{
    clearIsolines();
    emptySurface(d->initialValueFunction);
    emptySurface(d->valueFunction);
    clearIndifferencePrice();
}
