// Opening a project into the four analysis tabs: the data nodes of a
// hand-written project land in the tabs by title (market, portfolio with its
// plant boxes, distribution, HJB with its iso values), whatever their order;
// values out of range are refused; a missing or corrupt project changes
// nothing; the stored plots are drawn again, and only the stored ones, no
// view keeping a plot of the earlier work. A stopped run leaves the views it
// feeds empty.
#include "guicomposerTestSupport.h"
#include "guimarketTestSupport.h"
#include "jnxComposerTestDocuments.h"

#include "velorinComposer.h"
#include "velorinComposerTab.h"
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
#include "velorinViewDataTestSupport.h"

#include <jnxAbstractViewFactory.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxContainerVector.h>
#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QApplication>
#include <QTimer>
#include <QTest>
#include <QPushButton>
#include <QProgressDialog>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One data node of a project and the getter that shows where it landed.
struct Row
{
    // Title, kind and value go into the project as text. Where no expected text is given, the
    // getter's text has to equal value character for character, so value must be written the way
    // the getter prints it.
    QString title;
    QString kind;
    QString value;
    // May be empty for a node that only has to be present: expectLanded skips such a row. The test
    // of refused values calls read without asking, so each row there needs a getter, as calling an
    // empty std::function throws.
    std::function<QString()> read;
    // What the getter gives afterwards; the value itself when null.
    QString expected;
};

// Six significant digits in the shorter of the fixed and exponent forms: 1234.5 gives "1234.5" and
// 0.0000001 gives "1e-07". Reals in the rows have to be spelt the same way, since the comparison
// is between texts, not numbers.
QString real(double value)
{
    return QString::number(value, 'g', 6);
}

// The labels of the dialogs of runs: a dialog of a file's reading shows too
// when the reading lasts more than a moment, as on a loaded machine.
QStringList runLabels(const QStringList &labels)
{
    // Order and repeats are kept, because the tests look at the first label of a run or at the
    // whole list.
    QStringList runs;
    for (const QString &label : labels)
        if (!label.startsWith("Reading "))
            runs << label;
    return runs;
}

// The nodes of the rows, in row order, with ids from first on.
QString nodes(const QList<Row> &rows, unsigned first = 1)
{
    // Row i gets the id first + i: four rows from 20 on take the ids 20 to 23. Whoever joins other
    // nodes to this text has to pick first so that no id comes twice.
    QString text;
    for (int i = 0; i < rows.size(); ++i)
        text += docLeaf(first + unsigned(i), rows[i].title, rows[i].kind, {rows[i].value}, "0", QString::number(50 * i));
    return text;
}

// The four analysis tabs and the composer tab, linked as the tab container links them.
class ReadBackTest : public ::testing::Test
{
protected:
    // The five tabs hold plain pointers to each other while the fixture owns them. The composer
    // tab is created first but receives its links last, when the four analysis tabs exist and know
    // each other.
    void SetUp() override
    {
        composer = std::make_unique<velorinComposerTab>();
        spot = std::make_unique<velorinSpotTab>();
        portfolio = std::make_unique<velorinPortfolioTab>();
        portfolio->setSpotTab(spot.get());
        pdf = std::make_unique<velorinPDFTab>();
        pdf->setSpotTab(spot.get());
        pdf->setPortfolioTab(portfolio.get());
        hjb = std::make_unique<velorinHJBTab>();
        hjb->setSpotTab(spot.get());
        spot->setComposerTab(composer.get());
        portfolio->setComposerTab(composer.get());
        pdf->setComposerTab(composer.get());
        hjb->setComposerTab(composer.get());
        composer->setSpotTab(spot.get());
        composer->setPortfolioTab(portfolio.get());
        composer->setPDFTab(pdf.get());
        composer->setHJBTab(hjb.get());
    }

    QString path(const QString &name) const { return directory.filePath(name); }

    // Writes the project and opens it through the composer tab.
    bool open(const QString &content, const QString &name = "project.vmq")
    {
        // An EXPECT and not an ASSERT: a failing ASSERT returns without a value, which does not
        // compile in a function that returns bool. After a failed write the opening is thus still
        // tried.
        EXPECT_TRUE(writeDocument(path(name), content));
        return bool(composer->compositionOpen(path(name)));
    }

    // Opens the rows as a project and checks every getter.
    void expectLanded(const QList<Row> &rows)
    {
        // Has to exist before the opening, so that it is there for a message box shown during it;
        // what it recorded is checked at the end.
        DialogAnswerer answerer;
        // A failing ASSERT leaves this helper alone, not the test that called it: the statements
        // after the call still run.
        ASSERT_TRUE(open(nodes(rows)));
        // The getters run after the whole project has been read, so a node that disturbs the field
        // of another one shows up here, whichever of the two came first in the file.
        for (const Row &row : rows) {
            if (row.read) {
                // The test is isNull, not isEmpty. An expected value written {} is a null string
                // and stands for the row's own value; one written "" is empty but not null, and
                // asks for an empty text.
                EXPECT_EQ(row.read(), row.expected.isNull() ? row.value : row.expected) << row.title.toStdString();
            }
        }
        // A project that opens well does so without any message box. On failure the texts of the
        // boxes are printed.
        EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << answerer.messages().join('|').toStdString();
    }

    // The spot-price plot shows a curve of two prices.
    void showSpotPrices(velorinPlotCurve &curve)
    {
        // The view is found by its object name. A missing name gives a null pointer, and so does a
        // view that is no plot; the next line stops at both.
        auto *plot = qobject_cast<velorinPlotView *>(spot->spotView()->views().value("ElectricityMarketSpotPrice"));
        ASSERT_NE(plot, nullptr);
        // The points are (x, price), so the prices read back are the y values 40 and 41. The
        // caller owns the curve: as a local of the test body it is destroyed before the tabs of
        // the fixture.
        curve.setData({QPointF(0, 40), QPointF(1, 41)});
        *plot << &curve;
        // Makes sure the prices can be read back at all. Without it, a later check that they are
        // gone or still there could pass for the wrong reason.
        ASSERT_EQ(spot->spotView()->spotPlotViewPrices(), QList<double>({40, 41}));
    }

