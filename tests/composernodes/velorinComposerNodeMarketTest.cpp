// Market, portfolio, data-set, reference-period and optimizer nodes: objects
// built once and changed in place, defaults of unlinked inputs, rebuilds,
// and upstream objects that are relinked or deleted.
#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCalibrationSpotParameters.h"
#include "velorinComposerNodeControl.h"
#include "velorinComposerNodeData.h"
#include "velorinComposerNodeEmission.h"
#include "velorinComposerNodeOptimizer.h"
#include "velorinComposerNodePowerArray.h"
#include "velorinComposerNodePowerPlant.h"
#include "velorinComposerNodeReferencePeriod.h"
#include "velorinComposerNodeSpot.h"
#include "velorinComposerNodeSpotDayNight.h"
#include "velorinComposerNodeTax.h"
#include "velorinComposerNodeUtility.h"
#include "velorinComposerNodeWealth.h"

#include <OptimizerPrivate.h>
#include <Optimizer_ESPrivate.h>
#include <Optimizer_ES_CMAPrivate.h>

#include <cmath>
#include <memory>

namespace {
// The life of a node's object, watched while it lives (a new object may
// take the address of a deleted one).
typedef velorinComposerModelLifetime::Watch Watch;
// Call it while the object is alive, before the run that may delete it. Afterwards expired() tells
// whether that very object is gone, which comparing addresses cannot.
Watch watch(const void *object)
{
    return velorinComposerModelLifetime::watch(object);
}

struct SpotValues
{
    // Brownian comes before gamma here, whereas the Spot node takes gamma on input 6 and Brownian
    // on input 7. Brace lists of expected values must follow this order, not the port order.
    double volatility, mean, meanReversion, scale, vgDrift, brownian, gamma;
};

// The model has three means, and the node's single mean input is expected in all of them. Values
// pass through without arithmetic, so exact comparison is right.
void expectSpot(const Spot &spot, int model, const SpotValues &v)
{
    EXPECT_EQ(spot.model_type(), model);
    EXPECT_EQ(spot.get_volatility(), v.volatility);
    EXPECT_EQ(spot.get_mean(), v.mean);
    EXPECT_EQ(spot.get_mean_b(), v.mean);
    EXPECT_EQ(spot.get_mean_c(), v.mean);
    EXPECT_EQ(spot.get_mean_reversion(), v.meanReversion);
    EXPECT_EQ(spot.get_spot_scale(), v.scale);
    EXPECT_EQ(spot.get_vg_drift(), v.vgDrift);
    EXPECT_EQ(spot.get_brownian_coefficient(), v.brownian);
    EXPECT_EQ(spot.get_gamma_coefficient(), v.gamma);
}
} // namespace

// ---- Spot ----------------------------------------------------------------

TEST(velorinComposerNodeSpot, DefaultsOfTheUnlinkedParameters)
{
    velorinComposerNodeSpot node;
    // Input 0 is the one input this node cannot do without; the rest have defaults.
    Source<long long> type(Spot::OU);
    link(node, 0, type);
    node.run();
    const Spot *spot = output<Spot>(node);
    ASSERT_TRUE(spot);
    // All parameters default to 0 except the scale, which defaults to 1.
    expectSpot(*spot, Spot::OU, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0});
}

// Each input reaches its own parameter (the factory takes the scale fifth and
// the Brownian coefficient before the gamma coefficient); a second run
// changes the same model, the mean three times.
TEST(velorinComposerNodeSpot, ParametersReachTheirModelValuesOnCreationAndUpdate)
{
    velorinComposerNodeSpot node;
    Source<long long> type(Spot::OU_VG);
    // Seven different values, so that two parameters swapped on the way to the factory would show
    // up as a wrong getter.
    Source<double> scale(40.0), volatility(0.5), mean(0.1), meanReversion(2.0), vgDrift(0.3), gamma(0.7),
        brownian(0.9);
    link(node, 0, type);
    link(node, 1, scale);
    link(node, 2, volatility);
    link(node, 3, mean);
    link(node, 4, meanReversion);
    link(node, 5, vgDrift);
    link(node, 6, gamma);
    link(node, 7, brownian);
    node.run();
    Spot *first = output<Spot>(node);
    ASSERT_TRUE(first);
    expectSpot(*first, Spot::OU_VG, {0.5, 0.1, 2.0, 40.0, 0.3, 0.9, 0.7});

    // Every value changes, so a parameter that the update path forgets would keep its first value
    // and fail below.
    scale.value = 20.0;
    volatility.value = 0.25;
    mean.value = -0.4;
    meanReversion.value = 3.0;
    vgDrift.value = 0.6;
    gamma.value = 1.4;
    brownian.value = 1.8;
    // Puts the second mean out of step with the others. The next run must write it again, turning
    // 99.0 into -0.4, and not just the first mean.
    first->set_mean_b(99.0);
    node.run();
    // The type is unchanged, so the run must change the existing model rather than replace it;
    // whoever holds the pointer sees the new values.
    EXPECT_EQ(output<Spot>(node), first);
    expectSpot(*first, Spot::OU_VG, {0.25, -0.4, 3.0, 20.0, 0.6, 1.8, 1.4});
}

