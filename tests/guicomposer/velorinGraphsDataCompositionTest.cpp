/*
 * Turns plot, chart and grid views into composition nodes through the composer tab, then reads the
 * tab's record to check ids, positions, values and edges. The fixture's id, x and y are passed by
 * reference, and one call moves all three on: ids by the nodes added, y by the views placed, x by
 * one step per call. A flag held in the tab decides whether title nodes are added, so a test that
 * needs it cleared must do so before adding graphs.
 */
#include "velorinChartView.h"
#include "velorinComposerTab.h"
#include "velorinCompositionRecord.h"
#include "velorinMultipleViews.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An unknown title gives an empty list, so a missing node shows up as a failed comparison. In the
// fields, 0 is the id, 2 the kind, 3 the value, and 4 and 5 the position.
QStringList node(const velorinComposerTab &tab, const QString &title)
{
    return tab.record().compositionNodes().value(title);
}

// "x,y" of a node.
QString at(const velorinComposerTab &tab, const QString &title)
{
    const QStringList fields = node(tab, title);
    return fields.size() < 6 ? QString() : fields.at(4) + "," + fields.at(5);
}

// A plot view with curves of the given titles, each of two samples.
std::unique_ptr<velorinPlotView> plotWithCurves(const QString &name, const QStringList &titles)
{
    auto plot = std::make_unique<velorinPlotView>();
    plot->setObjectName(name);
    for (const QString &title : titles) {
        auto *curve = new velorinPlotCurve(title);
        curve->setData({QPointF(0, 1), QPointF(1, 2)});
        *plot << curve;
    }
    return plot;
}

class GraphsData : public ::testing::Test
{
protected:
    velorinComposerTab tab;
    unsigned int id = 0;
    int x = 0;
    int y = 0;

    void clearTitlesFlag()
    {
        // A failed graphs-data import clears the flag until the next successful one.
        QTemporaryDir dir;
        // The directory is newly created, so the file cannot exist and the import has to fail.
        tab.compositionAddGraphs(dir.filePath("missing.vmqEMGD"), velorinComposerTab::SpotGraphsDataComposition);
    }
};

} // namespace

TEST_F(GraphsData, EmptyListOrEmptyViewsAddNothingButMoveX)
{
    velorinPlotView emptyPlot;
    emptyPlot.setObjectName("Empty");
    velorinMultipleViews gridOfPlots;
    gridOfPlots.setObjectName("Grid");
    velorinPlotView member;
    // A plot inside a grid is not a chart, so this grid has nothing to add and counts as empty.
    gridOfPlots.addView(&member);

    tab.addGraphsDataToComposition(id, x, y, {});
    tab.addGraphsDataToComposition(id, x, y, {nullptr, &emptyPlot, &gridOfPlots});
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(y, 0);
    // Each of the two calls moves x by 600, even the one with an empty list. The number of views
    // makes no difference, and y stays because no view was placed.
    EXPECT_EQ(x, 1200);
    EXPECT_TRUE(tab.record().compositionNodes().isEmpty());
    EXPECT_TRUE(tab.record().compositionEdges().isEmpty());
}

TEST_F(GraphsData, PlotWithThreeCurvesFillsFourColumns)
{
    auto first = plotWithCurves("A", {"one", "two", "three"});
    auto second = plotWithCurves("B", {"x"});
    tab.addGraphsDataToComposition(id, x, y, {first.get(), second.get()});

    // Each row holds the title, the position and the id. The first plot uses ids 0 to 8, so the
    // second starts at 9 and its titles node gets 10. It also sits 300 lower, at y = 50 + 300 =
    // 350.
    const QStringList expected[] = {
        {"AGraphsDataFile", "0,150", "0"}, {"ACurvesTitles", "0,50", "1"}, {"ACurvesColors", "0,100", "2"},
        {"ACurves", "200,300", "3"},       {"ATitle", "200,100", "4"},      {"ATitleX", "200,150", "5"},
        {"ATitleY", "200,200", "6"},       {"AName", "200,250", "7"},       {"A", "400,150", "8"},
        {"BCurvesTitles", "0,350", "10"},
    };
    for (const QStringList &row : expected) {
        EXPECT_EQ(at(tab, row[0]), row[1]) << row[0].toStdString();
        EXPECT_EQ(node(tab, row[0]).value(0), row[2]) << row[0].toStdString();
    }
    EXPECT_EQ(node(tab, "ACurvesTitles").value(3), QString("\"one\" \"two\" \"three\" "));
    QString colors;
    // The expected colours are read back from the curves, since the test sets none itself.
    for (const velorinPlotCurve *curve : first->plotCurveList())
        colors += curve->color().name() + " ";
    EXPECT_EQ(node(tab, "ACurvesColors").value(3), colors);
    EXPECT_EQ(node(tab, "AGraphsDataFile").value(3), QString("A"));
    // Nine nodes and eight edges per plot give 16 edges and a counter of 18 for two plots.
    EXPECT_EQ(tab.record().compositionEdges().count("root"), 16);
    EXPECT_EQ(id, 18u);
    EXPECT_EQ(y, 600);
    EXPECT_EQ(x, 600);
}

