// Every node kind: type key, title, port labels and counts, the label of a
// port without one, ByReference inputs, and the message of a run with
// nothing linked, written only when the logger's level allows it.
#include "MessageCapture.h"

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

#include <jnxComposerTransmitter.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {
struct Kind
{
    std::function<jnxComposerNode *()> make;
    const char *type;
    const char *title;
    QStringList inputs;
    QStringList outputs;
    QList<int> byReference;
    // Labels of the first input and output beyond the node's own.
    const char *inputFallback;
    const char *outputFallback;
    // Written by a run with nothing linked, at this level ("" for none).
    const char *message;
    int level;
};

void PrintTo(const Kind &kind, std::ostream *os)
{
    *os << kind.type;
}

template <typename N>
jnxComposerNode *make()
{
    return new N;
}

const QStringList calibrationSpotParametersInputs = {
    "Spot type", "Initial volatility", "Min volatility", "Max volatility", "Initial mean parameter",
    "Min mean parameter", "Max mean parameter", "Initial mean reversion", "Min mean reversion", "Max mean reversion",
    "Initial drift of Variance Gamma process", "Min drift of Variance Gamma process",
    "Max mrift of Variance Gamma process", "Initial gmma process coefficient", "Min gamma process coefficient",
    "Max gamma process coefficient", "Initial brownian motion coefficient", "Min brownian motion coefficient",
    "Max brownian motion coefficient"};

const Kind kinds[] = {
    {make<velorinComposerNodeSpot>, "velorinSpot", "Spot",
     {"Spot type", "Spot scale", "Volatility", "Mean parameter", "Mean reversion", "Drift of Variance Gamma process",
      "Gamma process coefficient", "Brownian motion coefficient"},
     {"Spot"}, {}, "input 8", "output 1", "spot type is not defined in Spot node", 17},
    {make<velorinComposerNodeSpotDayNight>, "velorinSpotDayNight", "SpotDayNight",
     {"Spot day", "Spot night", "Start hour day", "Start hour night"}, {"Spot Day/Night"}, {}, "input 4", "output 1",
     "no spot day specified in spot day night node!", 17},
    {make<velorinComposerNodeCalibrationSpotParameters>, "velorinCalibrationSpotParameters",
     "Calibration Spot Parameters", calibrationSpotParametersInputs, {"Spot", "Spot parameters boundaries"}, {},
     "input 19", "output 2", "no spot type in calibration spot parameters node, abort", 1},
    {make<velorinComposerNodePowerPlant>, "velorinPowerPlant", "Power plant", {"capacity", "cost", "emission", "name"},
     {"Power plant"}, {}, "input 4", "output 1", "", 1},
    {make<velorinComposerNodePowerArray>, "velorinPowerArray", "PowerArray", {"Power plants", "Names"},
     {"PowerArray"}, {0}, "input 2", "output 1", "no power plants in PowerArray node, abort", 1},
    {make<velorinComposerNodeTax>, "velorinTax", "Tax", {"initial allocation", "tax rate"}, {"Tax"}, {}, "input 2",
     "output 1", "", 1},
    {make<velorinComposerNodeUtility>, "velorinUtility", "Utility", {"Elasticity"}, {"Utility"}, {}, "input 1",
     "output 1", "", 1},
    {make<velorinComposerNodeWealth>, "velorinWealth", "Wealth",
     {"Power plants", "OTC Electricity production", "OTC Price", "initial wealth"}, {"Wealth"}, {}, "input 4",
     "output 1", "no power plants in Wealth node, abort", 1},
    {make<velorinComposerNodeEmission>, "velorinEmission", "Emission", {"Power array", "Initial Emission"},
     {"Emission"}, {}, "input 2", "output 1", "no power array in Emission node, abort", 1},
    {make<velorinComposerNodeControl>, "velorinControl", "Control", {"Power plants array", "Utility", "Tax"},
     {"Control"}, {}, "input 3", "output 1", "no power plants in Control node, abort", 1},
    {make<velorinComposerNodeData>, "velorinData", "Data",
     {"Spot", "Emission", "Wealth", "Control", "Utility", "Tax", "PowerArray"}, {"Data"}, {0, 1, 2, 3, 4, 5, 6},
     "input 7", "output 1", "", 1},
    {make<velorinComposerNodeReferencePeriod>, "velorinReferencePeriod", "ReferencePeriod",
     {"Start date", "Start hour", "End date", "End hour", "Unit of time"}, {"Reference Period", "Scale Hour"}, {},
     "input 5", "output 2", "", 1},
    {make<velorinComposerNodeOptimizer>, "velorinOptimizer", "Optimizer",
     {"Type", "Tolerance", "Maximum number of iterations", "Step in the optimized domain", "Population size"},
     {"Optimizer"}, {}, "input 5", "output 1", "no type in Optimizer node, abort", 1},
};

class velorinComposerNodeKinds : public ::testing::TestWithParam<Kind>
{
};
} // namespace

TEST_P(velorinComposerNodeKinds, IdentityAndPorts)
{
    const Kind &kind = GetParam();
    std::unique_ptr<jnxComposerNode> node(kind.make());
    EXPECT_EQ(node->type(), kind.type);
    EXPECT_EQ(node->titleHint(), kind.title);

    ASSERT_EQ(node->receivers().count(), kind.inputs.count());
    for (int port = 0; port < kind.inputs.count(); ++port) {
        EXPECT_EQ(node->inputLabelHint(port), kind.inputs.at(port)) << "input " << port;
        EXPECT_EQ(node->receivers().at(port)->dataTransmission(),
                  kind.byReference.contains(port) ? jnxComposerTransmitter::ByReference
                                                  : jnxComposerTransmitter::CopyIfShared)
            << "input " << port;
    }
    EXPECT_EQ(node->inputLabelHint(kind.inputs.count()), kind.inputFallback);

    ASSERT_EQ(node->emitters().count(), kind.outputs.count());
    for (int port = 0; port < kind.outputs.count(); ++port)
        EXPECT_EQ(node->outputLabelHint(port), kind.outputs.at(port)) << "output " << port;
    EXPECT_EQ(node->outputLabelHint(kind.outputs.count()), kind.outputFallback);
}

TEST_P(velorinComposerNodeKinds, RunWithNothingLinked)
{
    const Kind &kind = GetParam();
    std::unique_ptr<jnxComposerNode> node(kind.make());
    const QString message = QString::fromLatin1(kind.message);
    {
        MessageCapture capture(kind.level);
        node->run();
        EXPECT_EQ(capture.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }
    {
        // Above the message's level: nothing written, nothing produced.
        MessageCapture quiet(kind.level + 1);
        node->run();
        EXPECT_TRUE(quiet.messages().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Market, velorinComposerNodeKinds, ::testing::ValuesIn(kinds));
