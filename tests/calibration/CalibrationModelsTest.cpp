// Objectives of the four models and the factory.
#include "Calibration.h"
#include "CalibrationEXP_CIR.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationEXP_OU2.h"
#include "CalibrationEXP_OU_VG.h"
#include "CalibrationFactory.h"
#include "Optimizer_ES_CMA.h"
#include "Spot.h"
#include "VarianceGammaLaw.h"
#include "VarianceGammaReference.h"
#include "VarianceGammaMoments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::map<std::string, double> Bounds;

const double pi = std::acos(-1.0);

std::unique_ptr<Calibration> prepared(Spot::Model model, const std::vector<double>& obs, double dt, double scale,
                                      const Bounds& bounds = Bounds())
{
    std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
    Spot spot(model);
    calibration->initParametersFromSpot(&spot, bounds, obs, dt, scale);
    return calibration;
}

TEST(CalibrationFactory, createsEachModelAndRejectsOthers)
{
    const struct
    {
        Spot::Model model;
        const char* name;
        double shift;
    } cases[] = {{Spot::OU, "OU", 0.0}, {Spot::OU2, "OU2", 1.0}, {Spot::CIR, "CIR", 1.0}, {Spot::OU_VG, "OU_VG", 0.0}};
    for (const auto& c : cases) {
        std::unique_ptr<Calibration> calibration = prepared(c.model, {20.0, 10.0, 10.0}, 1.0, 10.0);
        EXPECT_EQ(calibration->name_of_model(), c.name);
        // The oldest log price is ln(shift + 1).
        EXPECT_DOUBLE_EQ(calibration->compute_rentability_obs(10.0)[0], std::log(c.shift + 1.0)) << c.name;
    }
    for (Spot::Model model : {Spot::BLACK_SCHOLES, Spot::ORNSTEIN_UHLENBECK, Spot::MODIFIED_OU, Spot::DAY_NIGHT}) {
        try {
            CalibrationFactory::createCalibration(model);
            ADD_FAILURE() << "no exception for model " << model;
        } catch (const char* message) {
            EXPECT_STREQ(message, "Invalid spot model");
        }
    }
}

TEST(CalibrationObjectives, outsideTheBoundsEveryObjectiveIs1e30)
{
    const Bounds bounds = {{"minMeanReversion", 1.0},     {"maxMeanReversion", 2.0},
                           {"minVgBrownianDriftCoefTheta", 1.0}, {"maxVgBrownianDriftCoefTheta", 2.0}};
    for (Spot::Model model : {Spot::OU, Spot::OU2, Spot::CIR, Spot::OU_VG}) {
        std::unique_ptr<Calibration> calibration = prepared(model, {40.0, 41.0, 42.0}, 1.0, 40.0, bounds);
        EXPECT_EQ(calibration->f({3.0, 1.0, 1.0, 1.0}), std::vector<double>({1e30}))
            << calibration->name_of_model();
    }
}

// With the volatility's lower bound at 0, a volatility of 0 gives no step
// any density: every likelihood objective is +infinity there, never a
// number that a search cannot compare; so is the O-U objective on a series
// with a constant stretch, whose clamped-volatility profile meets it.
TEST(CalibrationObjectives, aVolatilityOfZeroIsInfinitelyUnlikely)
{
    const Bounds bounds = {{"minMeanReversion", 1e-3}, {"maxMeanReversion", 10.0}, {"minMeanParameter", -5.0},
                           {"maxMeanParameter", 5.0},   {"minVolatility", 0.0},     {"maxVolatility", 10.0}};
    for (Spot::Model model : {Spot::OU, Spot::OU2, Spot::CIR}) {
        for (const std::vector<double>& prices :
             {std::vector<double>{40.0, 41.0, 42.0, 40.5, 39.0}, std::vector<double>{40.0, 40.0, 40.0, 40.0, 41.0}}) {
            std::unique_ptr<Calibration> calibration = prepared(model, prices, 1.0, 40.0, bounds);
            const double value = calibration->f({0.5, 0.1, 0.0})[0];
            EXPECT_TRUE(std::isinf(value) && value > 0.0) << calibration->name_of_model() << ": " << value;
        }
    }
}

