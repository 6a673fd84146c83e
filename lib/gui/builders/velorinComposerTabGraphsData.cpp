/*
 * Turns the graphs a tab is showing into composition nodes, with no simulation process among them.
 * Four thin methods choose the tab and hand its views to one shared method, which adds nodes by
 * kind of view: a plot with its curves, a 3D surface, or a grid of charts. Plots and surfaces
 * refer to a data file by the view's name, while charts carry their data in the nodes. Plots
 * without curves, surfaces without points and grids without charts add nothing.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinCompositionValues.h"

#include "velorinChartView.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinMultipleViews.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"

namespace {

typedef velorinCompositionValues V;

// The views of a tab in the order of their names; none without a tab.
QList<const jnxAbstractView *> viewsOf(const velorinTabView *tabView)
{
    // A null view in the map is copied as it is; the loop that uses the list skips it.
    QList<const jnxAbstractView *> list;
    if (tabView)
        for (const jnxAbstractView *view : tabView->views())
            list.append(view);
    return list;
}

} // namespace

void velorinComposerTab::addGraphsDataToComposition(unsigned int &id, int &x, int &y,
                                                    QList<const jnxAbstractView *> views)
{
    velorinCompositionRecord &r = d->record;
    const QString root = QStringLiteral("root");
    // Four columns 200 apart: files and lists, curves and labels, views, and chart grids. The
    // caller's x is moved to the last of them even when the list is empty.
    const int x1 = x;
    const int x2 = x + 200;
    const int x3 = x + 400;
    const int x4 = x + 600;
    x += 600;
    const bool titles = d->graphTitles;

    for (const jnxAbstractView *view : views) {
        if (!view)
            continue;
        const QString identifier = view->identifier();
        const QString n = view->objectName();

        if (identifier.contains(QLatin1String("velorinPlotView"))) {
            const auto *plot = qobject_cast<const velorinPlotView *>(view);
            // The identifier is only text, so the cast decides: it gives null when the object is
            // not of that class. A plot without curves is left out as a whole.
            if (!plot || plot->plotCurveList().isEmpty())
                continue;
            // One title and one colour per curve, in the same order, since the curves node gets
            // them as two separate lists. Two curves give two colour names, each followed by a
            // blank.
            QStringList curveTitles;
            QString colors;
            for (const velorinPlotCurve *curve : plot->plotCurveList()) {
                curveTitles << curve->title();
                colors += curve->color().name() + QLatin1Char(' ');
            }
            r.addNode(id, n + "GraphsDataFile", root, "file", n, x1, 150);
            // The first column grows by 300 for each plot: with y at 0 on entry the titles land at
            // 50, the colours at 100 and the curves, in the next column, at 300.
            y += 50;
            r.addNode(id, n + "CurvesTitles", root, "titlesList", V::quotedTitles(curveTitles), x1, y);
            y += 50;
            r.addNode(id, n + "CurvesColors", root, "stringList", colors, x1, y);
            y += 200;
            r.addNode(id, n + "Curves", root, "velorinPlotCurves", QString(), x2, y);
            if (titles) {
                r.addNode(id, n + "Title", root, "string", plot->title(), x2, 100);
                r.addNode(id, n + "TitleX", root, "string", plot->axisTitleX(), x2, 150);
                r.addNode(id, n + "TitleY", root, "string", plot->axisTitleY(), x2, 200);
            }
            r.addNode(id, n + "Name", root, "string", n, x2, 250);
            r.addNode(id, n, root, "velorinPlotView", QString(), x3, 150);

            r.addEdge(root, n + "GraphsDataFile", 0, n + "Curves", 0);
            r.addEdge(root, n + "CurvesTitles", 0, n + "Curves", 5);
            r.addEdge(root, n + "CurvesColors", 0, n + "Curves", 6);
            r.addEdge(root, n + "Curves", 0, n, 4);
            r.addEdge(root, n + "Name", 0, n, 5);
            // The title edges depend on the same flag as the title nodes; the two conditions have
            // to change together.
            if (titles) {
                r.addEdge(root, n + "Title", 0, n, 0);
                r.addEdge(root, n + "TitleX", 0, n, 1);
                r.addEdge(root, n + "TitleY", 0, n, 2);
            }
        } else if (identifier.contains(QLatin1String("velorinPlot3DView"))) {
            const auto *surface = qobject_cast<const velorinPlot3DView *>(view);
            if (!surface || surface->numberOfPointsX() == 0)
                continue;
            r.addNode(id, n + "GraphsDataFile", root, "file", n, x1, 150);
            if (titles) {
                r.addNode(id, n + "Title", root, "string", surface->title(), x2, 100);
                r.addNode(id, n + "TitleX", root, "string", surface->axisTitleX(), x2, 150);
                r.addNode(id, n + "TitleY", root, "string", surface->axisTitleY(), x2, 200);
                r.addNode(id, n + "TitleZ", root, "string", surface->axisTitleZ(), x2, 250);
            }
            r.addNode(id, n + "Name", root, "string", n, x2, 250);
            r.addNode(id, n, root, "velorinPlot3DView", QString(), x3, 150);

            // A surface takes its file directly at port 0, with no curves node between, and its
            // ports are numbered differently from a plot's: titles at 5 to 8 and the name at 11.
            r.addEdge(root, n + "GraphsDataFile", 0, n, 0);
            r.addEdge(root, n + "Name", 0, n, 11);
            if (titles) {
                r.addEdge(root, n + "Title", 0, n, 5);
                r.addEdge(root, n + "TitleX", 0, n, 6);
                r.addEdge(root, n + "TitleY", 0, n, 7);
                r.addEdge(root, n + "TitleZ", 0, n, 8);
            }
        } else if (identifier.contains(QLatin1String("velorinMultipleViews"))
                   && !identifier.contains(QLatin1String("velorinChartView"))) {
            const auto *grid = qobject_cast<const velorinMultipleViews *>(view);
            if (!grid)
                continue;
            // The size of this list plus one numbers the next chart, so charts are counted and not
            // members: in a grid G whose second of three members is no chart, the others become
            // GChart1 and GChart2.
            QStringList charts;
            QString last;
            for (const jnxAbstractView *member : grid->views()) {
                const auto *chart = qobject_cast<const velorinChartView *>(member);
                if (!chart)
                    continue;
                // Named by the grid and their place in it: the names the
                // charts' nodes made them under differ from run to run.
                const QString m = n + QStringLiteral("Chart") + QString::number(charts.size() + 1);
                y += 50;
                r.addNode(id, m + "PiecesTitles", root, "titlesList", V::quotedTitles(chart->names()), x1, y);
                y += 50;
                r.addNode(id, m + "PiecesColors", root, "stringList", chart->colors().join(QLatin1Char(' ')), x1, y);
                y += 50;
                r.addNode(id, m + "Data", root, "stringList", chart->dataStringList().join(QLatin1Char(' ')), x1, y);
                r.addNode(id, m, root, "velorinChartView", "velorinChartView", x3, 150);
                r.addEdge(root, m + "PiecesTitles", 0, m, 1);
                r.addEdge(root, m + "PiecesColors", 0, m, 2);
                r.addEdge(root, m + "Data", 0, m, 4);
                r.addNode(id, m + "Title", root, "string", chart->title(), x2, 100);
                r.addEdge(root, m + "Title", 0, m, 0);
                charts << m;
                last = m;
            }
            // A grid in which no chart was found gets no nodes. The last title is empty just in
            // that case, since a chart's title holds at least the word Chart.
            if (last.isEmpty())
                continue;
            if (titles)
                r.addNode(id, n + "Title", root, "string", grid->title(), x2, 100);
            r.addNode(id, n + "Name", root, "string", n, x2, 200);
            r.addNode(id, n, root, "velorinMultipleViews", QString(), x4, 150);
            if (titles)
                r.addEdge(root, n + "Title", 0, n, 0);
            r.addEdge(root, n + "Name", 0, n, 2);
            // The charts enter the grid at the same port 1, joined in the order they hold in the
            // grid.
            for (const QString &m : charts)
                r.addEdge(root, m, 0, n, 1);
        }
        // A chart standing alone in the list belongs to no tab: nothing is added.
    }
}

// Without a tab the list is empty: x still moves on by 600, y stays, and no node is added. The
// three methods below behave alike.
void velorinComposerTab::addSpotGraphsDataToComposition(unsigned int &id, int &x, int &y)
{
    addGraphsDataToComposition(id, x, y, viewsOf(d->spotTab ? d->spotTab->spotView() : nullptr));
}

void velorinComposerTab::addControlPathGraphsDataToComposition(unsigned int &id, int &x, int &y)
{
    addGraphsDataToComposition(id, x, y, viewsOf(d->portfolioTab ? d->portfolioTab->portfolioView() : nullptr));
}

void velorinComposerTab::addPDFGraphsDataToComposition(unsigned int &id, int &x, int &y)
{
    addGraphsDataToComposition(id, x, y, viewsOf(d->pdfTab ? d->pdfTab->pdfView() : nullptr));
}

void velorinComposerTab::addHJBGraphsDataToComposition(unsigned int &id, int &x, int &y)
{
    addGraphsDataToComposition(id, x, y, viewsOf(d->hjbTab ? d->hjbTab->hjbView() : nullptr));
}