TEST(velorinComposerNodeSpot, ScaleMustNotBeNegative)
{
    struct Case
    {
        double scale;
        bool accepted;
    };
    // The limit itself is accepted: 0.0 makes a model, while -1e-9, just below it, does not.
    const Case cases[] = {{-1e-9, false}, {-3.0, false}, {0.0, true}, {2.5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        // A new node per case, so that a null output means that no model was ever made and is not
        // confused with one left from an earlier case.
        velorinComposerNodeSpot node;
        Source<long long> type(Spot::OU);
        Source<double> scale(c.scale);
        link(node, 0, type);
        link(node, 1, scale);
        // Spot messages are written at level 17, so the capture has to listen there.
        MessageCapture capture(17);
        node.run();
        if (c.accepted) {
            EXPECT_TRUE(capture.messages().isEmpty());
            ASSERT_TRUE(output<Spot>(node));
            EXPECT_EQ(output<Spot>(node)->get_spot_scale(), c.scale);
        } else {
            EXPECT_EQ(capture.messages(), QStringList{"spot scale must be greater than 0 in Spot node"});
            EXPECT_EQ(output<Spot>(node), nullptr);
        }
    }

    // A model already made keeps its values.
    velorinComposerNodeSpot node;
    Source<long long> type(Spot::OU);
    Source<double> scale(5.0);
    link(node, 0, type);
    link(node, 1, scale);
    node.run();
    Spot *spot = output<Spot>(node);
    // The rejected run must leave before touching the model: the pointer stays the same and the
    // scale stays 5.0.
    scale.value = -5.0;
    node.run();
    EXPECT_EQ(output<Spot>(node), spot);
    EXPECT_EQ(spot->get_spot_scale(), 5.0);
}

TEST(velorinComposerNodeSpot, RebuiltOnlyWhenTheTypeChanges)
{
    velorinComposerNodeSpot node;
    Source<long long> type(Spot::OU);
    Source<double> volatility(0.3);
    link(node, 0, type);
    link(node, 2, volatility);
    node.run();
    Spot *first = output<Spot>(node);
    ASSERT_TRUE(first);
    const Watch firstLife = watch(first);
    // Nothing changed between the two runs, so the first model must survive and still be the
    // output.
    node.run();
    EXPECT_EQ(output<Spot>(node), first);
    EXPECT_FALSE(firstLife.expired());

    type.value = Spot::CIR;
    node.run();
    Spot *second = output<Spot>(node);
    ASSERT_TRUE(second);
    EXPECT_TRUE(firstLife.expired()); // deleted before the new one was made
    EXPECT_EQ(second->model_type(), Spot::CIR);
    // The new model is filled from the inputs as they stand, so the linked volatility carries over
    // to the new type.
    EXPECT_EQ(second->get_volatility(), 0.3);

    // A code the spot factory does not make: no model, the old one deleted.
    const Watch secondLife = watch(second);
    // A failed rebuild leaves no model at all: the output becomes null instead of showing the
    // previous type.
    type.value = 42;
    node.run();
    EXPECT_TRUE(secondLife.expired());
    EXPECT_EQ(output<Spot>(node), nullptr);
}

// ---- SpotDayNight ----------------------------------------------------------

TEST(velorinComposerNodeSpotDayNight, JoinsTheUpstreamModelsWithDefaultHours)
{
    Source<Spot> day{Spot(Spot::OU)}, night{Spot(Spot::CIR)};
    velorinComposerNodeSpotDayNight node;
    link(node, 0, day);
    link(node, 1, night);
    node.run();
    Spot *model = output<Spot>(node);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->model_type(), Spot::DAY_NIGHT);
    // Addresses are compared, since the day/night model points at the upstream spots and does not
    // hold copies of them.
    EXPECT_EQ(model->get_spot_day(), &day.value);
    EXPECT_EQ(model->get_spot_night(), &night.value);
    // With inputs 2 and 3 unlinked, the day starts at hour 12 and the night at hour 0.
    EXPECT_EQ(model->get_start_hour_day(), 12);
    EXPECT_EQ(model->get_start_hour_night(), 0);

    Source<Spot> otherDay{Spot(Spot::OU2)};
    Source<long long> startDay(8), startNight(20);
    // The old link is removed before the new one is made, leaving the port with a single source.
    unlink(node, 0, day.emitter);
    link(node, 0, otherDay);
    link(node, 2, startDay);
    link(node, 3, startNight);
    node.run();
    // The existing model is pointed at the other day spot and given the new hours, not rebuilt.
    EXPECT_EQ(output<Spot>(node), model);
    EXPECT_EQ(model->get_spot_day(), &otherDay.value);
    EXPECT_EQ(model->get_start_hour_day(), 8);
    EXPECT_EQ(model->get_start_hour_night(), 20);
}

TEST(velorinComposerNodeSpotDayNight, SpotNodeWithoutModelIsNoSpot)
{
    // The port is linked, but a node that has not run has no spot to give. The expected message is
    // the same as for an unlinked port.
    velorinComposerNodeSpot daySpot; // never run
    Source<Spot> night{Spot(Spot::CIR)};
    velorinComposerNodeSpotDayNight node;
    link(node, 0, daySpot, 0);
    link(node, 1, night);
    MessageCapture capture(17);
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no spot day specified in spot day night node!"});
    EXPECT_EQ(output<Spot>(node), nullptr);
}