    // The views of the four tabs by object name.
    QMap<QString, jnxAbstractView *> everyView() const
    {
        // A QMap is sorted by key, so keys() gives the names in alphabetical order. The tests
        // compare whole lists with it and rely on that order.
        QMap<QString, jnxAbstractView *> views;
        // The list type is spelt out because the four pointers are of different classes, from
        // which no common element type can be deduced.
        for (const velorinTabView *view : std::initializer_list<const velorinTabView *>{
                 spot->spotView(), portfolio->portfolioView(), pdf->pdfView(), hjb->hjbView()})
            views.unite(view->views());
        return views;
    }

    // Every view shows something: a curve in each plot, a surface, a chart.
    void fillEveryView()
    {
        // The function runs once per case in the test of stopped runs. Without the clearing, the
        // second call would leave four axis values and eight surface values instead of two and
        // four.
        surfaceAxis.clear();
        surfaceValues.clear();
        for (double v : {0.0, 1.0})
            surfaceAxis << v;
        // Four values for two axes of two values each: 2 x 2 = 4, one for each grid point.
        for (double v : {1.0, 2.0, 3.0, 5.0})
            surfaceValues << v;
        const QMap<QString, jnxAbstractView *> views = everyView();
        for (jnxAbstractView *view : views) {
            if (auto *plot = qobject_cast<velorinPlotView *>(view)) {
                // Each call adds new curves, and the old ones stay alive until the fixture goes.
                // The vector holds pointers, so a curve keeps its address when the vector grows,
                // which matters as the plot is handed that address.
                curves.push_back(std::make_unique<velorinPlotCurve>("Curve"));
                curves.back()->setData({QPointF(0, 1), QPointF(1, 2)});
                *plot << curves.back().get();
            } else if (auto *surface = qobject_cast<velorinPlot3DView *>(view)) {
                // The addresses of the fixture's members are handed over, with one axis serving
                // both directions. Locals of this function would be gone while the surface is
                // still shown.
                surface->setData(&surfaceAxis, &surfaceAxis, &surfaceValues);
            } else if (auto *multiple = qobject_cast<velorinMultipleViews *>(view)) {
                // The counter goes on from call to call, so a chart added in a second call gets
                // another name than the one added to the same view before.
                const QString chart = view->objectName() + "Chart" + QString::number(++charts);
                multiple->addView(jnxAbstractViewFactory::instance()->create("velorinChartView", chart));
            }
        }
        // Checks that the filling worked for each view of the four tabs. A view of a kind that
        // none of the branches above knows makes this fail, and then needs a branch of its own.
        ASSERT_EQ(viewsShowingData(), views.keys());
    }

    // The leading :: is needed: inside the class the member hides the free function of the same
    // name, and the call with an argument would not compile.
    QStringList viewsShowingData() const { return ::viewsShowingData(everyView()); }

    // Members are destroyed in reverse order of declaration: the curves first, then the tabs from
    // hjb back to composer, then the surface values, and this directory with its files last.
    // Moving a declaration changes that order.
    QTemporaryDir directory;
    // The surfaces shown point into these: they outlive the tabs.
    jnxContainerVector<double> surfaceAxis, surfaceValues;
    std::unique_ptr<velorinComposerTab> composer;
    std::unique_ptr<velorinSpotTab> spot;
    std::unique_ptr<velorinPortfolioTab> portfolio;
    std::unique_ptr<velorinPDFTab> pdf;
    std::unique_ptr<velorinHJBTab> hjb;
    // Attached to the plots: they go before the tabs.
    std::vector<std::unique_ptr<velorinPlotCurve>> curves;
    // Never set back, so that chart names do not repeat within a test.
    int charts = 0;
};

} // namespace

