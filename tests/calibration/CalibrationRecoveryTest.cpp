// Calibrations recover the parameters of paths simulated with the spot
// models themselves. Tolerances are four asymptotic standard deviations of
// the estimators for the path length.
#include "CalibrationFactory.h"
#include "Calibration.h"
#include "Optimizer_ES_CMA.h"
#include "SimulatedPrices.h"
#include "VarianceGammaMoments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Rates and volatilities are per day, so the path of 50000 steps spans about 2083 days.
const double dt = 1.0 / 24.0; // one hour, in days
const int hours = 50000;

std::unique_ptr<Spot> makeSpot(Spot::Model model, double kappa, double mu, double sigma)
{
    std::unique_ptr<Spot> spot(new Spot(model));
    spot->set_mean_reversion(kappa);
    spot->set_mean(mu);
    spot->set_volatility(sigma);
    // Truth and start share this scale, so they differ in the three parameters alone.
    spot->set_spot_scale(40.0);
    return spot;
}

// One model with its true parameters. localSigma feeds the tolerance of the mean and nothing else.
struct RecoveryCase
{
    Spot::Model model;
    double kappa;
    double mu;
    double sigma;
    // Local volatility of the log price at its mean: sigma, or sigma sqrt(mu) for CIR.
    double localSigma;
};

class ThreeParameterRecovery : public testing::TestWithParam<RecoveryCase>
{
};

// Simulates a path from known parameters, calibrates from a wrong start and requires each estimate
// to land within its own sampling error of the truth.
TEST_P(ThreeParameterRecovery, recoversParametersOfSimulatedPath)
{
    const RecoveryCase c = GetParam();
    std::unique_ptr<Spot> truth = makeSpot(c.model, c.kappa, c.mu, c.sigma);
    const std::vector<double> prices = simulatedPrices(*truth, hours, dt, 7);

    // Start half-way off, inside generous bounds.
    std::unique_ptr<Spot> start = makeSpot(c.model, 0.5 * c.kappa, 1.5 * c.mu, 0.5 * c.sigma);
    // These must enclose both the truth and the start: the means run from 0.1 to 1.5, the mean
    // reversions from 0.5 to 1.
    const std::map<std::string, double> bounds = {
        {"minMeanReversion", 0.01}, {"maxMeanReversion", 50.0}, {"minMeanParameter", -5.0},
        {"maxMeanParameter", 5.0},  {"minVolatility", 1e-3},     {"maxVolatility", 10.0}};
    std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(c.model));
    // The scale is the one the path was simulated with; another would shift the log prices and
    // with them the fitted mean.
    calibration->initParametersFromSpot(start.get(), bounds, prices, dt, truth->get_spot_scale());

    // Seeded before the optimizer is built and run, so that its std::rand draws repeat from run to
    // run.
    std::srand(11);
    Optimizer_ES_CMA optimizer(0.5, 0.0, 120);
    ASSERT_TRUE(calibration->compute(&optimizer)) << calibration->get_error_message();
    const std::vector<double> best = calibration->get_best_model_param();
    // Stops the test before the indexing below, which reads mean reversion, mean and volatility in
    // that order.
    ASSERT_EQ(best.size(), 3u);

    const double T = hours * dt;
    // With kappa 1 and T about 2083 the tolerance is 4 * sqrt(2 / 2083), about 0.124. It narrows
    // with the time spanned, not with finer steps.
    EXPECT_NEAR(best[0], c.kappa, 4.0 * std::sqrt(2.0 * c.kappa / T));
    // For the OU case this is 4 * 0.3 / 45.6, about 0.026.
    EXPECT_NEAR(best[1], c.mu, 4.0 * c.localSigma / (c.kappa * std::sqrt(T)));
    // The volatility's error depends on the number of steps instead: 4 * 0.3 / sqrt(100000), about
    // 0.0038.
    EXPECT_NEAR(best[2], c.sigma, 4.0 * c.sigma / std::sqrt(2.0 * hours));
}

