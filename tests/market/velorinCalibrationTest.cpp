#include "MarketTestSupport.h"
#include "velorinOUFit.h"

#include "jnxContainerVector.h"
#include "velorinAbstractCalibration.h"

#include "Optimizer.h"
#include "OptimizerFactory.h"
#include "RandomStuff.h"
#include "Spot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new MarketPluginEnvironment);

const double kappa = 2.0, mu = 0.1, sigma = 0.5, scale = 40.0; // per day
const int hours = 20000;

std::unique_ptr<Spot> makeSpot(Spot::Model model, double k, double m, double s)
{
    std::unique_ptr<Spot> spot(new Spot(model));
    spot->set_mean_reversion(k);
    spot->set_mean(m);
    spot->set_volatility(s);
    spot->set_spot_scale(scale);
    return spot;
}

// The O-U-V-G bounds of the tests below: wide ones but for the mean
// reversion's upper bound and the volatility's two.
std::map<std::string, double> vgBounds(double maxMeanReversion, double minVolatility, double maxVolatility)
{
    return {{"minMeanReversion", 0.01},
            {"maxMeanReversion", maxMeanReversion},
            {"minMeanParameter", -5.0},
            {"maxMeanParameter", 5.0},
            {"minVolatility", minVolatility},
            {"maxVolatility", maxVolatility},
            {"minVgBrownianDriftCoefTheta", -50.0},
            {"maxVgBrownianDriftCoefTheta", 50.0},
            {"minVgGammaShapeKappa", 1e-3},
            {"maxVgGammaShapeKappa", 1e5},
            {"minVgAdditionalDriftM", -50.0},
            {"maxVgAdditionalDriftM", 50.0}};
}

// An hourly exponential-OU path from its scale, newest first as the
// calibration takes it; its newest price is at 23:00.
class CalibrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::unique_ptr<Spot> truth = makeSpot(Spot::OU, kappa, mu, sigma);
        randomStuff::set_seed(3);
        std::vector<double> path(hours, scale);
        truth->simulate_path(1.0 / 24.0, path);
        std::reverse(path.begin(), path.end());
        for (double p : path)
            prices.append(p);

        optimizer.reset(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 0.0, 120, 0.5, 0));
        process = createProcess<velorinAbstractCalibration>("velorinCalibration");
        ASSERT_TRUE(process);
        process->setSpot(start.get());
        process->setSpotData(&prices);
        process->setSpotParametersBoundaries(&bounds);
        process->setOptimizer(optimizer.get());
        process->setSpotScaleType(0); // the oldest price: the model's scale
        process->setUnitOfTime("Day");
    }

    void useSplit()
    {
        process->setStartHourNight(20);
        process->setEndHourNight(7);
        process->setStartHourDay(8);
        process->setEndHourDay(19);
        process->setInitialHour(23);
    }

    // Four asymptotic standard deviations of the estimators on the path.
    static void expectNearTruth(const Spot &spot, double observedHours)
    {
        const double T = observedHours / 24.0;
        EXPECT_NEAR(spot.get_mean_reversion(), kappa, 4.0 * std::sqrt(2.0 * kappa / T));
        EXPECT_NEAR(spot.get_mean(), mu, 4.0 * sigma / (kappa * std::sqrt(T)));
        EXPECT_NEAR(spot.get_volatility(), sigma, 4.0 * sigma / std::sqrt(2.0 * observedHours));
    }

    jnxContainerVector<double> prices;
    // Start half-way off the truth.
    std::unique_ptr<Spot> start = makeSpot(Spot::OU, 0.5 * kappa, 1.5 * mu, 0.5 * sigma);
    const std::map<std::string, double> bounds = {{"minMeanReversion", 0.01}, {"maxMeanReversion", 50.0},
                                                  {"minMeanParameter", -5.0}, {"maxMeanParameter", 5.0},
                                                  {"minVolatility", 1e-3},    {"maxVolatility", 10.0}};
    std::unique_ptr<Optimizer> optimizer;
    std::unique_ptr<velorinAbstractCalibration> process;
};