// One project sets the market fields together, and each getter is then compared with its own node.
// The title decides the field: volatilityDay is read by volatility(), volatilityNight by
// volatilityNight().
TEST_F(ReadBackTest, MarketKeysLandInTheirFields)
{
    velorinSpotTab *s = spot.get();
    // Captures nothing, so the rows below can take a copy of it through [=], together with the
    // pointer s.
    auto number = [](double value) { return real(value); };
    QList<Row> rows = {
        {"spotType", "integer", "1", [s] { return QString::number(s->spotType()); }, {}},
        {"spotModel", "integer", "7", [s] { return QString::number(s->spotModel()); }, {}},
        // Not read back: the day suffix of the model key.
        {"spotModelDay", "integer", "2", [s] { return QString::number(s->spotModel()); }, "7"},
        {"calibrationEpexSpotFile", "file", "/data/epex.csv", [s] { return s->epexSpotFileName(); }, {}},
        {"calibrationSpotScaleType", "integer", "1", [s] { return QString::number(s->spotScaleType()); }, {}},
        {"startDate", "string", velorinWallClock::dateText(QDate(2023, 1, 3)), [s] { return s->startDate(); }, {}},
        {"startHour", "string", "05:00:00", [s] { return s->startHour(); }, {}},
        {"endDate", "string", velorinWallClock::dateText(QDate(2023, 2, 10)), [s] { return s->endDate(); }, {}},
        {"endHour", "string", "22:00:00", [s] { return s->endHour(); }, {}},
        {"unitOfTime", "string", "Day", [s] { return s->unitOfTime(); }, {}},
        {"startHourDay", "integer", "7", [s] { return QString::number(s->startHourDay()); }, {}},
        {"startHourNight", "integer", "21", [s] { return QString::number(s->startHourNight()); }, {}},
        {"endHourDay", "integer", "21", [s] { return QString::number(s->endHourDay()); }, {}},
        {"endHourNight", "integer", "7", [s] { return QString::number(s->endHourNight()); }, {}},
        {"simulationTimeStep", "real", "3", [=] { return number(s->simulationTimeStep()); }, {}},
        {"initialSpotPriceDay", "real", "41.5", [=] { return number(s->initialSpotPrice()); }, {}},
        {"spotScale", "real", "1.25", [=] { return number(s->spotScale()); }, {}},
        {"volatilityDay", "real", "0.3", [=] { return number(s->volatility()); }, {}},
        {"meanParameter", "real", "3.5", [=] { return number(s->meanParameter()); }, {}},
        {"meanReversionDay", "real", "0.8", [=] { return number(s->meanReversion()); }, {}},
        {"vgAdditionalDriftM", "real", "0.01", [=] { return number(s->vgAdditionalDriftM()); }, {}},
        {"vgGammaShapeKappaDay", "real", "0.2", [=] { return number(s->vgGammaShapeKappa()); }, {}},
        {"vgBrownianDriftCoefTheta", "real", "0.05", [=] { return number(s->vgBrownianDriftCoefTheta()); }, {}},
        {"initialSpotPriceNight", "real", "30.5", [=] { return number(s->initialSpotPriceNight()); }, {}},
        {"spotScaleNight", "real", "1.5", [=] { return number(s->spotScaleNight()); }, {}},
        {"volatilityNight", "real", "0.45", [=] { return number(s->volatilityNight()); }, {}},
        {"meanParameterNight", "real", "3.1", [=] { return number(s->meanParameterNight()); }, {}},
        {"meanReversionNight", "real", "0.6", [=] { return number(s->meanReversionNight()); }, {}},
        {"vgAdditionalDriftMNight", "real", "0.02", [=] { return number(s->vgAdditionalDriftMNight()); }, {}},
        {"vgGammaShapeKappaNight", "real", "0.35", [=] { return number(s->vgGammaShapeKappaNight()); }, {}},
        {"vgBrownianDriftCoefThetaNight", "real", "0.07",
         [=] { return number(s->vgBrownianDriftCoefThetaNight()); }, {}},
        {"optimizerType", "integer", "1", [s] { return QString::number(s->optimizerType()); }, {}},
        {"optimizerTolerance", "real", "1e-07", [=] { return number(s->optimizerTolerance()); }, {}},
        {"optimizerMaxNumberOfIte", "integer", "321", [s] { return QString::number(s->optimizerMaxNumberOfIte()); }, {}},
        {"optimizerStep", "real", "0.25", [=] { return number(s->optimizerStep()); }, {}},
        {"optimizerPopulationSize", "integer", "17", [s] { return QString::number(s->optimizerPopulationSize()); }, {}},
    };
    // The eighteen calibration bounds, each with a value of its own.
    typedef double (velorinSpotTab::*Getter)() const;
    // The three getters of a name stand in the order initial, minimum, maximum, the order of the
    // prefixes in the list below. Swapping two of them would compare a field with the value of its
    // neighbour.
    const QList<QPair<QString, QList<Getter>>> bounds = {
        {"Volatility",
         {&velorinSpotTab::calibrationInitialVolatility, &velorinSpotTab::calibrationMinVolatility,
          &velorinSpotTab::calibrationMaxVolatility}},
        {"MeanParameter",
         {&velorinSpotTab::calibrationInitialMeanParameter, &velorinSpotTab::calibrationMinMeanParameter,
          &velorinSpotTab::calibrationMaxMeanParameter}},
        {"MeanReversion",
         {&velorinSpotTab::calibrationInitialMeanReversion, &velorinSpotTab::calibrationMinMeanReversion,
          &velorinSpotTab::calibrationMaxMeanReversion}},
        {"VgAdditionalDriftM",
         {&velorinSpotTab::calibrationInitialVgAdditionalDriftM, &velorinSpotTab::calibrationMinVgAdditionalDriftM,
          &velorinSpotTab::calibrationMaxVgAdditionalDriftM}},
        {"VgGammaShapeKappa",
         {&velorinSpotTab::calibrationInitialVgGammaShapeKappa, &velorinSpotTab::calibrationMinVgGammaShapeKappa,
          &velorinSpotTab::calibrationMaxVgGammaShapeKappa}},
        {"VgBrownianDriftCoefTheta",
         {&velorinSpotTab::calibrationInitialVgBrownianDriftCoefTheta,
          &velorinSpotTab::calibrationMinVgBrownianDriftCoefTheta,
          &velorinSpotTab::calibrationMaxVgBrownianDriftCoefTheta}},
    };
    const QStringList which = {"Initial", "Min", "Max"};
    // Raised by one before each use: calibrationInitialVolatility gets 1.125,
    // calibrationMinVolatility 2.125, and the eighteenth bound 18.125. As no two are equal, a
    // value landing in the wrong field is noticed, and six digits print each of them exactly.
    double value = 0.125;
    for (const auto &bound : bounds) {
        for (int i = 0; i < 3; ++i) {
            // A local copy that the lambda captures by value. The lambda runs long after this loop
            // has ended, when a reference to the getter would dangle.
            const Getter getter = bound.second[i];
            rows << Row{"calibration" + which[i] + bound.first, "real", real(value += 1),
                        [s, getter] { return real((s->*getter)()); }, {}};
        }
    }
    expectLanded(rows);
}

TEST_F(ReadBackTest, TypeStateAndModelGoBeforeTheValuesWhateverTheNodeOrder)
{
    // Calibration on: choosing the model sets the time step to 1 and the
    // mean-parameter bounds to those of the model.
    velorinSpotTab *s = spot.get();
    // The nodes come in the unfavourable order: values first, then model, type and calibration
    // state. If they were applied in file order, the model would set the time step back to 1 after
    // the 3 had landed, and the first getter would give "1".
    expectLanded({
        {"simulationTimeStep", "real", "3", [s] { return real(s->simulationTimeStep()); }, {}},
        {"calibrationInitialMeanParameter", "real", "5", [s] { return real(s->calibrationInitialMeanParameter()); }, {}},
        {"calibrationMinMeanParameter", "real", "2", [s] { return real(s->calibrationMinMeanParameter()); }, {}},
        {"volatilityNight", "real", "0.45", [s] { return real(s->volatilityNight()); }, {}},
        {"spotModel", "integer", "4", [s] { return QString::number(s->spotModel()); }, {}},
        {"spotType", "integer", "1", [s] { return QString::number(s->spotType()); }, {}},
        {"calibrationState", "integer", "0", [s] { return QString::number(s->calibrationState()); }, {}},
    });
}