// A model whose day spot node is deleted no longer reads the freed spot.
TEST(velorinComposerNodeSpotDayNight, LetsGoOfADeletedUpstreamModel)
{
    // Held by pointer so that the node, and the spot it owns, can be destroyed in the middle of
    // the test.
    auto daySpot = std::make_unique<velorinComposerNodeSpot>();
    Source<long long> type(Spot::OU);
    link(*daySpot, 0, type);
    daySpot->run();
    Source<Spot> night{Spot(Spot::CIR)};
    velorinComposerNodeSpotDayNight node;
    link(node, 0, *daySpot, 0);
    link(node, 1, night);
    node.run();
    Spot *model = output<Spot>(node);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->get_spot_day(), output<Spot>(*daySpot));

    // Unlinking comes first, so that the reader has no link to a node being destroyed.
    unlink(node, 0, *daySpot, 0);
    daySpot.reset();
    MessageCapture capture(17);
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no spot day specified in spot day night node!"});
    // The failing run keeps the model as output, so its day pointer has to be null for later
    // readers. The night source still lives, and its pointer stays.
    EXPECT_EQ(output<Spot>(node), model);
    EXPECT_EQ(model->get_spot_day(), nullptr);
    EXPECT_EQ(model->get_spot_night(), &night.value);
}

// ---- CalibrationSpotParameters ---------------------------------------------

TEST(velorinComposerNodeCalibrationSpotParameters, StartingModelAndBoundsTable)
{
    velorinComposerNodeCalibrationSpotParameters node;
    Source<long long> type(Spot::OU_VG);
    link(node, 0, type);
    // Initial values 1..6 on inputs 1, 4, ..., 16; bounds -k and +k.
    std::vector<std::unique_ptr<Source<double>>> values;
    for (int port = 1; port <= 18; ++port) {
        // Ports after the type come in threes: initial, min, max. For port 11, (11 - 1) / 3 = 3 is
        // the fourth parameter, the drift, and 10 % 3 = 1 is its minimum, so the value is -10 * 4
        // = -40.
        const int parameter = (port - 1) / 3;
        const int role = (port - 1) % 3;
        const double v = role == 0 ? parameter + 1.0 : (role == 1 ? -10.0 * (parameter + 1) : 10.0 * (parameter + 1));
        // The sources are held by pointer so that their addresses stay fixed while the vector
        // grows; the links made in this loop depend on that.
        values.push_back(std::make_unique<Source<double>>(v));
        if (port != 18) // the last bound unlinked on the first run
            link(node, port, *values.back());
    }
    node.run();
    Spot *spot = output<Spot>(node);
    ASSERT_TRUE(spot);
    // volatility, mean, mean reversion, drift, gamma, Brownian = 1..6; scale 1.
    expectSpot(*spot, Spot::OU_VG, {1.0, 2.0, 3.0, 1.0, 4.0, 6.0, 5.0});
    // The table needs all twelve bounds. With the maximum of the Brownian coefficient missing
    // there is none, yet the starting model is made.
    EXPECT_EQ(output<StdMapStringDouble>(node, 1), nullptr);

    link(node, 18, *values.back());
    node.run();
    // Adding the last bound does not touch the type, so the starting model is kept.
    EXPECT_EQ(output<Spot>(node), spot);
    const StdMapStringDouble *bounds = output<StdMapStringDouble>(node, 1);
    ASSERT_TRUE(bounds);
    const StdMapStringDouble expected = {
        {"minVolatility", -10.0},        {"maxVolatility", 10.0},       {"minMeanParameter", -20.0},
        {"maxMeanParameter", 20.0},      {"minMeanReversion", -30.0},   {"maxMeanReversion", 30.0},
        {"minVgAdditionalDriftM", -40.0}, {"maxVgAdditionalDriftM", 40.0}, {"minVgGammaShapeKappa", -50.0},
        {"maxVgGammaShapeKappa", 50.0},  {"minVgBrownianDriftCoefTheta", -60.0},
        {"maxVgBrownianDriftCoefTheta", 60.0}};
    EXPECT_EQ(*bounds, expected);

    // Later runs overwrite the same table; another type rebuilds the model.
    const Watch spotLife = watch(spot);
    // The list starts with port 1, so index 1 is port 2, the minimum volatility.
    values[1]->value = -1.5;
    type.value = Spot::OU;
    node.run();
    EXPECT_EQ(output<StdMapStringDouble>(node, 1), bounds);
    EXPECT_EQ(bounds->at("minVolatility"), -1.5);
    // Still twelve entries: the run replaced values under the same keys and added none.
    EXPECT_EQ(bounds->size(), 12u);
    EXPECT_TRUE(spotLife.expired());
    ASSERT_TRUE(output<Spot>(node));
    EXPECT_EQ(output<Spot>(node)->model_type(), Spot::OU);
    // This node has no scale input, so a rebuilt model gets a scale of 1 again.
    EXPECT_EQ(output<Spot>(node)->get_spot_scale(), 1.0);
}

TEST(velorinComposerNodeCalibrationSpotParameters, OnlyTypeLinked)
{
    velorinComposerNodeCalibrationSpotParameters node;
    Source<long long> type(Spot::OU);
    link(node, 0, type);
    node.run();
    ASSERT_TRUE(output<Spot>(node));
    expectSpot(*output<Spot>(node), Spot::OU, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0});
    // Missing bounds do not stop the run: the model is made, and the second output stays null.
    EXPECT_EQ(output<StdMapStringDouble>(node, 1), nullptr);
}

// ---- Portfolio ---------------------------------------------------------------

