/*
 * Tests the price models built by SpotFactory from three sides: the drift and diffusion they
 * report, the law of the steps they simulate, and how they copy. Reported coefficients are
 * compared with Ito's formula, while simulated prices are mapped back to the variable in which the
 * model is a simple process and their moments compared with closed forms. drift_at_state and
 * diffusion read the state given by set_state, whereas simulate_path starts from the first element
 * of the path. A fixture whose day and night models start without noise makes the choice of model
 * readable as whole price factors.
 */
#include "RandomStuff.h"
#include "SampleMoments.h"
#include "Spot.h"
#include "SpotDayNight.h"
#include "SpotFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Allowed distance between a sample moment and its expected value, in standard errors.
constexpr double z = 5.0;

// Fields stand in the order of spotCreate's arguments after the model code, since the tests fill
// them by position: {0.4, 0.7, 0.0, 0.0} sets volatility 0.4 and mean 0.7, and the last three
// fields stay 0.
struct Parameters
{
    double volatility = 0.0, mean = 0.0, meanReversion = 0.0, scale = 1.0;
    double vgDrift = 0.0, brownian = 0.0, gamma = 0.0;
};

// Takes ownership of the factory's raw pointer, which is null for a code the factory does not
// know.
std::unique_ptr<Spot> makeSpot(int model, const Parameters& p)
{
    return std::unique_ptr<Spot>(SpotFactory::spotCreate(model, p.volatility, p.mean, p.meanReversion, p.scale,
                                                         p.vgDrift, p.brownian, p.gamma));
}

// Draws of the price after one step of length h from s.
std::vector<double> oneStepDraws(const Spot& spot, double s, double h, int n)
{
    // The same seed for each batch makes the outcome of a statistical test repeatable.
    randomStuff::set_seed(-1);
    std::vector<double> draws(static_cast<std::size_t>(n));
    std::vector<double> path(2);
    for (double& v : draws) {
        path[0] = s;
        spot.simulate_path(h, path);
        v = path[1];
    }
    return draws;
}

std::vector<double> mapped(std::vector<double> x, const std::function<double(double)>& f)
{
    for (double& v : x)
        v = f(v);
    return x;
}

} // namespace

TEST(Spot, ModelCodesAreThoseOfTheMarketTab)
{
    EXPECT_EQ(Spot::BLACK_SCHOLES, 1);
    EXPECT_EQ(Spot::ORNSTEIN_UHLENBECK, 2);
    EXPECT_EQ(Spot::MODIFIED_OU, 3);
    EXPECT_EQ(Spot::OU, 4);
    EXPECT_EQ(Spot::OU2, 5);
    EXPECT_EQ(Spot::CIR, 6);
    EXPECT_EQ(Spot::OU_VG, 7);
}

TEST(Spot, FactoryTakesItsArgumentsInOrder)
{
    // The seven arguments are all different, so two of them swapped on the way would show; the one
    // mean must reach all three mean getters.
    for (int model = 1; model <= 7; ++model) {
        std::unique_ptr<Spot> spot(SpotFactory::spotCreate(model, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0));
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->model_type(), model);
        EXPECT_EQ(spot->get_volatility(), 1.0);
        EXPECT_EQ(spot->get_mean(), 2.0);
        EXPECT_EQ(spot->get_mean_b(), 2.0);
        EXPECT_EQ(spot->get_mean_c(), 2.0);
        EXPECT_EQ(spot->get_mean_reversion(), 3.0);
        EXPECT_EQ(spot->get_spot_scale(), 4.0);
        EXPECT_EQ(spot->get_vg_drift(), 5.0);
        EXPECT_EQ(spot->get_brownian_coefficient(), 6.0);
        EXPECT_EQ(spot->get_gamma_coefficient(), 7.0);
    }
    for (int model : {0, 8, 9, -1})
        EXPECT_EQ(SpotFactory::spotCreate(model, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0), nullptr) << model;
}

TEST(Spot, DuplicateAndCopyAreIndependent)
{
    std::unique_ptr<Spot> spot = makeSpot(Spot::OU_VG, Parameters{0.3, 1.0, 2.0, 50.0, 0.1, 0.2, 4.0});
    std::unique_ptr<Spot> duplicate(spot->duplicate());
    // Both copies are made before the original changes, and must keep its volatility of 0.3.
    Spot copy(*spot);
    spot->set_volatility(9.0);
    spot->set_state({12.0});
    EXPECT_EQ(duplicate->model_type(), Spot::OU_VG);
    EXPECT_EQ(duplicate->get_volatility(), 0.3);
    EXPECT_EQ(copy.get_volatility(), 0.3);
    EXPECT_EQ(copy.get_gamma_coefficient(), 4.0);
    EXPECT_EQ(duplicate->get_state(), std::vector<double>{0.0});
    copy = *spot;
    EXPECT_EQ(copy.get_volatility(), 9.0);
    EXPECT_EQ(copy.get_state(), std::vector<double>{12.0});
}

