// The market, calibration, portfolio, control-path, distribution and project
// compositions as documents: parsed, so that node order does not matter.
#include "guicomposerMarketSupport.h"

#include "velorinComposerTab.h"
#include "velorinCompositionRecord.h"
#include "velorinPDFTab.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinExchangeFileWriter.h"
#include "velorinWorkFiles.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>

#include <algorithm>

namespace {

typedef velorinComposerTab C;

class MarketComposition : public ::testing::Test
{
protected:
    ParsedComposition build(C::CompositionType type)
    {
        tabs.composerTab->updateComposition(type);
        return parsed();
    }
    ParsedComposition parsed() const { return ParsedComposition(tabs.composerTab->record().document()); }

    // Every document is well formed, with unique ids and edges between its own nodes.
    static void expectSound(const ParsedComposition &c)
    {
        EXPECT_TRUE(c.valid);
        EXPECT_TRUE(c.duplicateIds.isEmpty()) << c.duplicateIds.join(' ').toStdString();
        EXPECT_EQ(c.danglingEdges(), 0);
    }
    static QPair<int, int> at(const ParsedComposition &c, const QString &title)
    {
        EXPECT_TRUE(c.has(title)) << title.toStdString();
        return {c.node(title).x, c.node(title).y};
    }

    MarketTabs tabs;
};

QPair<int, int> xy(int x, int y)
{
    return {x, y};
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// ---- Reference period and spot --------------------------------------------------

TEST_F(MarketComposition, SubBuildersPlaceTheirNodesFromTheCounters)
{
    velorinComposerTab &tab = *tabs.composerTab;
    unsigned int id = 0;
    int x = 0, y = 50;
    tab.addReferencePeriodToComposition(id, x, y);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(y, 350);
    x = 0;
    y = 300;
    tab.addSpotToComposition(id, x, y, QString());
    EXPECT_EQ(id, 18u);
    EXPECT_EQ(y, 800);
    EXPECT_EQ(x, 0);

    const ParsedComposition c = parsed();
    expectSound(c);
    EXPECT_EQ(c.nodes.size(), 18);
    EXPECT_EQ(c.edges.size(), 13);
    EXPECT_EQ(at(c, "startDate"), xy(0, 100));
    EXPECT_EQ(at(c, "simulationTimeStep"), xy(0, 350));
    EXPECT_EQ(at(c, "referencePeriod"), xy(200, 125));
    EXPECT_EQ(at(c, "spotType"), xy(0, 350));
    EXPECT_EQ(at(c, "spotModel"), xy(0, 400));
    EXPECT_EQ(at(c, "vgBrownianDriftCoefTheta"), xy(0, 800));
    EXPECT_EQ(at(c, "spot"), xy(200, 550));
    EXPECT_TRUE(c.outputsOf("simulationTimeStep").isEmpty());
    EXPECT_TRUE(c.outputsOf("spotType").isEmpty());
    EXPECT_TRUE(c.outputsOf("initialSpotPrice").isEmpty());
    const char *periodInputs[] = {"startDate", "startHour", "endDate", "endHour", "unitOfTime"};
    for (int port = 0; port < 5; ++port)
        EXPECT_EQ(c.sourcesOf("referencePeriod", port), QStringList(periodInputs[port]));
    const char *spotInputs[] = {"spotModel", "spotScale", "volatility", "meanParameter", "meanReversion",
                                "vgAdditionalDriftM", "vgGammaShapeKappa", "vgBrownianDriftCoefTheta"};
    for (int port = 0; port < 8; ++port)
        EXPECT_EQ(c.sourcesOf("spot", port), QStringList(spotInputs[port]));
}

TEST_F(MarketComposition, DataValuesAreTextInTheirFormats)
{
    tabs.spotTab->setVolatility(0.00001);
    tabs.spotTab->setSpotScale(50);
    tabs.spotTab->setMeanReversion(1234567);
    tabs.spotTab->setMeanParameter(0.123456789);
    tabs.spotTab->setSpotModel(7);
    tabs.spotTab->setSimulationTimeStep(3);
    const ParsedComposition c = build(C::SimulateSpotComposition);
    const struct
    {
        const char *title;
        const char *type;
        QString value;
    } cases[] = {{"volatility", "real", "1e-05"},
                 {"spotScale", "real", "50"},
                 {"meanReversion", "real", "1.23457e+06"},
                 {"meanParameter", "real", "0.123457"},
                 {"spotModel", "integer", "7"},
                 {"spotType", "integer", "0"},
                 {"simulationTimeStep", "real", "3"},
                 {"startDate", "string", tabs.spotTab->startDate()},
                 {"startHour", "string", "00:00:00"},
                 {"endHour", "string", "23:00:00"},
                 {"unitOfTime", "string", "Day"}};
    for (const auto &expected : cases) {
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(c.node(expected.title).type, QString(expected.type));
        EXPECT_EQ(c.value(expected.title), expected.value);
    }
}

TEST_F(MarketComposition, SpotSimulationHasItsLayoutAndEdges)
{
    const ParsedComposition c = build(C::SimulateSpotComposition);
    expectSound(c);
    EXPECT_EQ(c.nodes.size(), 22);
    EXPECT_EQ(c.edges.size(), 21);
    QSet<int> ids;
    for (const ParsedNode &node : c.nodes)
        ids << node.id.toInt();
    EXPECT_EQ(ids.size(), 22);
    EXPECT_EQ(*std::max_element(ids.begin(), ids.end()), 21);

    EXPECT_EQ(c.node("simulateSpot").implementation, QString("velorinSimulateSpot"));
    EXPECT_EQ(at(c, "simulateSpot"), xy(400, 400));
    EXPECT_EQ(at(c, "ElectricityMarketSpotPriceCurves"), xy(800, 450));
    EXPECT_EQ(at(c, "ElectricityMarketSpotPriceName"), xy(800, 450));
    EXPECT_EQ(at(c, "ElectricityMarketSpotPrice"), xy(1000, 450));
    EXPECT_EQ(c.value("ElectricityMarketSpotPriceName"), QString("ElectricityMarketSpotPrice"));
    const char *inputs[] = {"spot", "referencePeriod", "simulationTimeStep", "initialSpotPrice"};
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(c.sourcesOf("simulateSpot", port), QStringList(inputs[port]));
    EXPECT_TRUE(c.hasEdge("simulateSpot", 0, "ElectricityMarketSpotPriceCurves", 1));
    EXPECT_TRUE(c.hasEdge("simulateSpot", 1, "ElectricityMarketSpotPriceCurves", 2));
    EXPECT_TRUE(c.hasEdge("ElectricityMarketSpotPriceCurves", 0, "ElectricityMarketSpotPrice", 4));
    EXPECT_TRUE(c.hasEdge("ElectricityMarketSpotPriceName", 0, "ElectricityMarketSpotPrice", 5));
}

TEST_F(MarketComposition, DayNightSpotJoinsADayAndANightModel)
{
    tabs.spotTab->setSpotType(velorinSpotTab::DayNight);
    tabs.spotTab->setStartHourDay(8);
    tabs.spotTab->setStartHourNight(20);
    // The reference period starts at midnight: night time.
    const ParsedComposition c = build(C::SpotDayNightComposition);
    expectSound(c);
    EXPECT_EQ(c.nodes.size(), 36);
    EXPECT_EQ(c.edges.size(), 33);
    EXPECT_EQ(c.node("spotType").id, QString("22"));
    EXPECT_EQ(at(c, "spotType"), xy(0, 850));
    EXPECT_EQ(c.value("spotType"), QString("1"));
    for (const ParsedNode &node : c.nodes)
        EXPECT_NE(node.id, QString("11"));
    const struct
    {
        const char *title;
        const char *id;
        QPair<int, int> position;
    } placed[] = {{"startHourDay", "0", xy(200, 800)},  {"startHourNight", "1", xy(200, 850)},
                  {"initialSpotPrice", "2", xy(400, 950)}, {"spot", "3", xy(400, 800)},
                  {"spotDay", "21", xy(200, 550)},      {"spotNight", "32", xy(200, 1050)},
                  {"simulateSpot", "33", xy(600, 650)}, {"ElectricityMarketSpotPriceCurves", "34", xy(1000, 700)},
                  {"ElectricityMarketSpotPrice", "36", xy(1200, 700)}};
    for (const auto &node : placed) {
        SCOPED_TRACE(node.title);
        EXPECT_EQ(c.node(node.title).id, QString(node.id));
        EXPECT_EQ(at(c, node.title), node.position);
    }
    EXPECT_EQ(c.node("spot").type, QString("velorinSpotDayNight"));
    EXPECT_FALSE(c.has("spotModel"));
    EXPECT_EQ(c.value("initialSpotPrice"), QString("30"));
    EXPECT_EQ(c.value("initialSpotPriceDay"), QString("40"));
    EXPECT_EQ(c.value("initialSpotPriceNight"), QString("30"));
    EXPECT_EQ(c.value("volatilityDay"), QString("0.5"));
    EXPECT_EQ(c.value("volatilityNight"), QString("0.3"));
    EXPECT_EQ(c.value("spotModelNight"), c.value("spotModelDay"));
    EXPECT_EQ(c.value("startHourDay"), QString("8"));
    EXPECT_EQ(c.value("startHourNight"), QString("20"));
    EXPECT_TRUE(c.outputsOf("initialSpotPriceDay").isEmpty());
    EXPECT_TRUE(c.outputsOf("initialSpotPriceNight").isEmpty());
    const char *spotInputs[] = {"spotDay", "spotNight", "startHourDay", "startHourNight"};
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(c.sourcesOf("spot", port), QStringList(spotInputs[port]));
    EXPECT_EQ(c.sourcesOf("simulateSpot", 0), QStringList("spot"));
    EXPECT_EQ(c.sourcesOf("simulateSpot", 3), QStringList("initialSpotPrice"));
    EXPECT_EQ(c.sourcesOf("spotNight", 2), QStringList("volatilityNight"));
}

TEST_F(MarketComposition, SpotSuffixChoosesTheNightValuesOnlyForNight)
{
    tabs.spotTab->setVolatility(0.5);
    tabs.spotTab->setVolatilityNight(0.3);
    const struct
    {
        const char *suffix;
        const char *volatility;
    } cases[] = {{"", "0.5"}, {"Day", "0.5"}, {"Night", "0.3"}, {"night", "0.5"}, {"DayNight", "0.5"}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.suffix);
        MarketTabs fresh;
        fresh.spotTab->setVolatility(0.5);
        fresh.spotTab->setVolatilityNight(0.3);
        unsigned int id = 0;
        int x = 0, y = 0;
        fresh.composerTab->addSpotToComposition(id, x, y, test.suffix);
        const ParsedComposition c(fresh.composerTab->record().document());
        EXPECT_EQ(c.value(QString("volatility") + test.suffix), QString(test.volatility));
        EXPECT_TRUE(c.has(QString("spot") + test.suffix));
        EXPECT_EQ(id, 11u);
    }
}

// ---- Calibration --------------------------------------------------------------

TEST_F(MarketComposition, CalibrationHasItsCountsLayoutAndEdges)
{
    const ParsedComposition c = build(C::CalibrationComposition);
    expectSound(c);
    EXPECT_EQ(c.nodes.size(), 55);
    EXPECT_EQ(c.edges.size(), 51);
    const struct
    {
        const char *title;
        const char *id;
        QPair<int, int> position;
    } placed[] = {{"calibrationState", "6", xy(0, 350)},
                  {"optimizerPopulationSize", "33", xy(0, 1700)},
                  {"calibrationSpotData", "34", xy(400, 425)},
                  {"optimizer", "35", xy(400, 1500)},
                  {"calibrationSpotParameters", "36", xy(400, 850)},
                  {"calibration", "37", xy(800, 850)},
                  {"ElectricityMarketCalibrationCDFCurvesTitles", "38", xy(1200, 700)},
                  {"ElectricityMarketCalibrationCDFCurvesColors", "39", xy(1200, 750)},
                  {"ElectricityMarketCalibrationCDFCurves", "40", xy(1400, 600)},
                  {"ElectricityMarketCalibrationCDFName", "41", xy(1600, 750)},
                  {"ElectricityMarketCalibrationCDF", "42", xy(2000, 650)},
                  {"ElectricityMarketCalibrationPrice", "47", xy(2000, 950)},
                  {"ElectricityMarketCalibrationRentabilityCurves", "50", xy(1400, 1200)},
                  {"ElectricityMarketCalibrationRentability", "52", xy(2000, 1250)}};
    for (const auto &node : placed) {
        SCOPED_TRACE(node.title);
        EXPECT_EQ(c.node(node.title).id, QString(node.id));
        EXPECT_EQ(at(c, node.title), node.position);
    }
    EXPECT_EQ(c.node("calibration").implementation, QString("velorinCalibration"));
    EXPECT_EQ(c.node("calibrationSpotData").type, QString("array_scalar_reader"));
    EXPECT_EQ(c.sourcesOf("calibrationSpotParameters", 0), QStringList("spotModel"));
    EXPECT_EQ(c.sourcesOf("calibrationSpotParameters", 9), QStringList("calibrationMaxMeanReversion"));
    EXPECT_EQ(c.sourcesOf("calibrationSpotParameters", 18), QStringList("calibrationMaxVgBrownianDriftCoefTheta"));
    EXPECT_EQ(c.sourcesOf("optimizer", 4), QStringList("optimizerPopulationSize"));
    EXPECT_EQ(c.sourcesOf("calibrationSpotData", 0), QStringList("calibrationSpotFile"));
    EXPECT_TRUE(c.hasEdge("calibrationSpotParameters", 1, "calibration", 2));
    EXPECT_EQ(c.sourcesOf("calibration", 5), QStringList("unitOfTime"));
    for (int port = 6; port <= 10; ++port)
        EXPECT_TRUE(c.sourcesOf("calibration", port).isEmpty());
    // The hours of the prices part the transitions across a missing price.
    EXPECT_EQ(c.node("calibrationHourFile").type, QString("file"));
    EXPECT_EQ(c.value("calibrationHourFile"), tabs.spotTab->hourFileName());
    EXPECT_EQ(c.sourcesOf("calibrationHourData", 0), QStringList("calibrationHourFile"));
    EXPECT_EQ(c.sourcesOf("calibration", 11), QStringList("calibrationHourData"));
    EXPECT_TRUE(c.outputsOf("calibrationState").isEmpty());
    EXPECT_TRUE(c.outputsOf("calibrationEpexSpotFile").isEmpty());
    EXPECT_FALSE(c.has("ElectricityMarketSpotPriceCurves"));

    // The outputs of the calibration by plot: time with rentability or price, the residuals' distribution.
    const struct
    {
        const char *view;
        int x;
        int y;
    } plots[] = {{"ElectricityMarketCalibrationRentability", 2, 3},
                 {"ElectricityMarketCalibrationPrice", 2, 4},
                 {"ElectricityMarketCalibrationCDF", 5, 6}};
    for (const auto &plot : plots) {
        SCOPED_TRACE(plot.view);
        const QString curves = QString(plot.view) + "Curves";
        EXPECT_TRUE(c.hasEdge("calibration", plot.x, curves, 1));
        EXPECT_TRUE(c.hasEdge("calibration", plot.y, curves, 4));
        EXPECT_TRUE(c.hasEdge(curves + "Titles", 0, curves, 5));
        EXPECT_TRUE(c.hasEdge(curves + "Colors", 0, curves, 6));
        EXPECT_TRUE(c.hasEdge(curves, 0, plot.view, 4));
        EXPECT_TRUE(c.hasEdge(QString(plot.view) + "Name", 0, plot.view, 5));
    }
}

TEST_F(MarketComposition, CalibrationLegendsFollowTheSpotType)
{
    const struct
    {
        velorinSpotTab::SpotType type;
        int nodes;
        int edges;
        QStringList priceTitles;
        QStringList cdfTitles;
        QStringList colors;
    } cases[] = {{velorinSpotTab::Simple, 55, 51, {"Observed", "Simulated"}, {"Observed", "Theoric"},
                  {"#0000ff", "#ff0000"}},
                 {velorinSpotTab::DayNight, 60, 56,
                  {"ObservedYear", "SimulatedYear", "ObservedDayNight", "SimulatedDayNight"},
                  {"ObservedYear", "TheoricYear", "ObservedDayNight", "TheoricDayNight"},
                  {"#0000ff", "#ff0000", "#00ff00", "#ffff00"}}};
    for (const auto &test : cases) {
        SCOPED_TRACE(int(test.type));
        tabs.spotTab->setSpotType(test.type);
        const ParsedComposition c = build(test.type == velorinSpotTab::Simple ? C::CalibrationComposition
                                                                               : C::CalibrationDayNightComposition);
        expectSound(c);
        EXPECT_EQ(c.nodes.size(), test.nodes);
        EXPECT_EQ(c.edges.size(), test.edges);
        EXPECT_EQ(c.node("ElectricityMarketCalibrationPriceCurvesTitles").values, test.priceTitles);
        EXPECT_EQ(c.node("ElectricityMarketCalibrationCDFCurvesTitles").values, test.cdfTitles);
        EXPECT_EQ(c.node("ElectricityMarketCalibrationCDFCurvesColors").values, test.colors);
    }
    // The record keeps the text forms: quoted titles end with a blank, colours do not.
    const QHash<QString, QStringList> &nodes = tabs.composerTab->record().compositionNodes();
    EXPECT_EQ(nodes.value("ElectricityMarketCalibrationPriceCurvesTitles").value(3),
              QString("\"ObservedYear\" \"SimulatedYear\" \"ObservedDayNight\" \"SimulatedDayNight\" "));
    EXPECT_EQ(nodes.value("ElectricityMarketCalibrationPriceCurvesColors").value(3),
              QString("#0000ff #ff0000 #00ff00 #ffff00"));
}

TEST_F(MarketComposition, DayNightCalibrationFeedsTheHoursLast)
{
    // The hours of the prices of a converted exchange file of one day.
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    ASSERT_TRUE(writeExchangeFile(directory.filePath("week.csv"), QDate(2013, 1, 6), QDate(2013, 1, 6), false,
                                  [](const QDate &, int c) { return QString::number(41 + c); }));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(directory.path());
    tabs.spotTab->setCalibrationState(0);
    tabs.spotTab->setEpexSpotFileName(directory.filePath("week.csv"));
    tabs.spotTab->setStartDate(velorinWallClock::dateText(QDate(2013, 1, 6)));
    tabs.spotTab->setEndDate(velorinWallClock::dateText(QDate(2013, 1, 6)));
    const bool converted = tabs.spotTab->writeSpotFileFromEpexSpotFile();
    QDir::setCurrent(previous);
    ASSERT_TRUE(converted);
    EXPECT_EQ(tabs.spotTab->hourFileName(), velorinWorkFiles::path("week_hours.txt"));

    tabs.spotTab->setStartHourDay(7);
    tabs.spotTab->setStartHourNight(21);
    tabs.spotTab->setStartHour(velorinWallClock::hourText(QTime(5, 0)));
    const ParsedComposition c = build(C::CalibrationDayNightComposition);
    expectSound(c);
    const struct
    {
        const char *title;
        const char *value;
        int port;
        int y;
    } hours[] = {{"startHourDay", "7", 6, 600},
                 {"endHourDay", "21", 7, 650},
                 {"startHourNight", "21", 8, 700},
                 {"endHourNight", "7", 9, 750},
                 {"initialHour", "05:00:00", 10, 800}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(hours[k].title);
        EXPECT_EQ(c.node(hours[k].title).id, QString::number(k));
        EXPECT_EQ(c.value(hours[k].title), QString(hours[k].value));
        EXPECT_EQ(at(c, hours[k].title), xy(400, hours[k].y));
        EXPECT_EQ(c.sourcesOf("calibration", hours[k].port), QStringList(hours[k].title));
    }
    EXPECT_EQ(c.value("startHour"), c.value("initialHour"));
    EXPECT_TRUE(c.outputsOf("startHour").isEmpty());
    // The hours of the prices, read from the file the conversion wrote.
    EXPECT_EQ(c.node("calibrationHourFile").id, QString("5"));
    EXPECT_EQ(c.node("calibrationHourFile").type, QString("file"));
    EXPECT_EQ(c.value("calibrationHourFile"), velorinWorkFiles::path("week_hours.txt"));
    EXPECT_EQ(at(c, "calibrationHourFile"), xy(400, 850));
    EXPECT_EQ(c.node("calibrationHourData").type, QString("array_scalar_reader"));
    EXPECT_EQ(c.sourcesOf("calibrationHourData", 0), QStringList("calibrationHourFile"));
    EXPECT_EQ(c.sourcesOf("calibration", 11), QStringList("calibrationHourData"));
    // Every id of the plain composition is six higher.
    EXPECT_EQ(c.node("calibration").id, QString("43"));
    EXPECT_EQ(at(c, "calibration"), xy(800, 850));
}

TEST_F(MarketComposition, CalibrationDataColumnsAndDefaultBounds)
{
    tabs.spotTab->setCalibrationState(0);
    tabs.spotTab->setEpexSpotFileName("/data/prices.csv");
    unsigned int id = 0;
    int x = 300, y = 0;
    tabs.composerTab->addCalibrationDataToComposition(id, x, y);
    EXPECT_EQ(id, 28u);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 1400);
    const ParsedComposition c = parsed();
    EXPECT_EQ(at(c, "calibrationState"), xy(0, 50));
    EXPECT_EQ(at(c, "optimizerPopulationSize"), xy(0, 1400));
    for (const char *title : {"calibrationEpexSpotFile", "calibrationSpotFile", "spotModel", "calibrationSpotScaleType"})
        EXPECT_EQ(c.node(title).x, 300) << title;
    EXPECT_EQ(c.node("calibrationInitialVolatility").x, 0);
    EXPECT_EQ(c.value("calibrationState"), QString("0"));
    EXPECT_EQ(c.value("calibrationEpexSpotFile"), QString("/data/prices.csv"));
    EXPECT_EQ(c.node("calibrationEpexSpotFile").type, QString("file"));
    // Default bounds as printf's %g.
    QStringList written;
    for (const ParsedNode &node : c.nodes)
        if (node.type == "real")
            written << node.values;
    for (const char *bound : {"1e-16", "800", "1e+06"})
        EXPECT_TRUE(written.contains(bound)) << bound << " in " << written.join(' ').toStdString();
}