TEST(velorinComposerNodePowerPlant, DefaultsThenUpdatedInPlace)
{
    velorinComposerNodePowerPlant node;
    // This node has no required input, so a run with nothing linked already makes a plant, with a
    // default name and zeros.
    node.run();
    PowerPlant *plant = output<PowerPlant>(node);
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->name(), "PowerPlant");
    EXPECT_EQ(plant->capacity(), 0.0);
    EXPECT_EQ(plant->cost(), 0.0);
    EXPECT_EQ(plant->emission(), 0.0);

    Source<double> capacity(10.0), cost(25.0), emission(0.8);
    Source<QString> name(QStringLiteral("coal"));
    link(node, 0, capacity);
    link(node, 1, cost);
    link(node, 2, emission);
    link(node, 3, name);
    node.run();
    // The same plant is updated in place, so its address stays valid for anything that reads it.
    EXPECT_EQ(output<PowerPlant>(node), plant);
    EXPECT_EQ(plant->name(), "coal");
    EXPECT_EQ(plant->capacity(), 10.0);
    EXPECT_EQ(plant->cost(), 25.0);
    EXPECT_EQ(plant->emission(), 0.8);
}

namespace {
// Three plant nodes named "first", "second", "third" (capacities 1, 2, 3)
// linked in that order to a power array node.
class PowerArrayTest : public ::testing::Test
{
protected:
    // Runs the plant nodes, since the array node reads their outputs, but leaves the array node
    // itself to the tests, which first decide about the names. Cost and emission stay at their
    // defaults.
    void SetUp() override
    {
        const char *names[] = {"first", "second", "third"};
        for (int k = 0; k < 3; ++k) {
            nameSources[k].value = QString::fromLatin1(names[k]);
            capacitySources[k].value = k + 1.0;
            link(plants[k], 0, capacitySources[k]);
            link(plants[k], 3, nameSources[k]);
            plants[k].run();
            // All three plants go into the one port 0, and the order of these calls is the order
            // expected in the array.
            link(node, 0, plants[k], 0);
        }
    }

    // Gives an empty list both when there is no array and when the array has no plants. Tests that
    // need to tell these apart look at the output itself.
    QStringList contents()
    {
        QStringList result;
        const PowerArray *array = output<PowerArray>(node);
        if (array)
            for (int i = 0; i < array->number_of_plants(); ++i)
                result << QString::fromStdString(array->plant_name(i));
        return result;
    }

    // Nodes and sources are members because the links made in SetUp must hold for the whole test
    // body.
    velorinComposerNodePowerPlant plants[3];
    Source<QString> nameSources[3];
    Source<double> capacitySources[3];
    velorinComposerNodePowerArray node;
};
} // namespace