TEST_F(CalibrationTest, RecoversTheModelOfASimulatedPath)
{
    EXPECT_EQ(process->identifier(), "velorinCalibration");
    ASSERT_EQ(process->update(), 0);
    ASSERT_TRUE(process->spot());
    EXPECT_EQ(process->spot()->model_type(), Spot::OU);
    EXPECT_DOUBLE_EQ(process->spot()->get_spot_scale(), scale);
    expectNearTruth(*process->spot(), hours);
    // The model the process was given is left as it was.
    EXPECT_EQ(start->get_mean_reversion(), 0.5 * kappa);

    EXPECT_EQ(process->spotDayNight(), nullptr);
    EXPECT_FALSE(process->time()->isEmpty());
    ASSERT_EQ(process->rentabilityPath()->size(), 2);
    EXPECT_EQ(process->pricePath()->size(), 2);
    EXPECT_EQ(process->CDF()->size(), 2);
    EXPECT_EQ(process->CDF()->at(1).size(), process->timeCDF()->size());
}

// The day (8:00 to 19:00) and night models are fitted on their own hours and
// keep the scale they were fitted with: the oldest price of their hours.
TEST_F(CalibrationTest, DayNightSplitFitsADayAndANightModel)
{
    useSplit();
    ASSERT_EQ(process->update(), 0);
    ASSERT_TRUE(process->spot());
    expectNearTruth(*process->spot(), hours);
    Spot *const dayNight = process->spotDayNight();
    ASSERT_TRUE(dayNight);
    EXPECT_EQ(dayNight->model_type(), Spot::DAY_NIGHT);
    EXPECT_EQ(dayNight->get_start_hour_day(), 8);
    EXPECT_EQ(dayNight->get_start_hour_night(), 20);
    // The oldest price is at 16:00; the oldest night price at 20:00, four
    // hours later.
    const Spot *const day = dayNight->get_spot_day();
    const Spot *const night = dayNight->get_spot_night();
    ASSERT_TRUE(day);
    ASSERT_TRUE(night);
    EXPECT_EQ(day->get_spot_scale(), prices.at(hours - 1));
    EXPECT_EQ(night->get_spot_scale(), prices.at(hours - 5));
    for (const Spot *model : {day, night}) {
        EXPECT_EQ(model->model_type(), Spot::OU);
        EXPECT_GT(model->get_mean_reversion(), 0.0);
        EXPECT_GT(model->get_volatility(), 0.0);
    }
    // Each model is the least-squares AR(1) fit of the log prices over the
    // transitions between consecutive hours of its period, and of no other:
    // within a tenth of the standard error of each parameter.
    const struct
    {
        const Spot *model;
        int firstHour, lastHour; // of the older price of a transition
    } periods[] = {{day, 8, 18}, {night, 20, 30}};
    for (const auto &period : periods) {
        // Oldest first; the newest price is at 23:00.
        std::vector<double> x, y;
        for (int t = 1; t < hours; ++t) {
            const int hour = (t - 1 + 23 - (hours - 1) % 24 + 24) % 24;
            if ((hour - period.firstHour + 24) % 24 > period.lastHour - period.firstHour)
                continue;
            x.push_back(std::log(prices.at(hours - t) / period.model->get_spot_scale()));
            y.push_back(std::log(prices.at(hours - 1 - t) / period.model->get_spot_scale()));
        }
        const OUFit fit = ouFit(x, y, 1.0 / 24.0);
        EXPECT_NEAR(period.model->get_mean_reversion(), fit.kappa, 0.1 * fit.kappaError);
        EXPECT_NEAR(period.model->get_mean(), fit.mu, 0.1 * fit.muError);
        EXPECT_NEAR(period.model->get_volatility(), fit.sigma, 0.1 * fit.sigma / std::sqrt(2.0 * fit.transitions));
    }
    EXPECT_EQ(process->rentabilityPath()->size(), 4);
    EXPECT_EQ(process->pricePath()->size(), 4);
    EXPECT_EQ(process->CDF()->size(), 4);

    // A later run refills the same models and containers.
    Spot *const spot = process->spot();
    QVector<double> *const time = process->time();
    ASSERT_EQ(process->update(), 0);
    EXPECT_EQ(process->spot(), spot);
    EXPECT_EQ(process->spotDayNight(), dayNight);
    EXPECT_EQ(process->time(), time);
    EXPECT_EQ(process->CDF()->size(), 4);
}

