#include "hjbCompositionTestSupport.h"
#include "guimarketTestSupport.h"

#include "velorinCompositionRecord.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinValueFunctionFile.h"

#include <jnxPluginManager.h>

#include <QDate>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The HJB runs of the tabs with the plug-ins: two days hourly on a 21 x 21
// grid, the value function written to a file.
class HJBRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    static void TearDownTestSuite() { jnxPluginManager::instance()->uninitialize(); }

    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        tabs.spot->setEndDate(QDate(2010, 1, 6).toString(Qt::TextDate));
        tabs.spot->setSpotModel(1);
        tabs.spot->setInitialSpotPrice(40);
        tabs.spot->setVolatility(0.02);
        tabs.portfolio->setWealth(0);
        tabs.portfolio->setUtility(1e-4);
        tabs.portfolio->setEmission(0);
        tabs.portfolio->setTaxState(0);
        tabs.portfolio->setTaxType(0);
        tabs.portfolio->setTaxRate(5);
        tabs.portfolio->setAllocation(0);
        tabs.portfolio->setOtcElectricityProduction(0);
        tabs.portfolio->setOtcPrice(0);
        tabs.hjb->setTheta(0);
        tabs.hjb->setEmissionMinValue(0);
        tabs.hjb->setEmissionMaxValue(4000);
        tabs.hjb->setSpotMinValue(0);
        tabs.hjb->setSpotMaxValue(100);
        tabs.hjb->setNumberOfPolicyIterations(10);
        tabs.hjb->setTolerance(1e-8);
        tabs.hjb->setLinearSolver(1);
        tabs.hjb->setViewRefreshTimeStep(10);
        tabs.hjb->setValueFunctionHJBFileName(directory.filePath("value.hjb"));
        tabs.hjb->setWriteValueFunctionHJBFile(0);
        tabs.hjb->resize(1300, 900);
        tabs.hjb->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.hjb.get()));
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
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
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
        EXPECT_NEAR(file.value(0, i + 21 * 7), std::exp(5e-4 * 200.0 * i), 1e-12);
    // The last slice is what the value-function surface shows.
    for (long long k = 0; k < 21 * 21; ++k)
        ASSERT_DOUBLE_EQ(file.value(48, k), (*surface("HJBValueFunctionSurface")->dataZ())[k]) << k;
}

TEST_F(HJBRun, PolicyIterationRunsMoreThanOnePass)
{
    // One pass per step and up to ten passes give different value functions
    // only when some step took a second pass.
    tabs.hjb->setNumberOfPolicyIterations(1);
    ASSERT_TRUE(run(&velorinComposerTab::onHJBClicked).isEmpty());
    velorinValueFunctionFile onePass;
    ASSERT_TRUE(onePass.readHeader(tabs.hjb->valueFunctionHJBFileName()));
    std::vector<double> single;
    for (long long k = 0; k < 21 * 21; ++k)
        single.push_back(onePass.value(onePass.numberOfSlices() - 1, k));

    tabs.hjb->setValueFunctionHJBFileName(directory.filePath("tenPasses.hjb"));
    tabs.hjb->setNumberOfPolicyIterations(10);
    ASSERT_TRUE(run(&velorinComposerTab::onHJBClicked).isEmpty());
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

TEST_F(HJBRun, IndifferencePriceAndIsolinesFromTheValueFunction)
{
    ASSERT_TRUE(run(&velorinComposerTab::onHJBClicked).isEmpty());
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