TEST_F(PowerArrayTest, AllPlantsInLinkOrderOrThoseNamed)
{
    struct Case
    {
        const char *name;
        bool linked;
        QStringList names;
        QStringList expected;
    };
    // Unlinked names mean every plant, while a linked empty list means none. Otherwise the list
    // decides both order and repetition: {"second", "second"} gives that plant twice, and a name
    // that matches nothing adds nothing.
    const Case cases[] = {
        {"names unlinked", false, {}, {"first", "second", "third"}},
        {"third and first", true, {"third", "first"}, {"third", "first"}},
        {"empty list", true, {}, {}},
        {"a name twice", true, {"second", "second"}, {"second", "second"}},
        {"unknown name", true, {"fourth"}, {}},
        {"case matters", true, {"First"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Source<QStringList> names(c.names);
        if (c.linked)
            link(node, 1, names);
        // The same node serves all cases, so each run must replace the earlier contents: the empty
        // list comes right after a case that left two plants.
        node.run();
        EXPECT_EQ(contents(), c.expected);
        // The source goes out of scope with the iteration, so its link is taken away first. This
        // also lets a later case start with the names unlinked.
        if (c.linked)
            unlink(node, 1, names.emitter);
    }
}

TEST_F(PowerArrayTest, SameArrayHoldsCopiesOfTheSecondRun)
{
    node.run();
    PowerArray *array = output<PowerArray>(node);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->plant_capacity(2), 3.0);
    // The change has two steps to travel: the plant node must run to put 30 in its plant, and the
    // array node must run to copy it. Until both have happened, the array still shows 3.
    capacitySources[2].value = 30.0;
    node.run(); // the plant node has not run again: still a copy of 3
    EXPECT_EQ(array->plant_capacity(2), 3.0);
    plants[2].run();
    EXPECT_EQ(array->plant_capacity(2), 3.0); // a copy, not the plant itself
    node.run();
    // The array object stays the same while its contents are copied afresh, so readers keep a
    // valid pointer.
    EXPECT_EQ(output<PowerArray>(node), array);
    EXPECT_EQ(array->plant_capacity(2), 30.0);
}

TEST_F(PowerArrayTest, PlantNodesWithoutPlantAreSkipped)
{
    // A fourth link whose node has no plant yet. It must be left out without disturbing the order
    // of the other three.
    velorinComposerNodePowerPlant neverRun;
    link(node, 0, neverRun, 0);
    node.run();
    EXPECT_EQ(contents(), (QStringList{"first", "second", "third"}));

    // When no linked node has a plant, the result is the same as with nothing linked: the message,
    // and no array.
    velorinComposerNodePowerArray lonely;
    link(lonely, 0, neverRun, 0);
    MessageCapture capture(1);
    lonely.run();
    EXPECT_EQ(capture.messages(), QStringList{"no power plants in PowerArray node, abort"});
    EXPECT_EQ(output<PowerArray>(lonely), nullptr);
}

TEST(velorinComposerNodeTaxUtility, DefaultsThenUpdatedInPlace)
{
    velorinComposerNodeTax taxNode;
    velorinComposerNodeUtility utilityNode;
    // Neither node has a required input, so both make their objects with zeros on a run with
    // nothing linked.
    taxNode.run();
    utilityNode.run();
    Tax *tax = output<Tax>(taxNode);
    Utility *utility = output<Utility>(utilityNode);
    ASSERT_TRUE(tax);
    ASSERT_TRUE(utility);
    EXPECT_EQ(tax->getInitialAllocation(), 0.0);
    EXPECT_EQ(tax->getTaxRate(), 0.0);
    EXPECT_EQ(utility->getElasticity(), 0.0);

    Source<double> allocation(4.0), rate(30.0), elasticity(0.01);
    link(taxNode, 0, allocation);
    link(taxNode, 1, rate);
    link(utilityNode, 0, elasticity);
    taxNode.run();
    utilityNode.run();
    // Both objects keep their address when values change, which a control reading them relies on.
    EXPECT_EQ(output<Tax>(taxNode), tax);
    EXPECT_EQ(output<Utility>(utilityNode), utility);
    EXPECT_EQ(tax->getInitialAllocation(), 4.0);
    EXPECT_EQ(tax->getTaxRate(), 30.0);
    EXPECT_EQ(utility->getElasticity(), 0.01);
}

namespace {
// Power arrays made by two array nodes: "a" of one plant (capacity 10, cost
// 20, emission 0.5) and "b" of two plants; wealth, emission and control
// nodes over them.
class PortfolioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The arguments are capacity, cost, emission and name.
        plantA.value = PowerPlant(10.0, 20.0, 0.5, "a");
        plantB1.value = PowerPlant(5.0, 40.0, 1.0, "b1");
        plantB2.value = PowerPlant(7.0, 60.0, 2.0, "b2");
        link(*arrayA, 0, plantA);
        link(arrayB, 0, plantB1);
        link(arrayB, 0, plantB2);
        // The arrays are built here, so the tests can link the consumers straight to finished
        // outputs.
        arrayA->run();
        arrayB.run();
    }

    Source<PowerPlant> plantA, plantB1, plantB2;
    // Held by pointer so that a test can delete this node, and its array with it, while consumers
    // are still alive.
    std::unique_ptr<velorinComposerNodePowerArray> arrayA = std::make_unique<velorinComposerNodePowerArray>();
    velorinComposerNodePowerArray arrayB;
};

// Wealth rate sum u_i (s - cost_i) + q (p - s) at s = 100 with all plants on.
double wealthRate(Wealth &wealth)
{
    wealth.setSpotState({100.0});
    // Two entries serve both arrays. With the one plant of array "a" the second entry adds
    // nothing: the rate is 100 - 20 = 80.
    wealth.setControl({1.0, 1.0});
    return wealth.drift();
}
} // namespace

TEST_F(PortfolioTest, WealthDefaultsUpdatesAndFollowsItsArray)
{
    velorinComposerNodeWealth node;
    MessageCapture capture(1);
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no power plants in Wealth node, abort"});
    link(node, 0, *arrayA, 0);
    node.run();
    Wealth *wealth = output<Wealth>(node);
    ASSERT_TRUE(wealth);
    EXPECT_EQ(wealth->getOtcProduction(), 0.0);
    EXPECT_EQ(wealth->getOtcPrice(), 0.0);
    EXPECT_EQ(wealth->getInitialWealth(), 0.0);
    // With production and price unlinked, the contract term is zero and the plant's margin of 80
    // remains. The capacity of 10 is not a factor.
    EXPECT_EQ(wealthRate(*wealth), 80.0);

    Source<double> production(2.0), price(50.0), initial(100.0);
    link(node, 1, production);
    link(node, 2, price);
    link(node, 3, initial);
    node.run();
    EXPECT_EQ(output<Wealth>(node), wealth);
    EXPECT_EQ(wealth->getInitialWealth(), 100.0);
    // Two units sold at 50 against a spot of 100 cost 2 * -50 = -100, so the rate falls from 80 to
    // -20.
    EXPECT_EQ(wealthRate(*wealth), 80.0 + 2.0 * (50.0 - 100.0));

    // Relinked: the same object reads the other array.
    unlink(node, 0, *arrayA, 0);
    link(node, 0, arrayB, 0);
    node.run();
    EXPECT_EQ(output<Wealth>(node), wealth);
    // The margins of b1 and b2 are 60 and 40, and the contract still takes away 100, so the sum is
    // 0. With the old array it would be -20.
    EXPECT_EQ(wealthRate(*wealth), 60.0 + 40.0 - 100.0);
}

