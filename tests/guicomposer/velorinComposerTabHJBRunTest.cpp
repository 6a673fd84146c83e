#include "hjbCompositionTestSupport.h"
#include "guimarketTestSupport.h"
#include "velorinWaitUntil.h"

#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinValueFunctionFile.h"
#include "velorinPluginTestSuite.h"

#include <velorinWallClock.h>

#include <QDate>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The HJB runs of the tabs with the plug-ins: two days hourly on a 21 x 21
// grid, the value function written to a file.
class HJBRun : public velorinPluginTestSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        tabs.spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 6)));
        setTaxedHJBCase(tabs);
        tabs.hjb->setTolerance(1e-8);
        tabs.hjb->setLinearSolver(1);
        tabs.hjb->setViewRefreshTimeStep(10);
        tabs.hjb->setValueFunctionHJBFileName(directory.filePath("value.hjb"));
        tabs.hjb->setWriteValueFunctionHJBFile(0);
        tabs.hjb->resize(1300, 900);
        tabs.hjb->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.hjb.get(), velorinWaitDeadlineMs));
    }

    // Runs through the composer tab's run slot; the messages shown are returned.
    QStringList run(void (velorinComposerTab::*slot)())
    {
        DialogAnswerer answerer;
        (tabs.composer.get()->*slot)();
        return answerer.messages();
    }

    velorinPlot3DView *surface(const char *name) const
    {
        return qobject_cast<velorinPlot3DView *>(tabs.hjb->hjbView()->views().value(name));
    }

    QTemporaryDir directory;
    HJBTabs tabs;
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

// Whether a run showed nothing but the warning of its measured error, which
// these cases' hourly implicit steps earn: their rows decay fast where the
// plants earn most.
bool atMostItsMeasuredError(const QStringList &messages)
{
    return messages.isEmpty()
           || (messages.size() == 1
               && messages.first().startsWith(
                   "The run ended with these warnings:\nAs measured against a companion run")
               && messages.first().count(QLatin1Char('\n')) == 1);
}

// A rendering of the widget that is not one flat colour.
bool isDrawn(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    image.save(QString::fromLocal8Bit(qgetenv("VELORIN_BUILD_DIR")) + "/tests/" + name + ".png");
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

} // namespace

TEST_F(HJBRun, FillsTheSurfacesAndWritesOneSlicePerStep)
{
    const QStringList messages = run(&velorinComposerTab::onHJBClicked);
    EXPECT_TRUE(atMostItsMeasuredError(messages)) << messages.join("\n").toStdString();
    for (const char *name : {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface"}) {
        ASSERT_TRUE(surface(name)) << name;
        EXPECT_EQ(surface(name)->numberOfPointsX(), 21) << name;
        EXPECT_EQ(surface(name)->numberOfPointsY(), 21) << name;
        EXPECT_EQ(surface(name)->numberOfPointsZ(), 21 * 21) << name;
        EXPECT_TRUE(allFinite(surface(name)->dataZ())) << name;
    }
    EXPECT_GT(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);
    EXPECT_TRUE(allFinite(surface("HJBIndifferencePriceSurface")->dataZ()));
    EXPECT_TRUE(isDrawn(tabs.hjb.get(), "hjbCompositionRun"));

    // 48 hourly steps: the header announces 49 slices and the file holds them all.
    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(tabs.hjb->valueFunctionHJBFileName()));
    EXPECT_EQ(file.nx(), 21);
    EXPECT_EQ(file.ny(), 21);
    EXPECT_EQ(file.numberOfSlices(), 49);
    EXPECT_DOUBLE_EQ(file.xCoordinates()[20], 4000.0);
    EXPECT_DOUBLE_EQ(file.yCoordinates()[20], 100.0);
    // The first slice is the initial value function: exp(elasticity x tax x emission).
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(file.value(0, i + 21 * 7), std::exp(2.5e-4 * 200.0 * i), 1e-12);
    // The last slice is what the value-function surface shows.
    for (long long k = 0; k < 21 * 21; ++k)
        ASSERT_DOUBLE_EQ(file.value(48, k), (*surface("HJBValueFunctionSurface")->dataZ())[k]) << k;
}

