/*
 * Checks the terminal value exp(k e) and the derivative conditions at the edges of an emission by
 * spot grid, where k is elasticity times tax rate. The tests build a market from settings, make a
 * grid, create the process under test from its identifier string, hand it raw pointers to those
 * inputs and then call update(), which returns 0 on success and 1 on refusal. Results are read
 * back from the caller's value vector or from the boundary object the process holds. Emission is
 * axis 0 and spot is axis 1, and values are stored with emission running fastest.
 */
#include "HJBProcessSupport.h"

#include <jnxLogger.h>
#include <velorinHJBAbstractBoundaryConditions.h>
#include <velorinHJBAbstractInitialConditions.h>
#include <velorinStructuredGridBoundary.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

namespace {

// Both strings are lookup keys for createProcess, and the first is also the expected prefix of the
// refusal message in the last test.
const QString initial = QStringLiteral("velorinHJB2DInitialConditionsExpUtility");
const QString neumann = QStringLiteral("velorinHJB2DNeumannBoundaryConditions");

// With k = 0.5 x 0.02 = 0.01, every 100 units of emission add 1 to the exponent, so expected
// values come out as whole powers of e.
MarketSettings exponentialMarket()
{
    MarketSettings m;
    m.elasticity = 0.5;
    m.taxRate = 0.02; // k = 0.01
    return m;
}

struct ConditionsCase
{
    const char *name;
    double e0, e1;
    // The length also sets the number of emission points: {1, e, e^2} over 0 to 200 means points
    // at 0, 100 and 200. Negative emissions count as 0 in the exponent and so give 1.
    std::vector<double> initialByEmission; // exp(k e+) at each emission
    double upperEmissionRate;               // dV/de = rate V there: k from e_max >= 0, 0 out of the tax's reach
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConditionsCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const ConditionsCase &c, std::ostream *os)
{
    *os << c.name;
}

class Conditions : public ::testing::TestWithParam<ConditionsCase>
{
};

TEST_P(Conditions, InitialValueAndBoundaryDerivatives)
{
    const ConditionsCase &c = GetParam();
    Market market(exponentialMarket());
    const int nx = int(c.initialByEmission.size()), ny = 3;
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(nx, c.e0, c.e1, ny, 10.0, 30.0);

    std::unique_ptr<velorinHJBAbstractInitialConditions> init =
        createProcess<velorinHJBAbstractInitialConditions>(initial);
    ASSERT_TRUE(init);
    // No exponential can equal -1, so a point that update() fails to write shows up in the
    // comparison below.
    jnxContainerVector<double> values(nx * ny, -1.0);
    init->setStructuredGrid(grid.get());
    init->setValueFunctionApproximation(&values);
    init->setData(&market.data);
    EXPECT_EQ(init->update(), 0);
    EXPECT_EQ(init->valueFunctionApproximation(), &values);
    // The terminal value does not depend on spot, hence the same expectation for each j.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            EXPECT_DOUBLE_EQ(values[i + nx * j], c.initialByEmission[i]) << "point (" << i << ", " << j << ")";

    std::unique_ptr<velorinHJBAbstractBoundaryConditions> bc =
        createProcess<velorinHJBAbstractBoundaryConditions>(neumann);
    ASSERT_TRUE(bc);
    // The boundary object does not exist until an update() has succeeded.
    EXPECT_EQ(bc->boundaryConditions(), nullptr);
    bc->setStructuredGrid(grid.get());
    bc->setData(&market.data);
    bc->setTime(123.0);
    EXPECT_EQ(bc->update(), 0);
    const velorinStructuredGridBoundary *boundary = bc->boundaryConditions();
    ASSERT_TRUE(boundary);
    // The fixed parts of the derivatives are all 0, so the tax enters through the rate at the
    // upper emission end alone.
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_EQ(boundary->minimum(axis), 0.0) << axis;
        EXPECT_EQ(boundary->maximum(axis), 0.0) << axis;
        EXPECT_EQ(boundary->minimumRate(axis), 0.0) << axis;
    }
    EXPECT_DOUBLE_EQ(boundary->maximumRate(0), c.upperEmissionRate);
    EXPECT_EQ(boundary->maximumRate(1), 0.0);
}

