#include "MarketTestSupport.h"

#include "velorinAbstractSimulateSpot.h"

#include "RandomStuff.h"
#include "Spot.h"
#include "SpotFactory.h"

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new MarketPluginEnvironment);

class SimulateSpotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        process = createProcess<velorinAbstractSimulateSpot>("velorinSimulateSpot");
        ASSERT_TRUE(process);
        process->setSpot(spot.get());
        process->setReferencePeriod(&period);
        process->setInitialSpotPrice(initialPrice);
    }

    // Exponential OU: X = ln(S / 40), dX = 0.8 (-0.2 - X) dt + 0.5 dW.
    std::unique_ptr<Spot> spot{SpotFactory::spotCreate(Spot::OU, 0.5, -0.2, 0.8, 40.0, 0.0, 0.0, 0.0)};
    velorinReferencePeriod period;
    const double initialPrice = 60.0;
    std::unique_ptr<velorinAbstractSimulateSpot> process;
};

TEST_F(SimulateSpotTest, RegisteredUnderItsInterface)
{
    EXPECT_EQ(process->identifier(), "velorinSimulateSpot");
    EXPECT_TRUE(jnxAbstractProcessFactory::instance()
                    ->implementations("velorinAbstractSimulateSpot")
                    .contains("velorinSimulateSpot"));
    EXPECT_EQ(process->time(), nullptr);
}

TEST_F(SimulateSpotTest, TimeAxisStartsAtThePeriodInSecondsWithTheInitialPrice)
{
    setPeriod(period, 10.5, "Day");
    process->setSimulationTimeStep(0.5);
    ASSERT_EQ(process->update(), 0);
    const QVector<double> &time = *process->time();
    const QVector<double> &price = *process->price();
    ASSERT_EQ(time.size(), 22); // 10.5 / 0.5 = 21 steps
    ASSERT_EQ(price.size(), 22);
    EXPECT_EQ(price[0], initialPrice);
    EXPECT_DOUBLE_EQ(time[0], 3600.0 * period.timeMinimum());
    for (int i = 1; i < time.size(); ++i) {
        EXPECT_NEAR(time[i] - time[i - 1], 1800.0, 1e-3);
        EXPECT_GT(price[i], 0.0);
    }

    // A partial last step is dropped; a later run refills the same vectors.
    QVector<double> *const timeAddress = process->time();
    setPeriod(period, 2.5, "Day");
    process->setSimulationTimeStep(1.0);
    ASSERT_EQ(process->update(), 0);
    EXPECT_EQ(process->time(), timeAddress);
    EXPECT_EQ(process->time()->size(), 3);
    EXPECT_EQ(process->price()->size(), 3);

    // A period shorter than one step: the initial point only.
    setPeriod(period, 0.5, "Day");
    ASSERT_EQ(process->update(), 0);
    ASSERT_EQ(process->price()->size(), 1);
    EXPECT_EQ(process->price()->at(0), initialPrice);
}

// The step in hours is handed to the model in the period's unit: over two
// days of hourly steps, the log price has the exact law of the OU process at
// T = 2 days whatever the unit the time is counted in.
TEST_F(SimulateSpotTest, LogPriceMatchesTheClosedFormOfTheModel)
{
    const struct
    {
        const char *unit;
        double hours;
        double step;
        double T; // in the model's unit
    } cases[] = {{"Day", 48.0, 1.0, 2.0},
                 {"Hour", 3.0, 0.25, 3.0},
                 {"Week", 24.0 * 7.0 * 2.0, 6.0, 2.0 * 168.0 * 52.177457 / 8760.0}};
    const double kappa = 0.8, mu = -0.2, sigma = 0.5;
    const double x0 = std::log(initialPrice / 40.0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        setPeriod(period, c.hours, c.unit);
        process->setSimulationTimeStep(c.step);
        randomStuff::set_seed(12345);
        const int paths = 4000;
        std::vector<double> x(paths);
        for (int r = 0; r < paths; ++r) {
            ASSERT_EQ(process->update(), 0);
            x[size_t(r)] = std::log(process->price()->last() / 40.0);
        }
        double mean = 0.0, variance = 0.0, fourth = 0.0;
        for (double v : x)
            mean += v / paths;
        for (double v : x) {
            variance += (v - mean) * (v - mean) / (paths - 1);
            fourth += std::pow(v - mean, 4) / paths;
        }
        const double expectedMean = mu + std::exp(-kappa * c.T) * (x0 - mu);
        const double expectedVariance = sigma * sigma * (1.0 - std::exp(-2.0 * kappa * c.T)) / (2.0 * kappa);
        EXPECT_NEAR(mean, expectedMean, 4.0 * std::sqrt(expectedVariance / paths));
        EXPECT_NEAR(variance, expectedVariance, 4.0 * std::sqrt((fourth - variance * variance) / paths));
    }
}

