// The calibration frame: log prices, price scale, bounds, driver and the
// failures that must not pass for results.
#include "Calibration.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationEXP_OU2.h"
#include "Optimizer.h"
#include "Optimizer_ES_CMA.h"
#include "Spot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::map<std::string, double> Bounds;

const Bounds allBounds = {{"minMeanReversion", 1.0}, {"maxMeanReversion", 10.0}, {"minMeanParameter", -1.0},
                          {"maxMeanParameter", 1.0}, {"minVolatility", 0.1},    {"maxVolatility", 2.0}};

Spot startSpot(double kappa = 2.0, double mu = 0.0, double sigma = 0.5)
{
    Spot spot(Spot::OU);
    spot.set_mean_reversion(kappa);
    spot.set_mean(mu);
    spot.set_volatility(sigma);
    return spot;
}

// A three-parameter calibration whose objective counts its evaluations.
class CountingCalibration : public Calibration
{
public:
    CountingCalibration()
        : Calibration(0.0)
    {
    }
    std::vector<double> f(const std::vector<double>& x) const override
    {
        ++evaluations;
        return {x[0] * x[0] + x[1] * x[1] + x[2] * x[2]};
    }
    double delta_rentability_obs(const double&, const double&, const std::vector<double>&) const override
    {
        return 0.0;
    }
    double rentability_model(const double& a, const std::vector<double>&) const override { return a; }
    std::string name_of_model() const override { return "counting"; }

    mutable int evaluations = 0;
};

TEST(CalibrationSeries, logPricesAreOldestFirstWithTheModelsShift)
{
    const Spot spot = startSpot();
    CalibrationEXP_OU ou;
    ou.initParametersFromSpot(&spot, Bounds(), {60.0, 55.0, 50.0}, 1.0, 50.0);
    const std::vector<double> r = ou.compute_rentability_obs(50.0);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_DOUBLE_EQ(r[0], 0.0);
    EXPECT_DOUBLE_EQ(r[1], std::log(1.1));
    EXPECT_DOUBLE_EQ(r[2], std::log(1.2));

    CalibrationEXP_OU2 ou2;
    ou2.initParametersFromSpot(&spot, Bounds(), {60.0, 55.0, 50.0}, 1.0, 50.0);
    EXPECT_DOUBLE_EQ(ou2.compute_rentability_obs(50.0)[1], std::log(2.1));
    EXPECT_DOUBLE_EQ(ou2.compute_rentability_obs(10.0)[2], std::log(7.0));

    // A price tiny against the scale keeps its digits with a shift of 1:
    // ln(1 + p) = p - p^2 / 2 within an ulp, where 1 + p already rounds.
    const double tiny = 9.8e-13;
    CalibrationEXP_OU2 small;
    small.initParametersFromSpot(&spot, Bounds(), {tiny, 1.0, 2.0}, 1.0, 1.0);
    const double logPrice = small.compute_rentability_obs(1.0)[2];
    const double exact = tiny - 0.5 * tiny * tiny;
    EXPECT_NEAR(logPrice, exact, 4e-16 * tiny);
    EXPECT_GT(std::fabs(std::log(1.0 + tiny) - exact), 1e-6 * tiny);
}

TEST(CalibrationSeries, spotScaleByType)
{
    const std::vector<double> obs = {3.0, 2.0, 1.0};
    EXPECT_EQ(Calibration::compute_spot_scale(obs, 0), 1.0);
    EXPECT_EQ(Calibration::compute_spot_scale(obs, 1), 2.0);
    EXPECT_EQ(Calibration::compute_spot_scale(obs, 2), 0.0);
    // An unknown type or an empty series gives no scale instead of ending the program.
    EXPECT_TRUE(std::isnan(Calibration::compute_spot_scale(obs, 3)));
    EXPECT_TRUE(std::isnan(Calibration::compute_spot_scale(obs, -1)));
    EXPECT_TRUE(std::isnan(Calibration::compute_spot_scale(std::vector<double>(), 0)));
}

struct BoundsCase
{
    const char* name;
    Bounds bounds;
    std::vector<double> x;
    bool inside;
};

class CalibrationBounds : public testing::TestWithParam<BoundsCase>
{
};