// Both keys set the same field, so both rows read spotModel() and one of them expects the other's
// value. The first project ends with 2, the second, with the nodes swapped, with 6; as the tab
// still holds 2 by then, the 6 must come from the second opening.
TEST_F(ReadBackTest, TheLaterOfTheTwoModelKeysWins)
{
    velorinSpotTab *s = spot.get();
    auto model = [s] { return QString::number(s->spotModel()); };
    expectLanded({{"spotModelNight", "integer", "6", model, "2"}, {"spotModel", "integer", "2", model, {}}});
    expectLanded({{"spotModel", "integer", "2", model, "6"}, {"spotModelNight", "integer", "6", model, {}}});
}

TEST_F(ReadBackTest, PortfolioKeysAndPlantBoxes)
{
    velorinPortfolioTab *p = portfolio.get();
    portfolio->powerAdded(); // cleaned away by the opening
    // The number in a title picks the plant box, counted from one, while the getters count from
    // zero: "powerPlantCapacity 2" is read by powerPlantCapacity(1). In the title of a plant node,
    // the name follows the number and " - ". Rows without a getter only have to do no harm.
    const QList<Row> rows = {
        {"initialWealth", "real", "1234.5", [p] { return real(p->wealth()); }, {}},
        {"elasticityOfTheUtilityFunction", "real", "0.7", [p] { return real(p->utility()); }, {}},
        {"initialEmission", "real", "12", [p] { return real(p->emission()); }, {}},
        {"taxState", "integer", "0", [p] { return QString::number(p->taxState()); }, {}},
        {"taxType", "integer", "1", [p] { return QString::number(p->taxType()); }, {}},
        {"taxRate", "real", "25", [p] { return real(p->taxRate()); }, {}},
        {"initialAllocation", "real", "300", [p] { return real(p->allocation()); }, {}},
        {"otcElectricityProduction", "real", "40", [p] { return real(p->otcElectricityProduction()); }, {}},
        {"otcPrice", "real", "55", [p] { return real(p->otcPrice()); }, {}},
        {"controlPathType", "integer", "1", [p] { return QString::number(p->controlPathType()); }, {}},
        {"resetGraphsBeforeControlPathSimulation", "integer", "1",
         [p] { return QString::number(p->resetGraphsBeforeSimulation()); }, {}},
        {"valueFunctionFile", "string", "/data/value.txt", [p] { return p->valueFunctionHJBFileName(); }, {}},
        // The second plant comes first in the file.
        {"powerPlantName 2 - Gas", "velorinPowerPlant", "", {}, {}},
        {"powerPlantCapacity 2", "real", "400", [p] { return real(p->powerPlantCapacity(1)); }, {}},
        {"powerPlantCost 2", "real", "35", [p] { return real(p->powerPlantCost(1)); }, {}},
        {"powerPlantEmission 2", "real", "0.4", [p] { return real(p->powerPlantEmission(1)); }, {}},
        {"Gas", "string", "Gas", [p] { return p->powerPlantName(1); }, {}},
        // Blanks and backslashes in a name come back as written.
        {"powerPlantName 1 - Coal plant C:\\plants", "velorinPowerPlant", "", [p] { return p->powerPlantName(0); },
         "Coal plant C:\\plants"},
        {"powerPlantCapacity 1", "real", "800", [p] { return real(p->powerPlantCapacity(0)); }, {}},
        {"powerPlantCost 1", "real", "20", [p] { return real(p->powerPlantCost(0)); }, {}},
        {"powerPlantEmission 1", "real", "0.9", [p] { return real(p->powerPlantEmission(0)); }, {}},
        {"Coal plant", "string", "Coal plant", {}, {}},
        {"namesOrder", "stringList", "Coal", {}, {}},
    };
    expectLanded(rows);
    // Two and not three: the box added by hand before the opening is gone, and each plant node has
    // made one box.
    EXPECT_EQ(portfolio->numberOfPowerPlants(), 2u);

    // An empty value-function file keeps the tab's.
    expectLanded({{"valueFunctionFile", "string", "", [p] { return p->valueFunctionHJBFileName(); }, "/data/value.txt"}});
    // A project without plant nodes removes the boxes of the project opened before it, while the
    // file name above outlives the same opening.
    EXPECT_EQ(portfolio->numberOfPowerPlants(), 0u);
}

TEST_F(ReadBackTest, DistributionKeysAndTheTwoResetChoicesApart)
{
    velorinPDFTab *t = pdf.get();
    velorinPortfolioTab *p = portfolio.get();
    // The two choices have getters of the same name on different tabs, and separate keys in the
    // project. Each project below sets one key and looks at both choices.
    auto pdfReset = [t] { return QString::number(t->resetGraphsBeforeSimulation()); };
    auto portfolioReset = [p] { return QString::number(p->resetGraphsBeforeSimulation()); };
    // Both start at 0, so a 1 seen later can only have come from a project.
    ASSERT_EQ(pdfReset(), "0");
    ASSERT_EQ(portfolioReset(), "0");
    // A row's getter need not belong to its key: the controlPathType row is there to look at the
    // portfolio's choice, which must still be 0 after the key of the distribution tab was read.
    expectLanded({
        {"numberOfMonteCarloSimulations", "integer", "2500",
         [t] { return QString::number(t->numberOfMonteCarloSimulations()); }, {}},
        {"numberOfMonteCarloSimulationsPreStep", "integer", "50",
         [t] { return QString::number(t->numberOfMonteCarloSimulationsPreStep()); }, {}},
        {"numberOfBins", "integer", "40", [t] { return QString::number(t->numberOfBins()); }, {}},
        {"resetGraphsBeforePDFSimulation", "integer", "1", pdfReset, {}},
        {"controlPathType", "integer", "2", portfolioReset, "0"},
    });
    // Now the other way round. The second project does not hold the key of the distribution tab,
    // whose choice stays at the 1 of the first project: for this field, a missing key means no
    // change.
    expectLanded({{"resetGraphsBeforeControlPathSimulation", "integer", "1", portfolioReset, {}},
                  {"numberOfBins", "integer", "41", pdfReset, "1"}});
}