TEST_F(MarketComposition, CalibrationPlotsMoveTheCounters)
{
    unsigned int id = 0;
    int x = 1000, y = 650;
    tabs.composerTab->addCalibrationPlotToComposition(id, x, y);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 1550);
    EXPECT_EQ(id, 15u);
    // Without a calibration node the plot edges from it are not added.
    const ParsedComposition c = parsed();
    expectSound(c);
    EXPECT_EQ(c.edges.size(), 12);
}

// ---- Portfolio and data set ---------------------------------------------------

TEST_F(MarketComposition, PowerArrayOfTwoPlants)
{
    tabs.addPlants({"coal", "gas"});
    unsigned int id = 0;
    int x = 0, y = 0;
    tabs.composerTab->addPowerArrayDataToComposition(id, x, y);
    EXPECT_EQ(y, 400);
    EXPECT_EQ(x, 0);
    const ParsedComposition c = parsed();
    expectSound(c);
    EXPECT_EQ(c.nodes.size(), 12);
    EXPECT_EQ(c.edges.size(), 11);
    const struct
    {
        const char *title;
        QPair<int, int> position;
        const char *value;
    } placed[] = {{"powerArray", xy(0, 150), ""},
                  {"powerPlantName 1 - coal", xy(-200, 75), ""},
                  {"powerPlantCapacity 1", xy(-400, 50), "100"},
                  {"powerPlantCost 1", xy(-400, 100), "30"},
                  {"powerPlantEmission 1", xy(-400, 150), "0.9"},
                  {"plantName 1", xy(-400, 200), "coal"},
                  {"powerPlantName 2 - gas", xy(-200, 275), ""},
                  {"powerPlantCapacity 2", xy(-400, 250), "50"},
                  {"plantName 2", xy(-400, 400), "gas"},
                  {"namesOrder", xy(-400, 450), "coal"}};
    for (const auto &node : placed) {
        SCOPED_TRACE(node.title);
        EXPECT_EQ(at(c, node.title), node.position);
        EXPECT_EQ(c.value(node.title), QString(node.value));
    }
    EXPECT_EQ(c.node("namesOrder").values, QStringList({"coal", "gas"}));
    EXPECT_EQ(sorted(c.sourcesOf("powerArray", 0)), QStringList({"powerPlantName 1 - coal", "powerPlantName 2 - gas"}));
    EXPECT_EQ(c.sourcesOf("powerArray", 1), QStringList("namesOrder"));
    const char *inputs[] = {"powerPlantCapacity 2", "powerPlantCost 2", "powerPlantEmission 2", "plantName 2"};
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(c.sourcesOf("powerPlantName 2 - gas", port), QStringList(inputs[port]));
}

