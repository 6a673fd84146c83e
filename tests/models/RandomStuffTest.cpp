/*
 * Checks the normal and gamma generators of randomStuff by drawing a million values and comparing
 * their moments with the exact ones, within five standard errors. The generators draw from a
 * seedable state, which is reset before each sample so that a statistical check gives the same
 * outcome on each run. Further tests cover degenerate arguments, repeatable sequences and threads.
 */
#include "RandomStuff.h"
#include "SampleMoments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int sampleSize = 1000000;
// Allowed distance between a sample moment and the law's value, in standard errors.
constexpr double z = 5.0;

template <typename Draw>
std::vector<double> sample(Draw draw)
{
    randomStuff::set_seed(-1);
    std::vector<double> x(sampleSize);
    for (double& v : x)
        v = draw();
    return x;
}

} // namespace

TEST(RandomStuff, NormalHasItsMeanAndVariance)
{
    const double mean = 3.0, sd = 2.0;
    const SampleMoments m(sample([&] { return randomStuff::normal_distribution_by_rejection(mean, sd); }));
    // With sd 2 and a million draws the standard error is 2 / 1000 = 0.002, so the mean may be off
    // by 0.01.
    EXPECT_NEAR(m.mean, mean, z * sd / std::sqrt(sampleSize));
    // The variance estimate of a normal law has standard error sd^2 sqrt(2/n).
    EXPECT_NEAR(m.variance, sd * sd, z * sd * sd * std::sqrt(2.0 / sampleSize));
    // Standardised fourth moment 3, whose estimate has variance (105 - 9) / n.
    EXPECT_NEAR(m.fourth / (sd * sd * sd * sd), 3.0, z * std::sqrt(96.0 / sampleSize));
}

TEST(RandomStuff, GammaHasItsMeanAndVarianceForSmallAndLargeShapes)
{
    struct Case { double shape, scale; };
    // Two shapes lie below 1, where the density is unbounded at zero, and one above.
    for (const Case& c : {Case{0.3, 2.0}, Case{3.0, 0.5}, Case{0.01, 1.0}}) {
        SCOPED_TRACE(c.shape);
        const SampleMoments m(sample([&] { return randomStuff::gamma_distribution_unknown(c.shape, c.scale); }));
        const double mean = c.shape * c.scale;
        const double variance = c.shape * c.scale * c.scale;
        // Fourth central moment of the gamma law: 3 a (a + 2) b^4.
        const double fourth = 3.0 * c.shape * (c.shape + 2.0) * std::pow(c.scale, 4);
        EXPECT_NEAR(m.mean, mean, z * std::sqrt(variance / sampleSize));
        // The variance estimate has variance close to (fourth - variance^2) / n: for shape 3 and
        // scale 0.5 that is (2.8125 - 0.5625) / 1e6, a standard error of 0.0015.
        EXPECT_NEAR(m.variance, variance, z * std::sqrt((fourth - variance * variance) / sampleSize));
    }
}

TEST(RandomStuff, GammaDrawsArePositive)
{
    randomStuff::set_seed(-1);
    for (int i = 0; i < 100000; ++i)
        ASSERT_GE(randomStuff::gamma_distribution_unknown(0.3, 1.0), 0.0);
}

TEST(RandomStuff, DegenerateGammaArgumentsGiveZeroOrNaN)
{
    EXPECT_EQ(randomStuff::gamma_distribution_unknown(0.0, 1.0), 0.0);
    EXPECT_EQ(randomStuff::gamma_distribution_unknown(-1.0, 1.0), 0.0);
    EXPECT_EQ(randomStuff::gamma_distribution_unknown(2.0, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(randomStuff::gamma_distribution_unknown(std::nan(""), 1.0)));
}

TEST(RandomStuff, SeedMinusOneRepeatsTheDraws)
{
    // Both laws alternate, so the repeat has to hold across a mix of calls and not just for one
    // generator.
    auto draws = [] {
        std::vector<double> x;
        for (int i = 0; i < 5; ++i) {
            x.push_back(randomStuff::normal_distribution_by_rejection(0.0, 1.0));
            x.push_back(randomStuff::gamma_distribution_unknown(0.5, 1.0));
        }
        return x;
    };
    randomStuff::set_seed(-1);
    const std::vector<double> first = draws();
    randomStuff::set_seed(-1);
    EXPECT_EQ(draws(), first);
    randomStuff::set_seed(7);
    EXPECT_NE(draws(), first);
}

// Threads that start drawing, one after the other, draw numbers of their own.
TEST(RandomStuff, NewThreadsDrawNumbersOfTheirOwn)
{
    // Each thread is joined before the next starts, so its id may be used again; the sequences
    // must differ even then.
    std::vector<std::vector<double>> draws(4);
    for (std::vector<double>& x : draws)
        std::thread([&x] {
            for (int i = 0; i < 5; ++i)
                x.push_back(randomStuff::normal_distribution_by_rejection(0.0, 1.0));
        }).join();
    for (std::size_t i = 0; i < draws.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(draws[i], draws[j]) << "threads " << j << " and " << i;
}
