/*
 * Adds the indifference price and its 3D surface to a composition, either inside the time loop or
 * at root from a value function that is already there. The plot method serves both cases and
 * leaves the price's port 0 open, so each caller connects its own value function surface.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

#include "velorinComposerTabHJBViews.h"
#include "velorinCompositionValues.h"
#include "velorinPortfolioTab.h"

// loopTitle is read only when scope is not root, so the root caller may pass an empty one.
void velorinComposerTab::addHJBIndifferencePricePlotToComposition(unsigned int &id, int &x, int &y, QString scope,
                                                                  QString loopTitle)
{
    velorinCompositionRecord &r = d->record;
    const QString price = QStringLiteral("hjbIndifferencePrice");
    const QString surface = QStringLiteral("HJBIndifferencePriceSurface");

    r.addNode(id, price, scope, "velorinHJBAbstractIndifferencePrice",
              "velorinHJBIndifferencePriceLinearInterpol", x, y + 400);
    r.addNode(id, "hjbIndifferencePriceSurfaceName", scope, "string", hjbTabViewName(d->hjbTab, surface), x, y + 300);
    r.addNode(id, surface, scope, "velorinPlot3DView", QString(), x + 200, y + 100);

    // At root the allowed size and the elasticity come from data nodes,
    // inside a loop from its Body's proxies.
    if (scope == QLatin1String("root")) {
        r.addEdge(scope, "allowedSize", 0, price, 1);
        r.addEdge(scope, "elasticityOfTheUtilityFunction", 0, price, 2);
    } else {
        // Ports 12 and 13 are AllowedSize and ElasticityOfTheUtilityFunction in the time loop's
        // Body labels and must follow any change to that list.
        const QString body = r.bodyId(loopTitle);
        r.addEdgeIds(scope, body, 12, r.id(price), 1, "input", "input");
        r.addEdgeIds(scope, body, 13, r.id(price), 2, "input", "input");
    }
    r.addEdge(scope, price, 0, surface, 2);
    r.addEdge(scope, price, 1, surface, 3);
    r.addEdge(scope, price, 2, surface, 4);
    r.addEdge(scope, "hjbIndifferencePriceSurfaceName", 0, surface, 11);
}

// The elasticity node has to be added before the plot method runs, because the root branch there
// connects it by name; the value function surface must likewise exist before the last edge.
void velorinComposerTab::addHJBIndifferencePriceToComposition(unsigned int &id)
{
    const QString root = QStringLiteral("root");
    const QString valueFunction = QStringLiteral("HJBValueFunctionSurface");
    int x = 2000;
    int y = 0;

    addHJBDataToComposition(id, x, y);
    y += 50;
    d->record.addNode(id, "elasticityOfTheUtilityFunction", root, "real",
                      velorinCompositionValues::real(d->portfolioTab->utility()), x - 400, y);
    addGraphsDataToComposition(id, x, y, {hjbTabView(d->hjbTab, valueFunction)});
    addHJBIndifferencePricePlotToComposition(id, x, y, root, QString());
    d->record.addEdge(root, valueFunction, 0, "hjbIndifferencePrice", 0);
}