TEST_F(MarketComposition, PowerArrayWithoutPlants)
{
    unsigned int id = 0;
    int x = 0, y = 100;
    tabs.composerTab->addPowerArrayDataToComposition(id, x, y);
    EXPECT_EQ(y, 100);
    const ParsedComposition c = parsed();
    expectSound(c);
    EXPECT_EQ(c.nodes.size(), 2);
    EXPECT_EQ(at(c, "powerArray"), xy(0, 100));
    EXPECT_TRUE(c.node("namesOrder").values.isEmpty());
    EXPECT_EQ(c.sourcesOf("powerArray", 1), QStringList("namesOrder"));
}

TEST_F(MarketComposition, EachPlantHasItsOwnNameNode)
{
    tabs.addPlants({"coal", "coal", QString(), "Coal \"A\" C:\\plants"});
    const ParsedComposition c = build(C::PDFComposition);
    expectSound(c);
    const char *plants[] = {"powerPlantName 1 - coal", "powerPlantName 2 - coal", "powerPlantName 3 - ",
                            "powerPlantName 4 - Coal \"A\" C:\\plants"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.sourcesOf(plants[k], 3), QStringList(QString("plantName %1").arg(k + 1))) << plants[k];
    EXPECT_EQ(c.value("plantName 4"), QString("Coal \"A\" C:\\plants"));
    // One list item per plant, blanks, quotation marks and backslashes kept.
    EXPECT_EQ(c.node("namesOrder").values, QStringList({"coal", "coal", "", "Coal \"A\" C:\\plants"}));
}