// Drift and diffusion against Ito's formula for S = f(X), dX = a dt + b dW,
// with f' and f'' taken by finite differences.
TEST(Spot, DriftAndDiffusionFollowItoFormula)
{
    // toX and toS are inverse maps between price and X; a and b are the drift and noise
    // coefficients of X, as functions of X.
    struct Case
    {
        int model;
        Parameters p;
        double s;
        std::function<double(double)> toX, toS;
        std::function<double(double)> a, b;
    };
    const Parameters bs{0.4, 0.7, 0.0, 0.0};
    const Parameters ou{0.5, 0.2, 3.0, 40.0};
    const Parameters cir{0.5, 1.2, 3.0, 40.0};
    // The inner lambdas hold c by value because they outlive the call that makes them.
    auto logOf = [](double c) { return [c](double s) { return std::log(s / c); }; };
    auto expOf = [](double c) { return [c](double x) { return c * std::exp(x); }; };
    auto log1pOf = [](double c) { return [c](double s) { return std::log1p(s / c); }; };
    auto expm1Of = [](double c) { return [c](double y) { return c * std::expm1(y); }; };
    std::vector<Case> cases;
    for (double s : {0.5, 10.0, 80.0}) {
        // For ln S the drift loses half the squared volatility: 0.7 - 0.08 = 0.62.
        cases.push_back({Spot::BLACK_SCHOLES, bs, s, logOf(1.0), expOf(1.0),
                         [&](double) { return bs.mean - 0.5 * bs.volatility * bs.volatility; },
                         [&](double) { return bs.volatility; }});
        cases.push_back({Spot::OU, ou, s, logOf(ou.scale), expOf(ou.scale),
                         [&](double x) { return ou.meanReversion * (ou.mean - x); },
                         [&](double) { return ou.volatility; }});
        // Here u = sqrt(y) is the mean-reverting process; Ito's formula for y = u^2 adds
        // volatility^2 to the drift and gives the noise the factor 2u.
        cases.push_back({Spot::OU2, ou, s, log1pOf(ou.scale), expm1Of(ou.scale),
                         [&](double y) {
                             return ou.volatility * ou.volatility
                                    + 2.0 * ou.meanReversion * std::sqrt(y) * (ou.mean - std::sqrt(y));
                         },
                         [&](double y) { return 2.0 * ou.volatility * std::sqrt(y); }});
        cases.push_back({Spot::CIR, cir, s, log1pOf(cir.scale), expm1Of(cir.scale),
                         [&](double y) { return cir.meanReversion * (cir.mean - y); },
                         [&](double y) { return cir.volatility * std::sqrt(y); }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " s " << c.s);
        std::unique_ptr<Spot> spot = makeSpot(c.model, c.p);
        spot->set_state({c.s});
        const double x = c.toX(c.s);
        // A smaller step would cut the truncation error, of order e^2, but the second difference
        // divides rounding errors by e^2 = 1e-8.
        const double e = 1e-4;
        const double f1 = (c.toS(x + e) - c.toS(x - e)) / (2.0 * e);
        const double f2 = (c.toS(x + e) - 2.0 * c.toS(x) + c.toS(x - e)) / (e * e);
        // For Black-Scholes at s = 10 both derivatives are 10, so the drift is 6.2 + 0.5 * 10 *
        // 0.16 = 7, which is 0.7 s, and the diffusion is 0.5 * 100 * 0.16 = 8.
        const double drift = f1 * c.a(x) + 0.5 * f2 * c.b(x) * c.b(x);
        const double diffusion = 0.5 * f1 * f1 * c.b(x) * c.b(x);
        EXPECT_NEAR(spot->drift_at_state()[0], drift, 1e-5 * (1.0 + std::fabs(drift)));
        EXPECT_NEAR(spot->diffusion()[0][0], diffusion, 1e-5 * (1.0 + diffusion));
    }
}

// The variance rate of a short simulated step is twice the diffusion
// coefficient, its mean rate the drift.
TEST(Spot, ShortStepsOfModelsOneAndFourMatchDriftAndDiffusion)
{
    const int n = 1000000;
    // The step is short enough for the O(h) bias to vanish in the noise: for Black-Scholes at 20
    // the rate has standard deviation 0.4 * 20 / sqrt(h) = 800, so its mean over a million draws
    // has an error of 0.8.
    const double h = 1e-4;
    struct Case { int model; Parameters p; double s; };
    for (const Case& c : {Case{Spot::BLACK_SCHOLES, {0.4, 0.7, 0.0, 0.0}, 20.0},
                          Case{Spot::OU, {0.5, 0.2, 3.0, 40.0}, 20.0},
                          Case{Spot::OU, {0.5, 0.2, 3.0, 40.0}, 90.0}}) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " s " << c.s);
        std::unique_ptr<Spot> spot = makeSpot(c.model, c.p);
        spot->set_state({c.s});
        const SampleMoments m(mapped(oneStepDraws(*spot, c.s, h, n), [&](double v) { return (v - c.s) / h; }));
        // (S_h - s) / h has mean drift + O(h) and variance 2 diffusion / h + O(1).
        EXPECT_NEAR(m.mean, spot->drift_at_state()[0], z * m.meanError());
        // Multiplying by h undoes the 1/h growth of the variance, in the estimate and in its
        // tolerance alike.
        EXPECT_NEAR(m.variance * h, 2.0 * spot->diffusion()[0][0], z * m.varianceError() * h);
    }
}