TEST(CalibrationObjectives, ouConstantSeriesAtTheMeanHasNoResidual)
{
    const double kappa = 3.0, sigma = 0.4, dt = 0.1;
    std::unique_ptr<Calibration> ou = prepared(Spot::OU, std::vector<double>(6, 50.0 * std::exp(0.3)), dt, 50.0);
    const double v = sigma * sigma * (1.0 - std::exp(-2.0 * kappa * dt)) / (2.0 * kappa);
    EXPECT_NEAR(ou->f({kappa, 0.3, sigma})[0], 5.0 * (0.5 * std::log(2.0 * pi) + 0.5 * std::log(v)), 1e-12);
}

// For a two-price series the likelihood objective is minus the log density of
// the one transition, so exp(-f) integrates to one over the newer log price.
struct DensityCase
{
    Spot::Model model;
    std::vector<double> x;
    double lowest;
};

class TransitionDensity : public testing::TestWithParam<DensityCase>
{
};

TEST_P(TransitionDensity, integratesToOne)
{
    const DensityCase c = GetParam();
    const double dt = 0.05, scale = 10.0, from = 0.2, shift = c.model == Spot::OU ? 0.0 : 1.0;
    auto density = [&](double y) {
        const double olderPrice = scale * (std::exp(from) - shift);
        return std::exp(-prepared(c.model, {scale * (std::exp(y) - shift), olderPrice}, dt, scale)->f(c.x)[0]);
    };
    // OU2 lives on y >= 0 with a 1/sqrt(y) edge: integrate in u = sqrt(y).
    const bool squared = c.model == Spot::OU2;
    const double low = squared ? 0.0 : c.lowest, high = squared ? 2.0 : 2.0;
    const int steps = 4000;
    const double h = (high - low) / steps;
    double integral = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double u = low + i * h;
        const double value = squared ? (u > 0.0 ? density(u * u) * 2.0 * u : 0.0) : density(u);
        integral += (i == 0 || i == steps ? 0.5 : 1.0) * value * h;
    }
    EXPECT_NEAR(integral, 1.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Models, TransitionDensity,
                         testing::Values(DensityCase{Spot::OU, {2.0, 0.1, 0.8}, -1.6},
                                         // A mean near 0 gives weight to both roots.
                                         DensityCase{Spot::OU2, {2.0, 0.05, 0.8}, 0.0},
                                         DensityCase{Spot::CIR, {2.0, 0.3, 0.8}, -1.6}));

TEST(CalibrationObjectives, zeroLogPriceContributesNothingAndNoDensityIsFloored)
{
    // Log prices (ln 2, 0, 0): both transitions end at 0 and count ln 1.
    for (Spot::Model model : {Spot::OU2, Spot::CIR}) {
        std::unique_ptr<Calibration> calibration = prepared(model, {0.0, 0.0, 10.0}, 0.1, 10.0);
        EXPECT_EQ(calibration->f({1.0, 0.5, 0.3})[0], 0.0) << calibration->name_of_model();
    }
    const double y = std::log(2.0);
    const double pi = std::acos(-1.0);
    std::unique_ptr<Calibration> cir = prepared(Spot::CIR, {10.0, 10.0, 10.0}, 0.1, 10.0);
    // A spread of about 1e-40 gives each transition to its own mean its full log-density.
    const double sd = std::sqrt(0.1 * y) * 1e-40;
    EXPECT_NEAR(cir->f({1.0, y, 1e-40})[0], 2.0 * (0.5 * std::log(2.0 * pi) + std::log(sd)), 1e-9);
    // A jump far beyond the spread costs its whole squared residual, not a floor.
    std::unique_ptr<Calibration> jump = prepared(Spot::CIR, {600.0, 10.0, 10.0}, 1.0, 10.0);
    const double far = std::log(61.0), z = (far - y) / (std::sqrt(y) * 0.01);
    EXPECT_NEAR(jump->f({1e-9, y, 0.01})[0],
                0.5 * std::log(2.0 * pi) + std::log(0.01 * std::sqrt(y)) + 0.5 * z * z
                    + 0.5 * std::log(2.0 * pi) + std::log(0.01 * std::sqrt(y)),
                1e-6 * z * z);
}