TEST_F(MarketComposition, PortfolioDataAndTheDataSet)
{
    tabs.addPlants({"coal"});
    tabs.portfolioTab->setUtility(0.7);
    tabs.portfolioTab->setEmission(0.00001);
    tabs.portfolioTab->setTaxState(0);
    tabs.portfolioTab->setTaxType(1);
    tabs.portfolioTab->setControlPathType(2);
    tabs.portfolioTab->setValueFunctionHJBFileName("/tmp/value function.bin");
    unsigned int id = 0;
    int x = 0, y = 0;
    tabs.composerTab->addPortfolioDataToComposition(id, x, y);
    EXPECT_EQ(x, 1000);
    const ParsedComposition c = parsed();
    expectSound(c);
    // 12 data nodes, the array of one plant (7), the spot (11), six model nodes.
    EXPECT_EQ(c.nodes.size(), 36);
    EXPECT_EQ(c.edges.size(), 6 + 8 + 19);
    const struct
    {
        const char *title;
        const char *value;
    } values[] = {{"elasticityOfTheUtilityFunction", "0.7"}, {"initialEmission", "1e-05"}, {"taxState", "0"},
                  {"taxType", "1"}, {"controlPathType", "2"}, {"valueFunctionFile", "/tmp/value function.bin"}};
    for (const auto &node : values)
        EXPECT_EQ(c.value(node.title), QString(node.value)) << node.title;
    EXPECT_EQ(at(c, "elasticityOfTheUtilityFunction"), xy(0, 50));
    EXPECT_EQ(at(c, "valueFunctionFile"), xy(0, 600));
    EXPECT_EQ(at(c, "tax"), xy(400, 600));
    EXPECT_EQ(at(c, "utility"), xy(400, 400));
    EXPECT_EQ(at(c, "emission"), xy(400, 500));
    EXPECT_EQ(at(c, "wealth"), xy(600, 750));
    EXPECT_EQ(at(c, "control"), xy(600, 500));
    EXPECT_EQ(at(c, "data"), xy(1000, 750));
    const char *dataInputs[] = {"spot", "emission", "wealth", "control", "utility", "tax", "powerArray"};
    for (int port = 0; port < 7; ++port)
        EXPECT_EQ(c.sourcesOf("data", port), QStringList(dataInputs[port]));
    EXPECT_EQ(c.sourcesOf("control", 0), QStringList("powerArray"));
    EXPECT_EQ(c.sourcesOf("control", 1), QStringList("utility"));
    EXPECT_EQ(c.sourcesOf("control", 2), QStringList("tax"));
    EXPECT_EQ(c.sourcesOf("tax", 0), QStringList("initialAllocation"));
    EXPECT_EQ(c.sourcesOf("wealth", 3), QStringList("initialWealth"));
    EXPECT_EQ(c.sourcesOf("emission", 1), QStringList("initialEmission"));
    for (const char *unlinked : {"taxState", "taxType", "controlPathType", "resetGraphsBeforeControlPathSimulation",
                                 "valueFunctionFile"})
        EXPECT_TRUE(c.outputsOf(unlinked).isEmpty()) << unlinked;
}

