// The program's window driven as a user drives it through the HJB page, with
// the real plug-ins: the HJB run fills the three surfaces and writes the value
// function slice by slice, the indifference-price run fills its surface from
// the value function shown, and the isolines run draws level curves of it.
#include "Plot3DPlotOf.h"
#include "Plot3DTextChecks.h"
#include "guimarketTestSupport.h"

#include "velorinCheckBoxGroup.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinMainWindow.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinValueFunctionFile.h"
#include "velorinWindowTestSuite.h"

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGLWidget>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

class HJBEndToEnd : public velorinWindowTestSuite
{
protected:
    // Two days hourly of an exponential Ornstein-Uhlenbeck price, the model of
    // the example year (kappa 0.05 per hour, mu 0, scale 50) at that volatility.
    void setMarket(double volatility)
    {
        choosePage(spot);
        setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 3), QTime(0, 0)));
        spot->setSimulationTimeStep(1);
        spot->setSpotModel(3);
        spot->setInitialSpotPrice(50);
        spot->setSpotScale(50);
        spot->setVolatility(volatility);
        spot->setMeanParameter(0);
        spot->setMeanReversion(0.05);
    }

    // The plant the portfolio starts with filled in, a second one added
    // through the "New" button of the plants box; a tax on every tonne.
    void setPortfolio()
    {
        choosePage(portfolio);
        if (portfolio->numberOfPowerPlants() == 0) {
            EXPECT_EQ(click(portfolio, "Power plants", "New"), QStringList());
        }
        EXPECT_EQ(click(portfolio, "Power plants", "New"), QStringList());
        ASSERT_EQ(portfolio->numberOfPowerPlants(), 2u);
        fillPlants(portfolio, 2);
        setTaxOnEveryTonne(portfolio);
        portfolio->setOtcElectricityProduction(0);
        portfolio->setOtcPrice(0);
    }

    // An n x n grid over the emissions of two days at full capacity and the
    // prices the model reaches; the tab's other parameters keep their defaults.
    void setGrid(int n)
    {
        choosePage(hjb);
        hjb->setEmissionMinValue(0);
        hjb->setEmissionMaxValue(6000);
        hjb->setEmissionNumberOfValues(n);
        hjb->setSpotMinValue(0);
        hjb->setSpotMaxValue(150);
        hjb->setSpotNumberOfValues(n);
    }

    // "Save value function" Yes by a click on its box, the file chosen
    // through the "File name" button's dialog.
    void saveValueFunctionTo(const QString &file)
    {
        auto *group = qobject_cast<velorinCheckBoxGroup *>(formField(hjb, "Solver", "Save value function"));
        ASSERT_TRUE(group);
        const QList<QCheckBox *> boxes = group->findChildren<QCheckBox *>();
        QCheckBox *yes = nullptr;
        for (QCheckBox *box : boxes)
            if (box->text() == "Yes")
                yes = box;
        ASSERT_TRUE(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        ASSERT_EQ(hjb->writeValueFunctionHJBFile(), 0);
        EXPECT_EQ(click(hjb, "Solver", "Value function file name", {file}), QStringList());
        ASSERT_EQ(QFileInfo(hjb->valueFunctionHJBFileName()).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    }

    velorinPlot3DView *surface(const char *name) const
    {
        return qobject_cast<velorinPlot3DView *>(hjb->hjbView()->views().value(name));
    }

    void screenshot(const QString &name) { saveScreenshot("hjbEndToEnd-" + name); }

};

bool allFinite(const jnxContainerVector<double> *values)
{
    if (!values || values->count() == 0)
        return false;
    for (long long i = 0; i < values->count(); ++i)
        if (!std::isfinite((*values)[i]))
            return false;
    return true;
}

} // namespace

TEST_F(HJBEndToEnd, ProgramDefaultsAskForAGridBeforeRunning)
{
    // The HJB page starts without a grid: the run refuses with a clear
    // message and fills nothing.
    choosePage(hjb);
    const QStringList messages = click(hjb, "Solver", "Simulate");
    EXPECT_EQ(messages, QStringList{"\"Minimum value\" in \"Emission interval\" must hold a number."});
    EXPECT_EQ(surface("HJBValueFunctionSurface")->numberOfPointsX(), 0);
}