TEST(CalibrationObjectives, ouVgMatchesRawMomentsOfTheIncrements)
{
    // Mean reversion 0.5 and mean 0.1 held fixed; increments are taken after
    // the drift's Euler step.
    const double dt = 0.25, kappa = 0.5, mu = 0.1;
    const std::vector<double> logPrices = {0.0, 0.3, -0.2, 0.1, 0.5, 0.2};
    std::vector<double> obs;
    for (auto it = logPrices.rbegin(); it != logPrices.rend(); ++it)
        obs.push_back(20.0 * std::exp(*it));
    Spot spot(Spot::OU_VG);
    spot.set_mean_reversion(kappa);
    spot.set_mean(mu);
    CalibrationEXP_OU_VG vg;
    vg.initParametersFromSpot(&spot, Bounds(), obs, dt, 20.0);

    std::vector<double> observed(5, 0.0);
    for (std::size_t i = 1; i < logPrices.size(); ++i) {
        const double increment = logPrices[i] - logPrices[i - 1] - dt * kappa * (mu - logPrices[i - 1]);
        EXPECT_NEAR(vg.delta_rentability_obs(logPrices[i - 1], logPrices[i], {}), increment, 1e-14);
        for (int n = 1; n <= 4; ++n)
            observed[n] += std::pow(increment, n) / 5.0;
    }
    const std::vector<std::vector<double> > points = {
        {0.0, 1.0, 2.0, 0.0}, {0.3, 0.5, 1.5, -0.2}, {-0.4, 0.8, 7.0, 0.6}, {0.1, 0.2, 0.7, 0.05}};
    for (const std::vector<double>& x : points) {
        const std::vector<double> model = varianceGammaMoments(x[0], x[1], x[2], x[3], dt);
        double expected = 0.0;
        for (int n = 1; n <= 4; ++n)
            expected += std::fabs(model[n] - observed[n]) / 4.0;
        EXPECT_NEAR(vg.f(x)[0], expected, 1e-10 * (1.0 + expected)) << x[0] << " " << x[1] << " " << x[2];
    }
}

// The model's raw moments against a second method: conditioned on the gamma
// time g the increment M dt + theta g + sigma sqrt(g) z is a sum of three
// terms, whose multinomial expansion needs only the gamma law's moments
// E[g^s] = Gamma(a + s) / (Gamma(a) k^s), a = k dt, and the normal's.
TEST(CalibrationObjectives, ouVgModelMomentsMatchTheSumOverTheGammaTime)
{
    const double dt = 0.25;
    Spot spot(Spot::OU_VG);
    spot.set_mean_reversion(0.5);
    spot.set_mean(0.1);
    CalibrationEXP_OU_VG vg;
    vg.initParametersFromSpot(&spot, Bounds(), {20.0, 21.0, 19.0, 20.0, 22.0, 21.0}, dt, 20.0);
    const auto factorial = [](int n) { return std::tgamma(n + 1.0); };
    const struct
    {
        double theta, sigma, k, M;
    } laws[] = {{0.0, 1.0, 2.0, 0.0}, {0.3, 0.5, 1.5, -0.2}, {-0.4, 0.8, 7.0, 0.6}, {0.1, 0.2, 0.7, 0.05},
                {-0.05, 0.08, 0.2, 0.05}, {0.2, 1e-6, 40.0, -0.1}};
    for (const auto& law : laws) {
        SCOPED_TRACE(std::to_string(law.theta) + " / " + std::to_string(law.sigma) + " / " + std::to_string(law.k)
                     + " / " + std::to_string(law.M));
        const std::vector<double> model = vg.model_moments({law.theta, law.sigma, law.k, law.M});
        ASSERT_GE(model.size(), 5u);
        const double a = law.k * dt;
        for (int n = 1; n <= 4; ++n) {
            double expected = 0.0, scale = 0.0;
            for (int q = 0; q <= n; ++q) {
                for (int r = 0; q + r <= n; r += 2) {
                    const int p = n - q - r;
                    const double s = q + 0.5 * r;
                    const double gammaMoment = std::exp(std::lgamma(a + s) - std::lgamma(a)) / std::pow(law.k, s);
                    const double normalMoment = factorial(r) / (std::pow(2.0, r / 2) * factorial(r / 2));
                    const double term = factorial(n) / (factorial(p) * factorial(q) * factorial(r))
                                        * std::pow(law.M * dt, p) * std::pow(law.theta, q) * std::pow(law.sigma, r)
                                        * gammaMoment * normalMoment;
                    expected += term;
                    scale += std::fabs(term);
                }
            }
            EXPECT_NEAR(model[n], expected, 1e-12 * scale) << "moment " << n;
        }
    }
}