// ---- Control path -------------------------------------------------------------

TEST_F(MarketComposition, ControlPathOfTwoPlants)
{
    tabs.addPlants({"coal", "gas"});
    const ParsedComposition c = build(C::ControlPathComposition);
    expectSound(c);
    // Reference period 7/5, portfolio and data set 41/38, then 30/40.
    EXPECT_EQ(c.nodes.size(), 78);
    EXPECT_EQ(c.edges.size(), 83);
    EXPECT_EQ(at(c, "controlPathFile"), xy(0, 350));
    EXPECT_EQ(c.value("controlPathFile"), velorinWorkFiles::path("spotFile.txt"));
    EXPECT_EQ(c.node("controlPathFile").type, QString("file"));
    EXPECT_EQ(at(c, "spotData"), xy(1000, 350));
    EXPECT_EQ(at(c, "controlPath"), xy(1400, 925));
    const QString capacity = "ControlPathPowerPlantsProductionCapacity";
    const struct
    {
        QString title;
        int y;
    } lists[] = {{capacity + "CurvesTitles", 825},  {capacity + "CurvesColors", 875},
                 {capacity + "CurvesYminimum", 925}, {capacity + "CurvesTitles2", 1075},
                 {capacity + "CurvesColors2", 1125}, {capacity + "CurvesYminimum2", 1175}};
    for (const auto &node : lists)
        EXPECT_EQ(at(c, node.title), xy(1800, node.y)) << node.title.toStdString();
    EXPECT_EQ(c.node(capacity + "CurvesTitles").values, QStringList("Total"));
    EXPECT_EQ(c.node(capacity + "CurvesColors").values, QStringList("#000000"));
    EXPECT_EQ(c.node(capacity + "CurvesTitles2").values, QStringList({"coal", "gas"}));
    EXPECT_EQ(c.node(capacity + "CurvesColors2").values, QStringList({"#0000ff", "#ff0000"}));
    EXPECT_EQ(c.value(capacity + "CurvesYminimum2"), QString("0.001"));

    // The plots in key order, with the output each shows.
    const QString chart = "ControlPathMeanTimePowerPlantsProductionCapacity";
    const struct
    {
        QString view;
        int output;
        QPair<int, int> name;
        QPair<int, int> curves;
        QPair<int, int> position;
    } plots[] = {{"ControlPathCumulatedTotalEmission", 3, xy(2200, 450), xy(2000, 350), xy(2400, 350)},
                 {"ControlPathCumulatedTotalProductionCapacity", 4, xy(2200, 700), xy(2000, 600), xy(2400, 600)},
                 {capacity, 5, xy(2200, 1200), xy(2000, 850), xy(2400, 1100)},
                 {"ControlPathWealth", 2, xy(2200, 1450), xy(2000, 1350), xy(2400, 1350)},
                 {"ControlPathWealthUtility", 1, xy(2200, 1700), xy(2000, 1600), xy(2400, 1600)}};
    for (const auto &plot : plots) {
        SCOPED_TRACE(plot.view.toStdString());
        EXPECT_EQ(c.node(plot.view).type, QString("velorinPlotView"));
        EXPECT_EQ(at(c, plot.view + "Name"), plot.name);
        EXPECT_EQ(at(c, plot.view + "Curves"), plot.curves);
        EXPECT_EQ(at(c, plot.view), plot.position);
        EXPECT_EQ(c.sourcesOf(plot.view + "Curves", 1), QStringList("controlPath"));
        EXPECT_TRUE(c.hasEdge("controlPath", plot.output, plot.view + "Curves", 2));
        EXPECT_TRUE(c.hasEdge(plot.view + "Name", 0, plot.view, 5));
    }
    EXPECT_EQ(at(c, capacity + "Curves2"), xy(2000, 1100));
    EXPECT_TRUE(c.hasEdge("controlPath", 6, capacity + "Curves2", 4));
    EXPECT_EQ(sorted(c.sourcesOf(capacity, 4)), QStringList({capacity + "Curves", capacity + "Curves2"}));
    EXPECT_EQ(c.sourcesOf(capacity + "Curves2", 9), QStringList(capacity + "CurvesYminimum2"));
    EXPECT_EQ(c.sourcesOf(capacity + "Curves", 5), QStringList(capacity + "CurvesTitles"));
    EXPECT_TRUE(c.sourcesOf("ControlPathWealthCurves", 5).isEmpty());

    // The chart of mean capacities joins the tab's grid of views.
    EXPECT_EQ(c.node(chart).type, QString("velorinMultipleViews"));
    EXPECT_EQ(c.node(chart + "Chart").implementation, QString("velorinChartView"));
    EXPECT_EQ(at(c, chart + "Chart"), xy(2400, 850));
    EXPECT_EQ(at(c, chart), xy(2800, 850));
    EXPECT_EQ(at(c, chart + "Name"), xy(2600, 950));
    EXPECT_EQ(at(c, chart + "CurvesTitles"), xy(2200, 900));
    EXPECT_EQ(c.node(chart + "CurvesTitles").values, QStringList({"coal", "gas"}));
    EXPECT_TRUE(c.hasEdge("controlPath", 7, chart + "Chart", 3));
    EXPECT_TRUE(c.hasEdge(chart + "Chart", 0, chart, 1));
    EXPECT_TRUE(c.hasEdge(chart + "Name", 0, chart, 2));
    EXPECT_EQ(c.sourcesOf(chart + "Chart", 1), QStringList(chart + "CurvesTitles"));
    EXPECT_EQ(c.sourcesOf(chart + "Chart", 2), QStringList(chart + "CurvesColors"));

    const char *inputs[] = {"data", "referencePeriod", "simulationTimeStep", "spotData", "valueFunctionFile"};
    for (int port = 0; port < 5; ++port)
        EXPECT_EQ(c.sourcesOf("controlPath", port), QStringList(inputs[port]));
    EXPECT_EQ(c.sourcesOf("spotData", 0), QStringList("controlPathFile"));
}