TEST_F(PortfolioTest, WealthEmissionControlLetGoOfADeletedArray)
{
    velorinComposerNodeWealth wealthNode;
    velorinComposerNodeEmission emissionNode;
    velorinComposerNodeControl controlNode;
    velorinComposerNodeUtility utilityNode;
    velorinComposerNodeTax taxNode;
    // Control needs a utility and a tax as well as plants, so these nodes must have run before it
    // does.
    utilityNode.run();
    taxNode.run();
    Source<double> initialEmission(3.0);
    link(wealthNode, 0, *arrayA, 0);
    link(emissionNode, 0, *arrayA, 0);
    link(emissionNode, 1, initialEmission);
    link(controlNode, 0, *arrayA, 0);
    link(controlNode, 1, utilityNode, 0);
    link(controlNode, 2, taxNode, 0);
    // The list type is spelled out because the three pointers have different types and a bare
    // brace list could not be deduced.
    for (jnxComposerNode *node : std::initializer_list<jnxComposerNode *>{&wealthNode, &emissionNode, &controlNode})
        node->run();
    Wealth *wealth = output<Wealth>(wealthNode);
    Emission *emission = output<Emission>(emissionNode);
    Control *control = output<Control>(controlNode);
    ASSERT_TRUE(wealth && emission && control);
    emission->setControl({1.0});
    // The drift has one entry per plant, here the emission of plant a, 0.5, at full control.
    EXPECT_EQ(emission->drift(), std::vector<double>{0.5});
    control->setSpotState({100.0});
    // The spot of 100 is above the cost of 20, so the plant is used at its full capacity of 10.
    EXPECT_EQ(control->control_marginalCost(), std::vector<double>{10.0});

    // The array node goes away (the scene unlinks it first).
    unlink(wealthNode, 0, *arrayA, 0);
    unlink(emissionNode, 0, *arrayA, 0);
    unlink(controlNode, 0, *arrayA, 0);
    // The consumers keep their own objects, which were reading this array. The checks below use
    // those objects after the array is gone, so none may still point at it.
    arrayA.reset();
    MessageCapture capture(1);
    for (jnxComposerNode *node : std::initializer_list<jnxComposerNode *>{&wealthNode, &emissionNode, &controlNode})
        node->run();
    // The messages come in the order of the loop, and each node reports its own missing array.
    EXPECT_EQ(capture.messages(), (QStringList{"no power plants in Wealth node, abort",
                                               "no power array in Emission node, abort",
                                               "no power plants in Control node, abort"}));
    // Same objects and values, no plant any more.
    EXPECT_EQ(output<Wealth>(wealthNode), wealth);
    // No plants are left and this wealth has no contract production, so both terms of the rate are
    // zero.
    EXPECT_EQ(wealthRate(*wealth), 0.0);
    EXPECT_EQ(output<Emission>(emissionNode), emission);
    EXPECT_EQ(emission->getInitialEmission(), 3.0);
    EXPECT_TRUE(emission->drift().empty());
    EXPECT_EQ(output<Control>(controlNode), control);
    EXPECT_TRUE(control->control_marginalCost().empty());

    // Linked again to a living array, they read it.
    link(emissionNode, 0, arrayB, 0);
    // The emission object made at the start is used again: given the other array, it returns one
    // entry for each of its two plants.
    emissionNode.run();
    emission->setControl({1.0, 1.0});
    EXPECT_EQ(emission->drift(), (std::vector<double>{1.0, 2.0}));
}

TEST_F(PortfolioTest, EmissionDefaultsAndUpdate)
{
    velorinComposerNodeEmission node;
    link(node, 0, arrayB, 0);
    node.run();
    Emission *emission = output<Emission>(node);
    ASSERT_TRUE(emission);
    EXPECT_EQ(emission->getInitialEmission(), 0.0);
    Source<double> initial(7.5);
    link(node, 1, initial);
    node.run();
    // The initial emission is written into the existing object, so linking it later does not make
    // a new one.
    EXPECT_EQ(output<Emission>(node), emission);
    EXPECT_EQ(emission->getInitialEmission(), 7.5);
}

TEST_F(PortfolioTest, ControlMadeOnceReadsItsUpstreamObjects)
{
    velorinComposerNodeControl node;
    velorinComposerNodeUtility utilityNode;
    velorinComposerNodeTax taxNode;
    Source<double> allocation(0.0), rate(10.0);
    link(taxNode, 0, allocation);
    link(taxNode, 1, rate);
    // Utility and tax must have produced their objects before the cases link them; a node without
    // output would count as missing.
    utilityNode.run();
    taxNode.run();

    // The first missing input, in port order, is the one reported.
    struct Case
    {
        bool array, utility, tax;
        const char *message;
    };
    // Ports are checked in the order plants, utility, tax. In the second row both utility and tax
    // are missing, and the utility is the one named.
    const Case cases[] = {
        {false, false, false, "no power plants in Control node, abort"},
        {true, false, false, "no utility in Control node, abort"},
        {false, true, true, "no power plants in Control node, abort"},
        {true, true, false, "no tax in Control node, abort"},
        {true, false, true, "no utility in Control node, abort"},
    };
    for (const Case &c : cases) {
        // A new node per case, so that a control made earlier cannot hide a missing input.
        velorinComposerNodeControl partial;
        if (c.array)
            link(partial, 0, *arrayA, 0);
        if (c.utility)
            link(partial, 1, utilityNode, 0);
        if (c.tax)
            link(partial, 2, taxNode, 0);
        MessageCapture capture(1);
        partial.run();
        EXPECT_EQ(capture.messages(), QStringList{c.message});
        EXPECT_EQ(output<Control>(partial), nullptr);
    }

    link(node, 0, *arrayA, 0);
    link(node, 1, utilityNode, 0);
    link(node, 2, taxNode, 0);
    node.run();
    Control *control = output<Control>(node);
    ASSERT_TRUE(control);
    // Plant a: cost 20, emission 0.5; taxed cost 20 + 10 * 0.5 = 25.
    control->setSpotState({24.0});
    // The emission state of 1.0 is above the allocation of 0. At a spot of 24 the plant, whose
    // taxed cost is 25, stays off.
    control->setEmissionState({1.0});
    EXPECT_EQ(control->control_conditionalMarginalCost(), std::vector<double>{0.0});
    rate.value = 2.0; // taxed cost 21
    // The tax node has to run to carry the new rate into its tax object. The control reads that
    // same object, so it needs no rebuilding.
    taxNode.run();
    node.run();
    EXPECT_EQ(output<Control>(node), control);
    // The taxed cost is now 20 + 2 * 0.5 = 21, below the spot of 24 set earlier, so the plant runs
    // at its capacity of 10.
    EXPECT_EQ(control->control_conditionalMarginalCost(), std::vector<double>{10.0});
}

