/*
 * Composes the Monte Carlo density run: the input nodes first, then the "pdf" process, then a
 * curves node, a name and a view for each plot of the tab. Two small lookups turn a view's key
 * into process outputs, so a plot is wired from its key alone. The input edges come at the end,
 * once the nodes they join are there.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinCompositionValues.h"

#include "velorinPDFTab.h"
#include "velorinPDFView.h"

#include <jnxAbstractView.h>

namespace {
const QString root = QStringLiteral("root");
typedef velorinCompositionValues V;

// The first of the x/y output pair of "pdf" that a plot of that key shows; first match wins.
int pdfOutput(const QString &key)
{
    // The numbers are even because each quantity takes two outputs, x at the even number and y
    // right after it. A key with no listed word falls back to 0, the pair of the spot price.
    const struct
    {
        const char *word;
        int output;
    } outputs[] = {{"ElectricitySpotPrice", 0}, {"CumulatedCO2Emissions", 2}, {"CumulatedElectricityProduction", 4},
                   {"Wealth", 6},           {"Utility", 8},               {"PenalityPaid", 10}};
    for (const auto &entry : outputs)
        if (key.contains(QLatin1String(entry.word)))
            return entry.output;
    return 0;
}

// The legend output of "pdf" for the density whose x is that output.
int pdfLegendOutput(int output)
{
    // Halving numbers the pairs 0 to 5, so the legends lie at 14 to 19: a Wealth key gives x at 6,
    // y at 7 and the legend at 14 + 3 = 17.
    return 14 + output / 2;
}
} // namespace

void velorinComposerTab::addPDFDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinPDFTab *tab = d->pdfTab;
    V::addColumn(d->record, id, x, y,
                 {{"numberOfMonteCarloSimulations", "integer", V::integer(tab->numberOfMonteCarloSimulations())},
                  {"numberOfMonteCarloSimulationsPreStep", "integer",
                   V::integer(tab->numberOfMonteCarloSimulationsPreStep())},
                  {"numberOfBins", "integer", V::integer(tab->numberOfBins())},
                  {"resetGraphsBeforePDFSimulation", "integer", V::integer(tab->resetGraphsBeforeSimulation())}});
}

void velorinComposerTab::addPDFToComposition(unsigned int &id)
{
    int x = 0;
    int y = 0;
    addReferencePeriodToComposition(id, x, y);
    addPDFDataToComposition(id, x, y);
    addPortfolioDataToComposition(id, x, y);

    x += 400;
    y /= 2;
    d->record.addNode(id, "pdf", root, "velorinAbstractPDF", "velorinPDF", x, y);

    x += 400;
    // Rows are raised by 250 before use, so when the first view is a plot its curves and view land
    // at 500 and its name at 600.
    y = 250;
    const int curvesColumn = x;
    const int nameColumn = x + 200;
    const int viewColumn = x + 400;
    int nameRow = y + 100;
    int viewRow = y;

    const QMap<QString, jnxAbstractView *> &views = d->pdfTab->pdfView()->views();
    for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
        if (!it.value())
            continue;
        const QString name = it.value()->objectName();
        nameRow += 250;
        d->record.addNode(id, name + "Name", root, "string", name, nameColumn, nameRow);
        if (!it.value()->identifier().contains(QLatin1String("velorinPlotView")))
            continue;
        y += 250;
        d->record.addNode(id, name + "Curves", root, "velorinPlotCurves", QString(), curvesColumn, y);
        viewRow += 250;
        d->record.addNode(id, name, root, "velorinPlotView", QString(), viewColumn, viewRow);

        const int output = pdfOutput(it.key());
        d->record.addEdge(root, "pdf", output, name + "Curves", 1);
        d->record.addEdge(root, "pdf", output + 1, name + "Curves", 2);
        // The curve's title tells how many paths the density leaves out.
        d->record.addEdge(root, "pdf", pdfLegendOutput(output), name + "Curves", 5);
        d->record.addEdge(root, name + "Curves", 0, name, 4);
        d->record.addEdge(root, name + "Name", 0, name, 5);
    }

    // The position in this array is the port number, so reordering the names rewires the process:
    // numberOfBins must stay fifth to reach port 4. The bound 7 below has to follow the length of
    // the array.
    const char *inputs[] = {"data",         "referencePeriod",           "simulationTimeStep",
                            "initialSpotPrice", "numberOfBins",          "numberOfMonteCarloSimulations",
                            "numberOfMonteCarloSimulationsPreStep"};
    for (int port = 0; port < 7; ++port)
        d->record.addEdge(root, inputs[port], 0, "pdf", port);
}