TEST_F(HJBRun, PolicyIterationRunsMoreThanOnePass)
{
    // One pass per step and up to ten passes give different value functions
    // only when some step took a second pass on a changed policy (a pass on
    // the same policy finds the solution it starts from). Emissions from
    // -2000: the terminal value, flat below 0, bends there, so the price
    // above which the plant runs moves as the value function evolves and
    // crosses the prices of the grid, 3.1 apart.
    tabs.hjb->setEmissionMinValue(-2000);
    tabs.hjb->setEmissionMaxValue(2000);
    tabs.hjb->setSpotMaxValue(62);
    tabs.hjb->setNumberOfPolicyIterations(1);
    ASSERT_TRUE(atMostItsMeasuredError(run(&velorinComposerTab::onHJBClicked)));
    velorinValueFunctionFile onePass;
    ASSERT_TRUE(onePass.readHeader(tabs.hjb->valueFunctionHJBFileName()));
    std::vector<double> single;
    for (long long k = 0; k < 21 * 21; ++k)
        single.push_back(onePass.value(onePass.numberOfSlices() - 1, k));

    tabs.hjb->setValueFunctionHJBFileName(directory.filePath("tenPasses.hjb"));
    tabs.hjb->setNumberOfPolicyIterations(10);
    ASSERT_TRUE(atMostItsMeasuredError(run(&velorinComposerTab::onHJBClicked)));
    velorinValueFunctionFile tenPasses;
    ASSERT_TRUE(tenPasses.readHeader(tabs.hjb->valueFunctionHJBFileName()));
    ASSERT_EQ(tenPasses.numberOfSlices(), onePass.numberOfSlices());
    double difference = 0.0;
    for (long long k = 0; k < 21 * 21; ++k) {
        const double v = tenPasses.value(tenPasses.numberOfSlices() - 1, k);
        ASSERT_TRUE(std::isfinite(v)) << k;
        difference = std::max(difference, std::fabs(v - single[size_t(k)]));
    }
    EXPECT_GT(difference, 1e-9);
}

TEST_F(HJBRun, FailedSolvesEndInTheFailureBoxWithoutAValueFunction)
{
    // A run that succeeds first: its surfaces are no result of the next one.
    ASSERT_TRUE(atMostItsMeasuredError(run(&velorinComposerTab::onHJBClicked)));
    ASSERT_GT(surface("HJBValueFunctionSurface")->numberOfPointsZ(), 0);
    ASSERT_GT(surface("HJBIndifferencePriceSurface")->numberOfPointsZ(), 0);

    // CG cannot solve these non-symmetric systems (a tax of 5): its solves
    // fail, and the run ends with the failure box naming the solver and why;
    // the surfaces are left empty, neither the failed solves' nor the earlier
    // run's.
    tabs.portfolio->setTaxRate(5);
    tabs.hjb->setLinearSolver(2);
    const QStringList messages = run(&velorinComposerTab::onHJBClicked);
    const QString failure = "A node failed during the run:\nvelorinSparseSystemSolverSparskitCG: ";
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(failure)) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.last().contains("linear solver CG")) << messages.last().toStdString();
    // A run that fails in its time loop has no error measured.
    EXPECT_FALSE(messages.last().contains("As measured")) << messages.last().toStdString();
    ASSERT_TRUE(surface("HJBValueFunctionSurface"));
    EXPECT_EQ(surface("HJBValueFunctionSurface")->numberOfPointsZ(), 0);
    EXPECT_EQ(surface("HJBIndifferencePriceSurface")->numberOfPointsZ(), 0);
}

