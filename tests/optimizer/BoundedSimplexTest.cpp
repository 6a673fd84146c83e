// The bounded simplex search against minima known in closed form: inside the
// box, on a face (also of a box without some bounds), on an edge where a
// coordinate searched on its logarithm reaches a lower bound of 1e-16, and at
// the kink of a sum of absolute values;
// from near and drawn starts and from every corner of the box, the same point
// whatever the start, a coordinate on a bound exactly on it.
#include "BoundedSimplex.h"
#include "velorinTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Case
{
    const char* name;
    BoundedSimplex::Objective objective;
    std::vector<double> lower, upper, minimum;
};

TEST(BoundedSimplex, reachesTheBoundedMinimumFromNearAndFarStarts)
{
    const Case cases[] = {
        {"interior", [](const std::vector<double>& x) { return std::pow(x[0] - 0.3, 2) + 4.0 * std::pow(x[1] + 2.0, 2); },
         {-5.0, -5.0}, {5.0, 5.0}, {0.3, -2.0}},
        {"face", [](const std::vector<double>& x) { return std::pow(x[0] - 2.0, 2) + std::pow(x[1] - 0.5, 2) + x[0] * x[1]; },
         {-1.0, 0.0}, {1.0, 3.0}, {1.0, 0.0}},
        // The second coordinate, searched on its logarithm, falls to its floor.
        {"floor", [](const std::vector<double>& x) { return std::pow(x[0] - 1.0, 2) + x[1] + std::fabs(x[2] + 0.25); },
         {-4.0, 1e-16, -1.0}, {4.0, 800.0, 1.0}, {1.0, 1e-16, -0.25}},
        // A bound on one side of each axis, none on the other.
        {"half-bounded", [](const std::vector<double>& x) { return std::pow(x[0] - 2.0, 2) + 4.0 * std::pow(x[1] + 2.0, 2); },
         {-HUGE_VAL, -5.0}, {1.0, HUGE_VAL}, {1.0, -2.0}},
        // Kinks along both axes through the minimum.
        {"kink", [](const std::vector<double>& x) { return std::fabs(x[0] - 0.7) + 2.0 * std::fabs(x[1] - x[0]); },
         {-3.0, -3.0}, {3.0, 3.0}, {0.7, 0.7}}};
    const unsigned seed = velorinTestSeed();
    SCOPED_TRACE("starts drawn with " + velorinSeedTrace(seed));
    std::mt19937 draws(seed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedSimplex simplex(c.objective, c.lower, c.upper);
        // Starts within the box, 10 standing in for an infinite bound.
        std::vector<double> lower = c.lower, upper = c.upper;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            lower[i] = std::max(lower[i], -10.0);
            upper[i] = std::min(upper[i], 10.0);
        }
        std::vector<std::vector<double> > starts;
        starts.push_back(c.minimum);
        // At a corner every axis step leads out of the box or, across the
        // kink, uphill.
        for (std::size_t corner = 0; corner < (std::size_t(1) << lower.size()); ++corner) {
            std::vector<double> start(lower.size());
            for (std::size_t i = 0; i < start.size(); ++i)
                start[i] = (corner >> i) & 1 ? upper[i] : lower[i];
            starts.push_back(start);
        }
        for (int k = 0; k < 5; ++k) {
            std::vector<double> start(lower.size());
            for (std::size_t i = 0; i < start.size(); ++i)
                start[i] = std::uniform_real_distribution<double>(lower[i], upper[i])(draws);
            starts.push_back(start);
        }
        for (const std::vector<double>& start : starts) {
            SCOPED_TRACE(::testing::PrintToString(start));
            std::vector<double> x;
            const double value = simplex.minimiseOverFaces({start}, x);
            ASSERT_EQ(x.size(), c.minimum.size());
            EXPECT_LE(value, c.objective(c.minimum) + 1e-12);
            for (std::size_t i = 0; i < x.size(); ++i) {
                EXPECT_NEAR(x[i], c.minimum[i], 1e-6 * (1.0 + std::fabs(c.minimum[i]))) << "coordinate " << i;
                if (c.minimum[i] == c.lower[i] || c.minimum[i] == c.upper[i]) {
                    EXPECT_EQ(x[i], c.minimum[i]) << "coordinate " << i << " on its bound";
                }
            }
        }
    }
}

// A stop asked for ends the search once its first simplex is valued, inside the box.
TEST(BoundedSimplex, aStopEndsTheSearch)
{
    int calls = 0;
    BoundedSimplex simplex([&calls](const std::vector<double>& x) { return ++calls, x[0] * x[0]; }, {1.0}, {2.0});
    simplex.setStopCondition([] { return true; });
    std::vector<double> x = {5.0};
    simplex.minimise(x);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_TRUE(x[0] >= 1.0 && x[0] <= 2.0) << x[0];
    EXPECT_LE(calls, 2);
}

} // namespace