TEST_F(ReadBackTest, HJBKeysAndIsoValues)
{
    velorinHJBTab *h = hjb.get();
    // Taken before the opening. The last row writes 99 and expects this earlier text, so the
    // allowed size of a project is not taken over.
    const QString allowedSize = real(hjb->allowedSize());
    // The iso values are spread over several nodes, with the size between them: value 0 is 0.5,
    // the size is 2, value 1 is 2, and the field shows them joined by a blank as "0.5 2". The
    // maximum of 5000000000 steps lies above 2147483647 and would be spoilt by a detour through
    // int.
    expectLanded({
        {"theta", "real", "0.5", [h] { return real(h->theta()); }, {}},
        {"CFL", "real", "0.8", [h] { return real(h->cfl()); }, {}},
        {"numberOfTimeStepsImposed", "integer", "0", [h] { return QString::number(h->numberOfTimeStepsImposed()); }, {}},
        // Beyond the range of int: passed whole.
        {"maximumNumberOfTimeSteps", "integer", "5000000000",
         [h] { return QString::number(h->maximumNumberOfTimeSteps()); }, {}},
        {"tolerance", "real", "1e-06", [h] { return real(h->tolerance()); }, {}},
        {"numberOfPolicyIterations", "integer", "12", [h] { return QString::number(h->numberOfPolicyIterations()); }, {}},
        {"dimension", "integer", "1", [h] { return QString::number(h->gridDimension()); }, {}},
        {"linearSolver", "integer", "3", [h] { return QString::number(h->linearSolver()); }, {}},
        {"emissionMinValue", "real", "-10", [h] { return real(h->emissionMinValue()); }, {}},
        {"emissionMaxValue", "real", "90", [h] { return real(h->emissionMaxValue()); }, {}},
        {"emissionNumberOfValues", "integer", "21", [h] { return QString::number(h->emissionNumberOfValues()); }, {}},
        {"spotMinValue", "real", "5", [h] { return real(h->spotMinValue()); }, {}},
        {"spotMaxValue", "real", "150", [h] { return real(h->spotMaxValue()); }, {}},
        {"spotNumberOfValues", "integer", "31", [h] { return QString::number(h->spotNumberOfValues()); }, {}},
        {"viewRefreshTimeStep", "integer", "7", [h] { return QString::number(h->viewRefreshTimeStep()); }, {}},
        {"hjbIsoGraph", "string", "Indifference price", [h] { return h->isolinesGraph(); }, {}},
        {"hjbIsoXindex", "integer", "1", [h] { return QString::number(h->isolinesXaxis()); }, {}},
        {"hjbIsoYindex", "integer", "2", [h] { return QString::number(h->isolinesYaxis()); }, {}},
        {"hjbIsoValuesSetValue0", "real", "0.5", [h] { return h->isolinesZvalues(); }, "0.5 2"},
        {"hjbIsoValuesSize", "integer", "2", {}, {}},
        {"hjbIsoValuesSetValue1", "real", "2", {}, {}},
        {"writeValueFunctionHJBFile", "integer", "0", [h] { return QString::number(h->writeValueFunctionHJBFile()); }, {}},
        {"valueFunctionHJBFile", "string", "/data/hjb.txt", [h] { return h->valueFunctionHJBFileName(); }, {}},
        {"allowedSize", "real", "99", [h] { return real(h->allowedSize()); }, allowedSize},
    });

    // Without iso-value nodes the field is emptied.
    expectLanded({{"theta", "real", "0", [h] { return h->isolinesZvalues(); }, ""}});
}