TEST_P(CalibrationBounds, checkPointReadsBoundsByKeyAndPosition)
{
    const Spot spot = startSpot();
    CalibrationEXP_OU ou;
    ou.initParametersFromSpot(&spot, GetParam().bounds, {3.0, 2.0, 1.0}, 1.0, 1.0);
    EXPECT_EQ(ou.check_point(GetParam().x), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrationBounds,
    testing::Values(BoundsCase{"lowerEdges", allBounds, {1.0, -1.0, 0.1}, true},
                    BoundsCase{"upperEdges", allBounds, {10.0, 1.0, 2.0}, true},
                    BoundsCase{"meanBelow", allBounds, {1.0, -1.0001, 0.1}, false},
                    BoundsCase{"volatilityAbove", allBounds, {5.0, 0.0, 2.5}, false},
                    // Volatility bounds alone bound position 0.
                    BoundsCase{"onlyVolatilityInside", {{"minVolatility", 0.1}, {"maxVolatility", 2.0}}, {1.5, 50.0, 50.0}, true},
                    BoundsCase{"onlyVolatilityOutside", {{"minVolatility", 0.1}, {"maxVolatility", 2.0}}, {3.0, 0.5, 0.5}, false},
                    // Lists of different lengths accept everything.
                    BoundsCase{"unpaired", {{"minMeanReversion", 1.0}}, {-100.0, 0.0, 0.0}, true},
                    BoundsCase{"none", Bounds(), {-100.0, 1e9, -1e9}, true}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(CalibrationDriver, evaluatesStartPointThenPopulationsUntilOptimizerStops)
{
    CountingCalibration calibration;
    const Spot spot = startSpot(1.0, 2.0, 3.0);
    calibration.initParametersFromSpot(&spot, Bounds(), {3.0, 2.0, 1.0}, 1.0, 1.0);

    std::srand(3);
    Optimizer_ES_CMA optimizer(0.5, 0.0, 1); // stops after the first tell
    const std::vector<double> best = velorin_solver_ES(calibration, &optimizer, 0);
    // Start point once, then one population of 4 + floor(3 ln 3) = 7 points.
    EXPECT_EQ(calibration.evaluations, 1 + 7);
    EXPECT_EQ(best, optimizer.getBestVect());

    // nbParam limits the start point to its first values.
    calibration.evaluations = 0;
    Optimizer_ES_CMA two(0.5, 0.0, 1);
    EXPECT_EQ(velorin_solver_ES(calibration, &two, 2).size(), 2u);
}

TEST(CalibrationDriver, optimizerAskingNothingEndsTheLoop)
{
    CountingCalibration calibration;
    const Spot spot = startSpot(1.0, 2.0, 3.0);
    calibration.initParametersFromSpot(&spot, Bounds(), {3.0, 2.0, 1.0}, 1.0, 1.0);
    Optimizer idle(1, 0.0, 10);
    EXPECT_EQ(velorin_solver_ES(calibration, &idle, 0), std::vector<double>({1.0, 2.0, 3.0}));
    EXPECT_EQ(calibration.evaluations, 1);
    EXPECT_TRUE(velorin_solver_ES(calibration, nullptr, 0).empty());
}

// A series the model cannot take fails with a message and leaves no result,
// instead of handing back the start parameters.
struct FailureCase
{
    const char* name;
    std::vector<double> obs;
    double scale;
    const char* message;
};

class CalibrationFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P(CalibrationFailure, seriesThatCannotBeCalibratedFailsCompute)
{
    const FailureCase c = GetParam();
    Spot spot = startSpot();
    CalibrationEXP_OU ou;
    ou.initParametersFromSpot(&spot, allBounds, c.obs, 1.0 / 8760.0, c.scale);
    EXPECT_NE(ou.get_error_message().find(c.message), std::string::npos) << ou.get_error_message();

    std::srand(1);
    Optimizer_ES_CMA optimizer(0.5, 0.0, 20);
    EXPECT_FALSE(ou.compute(&optimizer));
    EXPECT_TRUE(ou.get_best_model_param().empty());
    ou.initSpotFromParameters(&spot);
    EXPECT_EQ(spot.get_mean_reversion(), 2.0);
    EXPECT_EQ(ou.trajectory_data({}, {}, {}, 0.0), std::vector<std::vector<double> >(5));
    EXPECT_EQ(ou.cdf_data({}, {}, {}, 0.0), std::vector<std::vector<double> >(3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrationFailure,
    testing::Values(FailureCase{"zeroPrice", {40.0, 0.0, 38.0, 41.0, 40.0}, 40.0, "price 0 (position 1"},
                    FailureCase{"negativePrice", {40.0, 39.0, -5.0, 41.0, 40.0}, 40.0, "price -5 (position 2"},
                    FailureCase{"scaleOfType2", {40.0, 39.0, 38.0, 39.0, 40.0}, 0.0, "scale 0 is not a positive"},
                    FailureCase{"unknownScaleType", {40.0, 39.0, 38.0, 39.0, 40.0}, std::nan(""), "is not a positive"},
                    FailureCase{"tooShort", {40.0, 39.0}, 40.0, "holds 2 prices"},
                    // The likelihood of three parameters has no maximum on three transitions.
                    FailureCase{"threeTransitions", {40.0, 39.0, 41.0, 40.0}, 40.0,
                                "holds 4 prices and 3 transitions between consecutive hours; the model's 3 parameters "
                                "need at least 4"},
                    FailureCase{"noVariation", {40.0, 40.0, 40.0, 40.0, 40.0}, 40.0,
                                "the prices of the series do not vary (every one is 40)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(CalibrationCompute, startOutsideBoundsStillFitsAndNoOptimizerFails)
{
    const std::vector<double> obs = {41.0, 40.0, 42.0, 39.0, 40.0};
    Spot inside = startSpot();
    CalibrationEXP_OU ou;
    ou.initParametersFromSpot(&inside, allBounds, obs, 1.0 / 24.0, 40.0);
    std::srand(2);
    Optimizer_ES_CMA optimizer(0.1, 0.0, 30);
    ASSERT_TRUE(ou.compute(&optimizer)) << ou.get_error_message();
    const std::vector<double> best = ou.get_best_model_param();
    EXPECT_EQ(best.size(), 3u);
    EXPECT_TRUE(ou.check_point(best));
    // No optimizer: reported, the last result is kept.
    EXPECT_FALSE(ou.compute(nullptr));
    EXPECT_EQ(ou.get_best_model_param(), best);

    // A start far outside the bounds does not steer the fit, whatever the step.
    Spot outside = startSpot(1000.0, 50.0, 40.0);
    ou.initParametersFromSpot(&outside, allBounds, obs, 1.0 / 24.0, 40.0);
    Optimizer_ES_CMA small(1e-6, 0.0, 10);
    ASSERT_TRUE(ou.compute(&small)) << ou.get_error_message();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ou.get_best_model_param()[i], best[i], 1e-6 * (1.0 + std::fabs(best[i])));
}

} // namespace

TEST(CalibrationCompute, stopConditionEndsTheGenerationsWithoutAResult)
{
    const std::vector<double> obs = {41.0, 40.0, 42.0, 39.0, 40.0};
    Spot spot = startSpot();
    CalibrationEXP_OU ou;
    ou.initParametersFromSpot(&spot, allBounds, obs, 1.0 / 24.0, 40.0);
    // Stopped after a few generations of many.
    int polls = 0;
    ou.setStopCondition([&polls] { return ++polls >= 30; });
    std::srand(2);
    Optimizer_ES_CMA optimizer(0.1, 0.0, 100000);
    EXPECT_FALSE(ou.compute(&optimizer));
    EXPECT_NE(ou.get_error_message().find("stopped"), std::string::npos) << ou.get_error_message();
    EXPECT_TRUE(ou.get_best_model_param().empty());

    // Without the condition the same run gives a result.
    ou.setStopCondition({});
    std::srand(2);
    Optimizer_ES_CMA bounded(0.1, 0.0, 30);
    EXPECT_TRUE(ou.compute(&bounded)) << ou.get_error_message();
}

TEST(CalibrationDriver, stopConditionEndsAGenerationBetweenItsEvaluations)
{
    CountingCalibration calibration;
    const Spot spot = startSpot(1.0, 2.0, 3.0);
    calibration.initParametersFromSpot(&spot, Bounds(), {3.0, 2.0, 1.0}, 1.0, 1.0);
    // The start point, then three of the first generation's seven points.
    calibration.setStopCondition([&calibration] { return calibration.evaluations >= 4; });
    std::srand(3);
    Optimizer_ES_CMA optimizer(0.5, 0.0, 100000);
    const std::vector<double> best = velorin_solver_ES(calibration, &optimizer, 0);
    EXPECT_EQ(calibration.evaluations, 4);
    // The cut generation is not told: the best point is still the start.
    EXPECT_EQ(best, std::vector<double>({1.0, 2.0, 3.0}));
}

// Whenever the stop comes, from the start's evaluation through the scales,
// the generations and the final compass search to its last evaluation, the
// fit evaluates nothing after it and ends without a result, saying it was
// stopped.
TEST(CalibrationCompute, noEvaluationFollowsTheStop)
{
    const Spot spot = startSpot(1.0, 2.0, 3.0);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    CountingCalibration whole;
    whole.initParametersFromSpot(&spot, Bounds(), {3.0, 2.0, 1.0, 2.0, 3.0}, 1.0, 1.0);
    std::srand(seed);
    Optimizer_ES_CMA unstopped(0.5, 0.0, 3);
    ASSERT_TRUE(whole.compute(&unstopped)) << whole.get_error_message();
    // The search's evaluations, then the two of its acceptance (the best
    // point's and the start's).
    const int searched = whole.evaluations - 2;
    for (const int stopAt : {1, 2, 3, searched / 4, searched / 2, searched - 1, searched}) {
        SCOPED_TRACE(stopAt);
        CountingCalibration calibration;
        calibration.initParametersFromSpot(&spot, Bounds(), {3.0, 2.0, 1.0, 2.0, 3.0}, 1.0, 1.0);
        calibration.setStopCondition([&calibration, stopAt] { return calibration.evaluations >= stopAt; });
        std::srand(seed);
        Optimizer_ES_CMA optimizer(0.5, 0.0, 3);
        EXPECT_FALSE(calibration.compute(&optimizer));
        EXPECT_EQ(calibration.evaluations, stopAt);
        EXPECT_NE(calibration.get_error_message().find("stopped"), std::string::npos)
            << calibration.get_error_message();
        EXPECT_TRUE(calibration.get_best_model_param().empty());
    }
}