TEST_F(HJBRun, TheStepsTheFormShowsAreThoseOfTheRun)
{
    // Explicit weight 0.5 and a small CFL number: the bound sets the step,
    // and the form shows how many steps the run takes. Imposed one short of
    // that, the run is refused with the figures and leaves no value
    // function; imposed at it, the run writes one slice per step after the
    // initial one.
    tabs.hjb->setTheta(0.5);
    tabs.hjb->setCFL(0.05);
    tabs.hjb->setNumberOfPolicyIterations(1);
    auto *shown = qobject_cast<QLabel *>(formField(tabs.hjb.get(), "Parameters", "Time steps of the run"));
    ASSERT_TRUE(shown);
    const long long steps = shown->text().toLongLong();
    ASSERT_GT(steps, 48) << "the bound is below the simulation time step";
    tabs.hjb->setNumberOfTimeStepsImposed(0);

    tabs.hjb->setMaximumNumberOfTimeSteps(steps - 1);
    const QStringList messages = run(&velorinComposerTab::onHJBClicked);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QString("A node failed during the run:\nThe period of 48 hours takes %1 "
                                                   "time steps of ")
                                               .arg(steps)))
        << messages.join("\n").toStdString();
    EXPECT_EQ(surface("HJBValueFunctionSurface")->numberOfPointsZ(), 0);

    tabs.hjb->setMaximumNumberOfTimeSteps(steps);
    ASSERT_EQ(run(&velorinComposerTab::onHJBClicked), QStringList());
    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(tabs.hjb->valueFunctionHJBFileName()));
    EXPECT_EQ(file.numberOfSlices(), steps + 1);
    EXPECT_EQ(surface("HJBValueFunctionSurface")->numberOfPointsZ(), 21 * 21);
}

TEST_F(HJBRun, IndifferencePriceAndIsolinesFromTheValueFunction)
{
    ASSERT_TRUE(atMostItsMeasuredError(run(&velorinComposerTab::onHJBClicked)));
    // Only the value-function surface feeds the indifference-price run.
    const jnxContainerVector<double> empty;
    surface("HJBIndifferencePriceSurface")->setData(&empty, &empty, &empty);
    ASSERT_EQ(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);

    tabs.hjb->setAllowedSize(10);
    EXPECT_TRUE(run(&velorinComposerTab::onHJBIndifferencePriceClicked).isEmpty());
    EXPECT_GT(surface("HJBIndifferencePriceSurface")->numberOfPointsX(), 0);
    EXPECT_TRUE(allFinite(surface("HJBIndifferencePriceSurface")->dataZ()));

    const jnxContainerVector<double> *z = surface("HJBValueFunctionSurface")->dataZ();
    const double low = (*z)[0];
    const double high = (*z)[z->count() - 1];
    tabs.hjb->setIsolinesGraph("Value function");
    tabs.hjb->setIsolinesXaxis(0);
    tabs.hjb->setIsolinesYaxis(1);
    tabs.hjb->setIsolinesZvalues(QString::number(low + 0.25 * (high - low)) + " " + QString::number(0.5 * (low + high)));
    EXPECT_TRUE(run(&velorinComposerTab::onHJBIsolinesClicked).isEmpty());
    auto *isolines = qobject_cast<velorinPlotView *>(tabs.hjb->hjbView()->views().value("HJBIsolines"));
    ASSERT_TRUE(isolines);
    // Each of the two values cuts the surface at least once.
    EXPECT_GE(isolines->plotCurveList().size(), 2);
    EXPECT_EQ(isolines->axisTitleX(), "Emission");
    EXPECT_EQ(isolines->axisTitleY(), "Spot");
}

namespace {

// Zero volatility and zero drift, one plant: each spot row is an emission
// problem of its own. With the plant running at capacity K (emission rate
// K eps, wealth rate K (s - c)), the implicit step reads per point
//   U1(i) (1 + a + r) - a U1(i + 1) = U0(i),  a = K eps dt / dx,  r = g K (s - c) dt,
// from the terminal value U0(e) = exp(g tau e) (g the utility's elasticity,
// tau the tax rate), and the plant runs where s - c > eps tau.
class HJBZeroVolatility : public HJBRun
{
protected:
    static constexpr double capacity = 100.0, cost = 30.0, rate = 0.1;
    static constexpr double elasticity = 4e-5, tax = 50.0, emissionMax = 1000.0;