// The cases pin down the kink at 0: an upper end of exactly 0 already takes the rate 0.01, while
// one at -100 takes 0, although the terminal values are 1 throughout in both.
INSTANTIATE_TEST_SUITE_P(HJBExpUtility, Conditions,
                         ::testing::Values(
                             ConditionsCase{"positive_emissions", 0.0, 200.0, {1.0, std::exp(1.0), std::exp(2.0)},
                                            0.01},
                             ConditionsCase{"negative_emissions", -200.0, -100.0, {1.0, 1.0, 1.0}, 0.0},
                             ConditionsCase{"largest_emission_zero", -2.0, 0.0, {1.0, 1.0, 1.0}, 0.01},
                             ConditionsCase{"emissions_across_zero", -100.0, 100.0, {1.0, 1.0, std::exp(1.0)},
                                            0.01}),
                         [](const ::testing::TestParamInfo<ConditionsCase> &info) {
                             // The name becomes part of the test's name, so it must be unique
                             // among the cases and free of spaces.
                             return std::string(info.param.name);
                         });

// A grid ending below 0 under a plant emitting 3 an hour at full capacity:
// the upper row takes the tax's derivative k V when the plant can carry the
// largest emission past 0 within the run's hours, or when the hours are not
// known, and 0 when the tax is out of its reach. Taking k V there overstates
// V by up to e^{k |e|} near the upper end, which the run is told of beyond
// 5 %.
TEST(HJBNeumannBoundaryConditions, BelowZeroTheUpperRateFollowsWhetherTheTaxIsInReach)
{
    MarketSettings m = exponentialMarket();
    m.plant = true; // capacity 2, emission factor 1.5
    Market market(m);
    // At 3 an hour, 33 hours add 99 and leave the upper end of -100 below 0, while 34 hours add
    // 102 and cross it. Hours of 0 stand for an unknown span and count as in reach. From -2 the
    // overstatement is e^0.02, about 2 %, which stays under the 5 % that triggers the warning.
    const struct
    {
        double high, hours, rate;
        bool told;
    } cases[] = {{-100.0, 20.0, 0.0, false}, {-100.0, 33.0, 0.0, false}, {-100.0, 34.0, 0.01, true},
                 {-100.0, 1000.0, 0.01, true}, {-100.0, 0.0, 0.01, true},  {-2.0, 1000.0, 0.01, false}};
    for (const auto &c : cases) {
        std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, c.high - 200.0, c.high, 2, 0.0, 1.0);
        std::unique_ptr<velorinHJBAbstractBoundaryConditions> bc =
            createProcess<velorinHJBAbstractBoundaryConditions>(neumann);
        ASSERT_TRUE(bc);
        bc->setStructuredGrid(grid.get());
        bc->setData(&market.data);
        bc->setTime(c.hours);
        // Created anew for each case and before update(), so that a warning from an earlier case
        // cannot be taken for this one's.
        const jnxLogDiversion log;
        ASSERT_EQ(bc->update(), 0);
        EXPECT_DOUBLE_EQ(bc->boundaryConditions()->maximumRate(0), c.rate) << c.high << ", " << c.hours << " hours";
        const QString warning = log.lastWarning();
        EXPECT_EQ(!warning.isEmpty(), c.told) << c.high << ", " << c.hours << " hours: " << warning.toStdString();
        // The factor is e^(0.01 x 100) = 2.72, which fits because each case that expects a warning
        // ends at -100.
        if (c.told)
            EXPECT_TRUE(warning.contains(QStringLiteral("2.72 times too high"))) << warning.toStdString();
    }
}

