/*
 * Writes the control path simulation into the composition record as titled nodes joined by edges.
 * The input nodes come first, then the process node "controlPath", then the curves, labels and
 * views for the plots and chart grids of the portfolio tab. The same id and the running x and y
 * pass by reference through the helper calls, so the order of the calls shapes the layout. Edges
 * name their ends by title, so a suffix used when a node is added must be the one used when it is
 * joined.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinCompositionValues.h"

#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"

#include <jnxAbstractView.h>

namespace {
const QString root = QStringLiteral("root");
typedef velorinCompositionValues V;

// The process of each control path type; any other type is the conditional marginal cost.
QString controlPathImplementation(int type)
{
    switch (type) {
    case 1: return QStringLiteral("velorinSimulateMarginalCostPath");
    case 2: return QStringLiteral("velorinSimulateOptimalHJBPath");
    default: return QStringLiteral("velorinSimulateConditionalMarginalCostPath");
    }
}

// The output of "controlPath" that a plot of that key shows; first match wins.
int controlPathOutput(const QString &key)
{
    // WealthUtility has to stand before Wealth, which it contains: a key holding WealthUtility
    // would otherwise match Wealth and give 2 instead of 1.
    const struct
    {
        const char *word;
        int output;
    } outputs[] = {{"WealthUtility", 1},
                   {"Wealth", 2},
                   {"CumulatedTotalEmission", 3},
                   {"CumulatedTotalProductionCapacity", 4},
                   {"ControlPathPowerPlantsProductionCapacity", 5}};
    for (const auto &entry : outputs)
        if (key.contains(QLatin1String(entry.word)))
            return entry.output;
    // A key with none of these words shows output 1, the same as WealthUtility.
    return 1;
}
} // namespace

void velorinComposerTab::addControlPathDataToComposition(unsigned int &id, int &x, int &y)
{
    V::addColumn(d->record, id, x, y, {{"controlPathFile", "file", d->portfolioTab->spotFileName()}});
}

void velorinComposerTab::addControlPathToComposition(unsigned int &id)
{
    const velorinPortfolioTab *tab = d->portfolioTab;
    int x = 0;
    int y = 0;
    addReferencePeriodToComposition(id, x, y);
    addControlPathDataToComposition(id, x, y);
    addPortfolioDataToComposition(id, x, y);
    d->record.addNode(id, "spotData", root, "array_scalar_reader", QString(), x, 350);

    x += 400;
    // Halving the y reached by the input nodes sets the process about level with the middle of
    // their column.
    y /= 2;
    d->record.addNode(id, "controlPath", root, "velorinAbstractSimulateControlPath",
                      controlPathImplementation(tab->controlPathType()), x, y);

    QStringList names;
    for (unsigned int k = 0; k < tab->numberOfPowerPlants(); ++k)
        names << tab->powerPlantName(k);
    // Both strings are built once from the same list of plant names, so titles and colours agree
    // in number and serve the mean time charts and the capacity plots alike.
    const QString plantTitles = V::quotedTitles(names);
    const QString plantColors = V::colors(names.size());

    x += 400;
    y -= 100;
    int curvesRow = 100;
    int labelsRow = 200;
    int viewsRow = 100;
    const int X1 = x, X2 = x + 200, X3 = x + 400, X4 = x + 600, X5 = x + 800, X6 = x + 1000;

    const QMap<QString, jnxAbstractView *> &views = tab->portfolioView()->views();
    for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
        if (!it.value())
            continue;
        // The key selects what data a view shows and the identifier what kind of nodes it needs.
        // The object name is the prefix of the node titles, so it must differ between views.
        const QString &key = it.key();
        const QString name = it.value()->objectName();
        const QString identifier = it.value()->identifier();

        // This test comes first because a key like MeanTimePowerPlantsProductionCapacity also
        // contains the word of the next branch, and a chart needs one list of titles and colours,
        // not the two sets of a capacity plot.
        if (key.contains(QLatin1String("MeanTimePowerPlants"))) {
            labelsRow += 200;
            d->record.addNode(id, name + "CurvesTitles", root, "titlesList", plantTitles, X3, labelsRow);
            labelsRow += 50;
            d->record.addNode(id, name + "CurvesColors", root, "stringList", plantColors, X3, labelsRow);
        } else if (key.contains(QLatin1String("PowerPlantsProductionCapacity"))) {
            // The total in black, then one curve per plant.
            d->record.addNode(id, name + "CurvesTitles", root, "stringList", "Total", X1, y);
            y += 50;
            d->record.addNode(id, name + "CurvesColors", root, "stringList", "#000000", X1, y);
            y += 50;
            d->record.addNode(id, name + "CurvesYminimum", root, "real", "0.001", X1, y);
            y += 150;
            d->record.addNode(id, name + "CurvesTitles2", root, "titlesList", plantTitles, X1, y);
            y += 50;
            d->record.addNode(id, name + "CurvesColors2", root, "stringList", plantColors, X1, y);
            y += 50;
            d->record.addNode(id, name + "CurvesYminimum2", root, "real", "0.001", X1, y);
        }

        if (identifier.contains(QLatin1String("velorinPlotView"))) {
            labelsRow += 250;
            d->record.addNode(id, name + "Name", root, "string", name, X3, labelsRow);
            curvesRow += 250;
            d->record.addNode(id, name + "Curves", root, "velorinPlotCurves", QString(), X2, curvesRow);
            // Output 5 is the one case with two curves nodes. Its word contains
            // PowerPlantsProductionCapacity, so for a key without MeanTimePowerPlants the branch
            // above has already added the title, colour and minimum nodes joined below.
            const int output = controlPathOutput(key);
            if (output == 5) {
                curvesRow += 250;
                d->record.addNode(id, name + "Curves2", root, "velorinPlotCurves", QString(), X2, curvesRow);
            }
            viewsRow += 250;
            d->record.addNode(id, name, root, "velorinPlotView", QString(), X4, viewsRow);

            // Output 0 is the common x of the curves and the chosen output is the y. A Wealth key
            // thus joins output 0 to port 1 and output 2 to port 2.
            d->record.addEdge(root, "controlPath", 0, name + "Curves", 1);
            d->record.addEdge(root, "controlPath", output, name + "Curves", 2);
            d->record.addEdge(root, name + "Curves", 0, name, 4);
            d->record.addEdge(root, name + "Name", 0, name, 5);
            if (output == 5) {
                d->record.addEdge(root, name + "CurvesTitles", 0, name + "Curves", 5);
                d->record.addEdge(root, name + "CurvesColors", 0, name + "Curves", 6);
                d->record.addEdge(root, name + "CurvesYminimum", 0, name + "Curves", 9);
                d->record.addEdge(root, "controlPath", 0, name + "Curves2", 1);
                // The curves per plant enter at port 4 where the single total enters at port 2;
                // both curves nodes then end in port 4 of the same plot.
                d->record.addEdge(root, "controlPath", 6, name + "Curves2", 4);
                d->record.addEdge(root, name + "CurvesTitles2", 0, name + "Curves2", 5);
                d->record.addEdge(root, name + "CurvesColors2", 0, name + "Curves2", 6);
                d->record.addEdge(root, name + "CurvesYminimum2", 0, name + "Curves2", 9);
                d->record.addEdge(root, name + "Curves2", 0, name, 4);
            }
        } else if (identifier.contains(QLatin1String("velorinMultipleViews"))) {
            d->record.addNode(id, name + "Name", root, "string", name, X5, labelsRow);
            viewsRow += 250;
            d->record.addNode(id, name + "Chart", root, "velorinChartView", "velorinChartView", X4, viewsRow);
            d->record.addNode(id, name, root, "velorinMultipleViews", QString(), X6, viewsRow);

            d->record.addEdge(root, "controlPath", 7, name + "Chart", 3);
            d->record.addEdge(root, name + "Name", 0, name, 2);
            // Without list nodes of these titles (a grid whose key names no
            // plant chart) the addEdge calls add nothing.
            d->record.addEdge(root, name + "CurvesTitles", 0, name + "Chart", 1);
            d->record.addEdge(root, name + "CurvesColors", 0, name + "Chart", 2);
            d->record.addEdge(root, name + "Chart", 0, name, 1);
        }
    }

    // These edges come last, when the nodes they join have been added. The file name node feeds
    // the reader, and the reader's result enters the process at port 3.
    const struct
    {
        const char *source;
        const char *destination;
        int port;
    } process[] = {{"controlPathFile", "spotData", 0},
                   {"data", "controlPath", 0},
                   {"referencePeriod", "controlPath", 1},
                   {"simulationTimeStep", "controlPath", 2},
                   {"spotData", "controlPath", 3},
                   {"valueFunctionFile", "controlPath", 4}};
    for (const auto &edge : process)
        d->record.addEdge(root, edge.source, 0, edge.destination, edge.port);
}
