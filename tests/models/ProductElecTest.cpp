/*
 * Checks the producer's models against values worked out by hand. The control turns spot, emission
 * and, for the HJB law, the value and its slope into one production rate per plant, either zero or
 * full capacity. Those rates then go to the emission and wealth models, which give the drifts. The
 * spot state has to be set before a law or a wealth drift is read, and the emission state before
 * the taxed law.
 */
#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(Tax, TaxesTheEmissionAboveTheAllocation)
{
    Tax tax(100.0, 30.0);
    // 30 * (150 - 100) = 1500; at or below the allocation the tax is zero, not negative.
    EXPECT_EQ(tax.getTax(150.0), 1500.0);
    EXPECT_EQ(tax.getTax(100.0), 0.0);
    EXPECT_EQ(tax.getTax(50.0), 0.0);
    EXPECT_EQ(tax.getTaxRate(), 30.0);
    Tax copy(tax);
    tax.setInitialAllocation(0.0);
    tax.setTaxRate(2.0);
    EXPECT_EQ(tax.getTax(150.0), 300.0);
    EXPECT_EQ(copy.getTax(150.0), 1500.0);
}

TEST(Utility, IsTheExponentialUtility)
{
    struct Case { double g, x, expected; };
    // The expected value is (1 - exp(-g x)) / g. At g = 0 that would divide by zero, so the last
    // case expects its limit, x itself.
    for (const Case& c : {Case{0.5, 2.0, (1.0 - std::exp(-1.0)) / 0.5},
                          Case{0.5, -2.0, (1.0 - std::exp(1.0)) / 0.5},
                          Case{2.0, 0.0, 0.0},
                          Case{1e-5, 3.0, (1.0 - std::exp(-3e-5)) / 1e-5},
                          Case{0.0, 3.0, 3.0}}) {
        // The tolerance is relative for large values and stays at 1e-12 near zero.
        EXPECT_NEAR(Utility(c.g).getUtility(c.x), c.expected, 1e-12 * (1.0 + std::fabs(c.expected)))
            << c.g << " " << c.x;
    }
    Utility utility(0.5);
    utility.setElasticity(2.0);
    EXPECT_EQ(utility.getElasticity(), 2.0);
}

// Two plants: A (capacity 10, cost 20, emission 0.5), B (capacity 5, cost 40,
// emission 1); tax allocation 100 at rate 30; elasticity 0.1.
class ProducerTest : public testing::Test
{
protected:
    ProducerTest()
        : plants{PowerPlant(10.0, 20.0, 0.5, "A"), PowerPlant(5.0, 40.0, 1.0, "B")},
          array(&plants), tax(100.0, 30.0), utility(0.1), control(&array, &utility, &tax)
    {
    }

    std::vector<double> at(double s, double e)
    {
        control.setSpotState({s});
        control.setEmissionState({e});
        return control.control_marginalCost();
    }

    // The declaration order matters: members are built in this order, and the array and the
    // control take the addresses of those above them.
    std::vector<PowerPlant> plants;
    PowerArray array;
    Tax tax;
    Utility utility;
    Control control;
};

TEST_F(ProducerTest, MarginalCostRunsThePlantsBelowTheSpot)
{
    using V = std::vector<double>;
    // At 35 only A, at cost 20, is below the spot; B, at 40, stays off.
    EXPECT_EQ(at(35.0, 0.0), (V{10.0, 0.0}));
    EXPECT_EQ(at(50.0, 0.0), (V{10.0, 5.0}));
    EXPECT_EQ(at(20.0, 0.0), (V{0.0, 0.0}));  // equal cost: not above
}

TEST_F(ProducerTest, ConditionalMarginalCostAddsTheTaxOnceTheAllocationIsReached)
{
    using V = std::vector<double>;
    struct Case { double s, e; V expected; };
    // Taxed costs: A 20 + 30 * 0.5 = 35, B 40 + 30 * 1 = 70.
    for (const Case& c : {Case{35.0, 50.0, V{10.0, 0.0}}, Case{35.0, 100.0, V{0.0, 0.0}},
                          Case{36.0, 150.0, V{10.0, 0.0}}, Case{71.0, 150.0, V{10.0, 5.0}},
                          Case{50.0, 99.0, V{10.0, 5.0}}}) {
        control.setSpotState({c.s});
        control.setEmissionState({c.e});
        EXPECT_EQ(control.control_conditionalMarginalCost(), c.expected) << c.s << " " << c.e;
    }
}