TEST_F(MarketComposition, ControlPathImplementationByType)
{
    tabs.addPlants({"coal"});
    const char *implementations[] = {"velorinSimulateConditionalMarginalCostPath", "velorinSimulateMarginalCostPath",
                                     "velorinSimulateOptimalHJBPath"};
    for (int type = 0; type < 3; ++type) {
        tabs.portfolioTab->setControlPathType(type);
        const ParsedComposition c = build(C::ControlPathComposition);
        EXPECT_EQ(c.node("controlPath").implementation, QString(implementations[type])) << type;
        EXPECT_EQ(c.nodes.size(), 7 + 36 + 30);
    }
}

TEST_F(MarketComposition, PlantColoursCycleThroughThePanel)
{
    QStringList names;
    for (int k = 1; k <= 16; ++k)
        names << QString("p%1").arg(k);
    tabs.addPlants(names);
    const ParsedComposition c = build(C::ControlPathComposition);
    expectSound(c);
    const QStringList colors = c.node("ControlPathPowerPlantsProductionCapacityCurvesColors2").values;
    ASSERT_EQ(colors.size(), 16);
    EXPECT_EQ(colors.at(0), QString("#0000ff"));
    EXPECT_EQ(colors.at(14), QString("#000000"));
    EXPECT_EQ(colors.at(15), QString("#0000ff"));
    EXPECT_EQ(at(c, "controlPath"), xy(1400, 725 + 1600));
}