// One step of the exponential models is the discretisation their calibration
// inverts: check the law of the transformed step from a fixed state.
TEST(Spot, StepsOfTheExponentialModelsAreTheCalibratedDiscretisations)
{
    const int n = 400000;
    const double h = 1.0 / 24.0;
    const double c = 50.0;
    const double s = 60.0;
    const double kappa = 3.0;

    {
        SCOPED_TRACE("OU");
        const double mu = 0.1, sigma = 0.8;
        std::unique_ptr<Spot> spot = makeSpot(Spot::OU, {sigma, mu, kappa, c});
        const SampleMoments m(mapped(oneStepDraws(*spot, s, h, n), [&](double v) { return std::log(v / c); }));
        // x is about 0.182 and exp(-kappa h) about 0.8825, so the mean moves to about 0.173; the
        // variance is that of the exact transition, not sigma^2 h.
        const double x = std::log(s / c);
        EXPECT_NEAR(m.mean, std::exp(-kappa * h) * (x - mu) + mu, z * m.meanError());
        EXPECT_NEAR(m.variance, sigma * sigma * (1.0 - std::exp(-2.0 * kappa * h)) / (2.0 * kappa),
                    z * m.varianceError());
    }
    {
        SCOPED_TRACE("OU2");
        // The step ends near 0.96 with a standard deviation of about 0.058, far enough from zero
        // for the square root to give back the process with its sign.
        const double mu = 1.5, sigma = 0.3;
        std::unique_ptr<Spot> spot = makeSpot(Spot::OU2, {sigma, mu, kappa, c});
        // sqrt(ln(1 + S/c)) is the Ornstein-Uhlenbeck process (positive here).
        const SampleMoments m(mapped(oneStepDraws(*spot, s, h, n),
                                     [&](double v) { return std::sqrt(std::log1p(v / c)); }));
        const double x = std::sqrt(std::log1p(s / c));
        EXPECT_NEAR(m.mean, std::exp(-kappa * h) * (x - mu) + mu, z * m.meanError());
        EXPECT_NEAR(m.variance, sigma * sigma * (1.0 - std::exp(-2.0 * kappa * h)) / (2.0 * kappa),
                    z * m.varianceError());
    }
    {
        SCOPED_TRACE("CIR");
        const double mu = 1.2, sigma = 0.4;
        std::unique_ptr<Spot> spot = makeSpot(Spot::CIR, {sigma, mu, kappa, c});
        const SampleMoments m(mapped(oneStepDraws(*spot, s, h, n), [&](double v) { return std::log1p(v / c); }));
        // This is an Euler step: drift and noise variance are both frozen at the starting y, about
        // 0.788, and the variance grows linearly with h.
        const double y = std::log1p(s / c);
        EXPECT_NEAR(m.mean, y + h * kappa * (mu - y), z * m.meanError());
        EXPECT_NEAR(m.variance, h * sigma * sigma * y, z * m.varianceError());
    }
    {
        SCOPED_TRACE("OU_VG");
        // With a gamma time step G the noise part is theta G + sigma sqrt(G) Z, of variance
        // sigma^2 E[G] + theta^2 Var[G]; here 0.25 / 24 + 0.16 / 120, about 0.01175.
        const double mu = 0.1, sigma = 0.5, vgDrift = 0.3, theta = -0.4, k = 5.0;
        std::unique_ptr<Spot> spot = makeSpot(Spot::OU_VG, {sigma, mu, kappa, c, vgDrift, theta, k});
        const double x = std::log(s / c);
        const SampleMoments m(mapped(oneStepDraws(*spot, s, h, n), [&](double v) { return std::log(v / c) - x; }));
        // Gamma of shape k h and scale 1/k: mean h, variance h / k.
        EXPECT_NEAR(m.mean, h * kappa * (mu - x) + vgDrift * h + theta * h, z * m.meanError());
        EXPECT_NEAR(m.variance, sigma * sigma * h + theta * theta * h / k, z * m.varianceError());
    }
}