// The error in ln V a run's warning tells, from "the value function about X
// times" or "about X %"; not a number without such a figure.
double toldLogError(const QString &message)
{
    const QRegularExpressionMatch m =
        QRegularExpression("the value function about ([0-9.]+)( times| %) too").match(message);
    if (!m.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    const double figure = m.captured(1).toDouble();
    return m.captured(2) == " times" ? std::log(figure) : std::log1p(figure / 100.0);
}

// The example as it opens runs silent. At elasticity 1e-3 and theta 0 its
// value function comes out about 2.08 times the model's everywhere (a
// time-converged solve of the same grid): the run is told so, within a
// factor 2 in ln V. At a tax of 100 it is some 3.3 % off and its prices
// 3.2 %: no factor is told.
TEST_F(HJBEndToEnd, TheExampleIsToldWhereItsFiguresStandOffAndOnlyThere)
{
    const QString example = QDir(QString::fromLocal8Bit(qgetenv("VELORIN_SOURCE_DIR"))).filePath("examples/example.vmq");
    ASSERT_EQ(openProject(example), QStringList());
    choosePage(hjb);
    EXPECT_EQ(click(hjb, "Solver", "Simulate"), QStringList());

    choosePage(portfolio);
    portfolio->setUtility(1e-3);
    choosePage(hjb);
    hjb->setTheta(0.0);
    const QStringList told = click(hjb, "Solver", "Simulate");
    ASSERT_TRUE(warnsOfTheCoarseGridAlone(told)) << told.join('\n').toStdString();
    const double logError = toldLogError(told.first());
    EXPECT_GE(logError, 0.5 * std::log(2.08)) << told.first().toStdString();
    EXPECT_LE(logError, 2.0 * std::log(2.08)) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains("too high")) << told.first().toStdString();

    // Back to the example's elasticity and theta.
    choosePage(portfolio);
    portfolio->setUtility(1e-5);
    portfolio->setTaxRate(100);
    choosePage(hjb);
    hjb->setTheta(0.75);
    const QStringList taxed = click(hjb, "Solver", "Simulate");
    EXPECT_TRUE(taxed.isEmpty() || warnsOfTheCoarseGridAlone(taxed)) << taxed.join('\n').toStdString();
    for (const QString &message : taxed)
        EXPECT_FALSE(message.contains("times")) << message.toStdString();
}

