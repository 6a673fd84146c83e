/*
 * Builds the composition of an isolines run: the data nodes first, then a node fed by a surface,
 * the two axis choices and the iso-values, then its curves and the plot view. Edges find nodes by
 * title, so the surface title picked from the form decides both which graph is loaded and which
 * node feeds the isolines.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

#include "velorinComposerTabHJBViews.h"

void velorinComposerTab::addHJBIsolinesToComposition(unsigned int &id)
{
    velorinCompositionRecord &r = d->record;
    const velorinHJBTab *tab = d->hjbTab;
    const QString root = QStringLiteral("root");
    const QString isolines = QStringLiteral("HJBIsolinesPlot3D");
    const QString curves = QStringLiteral("HJBIsolinesPlot3DCurves");
    const QString plot = QStringLiteral("HJBIsolines");
    int x = 0;
    int y = 0;

    // The data builders run before the count is read back below: without their node the lookup
    // gives an empty list, hence 0.
    addHJBDataToComposition(id, x, y);
    addHJBIsolinesDataToComposition(id, x, y);
    // The iso-value count as the data builder split it.
    const int n = r.compositionNodes().value(QStringLiteral("hjbIsoValuesSize")).value(3).toInt();

    // The form's axis choices index this list: 0 is Emission, 1 is Spot, 2 the surface's own
    // quantity appended below. An index outside it gives an empty title.
    QStringList axes = {QStringLiteral("Emission"), QStringLiteral("Spot")};
    QString surface;
    if (tab->isolinesGraph() == QLatin1String("Value function")) {
        surface = QStringLiteral("HJBValueFunctionSurface");
        axes << QStringLiteral("Value function");
    } else {
        surface = QStringLiteral("HJBIndifferencePriceSurface");
        axes << QStringLiteral("Price");
    }

    addGraphsDataToComposition(id, x, y, {hjbTabView(tab, surface)});
    y += 50;
    r.addNode(id, isolines, root, "velorinPlot3DIsolines", QString(), 0, y);
    y += 50;
    r.addNode(id, curves, root, "velorinPlotCurves", QString(), 0, y);
    r.addNode(id, "HJBIsolinesName", root, "string", hjbTabViewName(tab, plot), 500, 0);
    r.addNode(id, "HJBIsolinesTitleX", root, "string", axes.value(tab->isolinesXaxis()), 500, 0);
    r.addNode(id, "HJBIsolinesTitleY", root, "string", axes.value(tab->isolinesYaxis()), 500, 0);
    r.addNode(id, plot, root, "velorinPlotView", QString(), 700, 0);

    // The last set node holds the whole array; with no value there is none,
    // and the record leaves out edges naming a missing node.
    const QString last = QString::number(n >= 2 ? n - 1 : 0);
    r.addEdge(root, surface, 0, isolines, 0);
    r.addEdge(root, "hjbIsoXindex", 0, isolines, 1);
    r.addEdge(root, "hjbIsoYindex", 0, isolines, 2);
    // With n = 4 this edge leaves hjbIsoValuesSet3; with 0 or 1 it names hjbIsoValuesSet0.
    r.addEdge(root, "hjbIsoValuesSet" + last, 0, isolines, 3);
    r.addEdge(root, isolines, 0, curves, 3);
    r.addEdge(root, isolines, 1, curves, 4);
    r.addEdge(root, isolines, 2, curves, 5);
    r.addEdge(root, "HJBIsolinesTitleX", 0, plot, 1);
    r.addEdge(root, "HJBIsolinesTitleY", 0, plot, 2);
    r.addEdge(root, curves, 0, plot, 4);
    r.addEdge(root, "HJBIsolinesName", 0, plot, 5);
}