TEST_F(ProducerTest, OptimalHJBControlMinimisesTheSchemeRow)
{
    using V = std::vector<double>;
    struct Case { double s, dVde, value; V expected; };
    // Gains 0.1 (s - cost) V - emission dV/de, worked out by hand:
    // s 35, V 2, dV/de 0.5: A 3 - 0.25 > 0, B -1 - 0.5 < 0.
    // s 35, V 2, dV/de 7:   A 3 - 3.5 < 0.
    // s 50, V 2, dV/de 1:   A 6 - 0.5 > 0, B 2 - 1 > 0.
    // s 50, V 2, dV/de 3:   A 6 - 1.5 > 0, B 2 - 3 < 0.
    const std::vector<Case> cases = {{35.0, 0.5, 2.0, V{10.0, 0.0}}, {35.0, 7.0, 2.0, V{0.0, 0.0}},
                                     {50.0, 1.0, 2.0, V{10.0, 5.0}}, {50.0, 3.0, 2.0, V{10.0, 0.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.dVde);
        control.setSpotState({c.s});
        control.setEmissionState({0.0});
        const V u = control.control_optimalHJB(c.dVde, c.value);
        EXPECT_EQ(u, c.expected);

        // No other bang-bang control gives a smaller E(u) dV/de - g w(u, s) V.
        auto row = [&](const V& v) {
            Emission emission(&array, 0.0);
            emission.setControl(v);
            Wealth wealth(&array, 0.0, 0.0, 0.0);
            wealth.setSpotState({c.s});
            wealth.setControl(v);
            return emission.totalEmission() * c.dVde - utility.getElasticity() * wealth.drift() * c.value;
        };
        for (const V& other : {V{0.0, 0.0}, V{10.0, 0.0}, V{0.0, 5.0}, V{10.0, 5.0}})
            EXPECT_LE(row(u), row(other));
    }
}

TEST_F(ProducerTest, EmissionAndWealthRates)
{
    Emission emission(&array, 7.0);
    emission.setControl({10.0, 5.0});
    // One drift per plant, rate times emission: 10 * 0.5 and 5 * 1. The total is their sum.
    EXPECT_EQ(emission.drift(), (std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(emission.totalEmission(), 10.0);
    EXPECT_EQ(emission.getInitialEmission(), 7.0);

    // 10 (50 - 20) + 5 (50 - 40) plus the OTC sale of 3 at 45 delivered at 50.
    Wealth wealth(&array, 3.0, 45.0, 1000.0);
    wealth.setSpotState({50.0});
    wealth.setControl({10.0, 5.0});
    // 300 + 50 from the plants, and 3 * (45 - 50) = -15 from the OTC sale.
    EXPECT_EQ(wealth.drift(), 335.0);
    EXPECT_EQ(wealth.getInitialWealth(), 1000.0);

    // Copies are independent.
    Wealth copy(wealth);
    wealth.setControl({0.0, 0.0});
    wealth.setOtcProduction(0.0);
    EXPECT_EQ(wealth.drift(), 0.0);
    EXPECT_EQ(copy.drift(), 335.0);
    Emission emissionCopy(emission);
    // An empty control counts as no production, even though the array still holds two plants.
    emission.setControl({});
    EXPECT_EQ(emission.totalEmission(), 0.0);
    EXPECT_EQ(emissionCopy.totalEmission(), 10.0);
}

TEST_F(ProducerTest, ControlReadsTheTaxItWasGiven)
{
    Control copy(control);
    copy.setSpotState({36.0});
    copy.setEmissionState({150.0});
    EXPECT_EQ(copy.control_conditionalMarginalCost(), (std::vector<double>{10.0, 0.0}));
    // The copy shares the tax object, so the new rate reaches it without a setter call: A's cost
    // goes from 35, just below the spot of 36, to 20 + 100 * 0.5 = 70.
    tax.setTaxRate(100.0);
    EXPECT_EQ(copy.control_conditionalMarginalCost(), (std::vector<double>{0.0, 0.0}));
}

TEST(Producer, DefaultObjectsHaveNoPlants)
{
    Control control;
    EXPECT_TRUE(control.control_marginalCost().empty());
    EXPECT_TRUE(control.control_optimalHJB(1.0, 1.0).empty());
    Emission emission;
    // A rate with no plant to match it adds nothing to the total.
    emission.setControl({1.0});
    EXPECT_EQ(emission.totalEmission(), 0.0);
    Wealth wealth;
    EXPECT_EQ(wealth.drift(), 0.0);
}
