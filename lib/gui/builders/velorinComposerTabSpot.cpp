/*
 * Builds the spot price part of a composition: the reference period, one spot model or a day and a
 * night one, the simulation and its plot. The methods with Data in their name write only form
 * values as nodes; their partners call them, then add the model nodes and edges. A suffix on the
 * titles lets two models stand in one composition, since edges find nodes by title.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinCompositionValues.h"

#include "velorinSpotTab.h"
#include "velorinSpotView.h"

#include <jnxAbstractView.h>

namespace {
const QString root = QStringLiteral("root");
typedef velorinCompositionValues V;
} // namespace

void velorinComposerTab::addReferencePeriodDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinSpotTab *tab = d->spotTab;
    V::addColumn(d->record, id, x, y,
                 {{"startDate", "string", tab->startDate()},
                  {"startHour", "string", tab->startHour()},
                  {"endDate", "string", tab->endDate()},
                  {"endHour", "string", tab->endHour()},
                  {"unitOfTime", "string", tab->unitOfTime()},
                  {"simulationTimeStep", "real", V::real(tab->simulationTimeStep())}});
}

void velorinComposerTab::addReferencePeriodToComposition(unsigned int &id, int &x, int &y)
{
    addReferencePeriodDataToComposition(id, x, y);
    // From y 0 the six rows end at 300, which puts this node at 100.
    d->record.addNode(id, "referencePeriod", root, "velorinReferencePeriod", QString(), 200, y / 2 - 50);
    // The time step is left out: it feeds the simulation directly, at input 2 of "simulateSpot".
    const char *inputs[] = {"startDate", "startHour", "endDate", "endHour", "unitOfTime"};
    for (int port = 0; port < 5; ++port)
        d->record.addEdge(root, inputs[port], 0, "referencePeriod", port);
}

void velorinComposerTab::addSpotDataToComposition(unsigned int &id, int &x, int &y, QString suffix)
{
    const velorinSpotTab *tab = d->spotTab;
    // Only "Night" reads the night fields; an empty suffix and "Day" both read the day ones. The
    // model number is shared by both.
    const bool night = suffix == QLatin1String("Night");
    y += 50;
    // This title takes no suffix: a day and a night call write it with the same value.
    d->record.addNode(id, "spotType", root, "integer", V::integer(tab->spotType()), 0, y);
    V::addColumn(
        d->record, id, x, y,
        {{"spotModel" + suffix, "integer", V::integer(tab->spotModel())},
         {"initialSpotPrice" + suffix, "real", V::real(night ? tab->initialSpotPriceNight() : tab->initialSpotPrice())},
         {"spotScale" + suffix, "real", V::real(night ? tab->spotScaleNight() : tab->spotScale())},
         {"volatility" + suffix, "real", V::real(night ? tab->volatilityNight() : tab->volatility())},
         {"meanParameter" + suffix, "real", V::real(night ? tab->meanParameterNight() : tab->meanParameter())},
         {"meanReversion" + suffix, "real", V::real(night ? tab->meanReversionNight() : tab->meanReversion())},
         {"vgAdditionalDriftM" + suffix, "real",
          V::real(night ? tab->vgAdditionalDriftMNight() : tab->vgAdditionalDriftM())},
         {"vgGammaShapeKappa" + suffix, "real",
          V::real(night ? tab->vgGammaShapeKappaNight() : tab->vgGammaShapeKappa())},
         {"vgBrownianDriftCoefTheta" + suffix, "real",
          V::real(night ? tab->vgBrownianDriftCoefThetaNight() : tab->vgBrownianDriftCoefTheta())}});
}

void velorinComposerTab::addSpotToComposition(unsigned int &id, int &x, int &y, QString suffix)
{
    addSpotDataToComposition(id, x, y, suffix);
    const QString spot = "spot" + suffix;
    // From y 0 the spot type stands at 50 and the nine rows at 100 to 500, so this node at 250 is
    // beside the rows it reads.
    d->record.addNode(id, spot, root, "velorinSpot", QString(), 200, y - 250);
    // The model number, not the spot type, feeds the model's first input.
    const char *inputs[] = {"spotModel", "spotScale", "volatility", "meanParameter", "meanReversion",
                            "vgAdditionalDriftM", "vgGammaShapeKappa", "vgBrownianDriftCoefTheta"};
    // With "Night", input 2 is fed by volatilityNight. The initial price is not among these
    // inputs, as it goes to the simulation.
    for (int port = 0; port < 8; ++port)
        d->record.addEdge(root, inputs[port] + suffix, 0, spot, port);
}

void velorinComposerTab::addSimulateSpotToComposition(unsigned int &id, QString suffix)
{
    int x = 0;
    int y = 0;
    addReferencePeriodToComposition(id, x, y);
    if (suffix.isEmpty()) {
        addSpotToComposition(id, x, y, QString());
    } else {
        // A day and a night model; the caller adds "spot" and "initialSpotPrice".
        addSpotToComposition(id, x, y, QStringLiteral("Day"));
        addSpotToComposition(id, x, y, QStringLiteral("Night"));
        x += 200;
    }
    x += 400;
    // Halves the height used so far, to stand midway beside the inputs: 800 gives 400 with one
    // model, 1300 gives 650 with two.
    y /= 2;
    d->record.addNode(id, "simulateSpot", root, "velorinAbstractSimulateSpot", "velorinSimulateSpot", x, y);
    x += 400;
    addSpotPlotToComposition(id, x, y);

    // With one model, the empty suffix above yields "spot" and "initialSpotPrice"; with two, no
    // node built here has these titles and the edges rely on the caller's.
    const char *inputs[] = {"spot", "referencePeriod", "simulationTimeStep", "initialSpotPrice"};
    for (int port = 0; port < 4; ++port)
        d->record.addEdge(root, inputs[port], 0, "simulateSpot", port);
}

void velorinComposerTab::addSpotDayNightDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinSpotTab *tab = d->spotTab;
    V::addColumn(d->record, id, x, y,
                 {{"startHourDay", "integer", V::integer(tab->startHourDay())},
                  {"startHourNight", "integer", V::integer(tab->startHourNight())}});
}

void velorinComposerTab::addSpotDayNightToComposition(unsigned int &id)
{
    int x = 200;
    int y = 750;
    addSpotDayNightDataToComposition(id, x, y);
    x += 200;
    // The simulation starts from this price, not from the day or night one, whose titles carry a
    // suffix.
    d->record.addNode(id, "initialSpotPrice", root, "real", V::real(d->spotTab->initialSpotPriceDayNight()), x,
                      y + 100);
    d->record.addNode(id, "spot", root, "velorinSpotDayNight", QString(), x, y - 50);
    // Adds spotDay and spotNight, which the edges below join to the "spot" node added above.
    addSimulateSpotToComposition(id, QStringLiteral("DayNight"));

    const char *inputs[] = {"spotDay", "spotNight", "startHourDay", "startHourNight"};
    for (int port = 0; port < 4; ++port)
        d->record.addEdge(root, inputs[port], 0, "spot", port);
}

void velorinComposerTab::addSpotPlotToComposition(unsigned int &id, int &x, int &y)
{
    const jnxAbstractView *view = d->spotTab->spotView()->views().value(QStringLiteral("ElectricityMarketSpotPrice"));
    const int x0 = x;
    x += 200;
    y += 50;
    // Without the view the simulation is still built, only unplotted; x and y have moved either
    // way.
    if (!view)
        return;
    // The view's object name titles the plot node itself, so the curve and name nodes need their
    // endings to keep distinct titles.
    const QString name = view->objectName();
    d->record.addNode(id, name + "Curves", root, "velorinPlotCurves", QString(), x0, y);
    d->record.addNode(id, name + "Name", root, "string", name, x0, y);
    d->record.addNode(id, name, root, "velorinPlotView", QString(), x0 + 200, y);

    d->record.addEdge(root, "simulateSpot", 0, name + "Curves", 1);
    d->record.addEdge(root, "simulateSpot", 1, name + "Curves", 2);
    d->record.addEdge(root, name + "Curves", 0, name, 4);
    d->record.addEdge(root, name + "Name", 0, name, 5);
}