TEST(Spot, LongExponentialOUPathHasTheStationaryLawOfItsLogPrice)
{
    const double c = 50.0, mu = 0.2, kappa = 2.0, sigma = 1.0, h = 0.05;
    const int steps = 200000;
    std::unique_ptr<Spot> spot = makeSpot(Spot::OU, {sigma, mu, kappa, c});
    // Only the first element serves as a starting price. It sits at the stationary mean of the log
    // price, so no opening stretch of the path has to be thrown away.
    std::vector<double> path(steps + 1, c * std::exp(mu));
    randomStuff::set_seed(-1);
    spot->simulate_path(h, path);
    const SampleMoments m(mapped(path, [&](double v) { return std::log(v / c); }));

    // The sampled log prices form an AR(1) series of coefficient phi: the
    // standard errors of its mean and variance grow by the usual factors.
    const double phi = std::exp(-kappa * h);
    // phi = exp(-0.1) is about 0.905, which makes the factor for the mean about 20: the errors
    // come to about 0.005 for the mean and 0.0025 for the variance of 0.25.
    const double variance = sigma * sigma / (2.0 * kappa);
    const double meanError = std::sqrt(variance / m.count * (1.0 + phi) / (1.0 - phi));
    const double varianceError = variance * std::sqrt(2.0 / m.count * (1.0 + phi * phi) / (1.0 - phi * phi));
    EXPECT_NEAR(m.mean, mu, z * meanError);
    EXPECT_NEAR(m.variance, variance, z * varianceError);
}

TEST(Spot, WithoutNoiseEachModelFollowsItsDeterministicStep)
{
    const double h = 0.1, s = 30.0, c = 20.0, mu = 0.5, kappa = 2.0;
    const double E = std::exp(-kappa * h);
    struct Case { int model; Parameters p; double expected; };
    // The mean-reverting models take either the exact decay E or the Euler factor 1 - h kappa.
    // From ln(30 / 20) = 0.4055, OU reaches 0.5 - 0.8187 * 0.0945 = 0.4226, while OU_VG reaches
    // 0.5 - 0.8 * 0.0945 = 0.4244 before its extra drift of 0.03.
    const std::vector<Case> cases = {
        {Spot::BLACK_SCHOLES, {0.0, mu, kappa, c}, s * std::exp(mu * h)},
        {Spot::ORNSTEIN_UHLENBECK, {0.0, 25.0, kappa, c}, 25.0 + E * (s - 25.0)},
        {Spot::MODIFIED_OU, {0.0, 25.0, kappa, c}, 25.0 + E * (s - 25.0)},
        {Spot::OU, {0.0, mu, kappa, c}, c * std::exp(mu + E * (std::log(s / c) - mu))},
        {Spot::CIR, {0.0, mu, kappa, c},
         c * std::expm1(std::log1p(s / c) + h * kappa * (mu - std::log1p(s / c)))},
        // No gamma coefficient: no variance-gamma part, volatility unused.
        {Spot::OU_VG, {0.7, mu, kappa, c, 0.3, 0.4, 0.0},
         c * std::exp(std::log(s / c) + h * kappa * (mu - std::log(s / c)) + 0.3 * h)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.model);
        std::unique_ptr<Spot> spot = makeSpot(t.model, t.p);
        std::vector<double> path(3, s);
        spot->simulate_path(h, path);
        EXPECT_EQ(path[0], s);
        EXPECT_NEAR(path[1], t.expected, 1e-10 * t.expected);
        // Had the second step started again from path[0], it would repeat path[1], there being no
        // noise.
        EXPECT_NE(path[2], path[1]);
    }
    std::vector<double> empty;
    // An empty path has no starting price to read and has to stay empty.
    makeSpot(Spot::OU, {0.1, mu, kappa, c})->simulate_path(h, empty);
    EXPECT_TRUE(empty.empty());
}

