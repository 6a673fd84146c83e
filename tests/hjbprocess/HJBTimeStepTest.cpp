#include "HJBProcessSupport.h"

#include <velorinHJBAbstractTimeStepCalculation.h>
#include <velorinReferencePeriod.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <limits>
#include <string>

namespace {

const QString timeStep = QStringLiteral("velorinHJB2DTimeStepCalculation");

struct TimeStepCase
{
    const char *name;
    bool setAll; // false: only the reference period is set (defaults)
    double theta, cfl, dtUser;
    qlonglong cap;
    const char *endDate, *startHour, *endHour; // start date Sat Jan 1 2000
    // spot OU drift -kappa s (mu = 0) and diffusion sigma^2 / 2; grid
    // e in [0, 1] (dx = 0.5), s in [sMin, 3] with three points.
    double kappa, sigma;
    bool plant; // capacity 2, cost 1, emission 1.5
    double otcProduction, elasticity, sMin;
    double expectedDt;
    qlonglong expectedN;
};

const TimeStepCase cases[] = {
    {"defaults over 48 hours", false, 0, 1, 1, 0, "Mon Jan 3 2000", "00:00:00", "00:00:00", 0, 0, false, 0, 1e-5, 1, 1.0, 48},
    {"theta 0, half-hour step", true, 0, 1, 0.5, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 0, false, 0, 1e-5, 1, 0.5, 20},
    // 168 / 0.7 rounds to just above 240: still 240 steps
    {"theta 0, step dividing the period", true, 0, 1, 0.7, 0, "Sat Jan 8 2000", "00:00:00", "00:00:00", 0, 0, false, 0, 1e-5, 1, 0.7, 240},
    // 10 / 3: four steps of 2.5 hours end on the period's end
    {"theta 0, partial step spread over the steps", true, 0, 1, 3, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 0, false, 0, 1e-5, 1, 2.5, 4},
    // lambda = 2 D / dy^2 = 4: dt = 1 / (0.5 * 4)
    {"CFL bound below the user step", true, 0.5, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 2, false, 0, 1e-5, 1, 0.5, 20},
    {"user step below the CFL bound", true, 0.5, 1, 0.25, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 2, false, 0, 1e-5, 1, 0.25, 40},
    {"cap equal to n", true, 0, 1, 1, 48, "Mon Jan 3 2000", "00:00:00", "00:00:00", 0, 0, false, 0, 1e-5, 1, 1.0, 48},
    {"cap 0 is no cap", true, 0, 1, 1, 0, "Mon Jan 3 2000", "00:00:00", "00:00:00", 0, 0, false, 0, 1e-5, 1, 1.0, 48},
    {"negative cap is no cap", true, 0, 1, 1, -3, "Mon Jan 3 2000", "00:00:00", "00:00:00", 0, 0, false, 0, 1e-5, 1, 1.0, 48},
    {"period ending before it starts", true, 0, 1, 1, 0, "Sat Jan 1 2000", "01:30:00", "00:00:00", 0, 0, false, 0, 1e-5, 1, 1.0, 0},
    // drift -3 at s = 3 enters as |b| / dy = 3: dt <= 1 / 1.5, 10.25 h in 16 steps
    {"negative drift bounds by its magnitude", true, 0.5, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:15:00", 1, 0, false, 0, 1e-5, 1, 10.25 / 16, 16},
    {"zero rate keeps the user step", true, 0.5, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 0, false, 0, 1e-5, 1, 1.0, 10},
    {"negative theta keeps the user step", true, -0.5, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 2, false, 0, 1e-5, 1, 1.0, 10},
    // A contract paid 0 for 1 MWh/h: gamma w = 1 * (0 - s), a growth G = 3
    // at s = 3 that no diagonal's magnitude takes; the implicit part holds
    // it with (1 - theta) dt G = 1/2, theta 0.5: dt = 1/3
    {"negative wealth rate bounds the implicit part", true, 0.5, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 0, false, 1, 1.0, 1, 1.0 / 3, 30},
    // the same growth with theta 0: dt = 1/6
    {"negative wealth rate bounds the implicit scheme", true, 0, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 0, false, 1, 1.0, 1, 1.0 / 6, 60},
    // theta 1 has no implicit part to hold it
    {"negative wealth rate and no implicit part", true, 1, 1, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:00:00", 0, 0, false, 1, 1.0, 1, 1.0, 10},
    // dy = 0.5: 2 * 0.5 / 0.25 = 4; E / dx = 3 / 0.5 = 6; gamma w = 0.25 * 2 * (3 - 1) = 1:
    // dt <= 0.5 / 11, 10.25 h in 226 steps
    {"all four terms", true, 1, 0.5, 1, 0, "Sat Jan 1 2000", "00:00:00", "10:15:00", 0, 1, true, 0, 0.25, 2, 10.25 / 226, 226},
};

// Gives the process the market's spot, power array, emission and wealth and the grid.
void setModels(velorinHJBAbstractTimeStepCalculation &process, Market &market, const velorinStructuredGrid *grid)
{
    process.setSpot(&market.spot);
    process.setPowerArray(&market.powerArray);
    process.setEmission(&market.emission);
    process.setWealth(&market.wealth);
    process.setStructuredGrid(grid);
}

// The time-step process over the 10 hours of 1 January 2000 held by period,
// for the market on grid; null when the plug-in gives none.
std::unique_ptr<velorinHJBAbstractTimeStepCalculation> tenHoursProcess(Market &market,
                                                                       const velorinStructuredGrid *grid,
                                                                       velorinReferencePeriod &period)
{
    period.setStartDate("Sat Jan 1 2000");
    period.setStartHour("00:00:00");
    period.setEndDate("Sat Jan 1 2000");
    period.setEndHour("10:00:00");
    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process =
        createProcess<velorinHJBAbstractTimeStepCalculation>(timeStep);
    if (process) {
        setModels(*process, market, grid);
        process->setReferencePeriod(&period);
    }
    return process;
}

void PrintTo(const TimeStepCase &c, std::ostream *os)
{
    *os << c.name;
}

class TimeStep : public ::testing::TestWithParam<TimeStepCase>
{
};

TEST_P(TimeStep, StepAndNumberOfSteps)
{
    const TimeStepCase &c = GetParam();
    velorinReferencePeriod period;
    period.setStartDate("Sat Jan 1 2000");
    period.setStartHour(c.startHour);
    period.setEndDate(c.endDate);
    period.setEndHour(c.endHour);

    MarketSettings settings;
    settings.kappa = c.kappa;
    settings.sigma = c.sigma;
    settings.plant = c.plant;
    settings.cost = 1.0;
    settings.otcProduction = c.otcProduction;
    Market market(settings);
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, 0.0, 1.0, 3, c.sMin, 3.0);

    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process =
        createProcess<velorinHJBAbstractTimeStepCalculation>(timeStep);
    ASSERT_TRUE(process);
    process->setReferencePeriod(&period);
    if (c.setAll) {
        setModels(*process, market, grid.get());
        process->setTimeStepUser(c.dtUser);
        process->setMaximumNumberOfTimeSteps(c.cap);
        process->setTheta(c.theta);
        process->setCFL(c.cfl);
        process->setElasticityOfTheUtilityFunction(c.elasticity);
    }
    EXPECT_EQ(process->update(), 0);
    EXPECT_NEAR(process->timeStepRun(), c.expectedDt, 1e-12);
    EXPECT_EQ(process->numberOfTimeSteps(), c.expectedN);
}

INSTANTIATE_TEST_SUITE_P(HJBTimeStep, TimeStep, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<TimeStepCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(HJBTimeStep, ExplicitBoundLeavesTheModelsAtTheUpperSpotWithFullCapacity)
{
    MarketSettings settings;
    settings.plant = true;
    settings.cost = 1.0;
    Market market(settings);
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, 0.0, 1.0, 4, 1.0, 7.0);
    velorinReferencePeriod period;
    period.setStartDate("Sat Jan 1 2000");
    period.setEndDate("Sun Jan 2 2000");

    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process =
        createProcess<velorinHJBAbstractTimeStepCalculation>(timeStep);
    ASSERT_TRUE(process);
    setModels(*process, market, grid.get());
    process->setReferencePeriod(&period);
    process->setTheta(0.5);
    EXPECT_EQ(process->update(), 0);

    EXPECT_EQ(market.spot.get_state(), std::vector<double>{7.0});
    EXPECT_DOUBLE_EQ(market.emission.totalEmission(), 2.0 * 1.5);
    EXPECT_DOUBLE_EQ(market.wealth.drift(), 2.0 * (7.0 - 1.0));
}

// theta 0.5 and lambda = 4 over 10 hours: at CFL 1, 20 steps of 0.5 hours.
class TenHours : public ::testing::Test
{
protected:
    TenHours() : market(settings()), grid(makeGrid(3, 0.0, 1.0, 3, 1.0, 3.0)) {}

    static MarketSettings settings()
    {
        MarketSettings s;
        s.sigma = 2.0;
        return s;
    }

    void SetUp() override
    {
        process = tenHoursProcess(market, grid.get(), period);
        ASSERT_TRUE(process);
        process->setTheta(0.5);
        process->setCFL(1.0);
        ASSERT_EQ(process->update(), 0);
        ASSERT_EQ(process->numberOfTimeSteps(), 20);
    }

    Market market;
    std::unique_ptr<velorinStructuredGrid> grid;
    velorinReferencePeriod period;
    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process;
};

TEST_F(TenHours, StepsBeyondTheCapAreRefusedWithBothFigures)
{
    process->setMaximumNumberOfTimeSteps(20);
    ASSERT_EQ(process->update(), 0);
    ASSERT_EQ(process->numberOfTimeSteps(), 20);

    // Ten steps of the user's hour would stop at half the period: no step.
    process->setMaximumNumberOfTimeSteps(10);
    MessageCapture capture;
    EXPECT_EQ(process->update(), 1);
    ASSERT_EQ(capture.messages().size(), 1);
    const QString message = capture.messages().first();
    EXPECT_TRUE(message.contains("10 hours") && message.contains("20 time steps") && message.contains("0.5 hours")
                && message.contains("maximum number of time steps 10"))
        << message.toStdString();
    EXPECT_EQ(process->numberOfTimeSteps(), 0);
}

// A contract paid 0 for 1 MWh/h makes the value grow by gamma s = 3 an hour
// at s = 3, which holds the step to 1/3 hour at theta 0.5: a cap of 10 steps
// over 10 hours is refused naming that growth, where it is reached and the
// step that holds it, and the time error 30 such steps leave in ln V,
// 30 (ln 3 - 1) = 2.96, with the 216 steps that keep it within 5 % (the
// fewest n with n (ln((1 + 15 / n) / (1 - 15 / n)) - 30 / n) <= ln 1.05).
// A count refused for another bound does not name it.
TEST(HJBTimeStep, ACountRefusedWhileAContractsGrowthHoldsTheStepNamesIt)
{
    MarketSettings settings;
    settings.otcProduction = 1.0;
    Market market(settings);
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, 0.0, 1.0, 3, 1.0, 3.0);
    velorinReferencePeriod period;
    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process = tenHoursProcess(market, grid.get(), period);
    ASSERT_TRUE(process);
    process->setTheta(0.5);
    process->setElasticityOfTheUtilityFunction(1.0);
    process->setMaximumNumberOfTimeSteps(10);
    MessageCapture capture;
    EXPECT_EQ(process->update(), 1);
    ASSERT_EQ(capture.messages().size(), 1);
    const QString message = capture.messages().first();
    EXPECT_TRUE(message.contains("30 time steps of 0.333333 hours") && message.contains("OTC contract, 1 MWh/h at 0")
                && message.contains("spot price 3") && message.contains("grow by 3 per hour")
                && message.contains("up to 0.333333 hours") && message.contains("by up to 2.96 in the logarithm")
                && message.contains("216 time steps would keep it within 5 %"))
        << message.toStdString();

    // Without the contract, the user's hour over 10 hours: 10 steps.
    market.wealth.setOtcProduction(0.0);
    EXPECT_EQ(process->update(), 0);
    EXPECT_EQ(process->numberOfTimeSteps(), 10);
    process->setMaximumNumberOfTimeSteps(5);
    MessageCapture other;
    EXPECT_EQ(process->update(), 1);
    ASSERT_EQ(other.messages().size(), 1);
    EXPECT_FALSE(other.messages().first().contains("OTC")) << other.messages().first().toStdString();
}

// A count refused while a contract's growth of 3 an hour sets the step
// tells the error it would leave in ln V over 10 hours with the steps that
// keep it within 5 % (the fewest n with |n ln((1 + theta g) / (1 - (1 -
// theta) g)) - n g| <= ln 1.05, g = 30 / n): at theta 0, 60 steps of 1/6
// hour, 60 (ln 2 - 1/2) = 11.6, and 9244 steps; at theta 0.5, 30 steps,
// 2.96, and 216. A run it takes says nothing: its error is measured after
// it (the cases of 20000 steps, within it, and of no contract are runs
// alone).
TEST(HJBTimeStep, ARefusedCountTellsAContractsTimeErrorWithTheStepsThatKeepItWithinTheBound)
{
    MarketSettings settings;
    settings.otcProduction = 1.0;
    Market market(settings);
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, 0.0, 1.0, 3, 1.0, 3.0);
    velorinReferencePeriod period;
    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process = tenHoursProcess(market, grid.get(), period);
    ASSERT_TRUE(process);
    process->setElasticityOfTheUtilityFunction(1.0);
    struct Case
    {
        double theta, step;
        bool contract;
        long long steps;
        const char *error, *within; // none when the run is silent
    };
    const Case cases[] = {
        {0.0, 1.0, true, 60, "by up to 11.6 in the logarithm", "9244 time steps would keep it within 5 %"},
        {0.5, 1.0, true, 30, "by up to 2.96 in the logarithm", "216 time steps would keep it within 5 %"},
        {0.0, 10.0 / 20000, true, 20000, nullptr, nullptr},
        {0.0, 1.0, false, 10, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.theta) + ", step " + std::to_string(c.step));
        market.wealth.setOtcProduction(c.contract ? 1.0 : 0.0);
        process->setTheta(c.theta);
        process->setTimeStepUser(c.step);
        process->setMaximumNumberOfTimeSteps(0);
        {
            MessageCapture capture;
            EXPECT_EQ(process->update(), 0);
            EXPECT_EQ(process->numberOfTimeSteps(), c.steps);
            EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
        }
        if (!c.error)
            continue;
        process->setMaximumNumberOfTimeSteps(c.steps - 1);
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        ASSERT_EQ(capture.messages().size(), 1);
        const QString message = capture.messages().first();
        EXPECT_TRUE(message.contains(" Where no plant runs, the OTC contract makes the value function grow by up to "
                                     "3 per hour")
                    && message.contains(c.error) && message.contains(c.within))
            << message.toStdString();
    }
}

