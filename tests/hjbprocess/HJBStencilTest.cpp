#include "velorinHJB2DStencil.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct StencilCase
{
    const char *name;
    double emissionRate, drift, diffusion, rate, dx, dy;
    double west, east, south, north, diagonal;
};

// Hand-computed rows: central coefficients where both are non-negative,
// the upwind pair where the central form would make one negative.
const StencilCase cases[] = {
    // Dc = 1: cS = cN = 1; cE = 2 / 0.5.
    {"no drift", 2.0, 0.0, 1.0, 0.5, 0.5, 1.0, 0.0, 4.0, 1.0, 1.0, -6.5},
    // central cN = 1 - 1.5 < 0: backward difference of the drift.
    {"strong negative drift", 0.0, -3.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 4.0, 1.0, -5.0},
    // central cS = 1 - 1.5 < 0: forward difference of the drift.
    {"strong positive drift", 0.0, 3.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 4.0, -5.0},
    {"weak drift stays central", 0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.5, 1.5, -2.0},
    {"weak negative drift stays central", 0.0, -1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.5, 0.5, -2.0},
    // central cN = 0 exactly is not negative: no upwinding.
    {"central coefficient zero", 0.0, -2.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 2.0, 0.0, -2.0},
    // dy = 0.5: Dc = 4, m / (2 dy) = 5 > Dc, upwind cS = 4 - (-10) / 0.5.
    {"fine step, negative drift", 1.0, -5.0, 1.0, 2.0, 0.25, 0.5, 0.0, 4.0, 14.0, 4.0, -24.0},
    // pure advection, no diffusion: upwind only.
    {"advection only", 0.0, 2.0, 0.0, -1.0, 1.0, 0.5, 0.0, 0.0, 0.0, 4.0, -3.0},
};

void PrintTo(const StencilCase &c, std::ostream *os)
{
    *os << c.name;
}

class StencilTest : public ::testing::TestWithParam<StencilCase>
{
};

TEST_P(StencilTest, CoefficientsAndRowSum)
{
    const StencilCase &c = GetParam();
    const velorinHJB2DStencil s =
        velorinHJB2DStencil::upwind(c.emissionRate, c.drift, c.diffusion, c.rate, c.dx, c.dy);
    EXPECT_DOUBLE_EQ(s.west, c.west);
    EXPECT_DOUBLE_EQ(s.east, c.east);
    EXPECT_DOUBLE_EQ(s.south, c.south);
    EXPECT_DOUBLE_EQ(s.north, c.north);
    EXPECT_DOUBLE_EQ(s.diagonal, c.diagonal);
    EXPECT_DOUBLE_EQ(s.rate, c.rate);
    // The row applied to a constant gives -rho.
    EXPECT_NEAR(s.diagonal + s.west + s.east + s.south + s.north, -c.rate, 1e-12);
    // Upwinding keeps every neighbour coefficient non-negative (D >= 0, E >= 0).
    EXPECT_GE(s.south, 0.0);
    EXPECT_GE(s.north, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, StencilTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<StencilCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(StencilNaN, DriftNotANumberKeepsTheCentralForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const velorinHJB2DStencil s = velorinHJB2DStencil::upwind(0.0, nan, 1.0, 0.0, 1.0, 1.0);
    EXPECT_TRUE(std::isnan(s.south));
    EXPECT_TRUE(std::isnan(s.north));
    EXPECT_EQ(s.east, 0.0);
}

} // namespace