TEST_F(GraphsData, EmptyAndQuotedCurveTitlesKeepTheListLength)
{
    auto plot = plotWithCurves("P", {"", "say \"hi\""});
    tab.addGraphsDataToComposition(id, x, y, {plot.get()});
    // The empty title keeps its own value element, so two curves still give two titles and the
    // second title does not slide to the first curve.
    const QString document = tab.record().document();
    EXPECT_TRUE(document.contains("<value></value><value>say \"hi\"</value>")) << document.toStdString();
}

TEST_F(GraphsData, ClearedTitlesFlagLeavesTitleNodesOut)
{
    clearTitlesFlag();
    auto plot = plotWithCurves("P", {"c"});
    velorinMultipleViews grid;
    grid.setObjectName("G");
    velorinChartView chart;
    chart.setObjectName("velorinChartView 12");
    chart.setNames({"a", "b"});
    chart.setData(QVector<double>{1.5, 2.5});
    grid.addView(&chart);

    tab.addGraphsDataToComposition(id, x, y, {plot.get(), &grid});
    const auto &nodes = tab.record().compositionNodes();
    EXPECT_FALSE(nodes.contains("PTitle"));
    EXPECT_FALSE(nodes.contains("GTitle"));
    EXPECT_TRUE(nodes.contains("GChart1Title")); // member charts keep their titles
    // The plot adds six nodes instead of nine, the chart its full five, and the grid two instead
    // of three. The edges below are summed in the same order.
    EXPECT_EQ(nodes.size(), 6 + 5 + 2);
    EXPECT_EQ(tab.record().compositionEdges().count("root"), 5 + 4 + 2);
}

TEST_F(GraphsData, GridOfChartsLinksEveryChartIntoTheGrid)
{
    velorinMultipleViews grid;
    grid.setObjectName("G");
    velorinChartView first;
    // Names made by the view factory, which differ from run to run: the
    // nodes are named by the grid and each chart's place in it.
    first.setObjectName("velorinChartView 9");
    first.setNames({"coal", "gas"});
    first.setData(QVector<double>{0.25, 0.75});
    velorinChartView second;
    second.setObjectName("velorinChartView 4");
    grid.addView(&first);
    grid.addView(&second);

    tab.addGraphsDataToComposition(id, x, y, {&grid});
    // Two charts of five nodes each and three nodes for the grid itself: 2 x 5 + 3 = 13.
    EXPECT_EQ(id, 13u);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(node(tab, "GChart1PiecesTitles").value(3), QString("\"coal\" \"gas\" "));
    EXPECT_EQ(node(tab, "GChart1Data").value(3), QString("0.25 0.75"));
    EXPECT_EQ(node(tab, "GChart1").value(2), QString("velorinChartView"));
    EXPECT_EQ(node(tab, "GChart1").value(3), QString("velorinChartView"));
    // The second chart was given neither names nor data, and still gets its node.
    EXPECT_FALSE(tab.record().id("GChart2").isEmpty());
    EXPECT_EQ(at(tab, "G"), QString("600,150"));
    EXPECT_EQ(at(tab, "GName"), QString("200,200"));

    int intoGrid = 0;
    const QString gridId = tab.record().id("G");
    // Fields 2 and 3 of an edge are the destination's node id and port. Both charts enter the grid
    // at the same port, 1, so the count must be 2.
    for (const QStringList &edge : tab.record().compositionEdges().values("root"))
        if (edge.at(2) == gridId && edge.at(3) == "1")
            ++intoGrid;
    EXPECT_EQ(intoGrid, 2);
}