// Each row is opened as a project of its own, and the field has to show the same text before and
// after. A new row needs a value other than the one the field already shows, or the comparison
// would hold even if the value had landed.
TEST_F(ReadBackTest, ValuesOutOfRangeOrOfAnotherKindAreRefused)
{
    velorinSpotTab *s = spot.get();
    velorinPortfolioTab *p = portfolio.get();
    velorinPDFTab *t = pdf.get();
    velorinHJBTab *h = hjb.get();
    // Some numbers would look plausible if they were cut to 32 bits: 4294967313 is 4294967296 + 17
    // and would become a population of 17, and -3000000000 would become 1294967296. The text "12x"
    // must not be read as 12 either.
    const Row rows[] = {
        {"linearSolver", "integer", "5", [h] { return QString::number(h->linearSolver()); }, {}},
        {"linearSolver", "integer", "-1", [h] { return QString::number(h->linearSolver()); }, {}},
        {"hjbIsoXindex", "integer", "3", [h] { return QString::number(h->isolinesXaxis()); }, {}},
        {"gridDimension", "integer", "3", [h] { return QString::number(h->gridDimension()); }, {}},
        {"taxType", "integer", "2", [p] { return QString::number(p->taxType()); }, {}},
        {"controlPathType", "integer", "3", [p] { return QString::number(p->controlPathType()); }, {}},
        {"taxState", "integer", "2", [p] { return QString::number(p->taxState()); }, {}},
        {"spotType", "integer", "2", [s] { return QString::number(s->spotType()); }, {}},
        {"calibrationState", "integer", "-1", [s] { return QString::number(s->calibrationState()); }, {}},
        {"optimizerType", "integer", "2", [s] { return QString::number(s->optimizerType()); }, {}},
        {"calibrationSpotScaleType", "integer", "2", [s] { return QString::number(s->spotScaleType()); }, {}},
        {"spotModel", "integer", "0", [s] { return QString::number(s->spotModel()); }, {}},
        {"spotModel", "integer", "8", [s] { return QString::number(s->spotModel()); }, {}},
        {"startHourDay", "integer", "24", [s] { return QString::number(s->startHourDay()); }, {}},
        {"resetGraphsBeforePDFSimulation", "integer", "2", [t] { return QString::number(t->resetGraphsBeforeSimulation()); }, {}},
        // Counts beyond int, and text that is no integer.
        {"numberOfBins", "integer", "3000000000", [t] { return QString::number(t->numberOfBins()); }, {}},
        {"viewRefreshTimeStep", "integer", "-3000000000", [h] { return QString::number(h->viewRefreshTimeStep()); }, {}},
        {"optimizerPopulationSize", "integer", "4294967313",
         [s] { return QString::number(s->optimizerPopulationSize()); }, {}},
        {"numberOfMonteCarloSimulations", "integer", "12x",
         [t] { return QString::number(t->numberOfMonteCarloSimulations()); }, {}},
        // Reals that are no finite number.
        {"volatility", "real", "inf", [s] { return real(s->volatility()); }, {}},
        {"taxRate", "real", "nan", [p] { return real(p->taxRate()); }, {}},
        // A key under a node of another kind.
        {"taxRate", "integer", "5", [p] { return real(p->taxRate()); }, {}},
        {"numberOfBins", "real", "12", [t] { return QString::number(t->numberOfBins()); }, {}},
        {"startDate", "integer", "3", [s] { return s->startDate(); }, {}},
        // A date of 100 000 words: each split into a day name and a month
        // would be tried, each joining the words anew.
        {"endDate", "string", "Wed " + QString("Jan ").repeated(100000) + "1 2025", [s] { return s->endDate(); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.title + " " + row.kind + " " + row.value).toStdString());
        // Read anew for each row, since the tabs are shared by all of them and are not reset in
        // between.
        const QString before = row.read();
        DialogAnswerer answerer;
        // A refused value does not make the opening fail: the project opens, and the field keeps
        // what it had.
        ASSERT_TRUE(open(nodes({row})));
        EXPECT_EQ(row.read(), before);
    }
}

TEST_F(ReadBackTest, OnlyTopLevelNodesAndExistingPlantsAreRead)
{
    // A value that none of the nodes holds, so that the 77 inside the loop would be noticed.
    pdf->setNumberOfBins(33);
    // The loop has the id 5 and carries the nodes 8 and 9 inside it. Node 9 has a title that would
    // land in the distribution tab if it stood at the top level.
    const QString loop = docWhile(5, "loop", {}, {}, {}, docLeaf(8, "never", "integer", {"0"}) +
                                  docEdge(8, 0, 4, 0, "output", "output"),
                                  docLeaf(9, "numberOfBins", "integer", {"77"}));
    // One plant box; values of a second plant and a title without a number.
    const QList<Row> rows = {
        {"powerPlantName 1 - Hydro", "velorinPowerPlant", "", {}, {}},
        {"powerPlantCapacity 2", "real", "50", {}, {}},
        {"powerPlantCost 0", "real", "60", {}, {}},
        {"powerPlantEmission", "real", "70", {}, {}},
    };
    DialogAnswerer answerer;
    // The rows start at id 20 to stay clear of the ids 5, 8 and 9 of the loop.
    ASSERT_TRUE(open(loop + nodes(rows, 20)));
    EXPECT_EQ(pdf->numberOfBins(), 33);
    // An ASSERT, because the getters below are called for box 0 and need it to exist.
    ASSERT_EQ(portfolio->numberOfPowerPlants(), 1u);
    EXPECT_EQ(portfolio->powerPlantName(0), "Hydro");
    // The plant's fields stay empty: no value.
    EXPECT_TRUE(std::isnan(portfolio->powerPlantCapacity(0)));
    // NaN compares unequal to everything, itself included, so an equality check could not be used
    // here.
    EXPECT_TRUE(std::isnan(portfolio->powerPlantCost(0)));
    EXPECT_TRUE(std::isnan(portfolio->powerPlantEmission(0)));
}