namespace {

// A spot that counts its destructions.
class CountedSpot : public Spot
{
public:
    explicit CountedSpot(int* deletions) : Spot(Spot::BLACK_SCHOLES), deletions(deletions) {}
    ~CountedSpot() override { ++*deletions; }

private:
    // Borrowed: the counter has to outlive the spot, whose destructor still writes to it.
    int* deletions;
};

} // namespace

class SpotDayNightTest : public testing::Test
{
protected:
    SpotDayNightTest()
        : day(&deletions), night(&deletions)
    {
        // Without volatility each Black-Scholes step multiplies by exp(mean h).
        day.set_mean(std::log(2.0));
        night.set_mean(std::log(3.0));
    }

    // Per step, 2 for a day step and 3 for a night step.
    static std::vector<int> factors(const Spot& spot, int steps)
    {
        // From a start of 1 with steps of length 1, the ratio of neighbouring prices is the factor
        // of the step; lround removes the rounding left by exp and log.
        std::vector<double> path(static_cast<std::size_t>(steps) + 1, 1.0);
        spot.simulate_path(1.0, path);
        std::vector<int> result;
        for (int i = 1; i <= steps; ++i)
            result.push_back(static_cast<int>(std::lround(path[i] / path[i - 1])));
        return result;
    }

    // Declared before the two spots, hence destroyed after them, so their destructors still find
    // it.
    int deletions = 0;
    CountedSpot day;
    CountedSpot night;
};

TEST_F(SpotDayNightTest, StepsWithTheModelOfEachHour)
{
    struct Case { int startDay, startNight; };
    // Day hours are 6 to 17 in the first case; in the second they wrap round midnight, 20 to 23
    // and 0 to 7; with equal start hours the day model holds for all 24.
    for (const Case& c : {Case{6, 18}, Case{20, 8}, Case{12, 12}}) {
        SCOPED_TRACE(testing::Message() << c.startDay << "/" << c.startNight);
        SpotDayNight spot(&day, &night, c.startDay, c.startNight);
        EXPECT_EQ(spot.model_type(), Spot::DAY_NIGHT);
        const std::vector<int> f = factors(spot, 48);
        for (int k = 0; k < 48; ++k) {
            const int hour = k % 24;
            const bool isDay = c.startDay < c.startNight ? (c.startDay <= hour && hour < c.startNight)
                                                         : !(c.startNight <= hour && hour < c.startDay);
            EXPECT_EQ(f[static_cast<std::size_t>(k)], isDay ? 2 : 3) << "hour " << hour;
        }
    }
}

// A path looks at its stop as it is drawn: it ends where a stop is asked
// for, well before its end, the rest left as it was; unasked, it is drawn whole.
TEST_F(SpotDayNightTest, APathEndsWhereAStopIsAskedFor)
{
    const SpotDayNight dayNight(&day, &night, 6, 18);
    const std::unique_ptr<Spot> plain = makeSpot(Spot::ORNSTEIN_UHLENBECK, {0.0, 25.0, 2.0, 1.0});
    const auto undrawn = [](double v) { return std::isnan(v); };
    for (const Spot* spot : std::initializer_list<const Spot*>{&dayNight, plain.get()}) {
        SCOPED_TRACE(spot->model_type());
        const std::size_t steps = 100000;
        // NaN marks the elements not yet drawn, so the position of the first NaN tells how many
        // prices were written.
        std::vector<double> path(steps + 1, std::nan(""));
        path[0] = 1.0;
        int looks = 0;
        EXPECT_FALSE(spot->simulate_path(1.0, path, [&looks] { return ++looks == 3; }));
        const auto drawn = std::size_t(std::find_if(path.begin(), path.end(), undrawn) - path.begin());
        EXPECT_GT(drawn, 1u);
        EXPECT_LT(drawn, steps / 2);
        EXPECT_TRUE(std::all_of(path.begin() + std::ptrdiff_t(drawn), path.end(), undrawn));
        looks = 0;
        // This condition counts the looks without asking for a stop, since the counter stays
        // positive. Prices that overflow to infinity still count as drawn, not being NaN.
        EXPECT_TRUE(spot->simulate_path(1.0, path, [&looks] { return ++looks < 0; }));
        EXPECT_GT(looks, 2);
        EXPECT_TRUE(std::none_of(path.begin(), path.end(), undrawn));
    }
}