TEST(CalibrationObjectives, ouVgOptimisesFourParametersAndWritesBackSix)
{
    Spot spot(Spot::OU_VG);
    spot.set_mean_reversion(0.5);
    spot.set_mean(0.1);
    spot.set_brownian_coefficient(0.1);
    spot.set_volatility(0.5);
    spot.set_gamma_coefficient(2.0);
    const Bounds bounds = {{"minVgBrownianDriftCoefTheta", -10.0}, {"maxVgBrownianDriftCoefTheta", 10.0},
                           {"minVolatility", 1e-6},                {"maxVolatility", 10.0},
                           {"minVgGammaShapeKappa", 0.1},          {"maxVgGammaShapeKappa", 100.0},
                           {"minVgAdditionalDriftM", -10.0},       {"maxVgAdditionalDriftM", 10.0}};
    CalibrationEXP_OU_VG vg;
    vg.initParametersFromSpot(&spot, bounds, {20.0, 21.0, 19.0, 20.0, 22.0, 21.0}, 0.25, 20.0);
    Optimizer_ES_CMA optimizer(0.1, 0.0, 30);
    ASSERT_TRUE(vg.compute(&optimizer)) << vg.get_error_message();
    const std::vector<double> best = vg.get_best_model_param();
    ASSERT_EQ(best.size(), 6u);
    EXPECT_EQ(best[4], 0.5);
    EXPECT_EQ(best[5], 0.1);
    EXPECT_LT(vg.f(best)[0], vg.f(vg.get_model_param())[0]);

    Spot written(Spot::OU_VG);
    vg.initSpotFromParameters(&written);
    EXPECT_EQ(std::vector<double>({written.get_brownian_coefficient(), written.get_volatility(),
                                   written.get_gamma_coefficient(), written.get_vg_drift(),
                                   written.get_mean_reversion(), written.get_mean()}),
              best);
}

} // namespace