// One piece of state is set in each of the four tabs, then four files that cannot be opened are
// tried one after the other. After each of them the state has to be as it was.
TEST_F(ReadBackTest, AMissingOrCorruptProjectChangesNothing)
{
    velorinPlotCurve curve("Curve");
    showSpotPrices(curve);
    portfolio->powerAdded();
    // The added plant is addressed as the last one, so the test does not depend on how many boxes
    // the tab had before.
    const unsigned int plants = portfolio->numberOfPowerPlants();
    portfolio->setPowerPlantName(plants - 1, "Hydro");
    pdf->setNumberOfBins(33);
    hjb->setIsolinesZvalues("1 2");

    QFile garbage(path("garbage.vmq"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a composition");
    // Closing writes the buffered text to disk; without it, the opening below could find an empty
    // file.
    garbage.close();
    // The good node comes before the one of unknown kind. If nodes were applied while reading, the
    // bins would be 99 when the second node fails; the 33 expected below shows that nothing is
    // applied before the whole file is accepted.
    ASSERT_TRUE(writeDocument(path("unknown.vmq"), docLeaf(1, "numberOfBins", "integer", {"99"}) +
                                                       docLeaf(2, "mystery", "noSuchKind", {}, "0", "50")));
    QFile binary(path("binary.vmq"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // Begins like a binary project but goes on with bytes that are no valid content, so the
    // failure comes after the format has been recognised.
    binary.write(jnxComposerWriter::binaryMagic() + QByteArray("damaged"));
    binary.close();

    for (const char *name : {"missing.vmq", "garbage.vmq", "unknown.vmq", "binary.vmq"}) {
        SCOPED_TRACE(name);
        ProgressDialogRecorder dialogs;
        DialogAnswerer answerer;
        // Calls the composer tab directly, because the fixture's open() would first write the
        // file, and missing.vmq must not exist.
        EXPECT_FALSE(composer->compositionOpen(path(name)));
        // No run may start for a file that was refused; the dialog of the reading itself is
        // allowed.
        EXPECT_EQ(runLabels(dialogs.labels), QStringList());
        EXPECT_EQ(spot->spotView()->spotPlotViewPrices(), QList<double>({40, 41}));
        // Stops here if the number differs, since the next line uses plants - 1 as an index.
        ASSERT_EQ(portfolio->numberOfPowerPlants(), plants);
        EXPECT_EQ(portfolio->powerPlantName(plants - 1), "Hydro");
        EXPECT_EQ(pdf->numberOfBins(), 33);
        EXPECT_EQ(hjb->isolinesZvalues(), "1 2");
    }
}

TEST_F(ReadBackTest, StoredPlotsAreDrawnAgainAndOnlyThose)
{
    // A plot stored with its samples, as a saved project holds it.
    const QString view = "ElectricityMarketSpotPrice";
    // A small graph: the stored samples in node 1 feed the curves in node 2, which go to the plot
    // view in node 4 together with the name in node 3. Node 5 is plain data, to show that both
    // kinds are restored by one opening. The %1 is replaced by the samples of each case.
    const QString plot = "<node x=\"0\" y=\"150\" type=\"file\" title=\"" + view + "GraphsDataFile\" id=\"1\"><value>" +
                         view + "</value>%1</node>" + docLeaf(2, view + "Curves", "velorinPlotCurves", {}, "200", "50") +
                         docLeaf(3, view + "Name", "string", {view}, "200", "250") +
                         docLeaf(4, view, "velorinPlotView", {}, "400", "150") + docEdge(1, 0, 2, 0) +
                         docEdge(2, 0, 4, 4) + docEdge(3, 0, 4, 5) +
                         docLeaf(5, "numberOfBins", "integer", {"44"}, "0", "400");
    // What the plot shows when the run has ended (its dialog hides), before
    // the host is cleared.
    const QString run = "Graphs simulation in progress...";
    QList<double> drawn;
    // Opens the project with the given samples and leaves in drawn what the plot showed at the end
    // of the run. The labels of the run dialogs are handed out on request.
    auto opened = [&](const QString &content, QStringList *labels = nullptr) {
        ProgressDialogRecorder dialogs;
        bool ended = false;
        // Only the first hiding of the run's dialog counts. A later one could come after the host
        // was cleared and would overwrite the prices with those of an empty plot.
        dialogs.atHide = [&](const QString &label) {
            if (label == run && !ended)
                drawn = spot->spotView()->spotPlotViewPrices();
            ended = ended || label == run;
        };
        DialogAnswerer answerer;
        // A mark that neither case expects. If the dialog of the run never hides, drawn stays at
        // -1 and the check fails, also in the case that expects no prices.
        drawn = {-1};
        EXPECT_TRUE(open(plot.arg(content)));
        if (labels)
            *labels = runLabels(dialogs.labels);
    };

    QStringList labels;
    // The samples are a count followed by one "x y" line per point, with &#10; as the line break
    // in XML: two points with the prices 42 and 43.
    opened("<content>2&#10;0 42&#10;1 43&#10;</content>", &labels);
    // value(0) gives an empty text for an empty list, so a run without a dialog fails the check
    // instead of ending the program.
    EXPECT_EQ(labels.value(0), run);
    EXPECT_EQ(drawn, QList<double>({42, 43}));
    EXPECT_EQ(pdf->numberOfBins(), 44);
    // The nodes of the project are only needed for the run: afterwards the host's scene is empty
    // again.
    EXPECT_TRUE(composerHost(*composer)->scene()->root()->nodes().isEmpty());

    // Stored without samples: the plot shown before the opening is not taken for them.
    spot->clean();
    // The prices 40 and 41 are on the plot when the project without samples is opened. Finding
    // them in drawn would mean that the old curve was taken for the stored one.
    velorinPlotCurve curve("Curve");
    showSpotPrices(curve);
    opened(QString());
    EXPECT_TRUE(drawn.isEmpty()) << drawn.size();
}

TEST_F(ReadBackTest, GraphsDataFilesAreAddedToTheViews)
{
    ProgressDialogRecorder dialogs;
    composer->compositionAddGraphs(path("missing.vmqPDFGD"), velorinComposerTab::PDFGraphsDataComposition);
    // Checked without the filter for reading dialogs: for a missing file, not even the reading may
    // show one.
    EXPECT_TRUE(dialogs.labels.isEmpty());

    ASSERT_TRUE(writeDocument(path("spot.vmqEMGD"), docLeaf(1, "count", "integer", {"3"})));
    composer->compositionAddGraphs(path("spot.vmqEMGD"), velorinComposerTab::SpotGraphsDataComposition);
    // Adding a graphs file runs it under this label, unlike the redraw of an opened project, which
    // has a label of its own.
    EXPECT_EQ(runLabels(dialogs.labels).value(0), "Update...");
    EXPECT_TRUE(composerHost(*composer)->scene()->root()->nodes().isEmpty());
}

TEST_F(ReadBackTest, AnOpenedProjectShowsNothingOfTheEarlierWork)
{
    // Starts from views that all show something. The project opened next holds a single number and
    // no plot, so whatever is still shown afterwards belongs to the earlier work.
    fillEveryView();
    DialogAnswerer answerer;
    ASSERT_TRUE(open(docLeaf(1, "numberOfBins", "integer", {"44"})));
    EXPECT_EQ(pdf->numberOfBins(), 44);
    EXPECT_EQ(viewsShowingData(), QStringList());
    EXPECT_TRUE(answerer.messageBoxes.isEmpty()) << answerer.messages().join('|').toStdString();
}

// A stopped run leaves the views it feeds empty, and says so; those of the
// pages whose runs draw beside earlier results show these again.
// The run that draws an opened project's graphs again shows how far it is:
// while the last of its four top nodes runs (a loop that never ends,
// stopped here through its dialog's Cancel button), the bar stands at the
// three gone through.
TEST_F(ReadBackTest, TheRestoreOfAnOpenedProjectShowsHowFarItIs)
{
    // Both stay at -1 if the timer never gets to read a dialog, so the checks at the end fail
    // instead of passing on leftovers.
    int maximum = -1;
    int value = -1;
    // The way out if the bar never reaches 750: after two minutes the run is cancelled all the
    // same, and the value found is reported by the failing check instead of the test hanging.
    QDeadlineTimer deadline(120000);
    QTimer look;
    // The opening does not return while the loop runs, so the bar has to be watched from a timer
    // that fires during the run. The locals are captured by reference and outlive the timer's
    // work.
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Three of four top nodes done on a scale of 1000 is 3 / 4 x 1000 = 750. Below that, the
        // timer looks again later.
        if (dialog->value() < 750 && !deadline.hasExpired())
            return;
        // Stopped before the click, so that the events it sets off cannot bring the timer back
        // here. The numbers are read before it too, while the run still stands where it was seen.
        look.stop();
        maximum = dialog->maximum();
        value = dialog->value();
        QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    });
    // Started before the opening, which only returns once the timer has cancelled the endless
    // loop.
    look.start(10);
    DialogAnswerer answerer;
    // The three numbers stand before the loop, so they are done when it begins. Cancelling the
    // redraw does not undo the opening, which still reports success.
    EXPECT_TRUE(open(docLeaf(101, "first", "integer", {"1"}) + docLeaf(102, "second", "integer", {"2"})
                     + docLeaf(103, "third", "integer", {"3"}) + endlessLoop()));
    EXPECT_EQ(maximum, 1000);
    EXPECT_EQ(value, 750) << "seen within two minutes";
}

// Each kind of run is started on an endless loop and stopped, with all views filled beforehand.
// The table says which views must then be empty and which message must be shown; the remaining
// views have to show something.
TEST_F(ReadBackTest, AStoppedRunLeavesTheViewsItFeedsEmptyOrAsTheyWere)
{
    const QString cleared = "The run was cancelled. Its plots were cleared.";
    const QString shownAgain = "The run was cancelled. The plots show the earlier results again.";
    const QStringList spotPlot = {"ElectricityMarketSpotPrice"};
    const QStringList calibration = {"ElectricityMarketCalibrationCDF", "ElectricityMarketCalibrationPrice",
                                     "ElectricityMarketCalibrationRentability"};
    const QStringList controlPath = {
        "ControlPathCumulatedTotalEmission", "ControlPathCumulatedTotalProductionCapacity",
        "ControlPathMeanTimePowerPlantsProductionCapacity", "ControlPathPowerPlantsProductionCapacity",
        "ControlPathWealth", "ControlPathWealthUtility"};
    // The names must be spelt exactly as the object names of the views. With a misspelt one, the
    // view would stay in the list of those expected to show data, and the check would fail.
    const QStringList distribution = {"PDFCumulatedCO2Emissions", "PDFCumulatedElectricityProduction",
                                      "PDFElectricitySpotPrice", "PDFPenalityPaid", "PDFUtility", "PDFWealth"};
    const QStringList indifference = {"HJBIndifferencePriceSurface"};
    const QStringList isolines = {"HJBIsolines"};
    const QStringList hjbViews = indifference + isolines + QStringList{"HJBInitialValueFunctionSurface",
                                                                       "HJBValueFunctionSurface"};
    const struct
    {
        // The run of plain data feeds no view, so it empties nothing and gives no message. The
        // control-path and distribution runs show the earlier results again when run alone, but
        // the run of all graphs leaves their views empty like the others.
        velorinComposerTab::CompositionType type;
        QStringList emptied;
        QStringList messages;
    } cases[] = {
        {velorinComposerTab::DataOnlyComposition, {}, {}},
        {velorinComposerTab::SimulateSpotComposition, spotPlot, {cleared}},
        {velorinComposerTab::SpotDayNightComposition, spotPlot, {cleared}},
        {velorinComposerTab::CalibrationComposition, calibration, {cleared}},
        {velorinComposerTab::CalibrationDayNightComposition, calibration, {cleared}},
        {velorinComposerTab::SpotGraphsDataComposition, spotPlot + calibration, {cleared}},
        {velorinComposerTab::ControlPathComposition, {}, {shownAgain}},
        {velorinComposerTab::ControlPathGraphsDataComposition, {}, {shownAgain}},
        {velorinComposerTab::PDFComposition, {}, {shownAgain}},
        {velorinComposerTab::PDFGraphsDataComposition, {}, {shownAgain}},
        {velorinComposerTab::HJBComposition, hjbViews, {cleared}},
        {velorinComposerTab::HJBIndifferencePriceComposition, indifference, {cleared}},
        {velorinComposerTab::HJBIsolinesComposition, isolines, {cleared}},
        {velorinComposerTab::HJBGraphsDataComposition, hjbViews, {cleared}},
        {velorinComposerTab::GraphsComposition, spotPlot + calibration + controlPath + distribution + hjbViews,
         {cleared}},
    };
    ASSERT_TRUE(writeDocument(path("endless.jnx"), endlessLoop()));
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        // Filled again for each case, as the case before may have left some views empty.
        fillEveryView();
        ASSERT_TRUE(composer->open(path("endless.jnx")));
        // Both helpers have to be in place before runProcess, which works on a loop without an end
        // and returns only because the run is cancelled.
        ProgressDialogRecorder dialogs(100);
        DialogAnswerer answerer;
        composer->runProcess(c.type, "Stopped");
        // The label is made of the title passed to runProcess and a fixed ending. Seeing it proves
        // that a run did start, without which unchanged views would mean nothing.
        ASSERT_EQ(dialogs.labels.value(0), "Stopped simulation in progress...");
        // All views less those the case empties. Comparing the whole list checks both sides at
        // once: a view that kept its data wrongly and one that lost it wrongly both make a
        // difference.
        QStringList kept = everyView().keys();
        for (const QString &name : c.emptied)
            kept.removeAll(name);
        EXPECT_EQ(viewsShowingData(), kept);
        EXPECT_EQ(answerer.messages(), c.messages);
    }
}