TEST_F(HJBEndToEnd, HJBThenIndifferencePriceThenIsolinesFillTheirPlots)
{
    setMarket(0.05);
    setPortfolio();
    setGrid(21);
    const QString file = directory.filePath("value.txt");
    saveValueFunctionTo(file);

    // An emission step of 300 at gamma tau = 5e-4 puts the prices some 7 %
    // low, which the run warns of.
    const QStringList ran = click(hjb, "Solver", "Simulate");
    EXPECT_TRUE(warnsOfTheCoarseGridAlone(ran)) << ran.join('\n').toStdString();
    for (const char *name : {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface"}) {
        ASSERT_TRUE(surface(name)) << name;
        EXPECT_EQ(surface(name)->numberOfPointsX(), 21) << name;
        EXPECT_EQ(surface(name)->numberOfPointsY(), 21) << name;
        EXPECT_EQ(surface(name)->numberOfPointsZ(), 21 * 21) << name;
        EXPECT_TRUE(allFinite(surface(name)->dataZ())) << name;
    }
    // The price of a trade on the emission axis: one point fewer there.
    ASSERT_TRUE(surface("HJBIndifferencePriceSurface"));
    EXPECT_GT(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);
    EXPECT_TRUE(allFinite(surface("HJBIndifferencePriceSurface")->dataZ()));
    screenshot("hjb");

    // 48 hourly steps: the header and 49 slices, the first the terminal
    // exponential utility of the tax on the emission, the last the surface shown.
    velorinValueFunctionFile values;
    ASSERT_TRUE(values.readHeader(file));
    EXPECT_EQ(values.nx(), 21);
    EXPECT_EQ(values.ny(), 21);
    ASSERT_EQ(values.numberOfSlices(), 49);
    EXPECT_DOUBLE_EQ(values.xCoordinates()[20], 6000.0);
    EXPECT_DOUBLE_EQ(values.yCoordinates()[20], 150.0);
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(values.value(0, i + 21 * 7), std::exp(1e-4 * 5 * 300.0 * i), 1e-12 * std::exp(1e-4 * 5 * 300.0 * i));
    const jnxContainerVector<double> *shown = surface("HJBValueFunctionSurface")->dataZ();
    for (long long k = 0; k < 21 * 21; ++k)
        ASSERT_DOUBLE_EQ(values.value(48, k), (*shown)[k]) << k;

    // The indifference price is drawn again from the value function shown.
    const jnxContainerVector<double> empty;
    surface("HJBIndifferencePriceSurface")->setData(&empty, &empty, &empty);
    ASSERT_EQ(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);
    hjb->setAllowedSize(10);
    EXPECT_EQ(click(hjb, "Indifference price", "Update"), QStringList());
    EXPECT_GT(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);
    EXPECT_TRUE(allFinite(surface("HJBIndifferencePriceSurface")->dataZ()));
    screenshot("indifferencePrice");

    // Two levels between the lowest and the highest value each cut the surface.
    shown = surface("HJBValueFunctionSurface")->dataZ();
    ASSERT_TRUE(allFinite(shown));
    double low = (*shown)[0], high = (*shown)[0];
    for (long long k = 0; k < shown->count(); ++k) {
        low = std::min(low, (*shown)[k]);
        high = std::max(high, (*shown)[k]);
    }
    ASSERT_LT(low, high);
    hjb->setIsolinesGraph("Value function");
    hjb->setIsolinesXaxis(0);
    hjb->setIsolinesYaxis(1);
    hjb->setIsolinesZvalues(QString::number(low + 0.25 * (high - low)) + " " + QString::number(0.5 * (low + high)));
    EXPECT_EQ(click(hjb, "Isolines", "Simulate"), QStringList());
    auto *isolines = qobject_cast<velorinPlotView *>(hjb->hjbView()->views().value("HJBIsolines"));
    ASSERT_TRUE(isolines);
    EXPECT_GE(isolines->plotCurveList().size(), 2);
    for (const velorinPlotCurve *curve : isolines->plotCurveList())
        EXPECT_GT(curve->dataSize(), 1);
    EXPECT_EQ(isolines->axisTitleX(), "Emission");
    EXPECT_EQ(isolines->axisTitleY(), "Spot");
    screenshot("isolines");

    // Values beyond the surface, then values of the value function read on
    // the default axes (emission and value function: the levels cut the
    // spot): the run says that no isoline lies there and where the surface
    // lies, and the emptied view shows the titles of no run.
    const QString valueRange = QString("the surface's Value function ranges from %1 to %2.")
                                   .arg(QString::number(low, 'g', 6), QString::number(high, 'g', 6));
    const QString tooHigh = QString::number(high + (high - low) + 1.0, 'g', 6);
    hjb->setIsolinesZvalues(tooHigh);
    EXPECT_EQ(click(hjb, "Isolines", "Simulate"),
              QStringList{"A node failed during the run:\nNo isoline lies at Value function = " + tooHigh + ": " +
                          valueRange});
    EXPECT_TRUE(isolines->plotCurveList().isEmpty());
    EXPECT_EQ(isolines->axisTitleX(), "");
    EXPECT_EQ(isolines->axisTitleY(), "");
    hjb->setIsolinesYaxis(2);
    hjb->setIsolinesZvalues("1000");
    EXPECT_EQ(click(hjb, "Isolines", "Simulate"),
              QStringList{"A node failed during the run:\nNo isoline lies at Spot = 1000: the surface's Spot ranges "
                          "from 0 to 150."});
    EXPECT_EQ(isolines->axisTitleX(), "");
    EXPECT_EQ(isolines->axisTitleY(), "");
    screenshot("isolinesNone");

    // Drawn again, then another project opened: the emptied view as at start-up.
    hjb->setIsolinesYaxis(1);
    hjb->setIsolinesZvalues(QString::number(0.5 * (low + high)));
    EXPECT_EQ(click(hjb, "Isolines", "Simulate"), QStringList());
    EXPECT_FALSE(isolines->plotCurveList().isEmpty());
    const QString emptyProject = directory.filePath("empty.vmq");
    openWindow();
    ASSERT_TRUE(saveProjectAs(emptyProject, "Ascii project (*.vmq)"));
    isolines = qobject_cast<velorinPlotView *>(hjb->hjbView()->views().value("HJBIsolines"));
    ASSERT_TRUE(isolines);
    const QStringList startUp{isolines->title(), isolines->axisTitleX(), isolines->axisTitleY()};
    setMarket(0.05);
    setPortfolio();
    setGrid(21);
    const QStringList again = click(hjb, "Solver", "Simulate");
    EXPECT_TRUE(warnsOfTheCoarseGridAlone(again)) << again.join('\n').toStdString();
    hjb->setIsolinesGraph("Value function");
    hjb->setIsolinesXaxis(0);
    hjb->setIsolinesYaxis(1);
    hjb->setIsolinesZvalues(QString::number(0.5 * (low + high)));
    EXPECT_EQ(click(hjb, "Isolines", "Simulate"), QStringList());
    EXPECT_FALSE(isolines->plotCurveList().isEmpty());
    ASSERT_TRUE(saveProjectAs(directory.filePath("isolines.vmq"), "Ascii project (*.vmq)"));
    EXPECT_EQ(openProject(emptyProject), QStringList());
    EXPECT_TRUE(isolines->plotCurveList().isEmpty());
    EXPECT_EQ((QStringList{isolines->title(), isolines->axisTitleX(), isolines->axisTitleY()}), startUp);
    screenshot("isolinesEmptied");
}

namespace {

// The bits of the values of a surface, compared exactly.
QVector<quint64> bitsOf(const jnxContainerVector<double> *values)
{
    QVector<quint64> bits;
    for (long long k = 0; values && k < values->count(); ++k) {
        const double value = (*values)[k];
        quint64 b;
        std::memcpy(&b, &value, sizeof b);
        bits.append(b);
    }
    return bits;
}

} // namespace

// Four days of a sale over the counter and a coal plant's margins at a
// strong elasticity: a value function below 1e-70 everywhere. Apply (the indifference price drawn again from the
// value function shown) and the isolines on "Value function" see the surface
// the run drew, right after the run and after the project was saved and
// opened again in either form, which brings back the very doubles drawn.
TEST_F(HJBEndToEnd, ValueFunctionsBelow1eMinus70ComeBackFromTheProjectForApplyAndIsolines)
{
    setMarket(0.05);
    spot->setEndDate(velorinWallClock::dateText(QDate(2025, 1, 5)));
    setPortfolio();
    portfolio->setUtility(0.003);
    portfolio->setOtcElectricityProduction(40);
    portfolio->setOtcPrice(150);
    setGrid(11);
    hjb->setEmissionMaxValue(100);
    // An emission step of 10 at gamma tau = 0.015 puts the value function
    // and the prices off by more than 5 %, which the run warns of.
    const QStringList ran = click(hjb, "Solver", "Simulate");
    ASSERT_TRUE(warnsOfTheCoarseGridAlone(ran)) << ran.join('\n').toStdString();
    const QVector<quint64> drawn = bitsOf(surface("HJBValueFunctionSurface")->dataZ());
    const QVector<quint64> initial = bitsOf(surface("HJBInitialValueFunctionSurface")->dataZ());
    ASSERT_EQ(drawn.size(), 11 * 11);
    const jnxContainerVector<double> *shown = surface("HJBValueFunctionSurface")->dataZ();
    double low = (*shown)[0], high = (*shown)[0];
    for (long long k = 0; k < shown->count(); ++k) {
        low = std::min(low, (*shown)[k]);
        high = std::max(high, (*shown)[k]);
    }
    ASSERT_GT(low, 0.0);
    ASSERT_LT(high, 1e-70) << "lowest " << low;
    ASSERT_LT(low, high);

    const auto applyAndDrawIsolines = [&](const std::string &when) {
        SCOPED_TRACE(when);
        choosePage(hjb);
        hjb->setAllowedSize(10);
        const QStringList applied = click(hjb, "Indifference price", "Update");
        EXPECT_TRUE(applied.isEmpty()) << applied.join('\n').toStdString();
        EXPECT_GT(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);
        EXPECT_TRUE(allFinite(surface("HJBIndifferencePriceSurface")->dataZ()));
        EXPECT_EQ(bitsOf(surface("HJBValueFunctionSurface")->dataZ()), drawn);

        hjb->setIsolinesGraph("Value function");
        hjb->setIsolinesXaxis(0);
        hjb->setIsolinesYaxis(1);
        hjb->setIsolinesZvalues(QString::number(0.5 * (low + high), 'g', 17));
        const QStringList isolinesRan = click(hjb, "Isolines", "Simulate");
        EXPECT_TRUE(isolinesRan.isEmpty()) << isolinesRan.join('\n').toStdString();
        auto *isolines = qobject_cast<velorinPlotView *>(hjb->hjbView()->views().value("HJBIsolines"));
        ASSERT_TRUE(isolines);
        EXPECT_FALSE(isolines->plotCurveList().isEmpty());
        for (const velorinPlotCurve *curve : isolines->plotCurveList())
            EXPECT_GT(curve->dataSize(), 1);
    };
    applyAndDrawIsolines("after the run");

    for (const QString &file : saveInBothForms("tinyValueFunction")) {
        openWindow();
        const QStringList opened = openProject(file);
        EXPECT_TRUE(opened.isEmpty()) << opened.join('\n').toStdString();
        EXPECT_EQ(bitsOf(surface("HJBValueFunctionSurface")->dataZ()), drawn) << file.toStdString();
        EXPECT_EQ(bitsOf(surface("HJBInitialValueFunctionSurface")->dataZ()), initial) << file.toStdString();
        applyAndDrawIsolines("opened from " + file.toStdString());
    }
}

namespace {

// A surface drawn with data: its colour legend spans a finite, non-empty
// range and its picture holds many shades besides the background.
void expectDrawn(velorinPlot3DView *view, const char *name)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(view);
    EXPECT_GT(view->numberOfPointsZ(), 0);
    double start = 0.0, stop = 0.0;
    view->legendLimits(start, stop);
    EXPECT_TRUE(std::isfinite(start) && std::isfinite(stop) && start < stop) << start << " " << stop;
    auto *gl = view->widget()->findChild<QGLWidget *>();
    ASSERT_TRUE(gl);
    const QImage image = gl->grabFrameBuffer(false);
    ASSERT_FALSE(image.isNull());
    const QRgb background = image.pixel(0, 0);
    QSet<QRgb> shades;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column)
            if (image.pixel(column, row) != background)
                shades.insert(image.pixel(column, row));
    EXPECT_GT(shades.size(), 20);
}

} // namespace

