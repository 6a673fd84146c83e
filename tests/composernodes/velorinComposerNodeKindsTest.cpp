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

#include "velorinComposerNodeCalibration.h"
#include "velorinComposerNodeHJBBoundaryConditions.h"
#include "velorinComposerNodeHJBDiscreteScheme.h"
#include "velorinComposerNodeHJBIndifferencePrice.h"
#include "velorinComposerNodeHJBInitialConditions.h"
#include "velorinComposerNodeHJBTimeStepCalculation.h"
#include "velorinComposerNodePDF.h"
#include "velorinComposerNodeSimulateControlPath.h"
#include "velorinComposerNodeSimulateSpot.h"
#include "velorinComposerNodeSparseSystemSolver.h"

#include "FakeProcesses.h"

#include <jnxComposerTransmitter.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {
// A row of the tables below, from which the three parameterised tests take what they expect. Rows
// are filled by position, so a new member goes at the end or every row must change. Members left
// out of a row become null, which is how the tests tell process kinds from the rest.
struct Kind
{
    // A factory rather than a node, so that every test starts from a node that has never run. The
    // caller owns the result and puts it in a unique_ptr.
    std::function<jnxComposerNode *()> make;
    const char *type;
    const char *title;
    // Labels in port order: the index in the list is the port number, and the length is the
    // expected number of receivers.
    QStringList inputs;
    QStringList outputs;
    // Input port numbers expected to be ByReference. An input not listed here is expected to be
    // CopyIfShared, so an empty list is a check too.
    QList<int> byReference;
    // Labels of the first input and output beyond the node's own.
    const char *inputFallback;
    // The number in a fallback is the port index counted from 0: a node with one output labels
    // port 0 itself, and port 1 gives "output 1". Other kinds give the bare word without a number.
    const char *outputFallback;
    // Written by a run with nothing linked, at this level ("" for none).
    const char *message;
    // The message must appear with a capture at this level and vanish with one at level + 1, so
    // the value has to be exact. The two spot kinds use 17, the other rows 1.
    int level;
    // Process kinds: the implementation chosen for the runs above, and the
    // message of a run without implementation.
    const char *implementation;
    // Null together with implementation in rows that stop at level. It is read after the test has
    // returned early for those rows.
    const char *noProcessMessage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Kind.
// Without it a failing parameter would be printed as raw bytes instead of its type key.
void PrintTo(const Kind &kind, std::ostream *os)
{
    *os << kind.type;
}

// Gives every node class a function of the same signature, with the derived pointer converted to
// the base, so that each fits the make member of Kind.
template <typename N>
jnxComposerNode *make()
{
    return new N;
}

// Spot type, then initial, min and max for six parameters: 1 + 6 * 3 = 19 labels, hence "input 19"
// in the row. The text is compared character by character with the node's hints. It has to be
// defined above the table, which copies it during static initialisation in order of definition.
const QStringList calibrationSpotParametersInputs = {
    "Spot type", "Initial volatility", "Min volatility", "Max volatility", "Initial mean parameter",
    "Min mean parameter", "Max mean parameter", "Initial mean reversion", "Min mean reversion", "Max mean reversion",
    "Initial drift of Variance Gamma process", "Min drift of Variance Gamma process",
    "Max mrift of Variance Gamma process", "Initial gmma process coefficient", "Min gamma process coefficient",
    "Max gamma process coefficient", "Initial brownian motion coefficient", "Min brownian motion coefficient",
    "Max brownian motion coefficient"};

// These rows end at level, leaving implementation and noProcessMessage null, so the tests treat
// them as plain nodes. An empty message means that a run with nothing linked is expected to be
// silent, as for nodes that can work from defaults. Data takes all seven inputs by reference, and
// PowerArray its plants but not its names.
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

// These rows also name an implementation, so each node must be a leaf process and gets two
// messages: one for missing inputs once an implementation is set, one for a missing
// implementation. Titles and messages are compared exactly, spaces included.
const Kind processKinds[] = {
    {make<velorinComposerNodeCalibration>, "velorinAbstractCalibration", "Calibration",
     {"Spot", "Spot data", "Spot parameters boundaries", "Optimizer", "Spot scale type", "Unit of time",
      "Start hour day", "End hour day", "Start hour night", "End hour night", "Initial hour", "Price hours"},
     {"Spot", "SpotDayNight", "Time", "Rentability path", "Price path", "CDF time", "CDF of residuals"}, {},
     "input 12", "output 7", "no spot in calibration node, abort", 1, "fakeCalibration",
     "no solver in calibration node, abort"},
    {make<velorinComposerNodeSimulateSpot>, "velorinAbstractSimulateSpot", "SimulateSpot",
     {"Spot", "Reference period", "Simulation time step", "Initial spot price"}, {"Time", "Price"}, {}, "input 4",
     "output 2", "no spot in Simulate Spot node, abort", 1, "fakeSimulateSpot",
     "no solver in Simulate Spot node, abort"},
    {make<velorinComposerNodeSimulateControlPath>, "velorinAbstractSimulateControlPath", "SimulateControlPath",
     {"Data", "Reference Period", "Simulation time step", "Spot data", "Value function HJB file"},
     {"Time", "Wealth utility", "Wealth", "Cumulated total emission", "Cumulated total production capacity used",
      "Total production capacity used", "Power plants production capacity used",
      "Mean time power plants production capacity used"},
     {}, "input 5", "output 8", "missing inputs in SimulateControlPath path node, abort", 1, "fakeSimulateControlPath",
     "no solver in SimulateControlPath path node, abort"},
    {make<velorinComposerNodePDF>, "velorinAbstractPDF", "PDF",
     {"Data", "Reference Period", "Simulation time step", "Initial spot price", "Number of bins",
      "Number of Monte-Carlo simulations", "Number of Monte-Carlo simulations pre-step"},
     {"Electricity spot x", "Electricity spot y", "Total emission x", "Total emission y", "Total production x",
      "Total production y", "Wealth x", "Wealth y", "Utility x", "Utility y", "Penality x", "Penality y",
      "Total power plants emission", "Total power plants production", "Electricity spot legend",
      "Total emission legend", "Total production legend", "Wealth legend", "Utility legend", "Penality legend"},
     {}, "input 7", "output 20", "missing inputs in PDF path node, abort", 1, "fakePDF",
     "no solver in PDF node, abort"},
    {make<velorinComposerNodeHJBTimeStepCalculation>, "velorinHJBAbstractTimeStepCalculation", "Time Step Calculation",
     {"spot", "power array", "emission", "wealth", "grid", "reference period", "desired time step",
      "maximum number of time steps", "theta", "CFL", "Elasticity Of The Utility Function"},
     {"time step", "number of time steps"}, {}, "input", "output", "Input are not set, nothing is done.", 1,
     "fakeTimeStep", "no solver in HJBTimeStepCalculation node, abort"},
    {make<velorinComposerNodeHJBBoundaryConditions>, "velorinHJBAbstractBoundaryConditions",
     "HJB Boundary Conditions", {"Time", "Grid", "Data"}, {"Boundary Conditions"}, {1, 2}, "input", "output",
     "No input specified in HJBBoundaryConditions node. Nothing is done.", 1, "fakeBoundaryConditions",
     "no solver in HJBBoundaryConditions node, abort"},
    {make<velorinComposerNodeHJBInitialConditions>, "velorinHJBAbstractInitialConditions", "HJB Initial Conditions",
     {"Grid", "Value Function Approximation", "Data"}, {"Value Function Approximation"}, {1}, "input", "output",
     "No input specified. Nothing is done.", 1, "fakeInitialConditions",
     "no solver in HJBInitialConditions node, abort"},
    {make<velorinComposerNodeHJBDiscreteScheme>, "velorinHJBAbstractDiscreteScheme", "HJB  Discrete Scheme",
     {"System Matrix", "Contribution Rhs Vector", "Grid", "Indexes", "Data", "U", "Boundary Conditions"},
     {"System Matrix", "Contribution Rhs Vector"}, {0, 1, 2, 3, 4, 5, 6}, "input", "output",
     "No input specified. Nothing is done.", 1, "fakeDiscreteScheme", "no solver in HJBDiscreteScheme node, abort"},
    {make<velorinComposerNodeHJBIndifferencePrice>, "velorinHJBAbstractIndifferencePrice", "IndifferencePrice ",
     {"View", "Allowed size", "Elasticity Of The Utility Function"},
     {"Emission Vector", "Spot Vector", "Indifference Price"}, {0}, "input", "output",
     "Input are not set, nothing is done.", 1, "fakeIndifferencePrice",
     "no solver in HJBIndifferencePrice node, abort"},
    {make<velorinComposerNodeSparseSystemSolver>, "velorinAbstractSparseSystemSolver", "Sparse System Solver",
     {"sparse matrix", "left-hand side vector", "right-hand side vector", "max iteration", "min residual norm"},
     {"solution vector"}, {0, 1, 2}, "input", "output",
     "No input specified. Nothing is done in HJB Sparse System Solver node!", 1, "fakeSolver",
     "No solver implementation found in HJB Sparse System Solver node!"},
};

// The node's process node part, null for other kinds.
jnxComposerNodeLeafProcess *processNode(jnxComposerNode *node)
{
    // The pointer is borrowed from the node, which keeps ownership. A null result is an expected
    // answer here and is compared with the table in IdentityAndPorts.
    return dynamic_cast<jnxComposerNodeLeafProcess *>(node);
}

// Each TEST_P below runs once per row of both tables. A new node kind therefore needs a row and no
// new test code.
class velorinComposerNodeKinds : public ::testing::TestWithParam<Kind>
{
protected:
    // The fakes have to be registered before a test sets an implementation by name. GoogleTest
    // treats the two instantiations as separate suites, so this can run more than once in one
    // process.
    static void SetUpTestSuite() { registerFakeProcesses(); }
};
} // namespace

