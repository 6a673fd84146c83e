#include "MarketTestSupport.h"

#include "velorinAbstractPDF.h"
#include "velorinData.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "PowerPlant.h"
#include "RandomStuff.h"
#include "Spot.h"
#include "SpotFactory.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <chrono>
#include <cmath>
#include <future>

namespace {

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new MarketPluginEnvironment);

const double kappa = 0.8, mu = -0.2, scale = 40.0, initialPrice = 60.0;

// Plant A (capacity 10, cost 0, emission 0.5) always runs at these prices,
// even taxed (tax 30 above an allocation of 4 raises its cost to 15); plant
// B (5, 1000, 1) never runs. OTC sale of 2 at 50, initial wealth 100,
// initial emission 1, elasticity 0.01. Spot: exponential OU on scale 40.
class PDFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.setEmission(&emission);
        data.setWealth(&wealth);
        data.setControl(&control);
        data.setUtility(&utility);
        data.setTax(&tax);
        data.setPowerArray(&powerArray);
        process = createProcess<velorinAbstractPDF>("velorinPDF");
        ASSERT_TRUE(process);
        process->setData(&data);
        process->setInitialSpotPrice(initialPrice);
    }

    // The process copies the period's values when it is set.
    void usePeriod(double hours, const QString &unit)
    {
        setPeriod(period, hours, unit);
        process->setReferencePeriod(&period);
    }

    void useSpot(double volatility)
    {
        spot.reset(SpotFactory::spotCreate(Spot::OU, volatility, mu, kappa, scale, 0.0, 0.0, 0.0));
        data.setSpot(spot.get());
    }

    // The six densities as (x, y) pairs, in the getters' order.
    std::vector<std::pair<QVector<double> *, QVector<double> *>> densities() const
    {
        return {{process->spotX(), process->spotY()},
                {process->totalEmissionX(), process->totalEmissionY()},
                {process->totalProductionX(), process->totalProductionY()},
                {process->wealthX(), process->wealthY()},
                {process->utilityX(), process->utilityY()},
                {process->penalityX(), process->penalityY()}};
    }

    // Two points per bin (left and right edge), the same height at both,
    // adjacent bins, and an area of 1.
    static void expectDensity(const QVector<double> &x, const QVector<double> &y, int bins)
    {
        ASSERT_EQ(x.size(), 2 * bins);
        ASSERT_EQ(y.size(), 2 * bins);
        double area = 0.0;
        for (int k = 0; k < bins; ++k) {
            EXPECT_EQ(y[2 * k], y[2 * k + 1]);
            EXPECT_GE(y[2 * k], 0.0);
            EXPECT_GT(x[2 * k + 1], x[2 * k]);
            if (k > 0) {
                EXPECT_NEAR(x[2 * k], x[2 * k - 1], 1e-9 * (1.0 + std::fabs(x[2 * k])));
            }
            area += y[2 * k] * (x[2 * k + 1] - x[2 * k]);
        }
        EXPECT_NEAR(area, 1.0, 1e-9);
    }

    std::vector<PowerPlant> plants{PowerPlant(10.0, 0.0, 0.5, "A"), PowerPlant(5.0, 1000.0, 1.0, "B")};
    PowerArray powerArray{&plants};
    Tax tax{4.0, 30.0};
    Utility utility{0.01};
    Emission emission{&powerArray, 1.0};
    Wealth wealth{&powerArray, 2.0, 50.0, 100.0};
    Control control{&powerArray, &utility, &tax};
    std::unique_ptr<Spot> spot;
    velorinData data;
    velorinReferencePeriod period;
    std::unique_ptr<velorinAbstractPDF> process;
};

TEST_F(PDFTest, RegisteredUnderItsInterface)
{
    EXPECT_EQ(process->identifier(), "velorinPDF");
    EXPECT_TRUE(jnxAbstractProcessFactory::instance()->implementations("velorinAbstractPDF").contains("velorinPDF"));
    EXPECT_EQ(process->spotX(), nullptr);
}