TEST_F(HJBEndToEnd, GridsOf101PointsConvergeWithBGSTABAndGMRES)
{
    // Six hours hourly, the time step from the CFL number: every solve of
    // both preconditioned solvers converges within the default limit. At
    // theta 0 the rows of the highest prices decay by some 1.6 an hour
    // (elasticity 1e-4 times the plants' margin), which hourly implicit
    // steps follow far from closely: the run is told so, and of nothing else.
    setMarket(0.05);
    spot->setEndDate(velorinWallClock::dateText(QDate(2025, 1, 1)));
    spot->setEndHour(velorinWallClock::hourText(QTime(6, 0)));
    setPortfolio();
    setGrid(101);
    for (int solver : {0, 1}) {
        SCOPED_TRACE(solver == 0 ? "BGSTAB" : "GMRES");
        hjb->setLinearSolver(solver);
        const QStringList messages = click(hjb, "Solver", "Simulate");
        EXPECT_TRUE(warnsOfTheCoarseGridAlone(messages)) << messages.join('\n').toStdString();
        for (const char *name :
             {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface", "HJBIndifferencePriceSurface"}) {
            expectDrawn(surface(name), name);
            EXPECT_TRUE(allFinite(surface(name)->dataZ())) << name;
        }
        EXPECT_EQ(surface("HJBValueFunctionSurface")->numberOfPointsZ(), 101 * 101);
    }
    screenshot("grid101");
}

TEST_F(HJBEndToEnd, ValueFunctionsNearEToThe100Draw)
{
    // Elasticity 0.001 and a tax of 10 over emissions up to 10000: the
    // terminal utility reaches e^100, a finite value, drawn with readable
    // numbers and titles.
    setMarket(0.05);
    setPortfolio();
    portfolio->setUtility(0.001);
    portfolio->setTaxRate(10);
    choosePage(hjb);
    hjb->setEmissionMinValue(0);
    hjb->setEmissionMaxValue(10000);
    hjb->setEmissionNumberOfValues(21);
    hjb->setSpotMinValue(10);
    hjb->setSpotMaxValue(100);
    hjb->setSpotNumberOfValues(21);
    hjb->setNumberOfTimeStepsImposed(0);
    hjb->setMaximumNumberOfTimeSteps(48);
    hjb->setLinearSolver(0);
    // An emission step of 500: 0.001 x 10 x 500 = 5, which the run warns of.
    const QStringList warned = click(hjb, "Solver", "Simulate");
    EXPECT_TRUE(warnsOfTheCoarseGridAlone(warned)) << warned.join('\n').toStdString();
    for (const char *name : {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface"}) {
        expectDrawn(surface(name), name);
        double start = 0.0, stop = 0.0;
        surface(name)->legendLimits(start, stop);
        EXPECT_GT(stop - start, 1e40) << name;
    }
    for (const char *name :
         {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface", "HJBIndifferencePriceSurface"}) {
        SCOPED_TRACE(name);
        expectTextsReadable(plotOf(*surface(name)), true);
    }
    screenshot("largeValues");

    // A tax of 1000: e^10000 overflows, which the run's message says with
    // the inputs to lower; nothing is drawn.
    portfolio->setTaxRate(1000);
    const QStringList messages = click(hjb, "Solver", "Simulate");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(
        "A node failed during the run:\nvelorinHJB2DInitialConditionsExpUtility: the terminal value exp(elasticity x "
        "tax rate x emission) = exp(1000) at the emission 1000 is no positive double (inf): lower the utility's "
        "elasticity, the tax rate or the largest emission."))
        << messages.first().toStdString();
    for (const char *name :
         {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface", "HJBIndifferencePriceSurface"})
        EXPECT_EQ(surface(name)->numberOfPointsZ(), 0) << name;
}

namespace {

// The two plants of setPortfolio(): capacity, cost and emission per MWh.
struct Plant
{
    double capacity, cost, emission;
};
const Plant portfolioPlants[] = {{100, 30, 0.9}, {50, 50, 0.4}};

// The implicit HJB step (theta 0) retyped apart from the program, a guard of
// the form of the scheme's rows (what they should give is checked against
// the value's bound and the separable solution), on one spot row s of
// a market that stands still (no drift, no volatility): each row is a problem
// of its own along the emission, dx apart. With the plants' emission rate E
// and wealth rate w at a point, a = E dt / dx and r = g w dt,
//   V(i) (1 + a + r) - a V(i + 1) = U(i),  i < n - 1,
// and at the upper end, whose emission term takes the derivative g tau V(n - 1)
// of the terminal exp(g tau e) itself,
//   V(n - 1) (1 + r - E g tau dt) = U(n - 1).
// A plant runs where g (s - c) V > emission dV/de, dV/de the forward
// difference, g tau V at the upper end, of the pass before; the passes stop
// once the largest relative change is below the tolerance, or after `passes`.
std::vector<double> implicitStep(const std::vector<double> &u, double s, double dx, double dt, double g, double tau,
                                 double tolerance, int passes)
{
    const int n = int(u.size());
    std::vector<double> v = u;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<double> a(n), diagonal(n);
        for (int i = 0; i < n; ++i) {
            const double slope = i + 1 < n ? (v[i + 1] - v[i]) / dx : g * tau * v[i];
            double emission = 0.0, wealth = 0.0;
            for (const Plant &plant : portfolioPlants)
                if (g * (s - plant.cost) * v[i] - plant.emission * slope > 0.0) {
                    emission += plant.capacity * plant.emission;
                    wealth += plant.capacity * (s - plant.cost);
                }
            a[i] = i + 1 < n ? emission * dt / dx : 0.0;
            diagonal[i] = 1.0 + a[i] + g * wealth * dt - (i + 1 < n ? 0.0 : emission * g * tau * dt);
        }
        std::vector<double> next(n);
        // The last row alone, then each row from its east neighbour.
        next[n - 1] = u[n - 1] / diagonal[n - 1];
        for (int i = n - 2; i >= 0; --i)
            next[i] = (u[i] + a[i] * next[i + 1]) / diagonal[i];
        double change = 0.0;
        for (int i = 0; i < n; ++i)
            change = std::max(change, std::fabs(next[i] - v[i]) / std::max(std::fabs(next[i]), std::fabs(v[i])));
        v = next;
        if (change < tolerance)
            break;
    }
    return v;
}

} // namespace

// Elasticity 0.001, a tax of 30 and emissions up to 10 000, an hourly step:
// terminal values up to e^300, a case whose upper emission row, a mirror
// ghost point, once made the implicit step's solve negative. That row now
// takes the derivative g tau V the control law decides with, which keeps the
// step monotone: the run, saved or not, ends with the coarse grid's warning
// alone (0.001 x 30 x 250 = 7.5), every value it draws and writes lies in
// (0, exp(g tau e)] (switching every plant off keeps the terminal value), and
// so does the explicit scheme at theta 0.5.
TEST_F(HJBEndToEnd, ACaseTheMirroredRowMadeNegativeRunsUnderTheBound)
{
    setMarket(0.05);
    setPortfolio();
    const double g = 0.001, tau = 30.0;
    portfolio->setUtility(g);
    portfolio->setTaxRate(tau);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    setHourlyPeriod(spot, start, start.addSecs(3600));
    const int n = 41;
    choosePage(hjb);
    hjb->setEmissionMinValue(0);
    hjb->setEmissionMaxValue(10000);
    hjb->setEmissionNumberOfValues(n);
    hjb->setSpotMinValue(0);
    hjb->setSpotMaxValue(150);
    hjb->setSpotNumberOfValues(n);
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("value.hjb");

    // Every value of the surface shown within (0, exp(g tau e)].
    const auto expectUnderTheBound = [&](const jnxContainerVector<double> *values) {
        ASSERT_TRUE(values);
        ASSERT_EQ(values->count(), n * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double v = (*values)[i + n * j];
                EXPECT_GT(v, 0.0) << i << ", " << j;
                EXPECT_LE(v, std::exp(g * tau * 250.0 * i) * (1.0 + 1e-9)) << i << ", " << j;
            }
    };
    for (const bool saving : {false, true}) {
        if (saving)
            saveValueFunctionTo(file);
        for (const double theta : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(saving ? "saving" : "not saving") + ", theta " + std::to_string(theta));
            hjb->setTheta(theta);
            choosePage(hjb);
            const QStringList messages = click(hjb, "Solver", "Simulate");
            EXPECT_TRUE(warnsOfTheCoarseGridAlone(messages)) << messages.join('\n').toStdString();
            for (const char *name : {"HJBValueFunctionSurface", "HJBIndifferencePriceSurface"}) {
                expectDrawn(surface(name), name);
                EXPECT_TRUE(allFinite(surface(name)->dataZ())) << name;
            }
            expectUnderTheBound(surface("HJBValueFunctionSurface")->dataZ());
            if (saving) {
                velorinValueFunctionFile values;
                ASSERT_TRUE(values.readHeader(file));
                const int last = values.numberOfSlices() - 1;
                ASSERT_GE(last, 1);
                for (long long k = 0; k < n * n; ++k)
                    ASSERT_EQ(values.value(last, k), (*surface("HJBValueFunctionSurface")->dataZ())[k]) << k;
            }
        }
    }
    screenshot("underTheBound");
}

// Terminal values up to e^300 again: a tax of 10 over emissions up to
// 30 000, in a market that stands still, over four hourly steps. The run
// warns of its coarse emission grid only, and every slice of the value function it saves is the one the
// retyped rows give, step after step, from the terminal utility: the rows
// keep their form up to e^300. The surface shown is the last one.
TEST_F(HJBEndToEnd, ValuesNearEToThe300KeepTheFormOfTheSchemesRows)
{
    setMarket(0.0);
    spot->setSpotModel(1);
    spot->setMeanParameter(0);
    setPortfolio();
    const double g = 0.001, tau = 10.0, emissionMax = 30000.0;
    portfolio->setUtility(g);
    portfolio->setTaxRate(tau);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    setHourlyPeriod(spot, start, start.addSecs(4 * 3600));
    const int nx = 41, ny = 21;
    choosePage(hjb);
    hjb->setEmissionMinValue(0);
    hjb->setEmissionMaxValue(emissionMax);
    hjb->setEmissionNumberOfValues(nx);
    hjb->setSpotMinValue(0);
    hjb->setSpotMaxValue(150);
    hjb->setSpotNumberOfValues(ny);
    const double tolerance = 1e-12;
    hjb->setTolerance(tolerance);
    const QString file = directory.filePath("value.hjb");
    saveValueFunctionTo(file);

    // An emission step of 750: 0.001 x 10 x 750 = 7.5, which the run warns of.
    const QStringList messages = click(hjb, "Solver", "Simulate");
    EXPECT_TRUE(warnsOfTheCoarseGridAlone(messages)) << messages.join('\n').toStdString();
    velorinValueFunctionFile values;
    ASSERT_TRUE(values.readHeader(file));
    ASSERT_EQ(values.nx(), nx);
    ASSERT_EQ(values.ny(), ny);
    ASSERT_EQ(values.numberOfSlices(), 5);
    const double dx = emissionMax / (nx - 1);
    for (int j = 0; j < ny; ++j) {
        SCOPED_TRACE("spot row " + std::to_string(j));
        const double s = 150.0 * j / (ny - 1);
        std::vector<double> copy(nx);
        for (int i = 0; i < nx; ++i)
            copy[size_t(i)] = std::exp(g * tau * dx * i);
        for (int step = 0; step <= 4; ++step) {
            if (step > 0)
                copy = implicitStep(copy, s, dx, 1.0, g, tau, tolerance, 15);
            for (int i = 0; i < nx; ++i)
                ASSERT_NEAR(values.value(step, i + nx * j), copy[size_t(i)], 1e-9 * copy[size_t(i)])
                    << "step " << step << ", emission " << i;
        }
    }
    const jnxContainerVector<double> *shown = surface("HJBValueFunctionSurface")->dataZ();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->count(), nx * ny);
    double highest = 0.0;
    for (long long k = 0; k < nx * ny; ++k) {
        ASSERT_EQ(values.value(4, k), (*shown)[k]) << k;
        highest = std::max(highest, (*shown)[k]);
    }
    // Below the plants' costs nothing runs: e^300 stays.
    EXPECT_GE(highest, std::exp(300.0));
    EXPECT_TRUE(allFinite(surface("HJBIndifferencePriceSurface")->dataZ()));
}

// Elasticity 0.003 and a steady OTC income: the value function shrinks by
// about e^-3 an hour back from the period's end and leaves the range of a
// double some 240 hourly steps back. A run over a longer period is told so
// once, at the same step (a slice is the same number of hours from the end
// whatever the period), whether it ends, fails afterwards (values gone to
// zero, which the scheme cannot carry), or saves the value function; a
// shorter period is told nothing.
TEST_F(HJBEndToEnd, ValuesOutOfTheRangeOfADoubleAreToldOnceARun)
{
    setMarket(0.05);
    setPortfolio();
    portfolio->setUtility(0.003);
    portfolio->setOtcElectricityProduction(40);
    portfolio->setOtcPrice(150);
    setGrid(5);
    hjb->setEmissionMaxValue(100);
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString told = QStringLiteral("The value function leaves the range of a double at time step ");
    const QString advice = QStringLiteral("Shorten the horizon, or lower the utility's elasticity (%1 node).");
    const struct
    {
        int hours;
        bool saving;
        QString box;
        QString node;
    } cases[] = {
        {192, false, QString(), QString()},
        {246, false, "The run ended with these warnings:\n", "PlotTimeCondition"},
        {256, false, "A node failed during the run:\n", "PlotTimeCondition"},
        {246, true, "The run ended with these warnings:\n", "HJB Write Value Function"},
    };
    QSet<QString> steps;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + (c.saving ? " hours, saving" : " hours"));
        const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
        setHourlyPeriod(spot, start, start.addSecs(3600 * c.hours));
        if (c.saving)
            saveValueFunctionTo(dir.filePath("value.hjb"));
        choosePage(hjb);
        ASSERT_EQ(hjb->writeValueFunctionHJBFile(), c.saving ? 0 : 1);
        const QStringList messages = click(hjb, "Solver", "Simulate");
        // The emission step of 25 (0.003 x 5 x 25 = 0.375) is warned of in
        // every run, before the range of a double.
        if (c.box.isEmpty()) {
            EXPECT_TRUE(warnsOfTheCoarseGridAlone(messages)) << messages.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        const QString box = messages.first();
        EXPECT_TRUE(box.startsWith(c.box)) << box.toStdString();
        EXPECT_EQ(box.count(told), 1) << box.toStdString();
        const QRegularExpressionMatch step =
            QRegularExpression(QRegularExpression::escape(told) + "(\\d+) of (\\d+): ").match(box);
        ASSERT_TRUE(step.hasMatch()) << box.toStdString();
        EXPECT_EQ(step.captured(2).toInt(), c.hours);
        EXPECT_GT(step.captured(1).toInt(), 1);
        EXPECT_LE(step.captured(1).toInt(), c.hours);
        steps.insert(step.captured(1));
        EXPECT_TRUE(box.contains(advice.arg(c.node))) << box.toStdString();
    }
    EXPECT_EQ(steps.size(), 1) << QStringList(steps.values()).join(' ').toStdString();
}