TEST_F(SpotDayNightTest, CopiesKeepTheModelsWithoutOwningThem)
{
    auto* spot = new SpotDayNight(&day, &night, 6, 18);
    const std::vector<int> expected = factors(*spot, 30);
    // Copying into a plain Spot drops the derived part, yet the copy has to keep the model type,
    // both model pointers and the switch between them.
    Spot plain(*spot);
    std::unique_ptr<Spot> duplicate(spot->duplicate());
    // Deleted before the copies simulate, so they cannot lean on the original.
    delete spot;
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(plain.model_type(), Spot::DAY_NIGHT);
    EXPECT_EQ(plain.get_spot_day(), &day);
    EXPECT_EQ(plain.get_spot_night(), &night);
    EXPECT_EQ(factors(plain, 30), expected);
    EXPECT_EQ(factors(*duplicate, 30), expected);
    duplicate.reset();
    EXPECT_EQ(deletions, 0);
}

TEST_F(SpotDayNightTest, DriftAndDiffusionAreTheHourWeightedAverage)
{
    day.set_volatility(0.2);
    night.set_volatility(0.6);
    SpotDayNight spot(&day, &night, 6, 24);  // 18 day hours
    spot.set_state({10.0});
    EXPECT_NEAR(spot.drift_at_state()[0], 0.75 * std::log(2.0) * 10.0 + 0.25 * std::log(3.0) * 10.0, 1e-12);
    // The diffusion coefficients are averaged, not the volatilities: 0.75 * 2 + 0.25 * 18 = 6.
    EXPECT_NEAR(spot.diffusion()[0][0], 0.75 * 0.5 * 0.04 * 100.0 + 0.25 * 0.5 * 0.36 * 100.0, 1e-12);
}

TEST_F(SpotDayNightTest, MissingModelKeepsThePrice)
{
    // Without a night model the night steps multiply by 1: hours 0 to 11 double the price, hours
    // 12 to 23 leave it.
    SpotDayNight spot(&day, nullptr, 0, 12);
    const std::vector<int> f = factors(spot, 24);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(f[static_cast<std::size_t>(k)], k < 12 ? 2 : 1);
}

TEST(Spot, PricesBelowTheDomainAreTakenAtItsEdge)
{
    const Parameters p{0.5, 0.8, 2.0, 20.0, 0.1, 0.2, 3.0};
    for (int model : {Spot::OU, Spot::OU_VG}) {
        SCOPED_TRACE(model);
        std::unique_ptr<Spot> spot = makeSpot(model, p);
        std::vector<double> path(4, -3.0);
        spot->simulate_path(0.1, path);
        // The logarithm of a price at the edge is minus infinity and its exponential 0, so these
        // models stay at 0; the first element keeps the price given.
        EXPECT_EQ(path, (std::vector<double>{-3.0, 0.0, 0.0, 0.0}));
        spot->set_state({-3.0});
        EXPECT_EQ(spot->drift_at_state()[0], 0.0);
        EXPECT_EQ(spot->diffusion()[0][0], 0.0);
    }
    for (int model : {Spot::OU2, Spot::CIR}) {
        SCOPED_TRACE(model);
        std::unique_ptr<Spot> spot = makeSpot(model, p);
        std::vector<double> below(4, -3.0), atZero(4, 0.0);
        // With the same seed both paths see the same noise, so a start at -3 must give exactly the
        // prices of a start at 0, the first element aside. ln(1 + 0) is finite, so zero does not
        // hold these models as it does the two above.
        randomStuff::set_seed(-1);
        spot->simulate_path(0.1, below);
        randomStuff::set_seed(-1);
        spot->simulate_path(0.1, atZero);
        EXPECT_EQ(std::vector<double>(below.begin() + 1, below.end()),
                  std::vector<double>(atZero.begin() + 1, atZero.end()));
        // Two infinite prices would compare equal too, which this rules out.
        EXPECT_TRUE(std::isfinite(below[3]));
        spot->set_state({-3.0});
        const double drift = spot->drift_at_state()[0];
        spot->set_state({0.0});
        EXPECT_EQ(drift, spot->drift_at_state()[0]);
    }
}