// Two days of hourly steps in a period counted in days: the spot is drawn
// with steps of 1/24 day, so its density has the mean of the model at 2 days.
TEST_F(PDFTest, DensitiesHaveAreaOne)
{
    useSpot(0.5);
    usePeriod(48.0, "Day");
    process->setSimulationTimeStep(1.0);
    const struct
    {
        int bins, paths, preStep;
    } cases[] = {{10, 4000, 200}, {7, 100, 100}, {2, 50, 80}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bins);
        randomStuff::set_seed(7);
        process->setNumberOfBins(c.bins);
        process->setNumberOfMonteCarloSimulations(c.paths);
        process->setNumberOfMonteCarloSimulationsPreStep(c.preStep);
        ASSERT_EQ(process->update(), 0);
        for (const auto &density : densities())
            expectDensity(*density.first, *density.second, c.bins);
        EXPECT_EQ(process->powerPlantsTotalEmission(), nullptr);
    }

    // Mean of the spot density of the first case against E[S_T] of the model.
    randomStuff::set_seed(7);
    process->setNumberOfBins(20);
    process->setNumberOfMonteCarloSimulations(4000);
    process->setNumberOfMonteCarloSimulationsPreStep(200);
    ASSERT_EQ(process->update(), 0);
    const QVector<double> &x = *process->spotX();
    const QVector<double> &y = *process->spotY();
    double mean = 0.0;
    for (int k = 0; k < 20; ++k)
        mean += y[2 * k] * (x[2 * k + 1] - x[2 * k]) * (x[2 * k] + x[2 * k + 1]) / 2.0;
    const double T = 2.0;
    const double m = mu + std::exp(-kappa * T) * (std::log(initialPrice / scale) - mu);
    const double v = 0.25 * (1.0 - std::exp(-2.0 * kappa * T)) / (2.0 * kappa);
    const double expected = scale * std::exp(m + v / 2.0);
    const double sd = expected * std::sqrt(std::exp(v) - 1.0);
    EXPECT_NEAR(mean, expected, 4.0 * sd / std::sqrt(4000.0) + (x[1] - x[0]) / 2.0);
}

