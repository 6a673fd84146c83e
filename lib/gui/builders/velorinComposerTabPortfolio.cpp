/*
 * Writes the portfolio form into data nodes and wires them into a model.
 * addPortfolioDataToComposition() stacks the form's values, then calls down to the power plants,
 * the spot model and the tax, utility, emission, wealth and control nodes, which end in the node
 * "data". x and y pass by reference through the chain, so a step goes on from where the one before
 * stopped. Edges find their nodes by title.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinCompositionValues.h"

#include "velorinPortfolioTab.h"

namespace {
const QString root = QStringLiteral("root");
typedef velorinCompositionValues V;
} // namespace

void velorinComposerTab::addPortfolioDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinPortfolioTab *tab = d->portfolioTab;
    // These titles are the keys by which the edge table of addDataClassToComposition() finds the
    // nodes: a row renamed here must be renamed there too.
    V::addColumn(d->record, id, x, y,
                 {{"elasticityOfTheUtilityFunction", "real", V::real(tab->utility())},
                  {"initialEmission", "real", V::real(tab->emission())},
                  {"taxState", "integer", V::integer(tab->taxState())},
                  {"taxType", "integer", V::integer(tab->taxType())},
                  {"taxRate", "real", V::real(tab->taxRate())},
                  {"initialAllocation", "real", V::real(tab->allocation())},
                  {"initialWealth", "real", V::real(tab->wealth())},
                  {"otcElectricityProduction", "real", V::real(tab->otcElectricityProduction())},
                  {"otcPrice", "real", V::real(tab->otcPrice())},
                  {"controlPathType", "integer", V::integer(tab->controlPathType())},
                  {"resetGraphsBeforeControlPathSimulation", "integer", V::integer(tab->resetGraphsBeforeSimulation())},
                  {"valueFunctionFile", "string", tab->valueFunctionHJBFileName()}});
    addDataClassToComposition(id, x, y);
}

void velorinComposerTab::addPowerArrayDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinPortfolioTab *tab = d->portfolioTab;
    const int x0 = x;
    const unsigned int n = tab->numberOfPowerPlants();
    // Each plant takes 200 of height, so this puts the array node near the middle of them: with y
    // 100 and n 2 it stands at 250, the plants at 175 and 375.
    d->record.addNode(id, "powerArray", root, "velorinPowerArray", QString(), x0, y + 75 * int(n));

    QStringList names;
    for (unsigned int k = 0; k < n; ++k) {
        const QString number = QString::number(k + 1);
        const QString name = tab->powerPlantName(k);
        names << name;
        // The number keeps two plants of the same name apart, since nodes are told from each other
        // by title.
        const QString plant = "powerPlantName " + number + " - " + name;
        d->record.addNode(id, plant, root, "velorinPowerPlant", QString(), x0 - 200, y + 75);
        V::addColumn(d->record, id, x0 - 400, y,
                     {{"powerPlantCapacity " + number, "real", V::real(tab->powerPlantCapacity(k))},
                      {"powerPlantCost " + number, "real", V::real(tab->powerPlantCost(k))},
                      {"powerPlantEmission " + number, "real", V::real(tab->powerPlantEmission(k))}});
        // The name node is titled by the plant's number, not its name: a name
        // can then never replace another node of the composition.
        y += 50;
        const QString nameNode = "plantName " + number;
        d->record.addNode(id, nameNode, root, "string", name, x0 - 400, y);
        // The place in this array is the input port of the plant node, so reordering the entries
        // would feed, say, a cost as a capacity.
        const QString inputs[] = {"powerPlantCapacity " + number, "powerPlantCost " + number,
                                  "powerPlantEmission " + number, nameNode};
        for (int port = 0; port < 4; ++port)
            d->record.addEdge(root, inputs[port], 0, plant, port);
        // All plants feed the same input 0, so the port number tells nothing of their order.
        d->record.addEdge(root, plant, 0, "powerArray", 0);
    }
    // The names fix the order of the plants in the array; quoted, a name may hold blanks.
    d->record.addNode(id, "namesOrder", root, "titlesList", V::quotedTitles(names), x0 - 400, y + 50);
    d->record.addEdge(root, "namesOrder", 0, "powerArray", 1);
}

void velorinComposerTab::addDataClassToComposition(unsigned int &id, int &x, int &y)
{
    // Neither this call nor the next changes x: from x 0 the tax, utility and emission nodes stand
    // at 400, wealth and control at 600 and data at 1000, where the caller's x is left.
    addPowerArrayDataToComposition(id, x, y);
    // The empty suffix titles the model node "spot", the name the edge table below uses.
    addSpotToComposition(id, x, y, QString());
    x += 400;
    d->record.addNode(id, "tax", root, "velorinTax", QString(), x, 600);
    d->record.addNode(id, "utility", root, "velorinUtility", QString(), x, 400);
    d->record.addNode(id, "emission", root, "velorinEmission", QString(), x, 500);
    x += 200;
    d->record.addNode(id, "wealth", root, "velorinWealth", QString(), x, 750);
    d->record.addNode(id, "control", root, "velorinControl", QString(), x, 500);
    x += 400;
    d->record.addNode(id, "data", root, "velorinData", QString(), x, 750);

    // Each row is an edge from output 0 of its source. Ports count per destination, not by row
    // order: emission takes the power array at 0 and the initial emission at 1.
    const struct
    {
        const char *source;
        const char *destination;
        int port;
    } edges[] = {{"elasticityOfTheUtilityFunction", "utility", 0},
                 {"utility", "control", 1},
                 {"initialAllocation", "tax", 0},
                 {"taxRate", "tax", 1},
                 {"tax", "control", 2},
                 {"initialEmission", "emission", 1},
                 {"otcElectricityProduction", "wealth", 1},
                 {"otcPrice", "wealth", 2},
                 {"initialWealth", "wealth", 3},
                 {"powerArray", "control", 0},
                 {"powerArray", "emission", 0},
                 {"powerArray", "wealth", 0},
                 {"spot", "data", 0},
                 {"emission", "data", 1},
                 {"wealth", "data", 2},
                 {"control", "data", 3},
                 {"utility", "data", 4},
                 {"tax", "data", 5},
                 {"powerArray", "data", 6}};
    for (const auto &edge : edges)
        d->record.addEdge(root, edge.source, 0, edge.destination, edge.port);
}