TEST(HJBNeumannBoundaryConditions, RunsReuseTheBoundaryAndFollowTheTaxRate)
{
    Market market(exponentialMarket());
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, 0.0, 200.0, 2, 0.0, 1.0);
    std::unique_ptr<velorinHJBAbstractBoundaryConditions> bc =
        createProcess<velorinHJBAbstractBoundaryConditions>(neumann);
    ASSERT_TRUE(bc);
    bc->setStructuredGrid(grid.get());
    bc->setData(&market.data);
    ASSERT_EQ(bc->update(), 0);
    velorinStructuredGridBoundary *first = bc->boundaryConditions();

    // The tax object is changed in place and setData() is not called again, so update() has to
    // read the rate afresh.
    market.tax.setTaxRate(0.01); // k = 0.005
    bc->setTime(5.0);
    ASSERT_EQ(bc->update(), 0);
    // The object is refilled, not replaced: a pointer taken after the first run stays valid and
    // shows the new rate.
    EXPECT_EQ(bc->boundaryConditions(), first);
    EXPECT_DOUBLE_EQ(first->maximumRate(0), 0.005);

    // A copy starts without a boundary object.
    std::unique_ptr<jnxAbstractObject> copy(bc->clone());
    // The clone is owned by copy through its base type; this pointer merely gives access to the
    // boundary interface and must not be deleted.
    auto *typed = dynamic_cast<velorinHJBAbstractBoundaryConditions *>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->boundaryConditions(), nullptr);
}