// Without volatility every path is the same: each density is a spike of area
// 1 centred on the value computed along the deterministic price path.
TEST_F(PDFTest, DeterministicSpotCollapsesEverySeries)
{
    useSpot(0.0);
    const struct
    {
        double hours, step;
        const char *unit;
        int bins;
    } cases[] = {{48.0, 1.0, "Day", 10}, {36.0, 0.5, "Week", 3}, {6.0, 1.0, "Hour", 2}, {0.5, 1.0, "Day", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        usePeriod(c.hours, c.unit);
        process->setSimulationTimeStep(c.step);
        process->setNumberOfBins(c.bins);
        process->setNumberOfMonteCarloSimulations(30);
        process->setNumberOfMonteCarloSimulationsPreStep(10);
        ASSERT_EQ(process->update(), 0);

        const int n = int(c.hours / c.step);
        const double h = c.step * period.scaleHour();
        const double x0 = std::log(initialPrice / scale);
        double w = 100.0, s = initialPrice;
        for (int j = 0; j < n; ++j) {
            s = scale * std::exp(mu + std::exp(-kappa * h * j) * (x0 - mu));
            w += c.step * (10.0 * s + 2.0 * (50.0 - s));
        }
        const double finalSpot = scale * std::exp(mu + std::exp(-kappa * h * n) * (x0 - mu));
        const double e = 1.0 + n * c.step * 5.0;
        const double penalty = e >= 4.0 ? 30.0 * (e - 4.0) : 0.0;
        const double expected[] = {finalSpot, e, n * c.step * 10.0, w, (1.0 - std::exp(-0.01 * (w - penalty))) / 0.01,
                                   penalty};

        const auto series = densities();
        for (size_t k = 0; k < series.size(); ++k) {
            SCOPED_TRACE(k);
            const QVector<double> &x = *series[k].first;
            const QVector<double> &y = *series[k].second;
            expectDensity(x, y, c.bins);
            EXPECT_NEAR((x.first() + x.last()) / 2.0, expected[k], 1e-9 * (1.0 + std::fabs(expected[k])));
            // Height 30 (the number of paths), the outer bins empty when
            // there are more than two.
            for (int b = 0; b < c.bins; ++b)
                EXPECT_EQ(y[2 * b], c.bins > 2 && (b == 0 || b == c.bins - 1) ? 0.0 : 30.0);
        }
    }
}

// The pre-step's paths fix each range; a later path falls outside the range
// of P exchangeable draws of a continuous law with probability 2 / (P + 1).
// The spot's counts, over many draw sequences, follow that law; without
// volatility, every path the same, no series has one outside, nor has a run
// of the pre-step alone; the densities keep area 1 over the paths they count.
TEST_F(PDFTest, CountsThePathsOutsideEachRange)
{
    useSpot(0.5);
    usePeriod(48.0, "Day");
    process->setSimulationTimeStep(1.0);
    process->setNumberOfBins(5);
    const int preStep = 4;
    const int paths = 204;
    process->setNumberOfMonteCarloSimulations(paths);
    process->setNumberOfMonteCarloSimulationsPreStep(preStep);
    const int runs = 100;
    double spotShare = 0.0;
    for (int run = 0; run < runs; ++run) {
        ASSERT_EQ(process->update(), 0);
        EXPECT_EQ(process->numberOfPathsDrawn(), paths);
        const QVector<double> *outside = process->pathsOutsideRange();
        ASSERT_TRUE(outside);
        ASSERT_EQ(outside->size(), 6);
        for (double count : *outside) {
            EXPECT_GE(count, 0.0);
            EXPECT_LE(count, paths - preStep);
        }
        spotShare += outside->at(0) / (paths - preStep) / runs;
        for (const auto &density : densities())
            expectDensity(*density.first, *density.second, 5);
    }
    // Each run's share has a standard deviation of about 0.2: 0.1 is five
    // standard deviations of the mean of 100.
    EXPECT_NEAR(spotShare, 2.0 / (preStep + 1), 0.1);

    process->setNumberOfMonteCarloSimulations(50);
    process->setNumberOfMonteCarloSimulationsPreStep(80);
    ASSERT_EQ(process->update(), 0);
    EXPECT_EQ(process->numberOfPathsDrawn(), 80);
    EXPECT_EQ(*process->pathsOutsideRange(), QVector<double>(6, 0.0));

    useSpot(0.0);
    process->setNumberOfMonteCarloSimulations(paths);
    process->setNumberOfMonteCarloSimulationsPreStep(preStep);
    ASSERT_EQ(process->update(), 0);
    EXPECT_EQ(*process->pathsOutsideRange(), QVector<double>(6, 0.0));
}

TEST_F(PDFTest, RefusesInputsItCannotUse)
{
    useSpot(0.5);
    usePeriod(24.0, "Hour");
    ASSERT_EQ(process->update(), 0);
    const struct
    {
        const char *what;
        int bins, paths, preStep;
        double step, hours;
    } cases[] = {{"no bin", 0, 100, 10, 1.0, 24.0},
                 {"no path", 10, 0, 10, 1.0, 24.0},
                 {"no pre-step path", 10, 100, 0, 1.0, 24.0},
                 {"zero step", 10, 100, 10, 0.0, 24.0},
                 {"period reversed", 10, 100, 10, 1.0, -24.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        process->setNumberOfBins(c.bins);
        process->setNumberOfMonteCarloSimulations(c.paths);
        process->setNumberOfMonteCarloSimulationsPreStep(c.preStep);
        process->setSimulationTimeStep(c.step);
        usePeriod(c.hours, "Hour");
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        for (const auto &density : densities()) {
            EXPECT_TRUE(density.first->isEmpty());
            EXPECT_TRUE(density.second->isEmpty());
        }
        EXPECT_TRUE(capture.contains("velorinPDF:"));
    }
}

// A stop asked for from another thread while the paths of a long period
// are drawn, in the pre-step or after it, ends the run without densities.
TEST_F(PDFTest, AStopEndsTheRunWithoutDensities)
{
    useSpot(0.5);
    // A century hourly: each path takes a while.
    usePeriod(100.0 * 365.0 * 24.0, "Hour");
    process->setSimulationTimeStep(1.0);
    process->setNumberOfBins(10);
    process->setNumberOfMonteCarloSimulations(1000000000);
    for (const int preStep : {1000000, 2}) {
        SCOPED_TRACE(preStep);
        process->setNumberOfMonteCarloSimulationsPreStep(preStep);
        process->clearStopRequest();
        auto run = std::async(std::launch::async, [this] { return process->update(); });
        process->requestStop();
        ASSERT_EQ(run.wait_for(std::chrono::minutes(2)), std::future_status::ready);
        EXPECT_EQ(run.get(), 1);
        for (const auto &density : densities()) {
            EXPECT_TRUE(density.first->isEmpty());
            EXPECT_TRUE(density.second->isEmpty());
        }
    }
    process->clearStopRequest();
}

// The bins, paths and densities are reserved from the run's memory budget
// before any is built: 10^8 bins, and 2^30 (whose points, twice the bins,
// pass an int), are refused naming the process, the bytes and the bound.
TEST_F(PDFTest, BinsBeyondTheRunsBudgetAreRefusedBeforeAnyIsBuilt)
{
    useSpot(0.5);
    usePeriod(24.0, "Hour");
    process->setNumberOfMonteCarloSimulations(100);
    process->setNumberOfMonteCarloSimulationsPreStep(10);
    for (int bins : {100000000, 1 << 30}) {
        SCOPED_TRACE(bins);
        process->setNumberOfBins(bins);
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        for (const auto &density : densities()) {
            EXPECT_TRUE(density.first->isEmpty());
            EXPECT_TRUE(density.second->isEmpty());
        }
        EXPECT_TRUE(capture.contains("The bins, paths and densities of velorinPDF node would need"))
            << capture.messages().join('\n').toStdString();
        EXPECT_TRUE(capture.contains("more than the 1073741824 bytes (1024.0 MB) a run may hold in all"));
    }
    process->setNumberOfBins(10);
    ASSERT_EQ(process->update(), 0);
    for (const auto &density : densities())
        expectDensity(*density.first, *density.second, 10);
}

} // namespace