namespace {

// The four cumulants of one variance-gamma increment over dt, from the law's
// cumulant generating function.
std::vector<double> varianceGammaCumulants(double theta, double sigma, double k, double M, double dt)
{
    const std::vector<double> m = varianceGammaMoments(theta, sigma, k, M, dt);
    const double c2 = m[2] - m[1] * m[1];
    return {m[1], c2, m[3] - 3.0 * m[1] * m[2] + 2.0 * std::pow(m[1], 3),
            m[4] - 4.0 * m[1] * m[3] + 6.0 * m[1] * m[1] * m[2] - 3.0 * std::pow(m[1], 4) - 3.0 * c2 * c2};
}

// Each law is the one its four cumulants give back; cumulants that no law
// has (kurtosis too small for the skew) give none.
TEST(VarianceGammaLaw, cumulantsGiveBackTheirOneLaw)
{
    const struct
    {
        double theta, sigma, k, M, dt;
    } laws[] = {{-0.02, 0.05, 0.5, 0.02, 1.0}, {0.3, 0.5, 1.5, -0.2, 0.25}, {0.0, 0.8, 7.0, 0.6, 1.0},
                {-4.8, 5.7, 4380.0, -2.4, 1.0 / 8760.0}, {1e-6, 0.1, 3.0, 0.0, 1.0}};
    for (const auto& law : laws) {
        const std::vector<double> c = varianceGammaCumulants(law.theta, law.sigma, law.k, law.M, law.dt);
        VarianceGammaLaw::Parameters p;
        ASSERT_TRUE(VarianceGammaLaw::matchCumulants(c.data(), law.dt, p)) << law.theta << " " << law.k;
        EXPECT_NEAR(p.theta, law.theta, 1e-7 * (1.0 + std::fabs(law.theta)));
        EXPECT_NEAR(p.sigma, law.sigma, 1e-7 * law.sigma);
        EXPECT_NEAR(p.k, law.k, 1e-7 * law.k);
        EXPECT_NEAR(p.drift, law.M, 1e-7 * (1.0 + std::fabs(law.M)));
    }
    VarianceGammaLaw::Parameters p;
    const double normal[4] = {0.0, 1.0, 0.0, 0.0};
    EXPECT_FALSE(VarianceGammaLaw::matchCumulants(normal, 1.0, p));
    const double skewed[4] = {0.0, 1.0, 1.0, 1.4};
    EXPECT_FALSE(VarianceGammaLaw::matchCumulants(skewed, 1.0, p));

    // A tiny third cumulant is nearly the symmetric law, not a refusal.
    const double nearlySymmetric[4] = {0.01, 0.04, 1e-200, 0.006};
    ASSERT_TRUE(VarianceGammaLaw::matchCumulants(nearlySymmetric, 1.0, p));
    const double s2 = p.sigma * p.sigma;
    EXPECT_NEAR(p.drift + p.theta, 0.01, 1e-15);
    EXPECT_NEAR(s2 + p.theta * p.theta / p.k, 0.04, 1e-15);
    EXPECT_NEAR((3.0 * s2 * p.theta / p.k + 2.0 * std::pow(p.theta, 3) / (p.k * p.k)) / 1e-200, 1.0, 1e-9);
    EXPECT_NEAR(3.0 * s2 * s2 / p.k + 12.0 * s2 * p.theta * p.theta / (p.k * p.k), 0.006, 1e-15);
    EXPECT_NEAR(p.theta / 1e-200, 0.04 / 0.006, 1e-6) << p.theta;
}

// The largest gap between the distribution function of law over dt, at 801
// points of [-1, 1], and expected at those points less M dt.
template <typename Law, typename Expected>
double worstDistributionError(const Law& law, const Expected& expected)
{
    const VarianceGammaLaw::Parameters p{law.theta, law.sigma, law.k, law.M};
    const double min = -1.0, max = 1.0;
    const int n = 801;
    std::vector<double> points;
    for (int i = 0; i < n; ++i)
        points.push_back(min + (max - min) * i / (n - 1));
    const std::vector<double> values = VarianceGammaLaw::distribution(p, law.dt, points);
    if (values.size() != std::size_t(n))
        return HUGE_VAL;
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(values[i] - expected(points[i] - law.M * law.dt)));
    return worst;
}

double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The distribution function by quadrature against two independent forms: for
// a gamma shape k dt of 1 the increment is asymmetric Laplace (rates
// (sqrt(theta^2 + 2 k sigma^2) -+ theta) / sigma^2 on either side of M dt);
// for a shape of 1/2, g = u^2 makes the gamma density smooth and Simpson's
// rule over u gives the mixture of normals.
TEST(VarianceGammaLaw, distributionMatchesClosedFormsToPlotAccuracy)
{
    const double pi = std::acos(-1.0);
    const struct
    {
        double theta, sigma, k, M, dt;
    } laws[] = {{-0.02, 0.05, 1.0, 0.01, 1.0}, {0.03, 0.05, 0.5, -0.01, 1.0}, {-0.5, 0.3, 4.0, 0.2, 0.25},
                {0.0, 0.05, 0.5, 0.0, 1.0}};
    for (const auto& law : laws) {
        SCOPED_TRACE("shape " + std::to_string(law.k * law.dt) + ", theta " + std::to_string(law.theta));
        const double worst = worstDistributionError(law, [&](double x) {
            double expected;
            if (law.k * law.dt == 1.0) {
                const double root = std::sqrt(law.theta * law.theta + 2.0 * law.k * law.sigma * law.sigma);
                const double right = (root - law.theta) / (law.sigma * law.sigma);
                const double left = (root + law.theta) / (law.sigma * law.sigma);
                expected = x < 0.0 ? right / (right + left) * std::exp(left * x)
                                   : 1.0 - left / (right + left) * std::exp(-right * x);
            } else {
                // g = u^2, density 2 sqrt(k / pi) exp(-k u^2) in u.
                const int steps = 20000;
                const double top = std::sqrt(60.0 / law.k), h = top / steps;
                expected = 0.0;
                for (int j = 1; j <= steps; ++j) {
                    const double u = j * h;
                    const double weight = j == steps ? 1.0 : (j % 2 ? 4.0 : 2.0);
                    expected += weight * 2.0 * std::sqrt(law.k / pi) * std::exp(-law.k * u * u)
                                * normalCdf((x - law.theta * u * u) / (law.sigma * u));
                }
                // At u = 0 the normal part is a step at 0.
                expected = (expected + 2.0 * std::sqrt(law.k / pi) * (x > 0.0 ? 1.0 : x < 0.0 ? 0.0 : 0.5)) * h / 3.0;
            }
            return expected;
        });
        EXPECT_LT(worst, 1e-4);
    }
}