INSTANTIATE_TEST_SUITE_P(Models, ThreeParameterRecovery,
                         testing::Values(RecoveryCase{Spot::OU, 1.0, 0.1, 0.3, 0.3},
                                         RecoveryCase{Spot::OU2, 1.0, 1.0, 0.3, 0.3},
                                         RecoveryCase{Spot::CIR, 1.0, 0.7, 0.3, 0.3 * std::sqrt(0.7)}),
                         [](const testing::TestParamInfo<RecoveryCase>& info) {
                             // GoogleTest needs these names unique and free of punctuation.
                             return info.param.model == Spot::OU ? "OU" : info.param.model == Spot::OU2 ? "OU2" : "CIR";
                         });

// Compares moments rather than parameters, since theta and M can trade against each other while
// their sum, which sets the mean, hardly moves.
TEST(OU_VGRecovery, recoversMomentsOfSimulatedPath)
{
    const double kappa = 1.0, mu = 0.1, theta = 0.2, sigma = 0.3, k = 12.0, M = -0.1;
    Spot truth(Spot::OU_VG);
    truth.set_mean_reversion(kappa);
    truth.set_mean(mu);
    truth.set_brownian_coefficient(theta);
    truth.set_volatility(sigma);
    truth.set_gamma_coefficient(k);
    truth.set_vg_drift(M);
    truth.set_spot_scale(40.0);
    const std::vector<double> prices = simulatedPrices(truth, hours, dt, 7);

    // The drift parameters are the spot's; the four others start off the truth.
    Spot start(truth);
    start.set_brownian_coefficient(0.0);
    start.set_volatility(0.2);
    start.set_gamma_coefficient(6.0);
    start.set_vg_drift(0.0);
    const std::map<std::string, double> bounds = {
        {"minVgBrownianDriftCoefTheta", -2.0}, {"maxVgBrownianDriftCoefTheta", 2.0},
        {"minVolatility", 0.01},               {"maxVolatility", 2.0},
        {"minVgGammaShapeKappa", 0.5},         {"maxVgGammaShapeKappa", 200.0},
        {"minVgAdditionalDriftM", -2.0},       {"maxVgAdditionalDriftM", 2.0}};
    std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(Spot::OU_VG));
    calibration->initParametersFromSpot(&start, bounds, prices, dt, truth.get_spot_scale());

    Optimizer_ES_CMA optimizer(0.2, 0.0, 2000);
    ASSERT_TRUE(calibration->compute(&optimizer)) << calibration->get_error_message();
    const std::vector<double> best = calibration->get_best_model_param();
    ASSERT_EQ(best.size(), 6u);
    // Exact equality: the mean reversion and mean are held, not fitted, and come back behind the
    // four fitted values.
    EXPECT_EQ(best[4], kappa);
    EXPECT_EQ(best[5], mu);

    // Standard error of the sample moment of order n: sd(x^n) / sqrt(count).
    const std::vector<double> increments = calibration->delta_rentability_obs();
    const double count = static_cast<double>(increments.size());
    const std::vector<double> expected = varianceGammaMoments(theta, sigma, k, M, dt);
    const std::vector<double> fitted = varianceGammaMoments(best[0], best[1], best[2], best[3], dt);
    // Moments are indexed by order, so entry 0 is skipped.
    for (int n = 1; n <= 4; ++n) {
        double sum = 0.0, sumSquares = 0.0;
        for (double x : increments) {
            sum += std::pow(x, n);
            sumSquares += std::pow(x, 2 * n);
        }
        // The variance of x^n is E[x^2n] - E[x^n]^2. For increments 0.1 and -0.1 and n = 1 it is
        // 0.01, giving an error of sqrt(0.01 / 2), about 0.071.
        const double error = std::sqrt((sumSquares / count - std::pow(sum / count, 2)) / count);
        EXPECT_NEAR(fitted[n], expected[n], 4.0 * error) << "moment of order " << n;
    }
}

} // namespace