// ---- Data, ReferencePeriod, Optimizer -----------------------------------------

TEST(velorinComposerNodeData, UnlinkedInputsKeepTheirPointersWhileTheObjectLives)
{
    velorinComposerNodeData node;
    node.run();
    velorinData *data = output<velorinData>(node);
    ASSERT_TRUE(data);
    // The data set exists even with nothing linked, and all seven pointers must be null; joined by
    // ||, a single one that is set fails the check.
    EXPECT_FALSE(data->spot() || data->emission() || data->wealth() || data->control() || data->utility()
                 || data->tax() || data->powerArray());

    // Linked: the upstream objects themselves, even when shared.
    auto spotNode = std::make_unique<velorinComposerNodeSpot>();
    Source<long long> type(Spot::OU);
    link(*spotNode, 0, type);
    spotNode->run();
    velorinComposerNodeTax taxNode;
    taxNode.run();
    // With two readers the spot counts as shared, where a CopyIfShared input could receive a copy.
    // The inputs of the data node are ByReference, so the address compared below must be that of
    // the original.
    velorinComposerNodeSpotDayNight other; // a second reader of the spot
    link(other, 0, *spotNode, 0);
    link(node, 0, *spotNode, 0);
    link(node, 5, taxNode, 0);
    node.run();
    EXPECT_EQ(output<velorinData>(node), data);
    EXPECT_EQ(data->spot(), output<Spot>(*spotNode));
    EXPECT_EQ(data->tax(), output<Tax>(taxNode));

    // Unlinked: the pointer stays.
    unlink(node, 0, *spotNode, 0);
    unlink(other, 0, *spotNode, 0);
    node.run();
    // An unlinked input is left as it was, not reset. The pointer is still good here because the
    // spot node is alive.
    EXPECT_EQ(data->spot(), output<Spot>(*spotNode));

    // Its node deleted: the data set lets go of it; the others stay.
    spotNode.reset();
    node.run();
    // Losing the spot clears that pointer alone; the tax, whose node still lives, is untouched.
    EXPECT_EQ(data->spot(), nullptr);
    EXPECT_EQ(data->tax(), output<Tax>(taxNode));

    // A spot rebuilt by its node on a type change is followed while linked.
    velorinComposerNodeSpot spotNode2;
    link(spotNode2, 0, type);
    spotNode2.run();
    link(node, 0, spotNode2, 0);
    node.run();
    // The type change makes the spot node delete its model and build another. The data node has to
    // run after it to pick up the new address.
    type.value = Spot::CIR;
    spotNode2.run();
    node.run();
    EXPECT_EQ(data->spot(), output<Spot>(spotNode2));
}

TEST(velorinComposerNodeReferencePeriod, ScaleHourFollowsThePeriod)
{
    velorinComposerNodeReferencePeriod node;
    node.run();
    const velorinReferencePeriod *period = output<velorinReferencePeriod>(node);
    ASSERT_TRUE(period);
    const double *scale = output<double>(node, 1);
    // The second output is the address of a member of the period, not a separate number, so it
    // lives as long as the period and follows its changes.
    EXPECT_EQ(scale, &period->scaleHour());

    struct Case
    {
        const char *unit;
        double scale;
    };
    // The week value is slightly above 1 / 168, about 0.0059524, so it has to stay written out as
    // it is.
    const Case cases[] = {{"Day", 1.0 / 24.0}, {"Week", 0.005956330707762557}, {"Hour", 1.0}};
    Source<QString> unit;
    link(node, 4, unit);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        unit.value = QString::fromLatin1(c.unit);
        // The pointer fetched before the loop is read again after each run, which works because
        // the period is changed in place.
        node.run();
        EXPECT_EQ(output<velorinReferencePeriod>(node), period);
        EXPECT_EQ(output<double>(node, 1), scale);
        EXPECT_DOUBLE_EQ(*scale, c.scale);
    }
}