// Whatever the hours, the day/night paths are drawn against the time grid of
// the whole series: one value per price, oldest first, the observed
// day/night prices being the series' own.
TEST_F(CalibrationTest, DayNightPathsShareTheTimeGridOfTheWholeSeries)
{
    const struct
    {
        const char *name;
        int startNight, endNight, startDay, endDay;
    } splits[] = {
        // The changes of regime end no transition of the map.
        {"apart", 20, 7, 8, 19},
        // As the market tab gives them: the ends are shared, every transition is in the map.
        {"touching", 0, 12, 12, 0},
    };
    for (const auto &split : splits) {
        SCOPED_TRACE(split.name);
        process->setStartHourNight(split.startNight);
        process->setEndHourNight(split.endNight);
        process->setStartHourDay(split.startDay);
        process->setEndHourDay(split.endDay);
        process->setInitialHour(23);
        ASSERT_EQ(process->update(), 0);

        const QVector<double> &time = *process->time();
        ASSERT_EQ(time.size(), hours);
        for (int i = 0; i < hours; i += 997)
            EXPECT_NEAR(time.at(i), i / 24.0, 1e-9) << i;
        for (const QList<QVector<double>> *paths : {process->rentabilityPath(), process->pricePath()}) {
            ASSERT_EQ(paths->size(), 4);
            for (const QVector<double> &path : *paths)
                EXPECT_EQ(path.size(), hours);
        }
        const QList<QVector<double>> &pricePaths = *process->pricePath();
        int modelled = 0;
        for (int i = 0; i < hours; ++i) {
            const double price = prices.at(hours - 1 - i);
            ASSERT_NEAR(pricePaths.at(0).at(i), price, 1e-9 * price) << i;
            ASSERT_NEAR(pricePaths.at(2).at(i), price, 1e-9 * price) << i;
            if (std::fabs(pricePaths.at(3).at(i) - price) > 1e-9 * price)
                ++modelled;
        }
        // The oldest price ends no transition: it shows its observed value.
        EXPECT_NEAR(pricePaths.at(3).at(0), prices.at(hours - 1), 1e-9 * prices.at(hours - 1));
        EXPECT_GT(modelled, hours / 2);
    }
}

TEST_F(CalibrationTest, VarianceGammaModelStartsFromTheOUFit)
{
    const std::unique_ptr<Spot> vg = makeSpot(Spot::OU_VG, 0.5 * kappa, 1.5 * mu, 0.5 * sigma);
    process->setSpot(vg.get());
    // The variance-gamma likelihood is slow: fewer iterations.
    optimizer.reset(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 0.0, 40, 0.5, 0));
    process->setOptimizer(optimizer.get());
    ASSERT_EQ(process->update(), 0);
    ASSERT_TRUE(process->spot());
    EXPECT_EQ(process->spot()->model_type(), Spot::OU_VG);
    EXPECT_NEAR(process->spot()->get_mean_reversion(), kappa, 0.5 * kappa);
}

// The O-U fit that O-U-V-G starts from speaks of O-U-V-G: its notice of a
// bound names the model chosen; the variance-gamma fit and its distribution
// curve follow as a result.
TEST_F(CalibrationTest, VarianceGammaFirstStepNamesTheModelChosen)
{
    const std::unique_ptr<Spot> vg = makeSpot(Spot::OU_VG, 0.5 * kappa, 1.5 * mu, 0.5 * sigma);
    process->setSpot(vg.get());
    const std::map<std::string, double> held = vgBounds(1.0, 1e-3, 10.0);
    process->setSpotParametersBoundaries(&held);
    MessageCapture capture;
    ASSERT_EQ(process->update(), 0) << capture.messages().join('\n').toStdString();
    EXPECT_TRUE(capture.contains("The Exponential O-U V-G fit lies on a bound: Mean reversion on its upper bound 1."))
        << capture.messages().join('\n').toStdString();
    EXPECT_FALSE(capture.contains("The Exponential O-U fit")) << capture.messages().join('\n').toStdString();
    EXPECT_EQ(process->spot()->get_mean_reversion(), 1.0);
    ASSERT_EQ(process->CDF()->size(), 2);
    for (double value : process->CDF()->at(1))
        EXPECT_TRUE(value >= 0.0 && value <= 1.0 + 1e-12) << value;
}