// The regularised lower incomplete gamma function P(a, x) by Simpson's rule
// after u = t^a, which leaves the smooth integrand exp(-u^(1/a)) / Gamma(a + 1).
double incompleteGammaRatio(double a, double x)
{
    if (!(x > 0.0))
        return 0.0;
    const double top = std::pow(std::min(x, 200.0), a);
    const int steps = 20000;
    const double h = top / steps;
    double sum = 1.0 + std::exp(-std::pow(top, 1.0 / a));
    for (int j = 1; j < steps; ++j)
        sum += (j % 2 ? 4.0 : 2.0) * std::exp(-std::pow(j * h, 1.0 / a));
    return std::min(1.0, sum * h / 3.0 / std::tgamma(a + 1.0));
}

// Laws at and near the gamma law (sigma 0, or small beside |theta|): the
// increment is M dt + theta g, whose distribution is the incomplete gamma
// function's, within the stated 1e-4.
TEST(VarianceGammaLaw, distributionNearTheGammaLawWithinTheStatedBound)
{
    const struct
    {
        double theta, sigma, k, M, dt;
    } laws[] = {{-0.05, 0.0, 0.2, 0.0512, 1.0},  {-0.05, 1e-4, 0.2, 0.0512, 1.0}, {0.03, 0.0, 2.0, -0.0113, 0.25},
                {0.03, 3e-6, 0.5, -0.0113, 1.0}, {0.4, 1e-3, 0.5, -0.0113, 1.0}};
    for (const auto& law : laws) {
        SCOPED_TRACE("sigma " + std::to_string(law.sigma) + ", theta " + std::to_string(law.theta) + ", shape "
                     + std::to_string(law.k * law.dt));
        const double worst = worstDistributionError(law, [&](double x) {
            const double below = incompleteGammaRatio(law.k * law.dt, law.k * x / law.theta);
            return law.theta > 0.0 ? below : 1.0 - below;
        });
        EXPECT_LT(worst, 1e-4);
    }
}