// ---- Distribution -------------------------------------------------------------

TEST_F(MarketComposition, DistributionOfThreePlants)
{
    tabs.addPlants({"coal", "gas", "wind"});
    tabs.pdfTab->setResetGraphsBeforeSimulation(1);
    const ParsedComposition c = build(C::PDFComposition);
    expectSound(c);
    // Reference 7/5, data 4, portfolio and data set 12 + 17 + 11 + 6 nodes, 16 + 8 + 19 edges, pdf, plots
    // (four edges each).
    EXPECT_EQ(c.nodes.size(), 7 + 4 + 46 + 1 + 18);
    EXPECT_EQ(c.edges.size(), 5 + 43 + 6 * 4 + 6 + 7);
    EXPECT_EQ(at(c, "pdf"), xy(1400, 1100));
    EXPECT_EQ(c.node("pdf").implementation, QString("velorinPDF"));
    EXPECT_EQ(at(c, "numberOfMonteCarloSimulations"), xy(0, 350));
    EXPECT_EQ(at(c, "resetGraphsBeforePDFSimulation"), xy(0, 500));
    EXPECT_EQ(c.value("resetGraphsBeforePDFSimulation"), QString("1"));
    EXPECT_TRUE(c.outputsOf("resetGraphsBeforePDFSimulation").isEmpty());
    EXPECT_EQ(c.value("numberOfMonteCarloSimulations"), QString("200"));

    const struct
    {
        const char *view;
        int output;
    } plots[] = {{"PDFCumulatedCO2Emissions", 2}, {"PDFCumulatedElectricityProduction", 4},
                 {"PDFElectricitySpotPrice", 0},  {"PDFPenalityPaid", 10},
                 {"PDFUtility", 8},               {"PDFWealth", 6}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(plots[k].view);
        const QString view = plots[k].view;
        EXPECT_EQ(at(c, view + "Curves"), xy(1800, 500 + 250 * k));
        EXPECT_EQ(at(c, view + "Name"), xy(2000, 600 + 250 * k));
        EXPECT_EQ(at(c, view), xy(2200, 500 + 250 * k));
        EXPECT_TRUE(c.hasEdge("pdf", plots[k].output, view + "Curves", 1));
        EXPECT_TRUE(c.hasEdge("pdf", plots[k].output + 1, view + "Curves", 2));
        // The curve's title: the paths its density leaves out.
        EXPECT_TRUE(c.hasEdge("pdf", 14 + plots[k].output / 2, view + "Curves", 5));
        EXPECT_TRUE(c.hasEdge(view + "Curves", 0, view, 4));
        EXPECT_TRUE(c.hasEdge(view + "Name", 0, view, 5));
    }
    const char *inputs[] = {"data", "referencePeriod", "simulationTimeStep", "initialSpotPrice", "numberOfBins",
                            "numberOfMonteCarloSimulations", "numberOfMonteCarloSimulationsPreStep"};
    for (int port = 0; port < 7; ++port)
        EXPECT_EQ(c.sourcesOf("pdf", port), QStringList(inputs[port]));
    // No per-plant output: they are never filled.
    for (const ParsedEdge &edge : c.edges) {
        if (edge.source == "pdf") {
            EXPECT_TRUE(edge.sourcePort < 12 || edge.sourcePort >= 14) << edge.sourcePort;
        }
    }
}

// ---- Plant names ----------------------------------------------------------------