// A pool retires its idle threads: a run after a pause lands on a new one.
// Runs on new threads, and a second run on one of them, draw paths of their
// own, never the path of an earlier run.
TEST_F(SimulateSpotTest, RunsOnNewThreadsDrawPathsOfTheirOwn)
{
    setPeriod(period, 48.0, "Hour");
    process->setSimulationTimeStep(1.0);
    std::vector<QVector<double>> paths;
    auto run = [&] {
        ASSERT_EQ(process->update(), 0);
        paths.push_back(*process->price());
    };
    for (int thread = 0; thread < 3; ++thread)
        std::thread(run).join();
    std::thread([&] {
        run();
        run();
    }).join();
    ASSERT_EQ(paths.size(), 5u);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_EQ(paths[i].size(), 49);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(paths[i], paths[j]) << "runs " << j << " and " << i;
    }
}

TEST_F(SimulateSpotTest, RefusesAPeriodOrStepItCannotSimulate)
{
    const struct
    {
        double hours;
        double step;
    } cases[] = {
        {-24.0, 1.0}, {24.0, 0.0}, {24.0, -1.0}, {24.0, std::numeric_limits<double>::quiet_NaN()}, {24.0, 1e-12}};
    setPeriod(period, 24.0, "Hour");
    ASSERT_EQ(process->update(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        setPeriod(period, c.hours, "Hour");
        process->setSimulationTimeStep(c.step);
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        EXPECT_TRUE(process->time()->isEmpty());
        EXPECT_TRUE(process->price()->isEmpty());
        EXPECT_TRUE(capture.contains("velorinSimulateSpot:"));
    }

    process->setSpot(nullptr);
    MessageCapture capture;
    EXPECT_EQ(process->update(), 1);
    EXPECT_TRUE(capture.contains("Inputs not specified"));
}

// The path and its results are reserved from the run's memory budget before
// any is drawn: a year in steps of 10^-4 h (2.1 GB) is refused at once,
// naming the process, the bytes and the bound; a year in hours runs.
TEST_F(SimulateSpotTest, APathBeyondTheRunsBudgetIsRefusedBeforeItIsDrawn)
{
    setPeriod(period, 8760.0, "Hour");
    process->setSimulationTimeStep(1e-4);
    {
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        EXPECT_TRUE(process->time()->isEmpty());
        EXPECT_TRUE(process->price()->isEmpty());
        EXPECT_TRUE(capture.contains("The path of velorinSimulateSpot node would need 21024000"))
            << capture.messages().join('\n').toStdString();
        EXPECT_TRUE(capture.contains("more than the 1073741824 bytes (1024.0 MB) a run may hold in all"));
    }
    process->setSimulationTimeStep(1.0);
    ASSERT_EQ(process->update(), 0);
    EXPECT_EQ(process->price()->size(), 8761);
}

// A stop asked for from another thread while a path of three centuries in
// hours is drawn ends the run with neither times nor prices.
TEST_F(SimulateSpotTest, AStopWithinALongPathEndsTheRunWithNothing)
{
    setPeriod(period, 300.0 * 365.0 * 24.0, "Hour");
    process->setSimulationTimeStep(1.0);
    auto run = std::async(std::launch::async, [this] { return process->update(); });
    process->requestStop();
    ASSERT_EQ(run.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    EXPECT_EQ(run.get(), 1);
    EXPECT_TRUE(process->time()->isEmpty());
    EXPECT_TRUE(process->price()->isEmpty());
    process->clearStopRequest();
}

TEST_F(SimulateSpotTest, CopyStartsWithTheDefaults)
{
    setPeriod(period, 24.0, "Hour");
    ASSERT_EQ(process->update(), 0);
    std::unique_ptr<velorinAbstractSimulateSpot> copy(static_cast<velorinAbstractSimulateSpot *>(process->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->identifier(), "velorinSimulateSpot");
    EXPECT_EQ(copy->time(), nullptr);
    MessageCapture capture;
    EXPECT_EQ(copy->update(), 1); // no model, no period
}

} // namespace