// Both fits of O-U-V-G read the volatility's bounds: a volatility held by
// its upper bound is told exactly once, by the variance-gamma fit that keeps
// it, never by the O-U first step, whose volatility is not kept.
TEST_F(CalibrationTest, VarianceGammaTellsOfTheVolatilityBoundOnce)
{
    const std::unique_ptr<Spot> vg = makeSpot(Spot::OU_VG, 0.5 * kappa, 1.5 * mu, 0.5 * sigma);
    process->setSpot(vg.get());
    const std::map<std::string, double> held = vgBounds(50.0, 1e-6, 1e-4);
    process->setSpotParametersBoundaries(&held);
    MessageCapture capture;
    ASSERT_EQ(process->update(), 0) << capture.messages().join('\n').toStdString();
    // The O-U step tells of the mean reversion it hands on, not of the volatility.
    const QStringList first = capture.messages().filter("Mean reversion on its");
    ASSERT_EQ(first.size(), 1) << capture.messages().join('\n').toStdString();
    EXPECT_FALSE(first.first().contains("Volatility")) << first.first().toStdString();
    const QStringList told = capture.messages().filter("Volatility on its upper bound");
    ASSERT_EQ(told.size(), 1) << capture.messages().join('\n').toStdString();
    EXPECT_TRUE(told.first().contains("The Exponential O-U V-G fit")) << told.first().toStdString();
}

// Five runs of the O-U² fit on one series and the same fields, other draws
// of the process-wide sequence between them, give the same bits.
TEST_F(CalibrationTest, OUSquaredRunsGiveTheSameFitEveryTime)
{
    std::vector<double> first;
    for (int run = 0; run < 5; ++run) {
        for (int draw = 0; draw < 3 * run + 1; ++draw)
            std::rand();
        const std::unique_ptr<Spot> ou2 = makeSpot(Spot::OU2, kappa, mu, sigma);
        process->setSpot(ou2.get());
        ASSERT_EQ(process->update(), 0) << "run " << run;
        const std::vector<double> fit = {process->spot()->get_mean_reversion(), process->spot()->get_mean(),
                                         process->spot()->get_volatility()};
        if (run == 0)
            first = fit;
        else
            EXPECT_EQ(fit, first) << "run " << run;
    }
}

TEST_F(CalibrationTest, FailureLeavesTheEarlierResults)
{
    ASSERT_EQ(process->update(), 0);
    Spot *const spot = process->spot();
    const double fitted = spot->get_mean_reversion();

    const std::unique_ptr<Spot> invalid = makeSpot(Spot::BLACK_SCHOLES, 1.0, 0.1, 0.2);
    process->setSpot(invalid.get());
    {
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        EXPECT_TRUE(capture.contains("Invalid spot model"));
    }
    EXPECT_EQ(process->spot(), spot);
    EXPECT_EQ(spot->get_mean_reversion(), fitted);
    EXPECT_EQ(process->CDF()->size(), 2);

    process->setSpot(start.get());
    process->setOptimizer(nullptr);
    {
        MessageCapture capture;
        EXPECT_EQ(process->update(), 1);
        EXPECT_TRUE(capture.contains("Inputs not specified"));
    }

    // Hours outside the day.
    process->setOptimizer(optimizer.get());
    useSplit();
    process->setEndHourDay(24);
    MessageCapture capture;
    EXPECT_EQ(process->update(), 1);
    EXPECT_EQ(process->spotDayNight(), nullptr);
}

} // namespace
