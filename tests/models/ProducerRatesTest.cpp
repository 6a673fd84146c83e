#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "ProducerRates.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Three plant sets of different sizes, so that a table taken from the wrong
// model shows: the control law decides on `lawPlants`, the emission reads
// `emissionPlants` and the wealth `wealthPlants`.
struct Models
{
    Models(const Utility* u, const Tax* t)
        : lawPlants{PowerPlant(10.0, 20.0, 0.5, "A"), PowerPlant(5.0, 40.0, 1.0, "B"), PowerPlant(8.0, 55.0, 0.2, "C")},
          emissionPlants{PowerPlant(1.0, 1.0, 0.7, "x"), PowerPlant(1.0, 1.0, 1.3, "y")},
          wealthPlants{PowerPlant(1.0, 25.0, 0.0, "p"), PowerPlant(1.0, 35.0, 0.0, "q"), PowerPlant(1.0, 45.0, 0.0, "r"),
                       PowerPlant(1.0, 65.0, 0.0, "s")},
          law(&lawPlants), emitting(&emissionPlants), earning(&wealthPlants), control(&law, u, t),
          emission(&emitting, 3.0), wealth(&earning, 2.0, 48.0, 7.0)
    {
    }

    std::vector<PowerPlant> lawPlants, emissionPlants, wealthPlants;
    PowerArray law, emitting, earning;
    Control control;
    Emission emission;
    Wealth wealth;
};

struct State
{
    double s, e, dVde, V;
};

const double nan = std::numeric_limits<double>::quiet_NaN();
const State states[] = {{30.0, 50.0, 0.2, 1.5},  {45.0, 100.0, -0.4, 2.0}, {60.0, 150.0, 3.0, 0.5},
                        {-5.0, 0.0, 0.0, 0.0},   {100.0, 99.999, 1e-9, -1.0}, {nan, 10.0, 0.1, 1.0},
                        {50.0, nan, nan, 1.0}};

} // namespace

// Every law and rate of the tables equals, bit for bit, what the models give
// for the same states, whatever utility and tax the control reads.
TEST(ProducerRates, EqualsTheModelsAtEveryState)
{
    const Utility utility(0.1);
    const Tax tax(100.0, 30.0);
    struct Setting
    {
        const char* name;
        const Utility* utility;
        const Tax* tax;
    };
    for (const Setting& setting :
         {Setting{"utility and tax", &utility, &tax}, Setting{"no utility", nullptr, &tax},
          Setting{"no tax", &utility, nullptr}}) {
        Models m(setting.utility, setting.tax);
        const ProducerRates rates(m.control, m.emission, m.wealth);
        ASSERT_EQ(rates.controlCount(), 3);
        ASSERT_EQ(rates.emissionCount(), 2);
        for (const State& x : states) {
            m.control.setSpotState({x.s});
            m.control.setEmissionState({x.e});
            m.wealth.setSpotState({x.s});
            const std::vector<double> laws[] = {m.control.control_optimalHJB(x.dVde, x.V),
                                                m.control.control_marginalCost(),
                                                m.control.control_conditionalMarginalCost()};
            for (int law = 0; law < 3; ++law) {
                SCOPED_TRACE(testing::Message() << setting.name << ", law " << law << ", s " << x.s << ", e " << x.e);
                double u[3] = {-1.0, -1.0, -1.0};
                if (law == 0)
                    rates.optimalHJB(x.s, x.dVde, x.V, u);
                else if (law == 1)
                    rates.marginalCost(x.s, u);
                else
                    rates.conditionalMarginalCost(x.s, x.e, u);
                EXPECT_EQ(std::vector<double>(u, u + 3), laws[law]);

                m.emission.setControl(laws[law]);
                m.wealth.setControl(laws[law]);
                EXPECT_EQ(rates.totalEmission(u), m.emission.totalEmission());
                double emissionRates[2] = {-1.0, -1.0};
                rates.emissionDrift(u, emissionRates);
                EXPECT_EQ(std::vector<double>(emissionRates, emissionRates + 2), m.emission.drift());
                const double drift = rates.wealthDrift(x.s, u);
                if (std::isnan(x.s))
                    EXPECT_TRUE(std::isnan(drift) && std::isnan(m.wealth.drift()));
                else
                    EXPECT_EQ(drift, m.wealth.drift());
            }
        }
    }
}

// The rates worked out by hand: at s = 45 plants A and B of the law run,
// the emission reads the first two rates, the wealth the first three costs.
TEST(ProducerRates, GivesTheRatesOfTheirOwnPlants)
{
    const Utility utility(0.1);
    const Tax tax(100.0, 30.0);
    Models m(&utility, &tax);
    const ProducerRates rates(m.control, m.emission, m.wealth);
    double u[3];
    rates.marginalCost(45.0, u);
    EXPECT_EQ(std::vector<double>(u, u + 3), (std::vector<double>{10.0, 5.0, 0.0}));
    EXPECT_EQ(rates.totalEmission(u), 10.0 * 0.7 + 5.0 * 1.3);
    EXPECT_EQ(rates.wealthDrift(45.0, u), 2.0 * (48.0 - 45.0) + 10.0 * (45.0 - 25.0) + 5.0 * (45.0 - 35.0));
    // From the allocation on, the costs rise by 30 x emission: A at 35, B at 70.
    rates.conditionalMarginalCost(45.0, 100.0, u);
    EXPECT_EQ(std::vector<double>(u, u + 3), (std::vector<double>{10.0, 0.0, 0.0}));
    rates.conditionalMarginalCost(45.0, 99.0, u);
    EXPECT_EQ(std::vector<double>(u, u + 3), (std::vector<double>{10.0, 5.0, 0.0}));

    // The tables keep the plants they were given: later changes of the
    // plants are not seen.
    m.lawPlants[0].set_cost(50.0);
    m.emissionPlants.clear();
    rates.marginalCost(45.0, u);
    EXPECT_EQ(u[0], 10.0);
    EXPECT_EQ(rates.emissionCount(), 2);
}

// Without plants the control is empty and only the OTC sale earns.
TEST(ProducerRates, HandlesModelsWithoutPlants)
{
    const Control control(nullptr, nullptr, nullptr);
    const Emission emission;
    const Wealth wealth(nullptr, 3.0, 50.0, 0.0);
    const ProducerRates rates(control, emission, wealth);
    EXPECT_EQ(rates.controlCount(), 0);
    EXPECT_EQ(rates.emissionCount(), 0);
    EXPECT_EQ(rates.totalEmission(nullptr), 0.0);
    EXPECT_EQ(rates.wealthDrift(40.0, nullptr), 30.0);
}