// Checks a node that has never run, so type, title, labels and transmission modes must be in place
// after construction alone.
TEST_P(velorinComposerNodeKinds, IdentityAndPorts)
{
    const Kind &kind = GetParam();
    std::unique_ptr<jnxComposerNode> node(kind.make());
    EXPECT_EQ(node->type(), kind.type);
    EXPECT_EQ(node->titleHint(), kind.title);

    // An ASSERT, since the loop indexes receivers by the table's port numbers and would read past
    // the end if the node had fewer.
    ASSERT_EQ(node->receivers().count(), kind.inputs.count());
    for (int port = 0; port < kind.inputs.count(); ++port) {
        EXPECT_EQ(node->inputLabelHint(port), kind.inputs.at(port)) << "input " << port;
        // The mode decides whether the node sees the upstream object itself or may be handed a
        // copy when others share it. A port that moves from one mode to the other fails here.
        EXPECT_EQ(node->receivers().at(port)->dataTransmission(),
                  kind.byReference.contains(port) ? jnxComposerTransmitter::ByReference
                                                  : jnxComposerTransmitter::CopyIfShared)
            << "input " << port;
    }
    // The first index past the labelled ports: for Spot, with inputs 0 to 7, port 8 is asked for
    // and "input 8" is expected.
    EXPECT_EQ(node->inputLabelHint(kind.inputs.count()), kind.inputFallback);

    ASSERT_EQ(node->emitters().count(), kind.outputs.count());
    for (int port = 0; port < kind.outputs.count(); ++port)
        EXPECT_EQ(node->outputLabelHint(port), kind.outputs.at(port)) << "output " << port;
    EXPECT_EQ(node->outputLabelHint(kind.outputs.count()), kind.outputFallback);

    jnxComposerNodeLeafProcess *process = processNode(node.get());
    // Compares two yes-or-no answers, so it fails both when a process kind lacks its
    // implementation in the table and when a plain kind names one.
    EXPECT_EQ(process != nullptr, kind.implementation != nullptr);
    // The EXPECT above does not stop the test, so the pointer is tested before use.
    if (process) {
        EXPECT_TRUE(process->isAbstractProcess());
        EXPECT_EQ(process->abstractProcessType(), kind.type);
    }
}