// The run counts its steps in 32 bits: a period that would take more is
// refused whatever the cap, with the figures; just under the bound is taken.
TEST_F(TenHours, StepsBeyondWhatARunCountsAreRefused)
{
    process->setTheta(0.0);
    process->setTimeStepUser(10.0 / 1e9);
    ASSERT_EQ(process->update(), 0);
    EXPECT_EQ(process->numberOfTimeSteps(), 1000000000);

    process->setTimeStepUser(10.0 / 3e9);
    MessageCapture capture;
    EXPECT_EQ(process->update(), 1);
    ASSERT_EQ(capture.messages().size(), 1);
    const QString message = capture.messages().first();
    EXPECT_TRUE(message.contains("10 hours") && message.contains("3000000000 time steps")
                && message.contains("more than the 2147483646 time steps a run can take"))
        << message.toStdString();
    EXPECT_EQ(process->numberOfTimeSteps(), 1000000000);
}

TEST(HJBTimeStep, InvalidInputsAreReportedAndKeepTheResults)
{
    velorinReferencePeriod period;
    period.setStartDate("Sat Jan 1 2000");
    period.setEndDate("Sun Jan 2 2000");

    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process =
        createProcess<velorinHJBAbstractTimeStepCalculation>(timeStep);
    ASSERT_TRUE(process);
    process->setReferencePeriod(&period);
    ASSERT_EQ(process->update(), 0);
    ASSERT_EQ(process->numberOfTimeSteps(), 24);

    const double badSteps[] = {0.0, -1.0, std::numeric_limits<double>::infinity()};
    for (double step : badSteps) {
        SCOPED_TRACE(step);
        process->setTimeStepUser(step);
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        EXPECT_EQ(capture.messages().size(), 1);
        EXPECT_EQ(process->timeStepRun(), 1.0);
        EXPECT_EQ(process->numberOfTimeSteps(), 24);
    }

    // theta != 0 needs the models and the grid.
    process->setTimeStepUser(1.0);
    process->setTheta(0.5);
    MessageCapture capture;
    EXPECT_EQ(process->update(), 1);
    EXPECT_EQ(capture.messages().size(), 1);
}