// The boundary conditions tell nothing of a run's accuracy, however coarse
// its emission step for exp(k e) (the run measures its own error after its
// time loop): for a plant of 100 MW emitting 1.1 t/MWh, steps from settled
// to far too coarse, over spans from an hour to a year or not known.
TEST(HJBNeumannBoundaryConditions, TellNothingOfTheRunsAccuracy)
{
    struct Case
    {
        const char *name;
        double elasticity, tax, e0, e1;
        int nx;
        double hours;
        bool plant;
    };
    // The step products follow from the columns: 1e-3 x 30 x 1000 / 160 = 0.19 for the third case,
    // and 1e-3 x 0.1 x 2000 = 0.2 for the sixth, where the plant adds 110 in its hour, about a
    // twentieth of the 2000 step.
    const Case cases[] = {
        {"the example's defaults: no tax", 1e-5, 0.0, 0.0, 20000.0, 21, 168.0, true},
        {"the example with a tax of 30 over a week", 1e-5, 30.0, 0.0, 20000.0, 21, 168.0, true},
        {"k dx = 0.19 over a day, settled", 1e-3, 30.0, 0.0, 1000.0, 161, 24.0, true},
        {"the same, the span not known", 1e-3, 30.0, 0.0, 1000.0, 161, 0.0, true},
        {"k dx = 0.18 over a year", 1e-3, 1.0, 0.0, 1800.0, 11, 8760.0, true},
        {"k dx = 0.2, an hour: the plant crosses a twentieth of a step", 1e-3, 0.1, 0.0, 20000.0, 11, 1.0, true},
        {"k dx = 1, no plant", 0.5, 0.02, 0.0, 200.0, 3, 24.0, false},
        {"emissions at or below 0", 0.5, 0.02, -200.0, 0.0, 3, 24.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MarketSettings m;
        m.elasticity = c.elasticity;
        m.taxRate = c.tax;
        m.plant = c.plant;
        m.capacity = 100.0;
        m.emissionFactor = 1.1;
        Market market(m);
        std::unique_ptr<velorinStructuredGrid> grid = makeGrid(c.nx, c.e0, c.e1, 2, 0.0, 1.0);
        std::unique_ptr<velorinHJBAbstractBoundaryConditions> bc =
            createProcess<velorinHJBAbstractBoundaryConditions>(neumann);
        ASSERT_TRUE(bc);
        bc->setTime(c.hours);
        bc->setStructuredGrid(grid.get());
        bc->setData(&market.data);
        // Opened after the setters, so the check covers what update() itself reports.
        MessageCapture capture;
        EXPECT_EQ(bc->update(), 0);
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
    }
}

TEST(HJBExpUtility, MissingInputsAreReportedAndChangeNothing)
{
    Market market(exponentialMarket());
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(3, 0.0, 200.0, 2, 0.0, 1.0);
    // Holds a utility but no tax, which is enough to make the boundary conditions refuse.
    velorinData noTax;
    noTax.setUtility(&market.utility);

    std::unique_ptr<velorinHJBAbstractInitialConditions> init =
        createProcess<velorinHJBAbstractInitialConditions>(initial);
    ASSERT_TRUE(init);
    // The grid has 3 x 2 = 6 points, so the second vector is short by exactly one.
    jnxContainerVector<double> values(6, -1.0), tooShort(5, -1.0);
    init->setStructuredGrid(grid.get());
    {
        // This block has to come first: once the next one calls setData(), the process keeps the
        // data and the missing-data case can no longer be reached.
        SCOPED_TRACE("initial condition without data set");
        init->setValueFunctionApproximation(&values);
        MessageCapture capture;
        EXPECT_EQ(init->update(), 1);
        EXPECT_EQ(capture.messages().size(), 1);
    }
    {
        SCOPED_TRACE("initial condition with a short vector");
        init->setData(&market.data);
        init->setValueFunctionApproximation(&tooShort);
        MessageCapture capture;
        EXPECT_EQ(init->update(), 1);
        EXPECT_EQ(capture.messages().size(), 1);
    }
    // Checked after both refusals: inputs are validated before anything is written, so not even a
    // partial fill is left behind.
    EXPECT_EQ(values, jnxContainerVector<double>(6, -1.0));
    EXPECT_EQ(tooShort, jnxContainerVector<double>(5, -1.0));

    std::unique_ptr<velorinHJBAbstractBoundaryConditions> bc =
        createProcess<velorinHJBAbstractBoundaryConditions>(neumann);
    ASSERT_TRUE(bc);
    bc->setStructuredGrid(grid.get());
    bc->setData(&noTax);
    MessageCapture capture;
    EXPECT_EQ(bc->update(), 1);
    EXPECT_EQ(capture.messages().size(), 1);
    // A refused first update leaves no boundary object behind, so callers must test the pointer or
    // the return code.
    EXPECT_EQ(bc->boundaryConditions(), nullptr);
}

// A terminal value beyond the largest double fails with its exponent, its
// emission and the inputs to lower; one just below it is kept as it is.
TEST(HJBExpUtility, TerminalValuesBeyondTheLargestDoubleAreRefusedWithTheirCause)
{
    Market market(exponentialMarket()); // k = 0.01
    std::unique_ptr<velorinHJBAbstractInitialConditions> init =
        createProcess<velorinHJBAbstractInitialConditions>(initial);
    ASSERT_TRUE(init);
    jnxContainerVector<double> values(6, -1.0);
    init->setValueFunctionApproximation(&values);
    init->setData(&market.data);

    // The exponent at the upper end is 0.01 x 70900 = 709, and exp(709) is about 8.2e307, still
    // below the largest double of about 1.8e308.
    std::unique_ptr<velorinStructuredGrid> inside = makeGrid(3, 0.0, 70900.0, 2, 0.0, 1.0);
    init->setStructuredGrid(inside.get());
    {
        MessageCapture capture;
        EXPECT_EQ(init->update(), 0);
        EXPECT_TRUE(capture.messages().isEmpty());
    }
    // Index 5 is the last point, i = 2 and j = 1, since 2 + 3 x 1 = 5.
    EXPECT_DOUBLE_EQ(values[5], std::exp(709.0));

    // Here the exponent reaches 710, past the limit of about 709.78, so exp gives infinity. The
    // vector and data set earlier still apply; the grid is all that changes.
    std::unique_ptr<velorinStructuredGrid> beyond = makeGrid(3, 0.0, 71000.0, 2, 0.0, 1.0);
    init->setStructuredGrid(beyond.get());
    MessageCapture capture;
    EXPECT_EQ(init->update(), 1);
    // Comparing the whole list also demands a single message, although the emission 71000 occurs
    // in both spot rows.
    EXPECT_EQ(capture.messages(),
              QStringList(initial + ": the terminal value exp(elasticity x tax rate x emission) = exp(710) at the "
                                    "emission 71000 is no positive double (inf): lower the utility's elasticity, the "
                                    "tax rate or the largest emission."));
}

} // namespace