// Covers two ways of having no implementation: none set at all, and a name that was not
// registered. Both must end in the same message, so the capture holds it twice.
TEST_P(velorinComposerNodeKinds, ProcessNodeWithoutImplementation)
{
    const Kind &kind = GetParam();
    // Plain nodes have nothing to check here, and their rows pass by returning before
    // noProcessMessage is read.
    if (!kind.implementation)
        return;
    std::unique_ptr<jnxComposerNode> node(kind.make());
    MessageCapture capture(1);
    node->run();
    // The cast is used without a null check, relying on a row with an implementation being a leaf
    // process, which IdentityAndPorts verifies.
    processNode(node.get())->setImplementation(QStringLiteral("fakeUnknownImplementation"));
    node->run();
    const QString message = QString::fromLatin1(kind.noProcessMessage);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(capture.messages(), (QStringList{message, message}));
}

TEST_P(velorinComposerNodeKinds, RunWithNothingLinked)
{
    const Kind &kind = GetParam();
    std::unique_ptr<jnxComposerNode> node(kind.make());
    // A process node without an implementation reports that instead, so one is set to let the run
    // get as far as its missing inputs.
    if (kind.implementation)
        processNode(node.get())->setImplementation(QString::fromLatin1(kind.implementation));
    const QString message = QString::fromLatin1(kind.message);
    {
        // The block ends this capture before the quiet one is made, so that each sees the messages
        // of its own run.
        MessageCapture capture(kind.level);
        node->run();
        // A silent kind expects an empty list, which differs from a list holding one empty string.
        EXPECT_EQ(capture.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }
    {
        // Above the message's level: nothing written.
        MessageCapture quiet(kind.level + 1);
        // The same node runs again with the same inputs missing, so silence here comes from the
        // level: Spot writes at 17 and must not at 18.
        node->run();
        EXPECT_TRUE(quiet.messages().isEmpty());
    }
}

// The prefix separates the two tables in test names. The default suffix is the row index, so a row
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Market, velorinComposerNodeKinds, ::testing::ValuesIn(kinds));
INSTANTIATE_TEST_SUITE_P(Process, velorinComposerNodeKinds, ::testing::ValuesIn(processKinds));