TEST_F(TenHours, CFLNumberOutsideZeroToOneIsRefused)
{
    // No bound is dropped for the user's step: the step is refused.
    for (double cfl : {0.0, -0.5, 1.5, 5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(cfl);
        process->setCFL(cfl);
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        ASSERT_EQ(capture.messages().size(), 1);
        EXPECT_TRUE(capture.messages().first().contains("CFL number")) << capture.messages().first().toStdString();
        EXPECT_EQ(process->numberOfTimeSteps(), 20);
    }

    // The implicit scheme has no bound: the CFL number plays no part.
    process->setTheta(0.0);
    EXPECT_EQ(process->update(), 0);
    EXPECT_EQ(process->numberOfTimeSteps(), 10);
}

TEST(HJBTimeStep, CopyStartsFromTheDefaults)
{
    velorinReferencePeriod period;
    period.setStartDate("Sat Jan 1 2000");
    period.setEndDate("Sun Jan 2 2000");
    std::unique_ptr<velorinHJBAbstractTimeStepCalculation> process =
        createProcess<velorinHJBAbstractTimeStepCalculation>(timeStep);
    ASSERT_TRUE(process);
    process->setReferencePeriod(&period);
    process->setTimeStepUser(0.5);
    ASSERT_EQ(process->update(), 0);

    std::unique_ptr<jnxAbstractObject> copy(process->clone());
    ASSERT_TRUE(copy);
    auto *typed = dynamic_cast<velorinHJBAbstractTimeStepCalculation *>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->timeStepRun(), 0.0);
    EXPECT_EQ(typed->numberOfTimeSteps(), 0);
    typed->setReferencePeriod(&period);
    EXPECT_EQ(typed->update(), 0);
    EXPECT_EQ(typed->numberOfTimeSteps(), 24);
}

} // namespace