// The distribution against the mixture integrated from its definition
// (VarianceGammaReference.h) at points 1e-6 to 1e-2 grid steps (of the
// tab's -6..6 grid of 1000 points) on either side of M dt, where small
// shapes put almost all of the mass, and across the body of the law: small
// shapes to large, hours and days, sigma from 0 to 5.
TEST(VarianceGammaLaw, distributionHoldsItsBoundNearTheMassAndInTheBody)
{
    const double hour = 1.0 / 8760.0, step = 12.0 / 999.0;
    const struct
    {
        double theta, sigma, k, M, dt;
    } laws[] = {{0.0, 0.5, 1.0, 0.3, hour},      {1.0, 0.05, 3000.0, 0.2, hour}, {-1.0, 0.05, 3000.0, 0.2, hour},
                {-20.0, 0.001, 1e6, 0.1, hour},   {0.5, 0.0, 2.0, 0.1, hour},     {-0.5, 1e-3, 20.0, 0.1, 1.0 / 365},
                {2.0, 5.0, 1.0, -0.1, hour},      {0.0, 5.0, 0.5, 0.0, 1.0},      {-3.0, 0.05, 5.0, 0.1, hour},
                {1.0, 1e-6, 100.0, 0.2, hour},    {-20.0, 0.001, 1e6, 0.1, 1.0},  {1.0, 0.05, 3000.0, 0.2, 1.0},
                {0.3, 2.0, 1e4, 0.1, 1.0},        {20.0, 1e-16, 0.01, 0.0, hour}, {-5.0, 1e-8, 1e-3, 0.0, hour},
                {0.2, 5.0, 1e5, 0.0, hour},       {-0.3, 0.0, 0.5, 0.0, 1.0},     {0.3, 2.0, 1e8, 0.1, 1.0}};
    for (const auto& law : laws) {
        const double shape = law.k * law.dt, atom = law.M * law.dt;
        SCOPED_TRACE("theta " + std::to_string(law.theta) + ", sigma " + std::to_string(law.sigma) + ", shape "
                     + std::to_string(shape));
        std::vector<double> points;
        for (double offset : {1e-6, 1e-4, 1e-3, 1e-2})
            for (double side : {-1.0, 1.0})
                points.push_back(atom + side * offset * step);
        const double mean = law.theta * law.dt, spread = std::sqrt((law.sigma * law.sigma + law.theta * law.theta / law.k) * law.dt);
        for (int i = -30; i <= 30; ++i)
            points.push_back(atom + mean + (i + 0.25) * 0.2 * spread);
        const VarianceGammaLaw::Parameters p{law.theta, law.sigma, law.k, law.M};
        const std::vector<double> values = VarianceGammaLaw::distribution(p, law.dt, points);
        ASSERT_EQ(values.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double y = points[i] - atom;
            EXPECT_NEAR(values[i], varianceGammaReference::distribution(y, law.theta, law.sigma, law.k, shape), 1e-4)
                << "at M dt + " << y / step << " steps";
        }
    }
}

// The model curve of the tab's table is evaluated at the points of its first
// column: with M dt on one of them and theta 0 the curve is 1/2 there,
// though a point a rounding away would read nearly 0 or 1 (a shape of
// 1/8192 puts almost all the mass within 1e-15 of M dt; a step of a power
// of two keeps M dt on the point).
TEST(VarianceGammaLaw, curveIsEvaluatedAtTheTablesOwnPoints)
{
    const double dt = 1.0 / 8192.0;
    Spot spot(Spot::OU_VG);
    spot.set_mean_reversion(0.5);
    spot.set_mean(0.1);
    CalibrationEXP_OU_VG vg;
    vg.initParametersFromSpot(&spot, Bounds(), {20.0, 21.0, 19.0, 20.0, 22.0, 21.0}, dt, 20.0);
    std::vector<double> column;
    double x = -6.0;
    for (int i = 0; i < 1000; ++i, x += 12.0 / 999.0)
        column.push_back(x);
    int checked = 0;
    for (int i = 0; i < 1000; i += 7) {
        if (column[i] == -6.0 + i * (12.0 / 999.0))
            continue;
        ++checked;
        const std::vector<double> curve = vg.cdf_model(-6.0, 6.0, 1000, {0.0, 0.5, 1.0, column[i] / dt});
        ASSERT_EQ(curve.size(), 1000u);
        EXPECT_NEAR(curve[i], 0.5, 1e-4) << "at point " << i << ", " << column[i];
    }
    EXPECT_GT(checked, 10);
}

// A stop asked for ends the curve: the points left are not a number.
TEST(VarianceGammaLaw, stopEndsTheCurve)
{
    const VarianceGammaLaw::Parameters p{-0.02, 0.05, 0.5, 0.02};
    int polls = 0;
    std::vector<double> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(-6.0 + 12.0 * i / 999);
    const std::vector<double> values =
        VarianceGammaLaw::distribution(p, 1.0, points, [&polls] { return ++polls > 10; });
    ASSERT_EQ(values.size(), 1000u);
    EXPECT_FALSE(std::isnan(values[9]));
    EXPECT_TRUE(std::isnan(values[10]));
    EXPECT_TRUE(std::isnan(values.back()));
}

} // namespace