namespace {

// Ids of every node, block, header and footer of the document, and whether
// each edge, in whatever scope, ends on two of them.
bool edgesEndOnNodes(const QString &document, QString *dangling)
{
    QDomDocument dom;
    if (!dom.setContent(document)) {
        *dangling = "unreadable document";
        return false;
    }
    QSet<QString> ids;
    for (const char *tag : {"node", "block", "header", "footer"}) {
        const QDomNodeList elements = dom.elementsByTagName(tag);
        for (int k = 0; k < elements.size(); ++k)
            ids.insert(elements.at(k).toElement().attribute("id"));
    }
    const QDomNodeList edges = dom.elementsByTagName("edge");
    for (int k = 0; k < edges.size(); ++k) {
        for (const char *end : {"source", "destination"}) {
            const QString id = edges.at(k).firstChildElement(end).attribute("node");
            if (!ids.contains(id)) {
                *dangling = QString("%1 %2").arg(end, id);
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST_F(MarketComposition, APlantNamedLikeAnyNodeReplacesNone)
{
    // A curve, so that the graphs-data composition holds a plot.
    velorinPlotCurve curve("Wealth");
    curve.setData({QPointF(0, 1), QPointF(1, 2)});
    auto *wealth = qobject_cast<velorinPlotView *>(tabs.portfolioTab->portfolioView()->views().value("ControlPathWealth"));
    ASSERT_TRUE(wealth);
    *wealth << &curve;

    const QString neutral = "neutral";
    tabs.addPlants({neutral});
    const C::CompositionType kinds[] = {C::ControlPathComposition,
                                        C::PDFComposition,
                                        C::HJBComposition,
                                        C::HJBIndifferencePriceComposition,
                                        C::HJBIsolinesComposition,
                                        C::DataOnlyComposition,
                                        C::ControlPathGraphsDataComposition};
    auto plantTitle = [](const QString &name) { return "powerPlantName 1 - " + name; };
    for (C::CompositionType kind : kinds) {
        SCOPED_TRACE(int(kind));
        tabs.portfolioTab->setPowerPlantName(0, neutral);
        tabs.composerTab->updateComposition(kind);
        QSet<QString> expected;
        for (const QString &title : tabs.composerTab->record().compositionNodes().keys())
            expected.insert(title);
        const QStringList titles(expected.begin(), expected.end());
        ASSERT_GT(titles.size(), 1);
        // The indifference price and graphs-data compositions hold no plant:
        // their document does not depend on its name at all.
        if (!expected.remove(plantTitle(neutral))) {
            const QString document = tabs.composerTab->record().document();
            tabs.portfolioTab->setPowerPlantName(0, titles.first());
            tabs.composerTab->updateComposition(kind);
            EXPECT_EQ(tabs.composerTab->record().document(), document);
            continue;
        }

        for (const QString &title : titles) {
            tabs.portfolioTab->setPowerPlantName(0, title);
            tabs.composerTab->updateComposition(kind);
            const auto &nodes = tabs.composerTab->record().compositionNodes();
            QSet<QString> found;
            for (const QString &key : nodes.keys())
                found.insert(key);
            QSet<QString> wanted = expected;
            wanted.insert(plantTitle(title));
            EXPECT_EQ(found, wanted) << title.toStdString();
            QString dangling;
            EXPECT_TRUE(edgesEndOnNodes(tabs.composerTab->record().document(), &dangling))
                << title.toStdString() << ": " << dangling.toStdString();
        }
    }
}

// ---- Project ------------------------------------------------------------------

TEST_F(MarketComposition, ProjectHoldsDataAndModelNodesOnly)
{
    tabs.addPlants({QString()});
    const ParsedComposition c = build(C::DataOnlyComposition);
    expectSound(c);
    for (const ParsedNode &node : c.nodes) {
        EXPECT_FALSE(node.type.contains("Abstract")) << node.type.toStdString();
        EXPECT_NE(node.type, QString("while"));
    }
    for (const char *title : {"startDate", "spotModelNight", "startHourDay", "startHourNight", "calibrationState",
                              "optimizerPopulationSize", "elasticityOfTheUtilityFunction", "valueFunctionFile",
                              "numberOfMonteCarloSimulations", "resetGraphsBeforePDFSimulation", "spot",
                              "powerArray", "namesOrder", "tax", "utility", "emission", "wealth", "control", "data"})
        EXPECT_TRUE(c.has(title)) << title;
    for (const char *absent : {"controlPathFile", "endHourDay", "initialHour", "referencePeriod", "spotNight"})
        EXPECT_FALSE(c.has(absent)) << absent;
    // "spotType" and the unsuffixed spot data keep their insertion inside the data set.
    EXPECT_EQ(c.node("spotType").id.toInt() + 1, c.node("spotModel").id.toInt());
    EXPECT_EQ(c.node("spot").id.toInt(), c.node("vgBrownianDriftCoefTheta").id.toInt() + 1);
    EXPECT_GT(c.node("spotModel").id.toInt(), c.node("optimizerPopulationSize").id.toInt());
    EXPECT_EQ(c.node("spot").x, 200);
    EXPECT_EQ(c.node("numberOfMonteCarloSimulations").x, 1000);
    EXPECT_EQ(c.node("startHourDay").x, 0);
    // A plant without a name still gets its nodes.
    EXPECT_TRUE(c.has("powerPlantName 1 - "));
    EXPECT_EQ(c.value("plantName 1"), QString());
    EXPECT_EQ(c.sourcesOf("powerPlantName 1 - ", 3), QStringList("plantName 1"));
}

TEST_F(MarketComposition, ProjectWritesTheNightSpotValues)
{
    tabs.spotTab->setVolatilityNight(0.25);
    const ParsedComposition c = build(C::DataOnlyComposition);
    EXPECT_EQ(c.value("volatilityNight"), QString("0.25"));
    EXPECT_EQ(c.value("volatility"), QString("0.5"));
    EXPECT_TRUE(c.outputsOf("volatilityNight").isEmpty());
}