// A contract of 200 MWh/h sold at 20 and elasticity 0.003 over a day on
// 5 x 5 points: the value function grows where the spot price is high and
// shrinks where it is low, and its slice spreads wider than the linear solver
// carries, more than 1e323 from its largest to its smallest values, though
// each lies within the range of a double. The failure names that spread,
// not the range of a double.
TEST_F(HJBEndToEnd, ARefusalForASpreadTheSolverCannotCarryNamesIt)
{
    setMarket(0.05);
    setPortfolio();
    portfolio->setUtility(0.003);
    portfolio->setOtcElectricityProduction(200);
    portfolio->setOtcPrice(20);
    setGrid(5);
    hjb->setEmissionMaxValue(100);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    setHourlyPeriod(spot, start, start.addSecs(3600 * 24));
    choosePage(hjb);
    const QStringList messages = click(hjb, "Solver", "Simulate");
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    const QString box = messages.first();
    EXPECT_TRUE(box.startsWith("A node failed during the run:\n")) << box.toStdString();
    EXPECT_FALSE(box.contains("fell below the range of a double")) << box.toStdString();
    const QRegularExpressionMatch spread =
        QRegularExpression("Its values spread wider than the linear solver carries: it takes the values far below "
                           "the largest one, ([0-9.e+-]+), at that one's scale, so values below ([0-9.e+-]+) come "
                           "out zero")
            .match(box);
    ASSERT_TRUE(spread.hasMatch()) << box.toStdString();
    const double largest = spread.captured(1).toDouble(), rounded = spread.captured(2).toDouble();
    EXPECT_GT(largest, 1e100);
    EXPECT_NEAR(rounded / (largest * 4.94e-324), 1.0, 0.1);
}