    void SetUp() override
    {
        HJBRun::SetUp();
        tabs.spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 5)));
        tabs.spot->setSpotModel(1);
        tabs.spot->setMeanParameter(0);
        tabs.spot->setVolatility(0);
        tabs.spot->setInitialSpotPrice(50);
        tabs.portfolio->setPowerPlantCapacity(0, capacity);
        tabs.portfolio->setPowerPlantCost(0, cost);
        tabs.portfolio->setPowerPlantEmission(0, rate);
        tabs.portfolio->setUtility(elasticity);
        tabs.portfolio->setTaxRate(tax);
        tabs.hjb->setEmissionMaxValue(emissionMax);
        tabs.hjb->setTolerance(1e-12);
    }

    // The value-function file of a run with nx emission values.
    bool solve(int nx, velorinValueFunctionFile &file)
    {
        tabs.hjb->setEmissionNumberOfValues(nx);
        tabs.hjb->setValueFunctionHJBFileName(directory.filePath(QString("zero%1.hjb").arg(nx)));
        const QStringList messages = run(&velorinComposerTab::onHJBClicked);
        EXPECT_TRUE(atMostItsMeasuredError(messages)) << messages.join("\n").toStdString();
        return file.readHeader(tabs.hjb->valueFunctionHJBFileName()) && file.nx() == nx && file.ny() == 21;
    }
};

} // namespace

TEST_F(HJBZeroVolatility, LastTwoTimeLevelsMatchTheHandComputation)
{
    velorinValueFunctionFile file;
    ASSERT_TRUE(solve(21, file));
    ASSERT_EQ(file.numberOfSlices(), 25);
    const int nx = 21;
    const double dx = emissionMax / (nx - 1);
    const double k = elasticity * tax;
    // At maturity: exp(g tau e) on every spot row.
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < nx; ++i)
            ASSERT_NEAR(file.value(0, i + nx * j), std::exp(k * dx * i), 1e-12) << i << " " << j;

    // One step earlier, spot 20 (j = 4): below cost, the plant stays off and
    // nothing changes.
    for (int i = 0; i < nx; ++i)
        EXPECT_NEAR(file.value(1, i + nx * 4), file.value(0, i + nx * 4), 1e-12 * file.value(0, i + nx * 4)) << i;
    // Spot 50 (j = 10): 50 - 30 > 0.1 x 50, the plant runs; each point from
    // its east neighbour.
    const double a = capacity * rate * 1.0 / dx;
    const double r = elasticity * capacity * (50.0 - cost) * 1.0;
    for (int i = 0; i < nx - 1; ++i) {
        const double expected = (file.value(0, i + nx * 10) + a * file.value(1, i + 1 + nx * 10)) / (1.0 + a + r);
        EXPECT_NEAR(file.value(1, i + nx * 10), expected, 1e-6 * expected) << i;
        // The value went down: running pays.
        EXPECT_LT(file.value(1, i + nx * 10), file.value(0, i + nx * 10)) << i;
    }
}

TEST_F(HJBZeroVolatility, EmissionRefinementConvergesAtFirstOrder)
{
    // The value at e = 0, s = 50 after the 24 steps, against a fine grid with
    // the same time step: the spatial error of the upwind difference alone.
    const int grids[] = {21, 41, 81, 161};
    double values[4];
    for (int g = 0; g < 4; ++g) {
        velorinValueFunctionFile file;
        ASSERT_TRUE(solve(grids[g], file)) << grids[g];
        values[g] = file.value(file.numberOfSlices() - 1, 0 + grids[g] * 10);
        ASSERT_TRUE(std::isfinite(values[g]));
    }
    const double reference = values[3];
    const double errors[3] = {std::fabs(values[0] - reference), std::fabs(values[1] - reference),
                              std::fabs(values[2] - reference)};
    // Each halving of dx shrinks the difference to the reference by more
    // than half (the reference itself lies a quarter of the finest step away).
    EXPECT_GT(errors[0] / errors[1], 1.8);
    EXPECT_GT(errors[1] / errors[2], 1.8);
    // The order from three successive grids, free of the reference.
    const double order = std::log2((values[0] - values[1]) / (values[1] - values[2]));
    std::printf("zero volatility: differences to the 161-point grid %.3e %.3e %.3e, observed order %.2f\n",
                errors[0], errors[1], errors[2], order);
    EXPECT_GT(order, 0.8);
    EXPECT_LT(order, 1.25);
    // Near the continuous solution exp(-g K (s - c) T) exp(g tau K eps T),
    // T = 24 hours, up to the error of the hourly implicit steps.
    const double continuous = std::exp(-elasticity * capacity * 20.0 * 24.0 + elasticity * tax * capacity * rate * 24.0);
    EXPECT_NEAR(reference, continuous, 0.1 * continuous);
}