TEST(velorinComposerNodeReferencePeriod, DatesAndHoursGiveTheDuration)
{
    velorinComposerNodeReferencePeriod node;
    Source<QString> startDate(QStringLiteral("Sat Jan 1 2011")), startHour(QStringLiteral("00:00:00")),
        endDate(QStringLiteral("Mon Jan 3 2011")), endHour(QStringLiteral("12:00:00")), unit(QStringLiteral("Day"));
    link(node, 0, startDate);
    link(node, 1, startHour);
    link(node, 2, endDate);
    link(node, 3, endHour);
    link(node, 4, unit);
    node.run();
    ASSERT_TRUE(output<velorinReferencePeriod>(node));
    // From January 1 at 00:00 to January 3 at 12:00 is 48 + 12 = 60 hours. The duration stays in
    // hours although the unit is "Day".
    EXPECT_DOUBLE_EQ(output<velorinReferencePeriod>(node)->duration(), 60.0);

    // An unlinked input leaves its value: only the end moves.
    unlink(node, 0, startDate.emitter);
    // The start remains January 1 at 00:00 with its date unlinked, so the new end gives 48 + 18 =
    // 66 hours.
    endHour.value = QStringLiteral("18:00:00");
    node.run();
    EXPECT_DOUBLE_EQ(output<velorinReferencePeriod>(node)->duration(), 66.0);
}

namespace {
// The settings an optimizer was made with, read from its private record.
struct OptimizerSettings
{
    double tolerance;
    int iterations;
    double step;
    int population; // ES only, else 0
};

// Never instantiated: it derives from Optimizer to be allowed to name d_ptr. The member pointer
// belongs to the base class, so it can be applied to any Optimizer.
struct PeekOptimizer : Optimizer
{
    static OptimizerSettings settings(Optimizer &optimizer)
    {
        OptimizerPrivate *d = (optimizer.*(&PeekOptimizer::d_ptr)).get();
        // The type of the private record tells the two kinds apart. Tolerance and iteration limit
        // sit in the common part, the step and the population in the derived records.
        if (auto *es = dynamic_cast<Optimizer_ESPrivate *>(d))
            return {d->tol, d->maxIter, es->sigma0, es->lambda};
        if (auto *cma = dynamic_cast<Optimizer_ES_CMAPrivate *>(d))
            return {d->tol, d->maxIter, cma->sigma0, 0};
        // Marks the test as failed and returns zeros, so an unexpected record does not lead to
        // reading through a null pointer.
        ADD_FAILURE() << "unknown optimizer";
        return {};
    }
};
} // namespace

TEST(velorinComposerNodeOptimizer, DefaultsAndLinkedSettings)
{
    struct Case
    {
        const char *name;
        long long type;
        bool linked;
        OptimizerSettings expected;
    };
    // A population is linked in the last case too, but the expected value is 0, because settings()
    // reports none for CMA-ES.
    const Case cases[] = {
        {"ES defaults", Optimizer::ES, false, {1e-6, 2000, 10.0, 30}},
        {"CMA-ES defaults", Optimizer::ES_CMA, false, {1e-6, 2000, 10.0, 0}},
        {"ES linked", Optimizer::ES, true, {1e-3, 40, 0.5, 12}},
        {"CMA-ES linked", Optimizer::ES_CMA, true, {1e-4, 25, 2.0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        velorinComposerNodeOptimizer node;
        // Most inputs are built from the expected values, so a case states its numbers once. The
        // population is written out, as the expected 0 of CMA-ES is not what is linked.
        Source<long long> type(c.type), iterations(c.expected.iterations), population(12);
        Source<double> tolerance(c.expected.tolerance), step(c.expected.step);
        link(node, 0, type);
        // With these links left out, the node must supply its own defaults: 1e-6, 2000 iterations,
        // a step of 10, and a population of 30 for ES.
        if (c.linked) {
            link(node, 1, tolerance);
            link(node, 2, iterations);
            link(node, 3, step);
            link(node, 4, population);
        }
        node.run();
        Optimizer *optimizer = output<Optimizer>(node);
        ASSERT_TRUE(optimizer);
        const OptimizerSettings settings = PeekOptimizer::settings(*optimizer);
        EXPECT_EQ(settings.tolerance, c.expected.tolerance);
        EXPECT_EQ(settings.iterations, c.expected.iterations);
        EXPECT_EQ(settings.step, c.expected.step);
        EXPECT_EQ(settings.population, c.expected.population);
    }
}

TEST(velorinComposerNodeOptimizer, RebuiltOnEveryRunAndUnknownTypeGivesNone)
{
    velorinComposerNodeOptimizer node;
    {
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{"no type in Optimizer node, abort"});
        EXPECT_EQ(output<Optimizer>(node), nullptr);
    }
    Source<long long> type(Optimizer::ES);
    link(node, 0, type);
    node.run();
    Optimizer *first = output<Optimizer>(node);
    ASSERT_TRUE(first);
    node.run();
    // Checks for presence alone, since a new optimizer may be given the address of the deleted one
    // and comparing with the first would settle nothing.
    EXPECT_TRUE(output<Optimizer>(node));

    // An optimizer exists when the first code arrives, so the null output shows that an unknown
    // type also drops the previous one.
    for (long long code : {2LL, -1LL, 5LL}) {
        SCOPED_TRACE(code);
        type.value = code;
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{"unknown type in Optimizer node, abort"});
        EXPECT_EQ(output<Optimizer>(node), nullptr);
    }
    // 2^32 + 1 narrows to the code 1.
    type.value = (1LL << 32) + 1;
    node.run();
    // The code 4294967297 keeps its low 32 bits, which are 1, so it is accepted as that type, and
    // the node recovers from the failed runs before it.
    EXPECT_TRUE(output<Optimizer>(node));
}
