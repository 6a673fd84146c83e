// Process nodes driving recording implementations: which setters are called,
// in which order and with which values, what is published, and what a
// missing or failed input does.
#include "ComposerNodeTestSupport.h"
#include "FakeProcesses.h"
#include "MessageCapture.h"

#include "velorinComposerNodeCalibration.h"
#include "velorinComposerNodeHJBBoundaryConditions.h"
#include "velorinComposerNodeHJBDiscreteScheme.h"
#include "velorinComposerNodeHJBIndifferencePrice.h"
#include "velorinComposerNodeHJBInitialConditions.h"
#include "velorinComposerNodeHJBTimeStepCalculation.h"
#include "velorinComposerNodeOptimizer.h"
#include "velorinComposerNodePDF.h"
#include "velorinComposerNodeSimulateControlPath.h"
#include "velorinComposerNodeSimulateSpot.h"
#include "velorinComposerNodeSparseSystemSolver.h"

#include <QPointer>

#include <memory>

namespace {
// Tests in three suites share one pattern: sources are linked to a node's input ports, the node is
// run, and the fake it drives is read back. The fake keeps the setter calls as text and the
// addresses it was given, so a test can compare exact order, values and identity, while the node's
// outputs are compared by address with the fake's members. Runs repeated on one node keep the same
// fake, so the tests clear its call list before comparing a later run.
class ProcessNodeTest : public ::testing::Test
{
protected:
    // The two derived fixtures inherit this, and the test framework calls it once for each suite,
    // so registering the same fakes again within one program has to be harmless.
    static void SetUpTestSuite() { registerFakeProcesses(); }

    // The implementation the node drives, as the fake F.
    template <typename F>
    static F *fake(jnxComposerNodeLeafProcess &node)
    {
        // The cast gives null when the node has no process or drives one of another type, which is
        // why tests mostly assert on the result before they use it. The node keeps ownership; the
        // pointer is good only while that process is alive.
        return dynamic_cast<F *>(node.process());
    }
};

// ---- Calibration -------------------------------------------------------------

class CalibrationNodeTest : public ProcessNodeTest
{
protected:
    // Ports 0 to 3 are the inputs the calibration cannot run without. Ports from 4 on are optional
    // and are linked by the tests that need them, so a test body starts from a node that already
    // runs.
    void SetUp() override
    {
        node.setImplementation("fakeCalibration");
        link(node, 0, spot);
        link(node, 1, prices);
        link(node, 2, bounds);
        link(node, 3, optimizer);
    }

    // The node is declared last, so it is destroyed first, while the sources linked in SetUp still
    // exist.
    Source<Spot> spot{Spot(Spot::OU)};
    VectorSource<double> prices;
    Source<StdMapStringDouble> bounds;
    Source<Optimizer> optimizer;
    velorinComposerNodeCalibration node;
};
} // namespace

TEST_F(CalibrationNodeTest, RequiredInputsOnlyCallFourSetters)
{
    node.run();
    FakeCalibration *process = fake<FakeCalibration>(node);
    ASSERT_TRUE(process);
    // The whole list is compared, so a setter called for an unlinked optional input would fail
    // here, as would reading a result before update.
    EXPECT_EQ(process->calls, (QStringList{"setSpot", "setSpotData", "setSpotParametersBoundaries", "setOptimizer",
                                           "update", "spot", "spotDayNight", "time", "rentabilityPath", "pricePath",
                                           "timeCDF", "CDF"}));
    // The upstream objects themselves.
    EXPECT_EQ(process->pointer("setSpot"), &spot.value);
    // Addresses are compared, not contents: a node that handed over an equal copy would fail.
    EXPECT_EQ(process->pointer("setSpotData"), &prices.value);
    EXPECT_EQ(process->pointer("setSpotParametersBoundaries"), &bounds.value);
    EXPECT_EQ(process->pointer("setOptimizer"), &optimizer.value);
    // The process's results.
    EXPECT_EQ(output<Spot>(node, 0), &process->calibrated);
    EXPECT_EQ(output<Spot>(node, 1), &process->dayNight);
    // The fake numbers its vectors and its path lists separately, so the indexes do not follow the
    // ports: output 5 is results[1] and output 6 is paths[2].
    EXPECT_EQ(output<QVector<double>>(node, 2), &process->results[0]);
    EXPECT_EQ(output<QVectorDoubleList>(node, 3), &process->paths[0]);
    EXPECT_EQ(output<QVectorDoubleList>(node, 4), &process->paths[1]);
    EXPECT_EQ(output<QVector<double>>(node, 5), &process->results[1]);
    EXPECT_EQ(output<QVectorDoubleList>(node, 6), &process->paths[2]);
}

TEST_F(CalibrationNodeTest, OptionalInputsInOrderAsInt)
{
    // Integers travel as long long but reach the process as int. The night start is 4294967316,
    // and dropping the upper 32 bits leaves 20, the value expected below; a node passing the full
    // width would record the large number.
    Source<long long> scaleType(2), startDay(8), startNight((1LL << 32) + 20), endNight(7);
    Source<QString> unit(QStringLiteral("Day")), initialHour(QStringLiteral("13:30:00"));
    link(node, 4, scaleType);
    link(node, 5, unit);
    link(node, 6, startDay); // "End hour day" stays unlinked
    link(node, 8, startNight);
    link(node, 9, endNight);
    link(node, 10, initialHour);
    node.run();
    FakeCalibration *process = fake<FakeCalibration>(node);
    ASSERT_TRUE(process);
    // Position 4 skips the four required setters; the seven entries are six optional setters and
    // update. Port 7 is unlinked, so no setEndHourDay appears and its neighbours keep their own
    // values. Of 13:30:00 only the hour, 13, is passed on.
    EXPECT_EQ(process->calls.mid(4, 7),
              (QStringList{"setSpotScaleType 2", "setUnitOfTime Day", "setStartHourDay 8", "setStartHourNight 20",
                           "setEndHourNight 7", "setInitialHour 13", "update"}));

    // A text that is no time reaches the process as QTime's hour of it.
    struct Case
    {
        const char *text;
        const char *call;
    };
    // Minutes and seconds are dropped without rounding, so 23:59:59 stays 23. For "noon" QTime is
    // invalid and its hour is -1, which is handed on and not replaced by a default.
    const Case cases[] = {{"07:00:00", "setInitialHour 7"}, {"23:59:59", "setInitialHour 23"},
                          {"noon", "setInitialHour -1"}};
    for (const Case &c : cases) {
        initialHour.value = QString::fromLatin1(c.text);
        // The fake survives from run to run and its list grows, so without clearing, a call from
        // an earlier case could satisfy the check.
        process->calls.clear();
        node.run();
        EXPECT_TRUE(process->calls.contains(c.call)) << c.text;
    }

    // The text is the hour of the oldest price; the process is given that
    // of the newest, the first of the series, one hour later per price.
    const Case later[] = {{"13:30:00", "setInitialHour 17"}, {"23:00:00", "setInitialHour 3"},
                          {"noon", "setInitialHour -1"}};
    // With 29 prices the newest lies 28 hours after the oldest, one full day and 4 hours. So 13
    // becomes 41, which wraps to 17, and 23 becomes 51, which wraps to 3. The extra 24 prices show
    // that the wrap covers more than one midnight. The invalid hour stays -1 and is not shifted.
    for (int i = 0; i < 5 + 24; ++i)
        prices.value.append(40.0);
    for (const Case &c : later) {
        initialHour.value = QString::fromLatin1(c.text);
        process->calls.clear();
        node.run();
        EXPECT_TRUE(process->calls.contains(c.call)) << c.text << " " << process->calls.join(", ").toStdString();
    }
}

// The hour of each price reaches the process as the upstream vector itself,
// after the initial hour it stands in for.
TEST_F(CalibrationNodeTest, PriceHoursFollowTheInitialHour)
{
    EXPECT_EQ(node.inputLabelHint(11), "Price hours");
    Source<QString> initialHour(QStringLiteral("05:00:00"));
    VectorSource<double> hours;
    for (double hour : {26.0, 26.0, 25.0})
        hours.value.append(hour);
    link(node, 10, initialHour);
    link(node, 11, hours);
    node.run();
    FakeCalibration *process = fake<FakeCalibration>(node);
    ASSERT_TRUE(process);
    // The price series is empty in this test, so the initial hour is not shifted and 5 arrives as
    // 5, whatever the three price hours are. Both setters come after the four required ones and
    // before update.
    EXPECT_EQ(process->calls.mid(4, 3), (QStringList{"setInitialHour 5", "setPriceHours", "update"}));
    EXPECT_EQ(process->pointer("setPriceHours"), &hours.value);
}

TEST_F(CalibrationNodeTest, MissingInputsFirstOneReported)
{
    // This node has none of its four required inputs, yet one message is expected: the check stops
    // at the first gap, the spot.
    velorinComposerNodeCalibration empty;
    empty.setImplementation("fakeCalibration");
    MessageCapture capture(1);
    empty.run();
    EXPECT_EQ(capture.messages(), QStringList{"no spot in calibration node, abort"});
    // The fake exists although the run was aborted, so its list can be read. It is empty because
    // the inputs are checked before the first setter is called, which keeps a process from being
    // half configured.
    EXPECT_TRUE(fake<FakeCalibration>(empty)->calls.isEmpty());

    // An optimizer node that made no optimizer is no optimizer.
    velorinComposerNodeOptimizer optimizerNode;
    Source<long long> unknownType(7);
    link(optimizerNode, 0, unknownType);
    // Run before it is linked, this node has an output port but no optimizer on it. The
    // calibration node therefore has to look at the data behind a link, not just at whether a link
    // exists.
    optimizerNode.run();
    // The fixture has already linked a valid optimizer to port 3, so that link is removed before
    // the empty one takes its place.
    unlink(node, 3, optimizer.emitter);
    link(node, 3, optimizerNode, 0);
    // The same capture is still active and holds the spot message from above; clearing it leaves
    // just what this run reports.
    capture.messages().clear();
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no optimizer in calibration node, abort"});
    EXPECT_TRUE(fake<FakeCalibration>(node)->calls.isEmpty());
    EXPECT_EQ(output<Spot>(node), nullptr);
}

TEST_F(CalibrationNodeTest, AnotherImplementationGetsEveryLinkedInput)
{
    Source<long long> startDay(9);
    link(node, 6, startDay);
    node.run();
    // A QPointer turns null when its object is destroyed, so it can show later that the old
    // process is gone without touching freed memory.
    QPointer<jnxAbstractProcess> first = node.process();
    ASSERT_TRUE(first);

    node.setImplementation("fakeCalibrationOther");
    // The type is registered after its name was given to the node, so the name has to be resolved
    // after this point, at the latest during the run below.
    jnxAbstractProcessFactory::instance()->registerProcessType("fakeCalibrationOther", createFake<FakeCalibration>,
                                                               "velorinAbstractCalibration");
    node.run();
    EXPECT_TRUE(first.isNull()); // released once, by the framework
    FakeCalibration *second = fake<FakeCalibration>(node);
    ASSERT_TRUE(second);
    // No input changed between the two runs, yet the new process receives the four required ones
    // and the optional start hour. Passing on only inputs that changed would leave a replaced
    // process without its data.
    EXPECT_EQ(second->calls.mid(0, 6), (QStringList{"setSpot", "setSpotData", "setSpotParametersBoundaries",
                                                    "setOptimizer", "setStartHourDay 9", "update"}));
    EXPECT_EQ(output<Spot>(node), &second->calibrated);

    // The process lives while the node does, and goes with it.
    QPointer<jnxAbstractProcess> kept = second;
    // This second node has no inputs and its run aborts, but it still owns a process. Destroying
    // the node must destroy that process and leave the one of the fixture's node alone, which the
    // last two checks tell apart.
    auto other = std::make_unique<velorinComposerNodeCalibration>();
    other->setImplementation("fakeCalibration");
    other->run();
    QPointer<jnxAbstractProcess> owned = other->process();
    ASSERT_TRUE(owned);
    other.reset();
    EXPECT_TRUE(owned.isNull());
    EXPECT_FALSE(kept.isNull());
}

// ---- Simulations and distributions -----------------------------------------------

TEST_F(ProcessNodeTest, SimulateSpotPassesOnlyLinkedOptionalInputs)
{
    velorinComposerNodeSimulateSpot node;
    node.setImplementation("fakeSimulateSpot");
    Source<Spot> spot{Spot(Spot::OU)};
    link(node, 0, spot);
    node.run();
    FakeSimulateSpot *process = fake<FakeSimulateSpot>(node);
    ASSERT_TRUE(process);
    // With just the spot linked, the three optional setters are absent. Nothing is sent in their
    // place, so the process keeps its own defaults.
    EXPECT_EQ(process->calls, (QStringList{"setSpot", "update", "time", "price"}));
    EXPECT_EQ(process->pointer("setSpot"), &spot.value);
    EXPECT_EQ(output<QVector<double>>(node, 0), &process->results[0]);
    EXPECT_EQ(output<QVector<double>>(node, 1), &process->results[1]);

    Source<velorinReferencePeriod> period;
    Source<double> step(0.5), price(42.0);
    link(node, 1, period);
    link(node, 2, step);
    link(node, 3, price);
    process->calls.clear();
    node.run();
    // The second run repeats setSpot along with the newly linked inputs: a run hands over the
    // whole linked set again, in port order, before update.
    EXPECT_EQ(process->calls, (QStringList{"setSpot", "setReferencePeriod", "setSimulationTimeStep 0.5",
                                           "setInitialSpotPrice 42", "update", "time", "price"}));
    EXPECT_EQ(process->pointer("setReferencePeriod"), &period.value);
}

TEST_F(ProcessNodeTest, SimulateControlPathOrderAndOutputs)
{
    velorinComposerNodeSimulateControlPath node;
    node.setImplementation("fakeSimulateControlPath");
    Source<velorinData> data;
    Source<velorinReferencePeriod> period;
    VectorSource<double> prices;
    link(node, 0, data);
    link(node, 1, period);
    {
        // Ports 0 and 1 are linked and port 3 is not, so this run shows that the prices are
        // required. Ports 2 and 4 are still unlinked in the successful run below, which shows that
        // they are optional.
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{"missing inputs in SimulateControlPath path node, abort"});
    }
    link(node, 3, prices);
    node.run();
    FakeSimulateControlPath *process = fake<FakeSimulateControlPath>(node);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->calls, (QStringList{"setData", "setReferencePeriod", "setSpotData", "update"}));

    Source<double> step(2.0);
    Source<QString> file(QStringLiteral("value.bin"));
    link(node, 2, step);
    link(node, 4, file);
    process->calls.clear();
    node.run();
    // The time step was linked after the prices but is set before them: the order follows the port
    // numbers, not the order of linking.
    EXPECT_EQ(process->calls, (QStringList{"setData", "setReferencePeriod", "setSimulationTimeStep 2", "setSpotData",
                                           "setValueFunctionHJBFile value.bin", "update"}));

    // Emitter 1 the utility, emitter 2 the wealth.
    const QVector<double> *expected[] = {&process->results[0], &process->results[2], &process->results[1],
                                         &process->results[3], &process->results[4], &process->results[5]};
    // Outputs 1 and 2 are crossed against the fake's numbering: output 1 is results[2] and output
    // 2 is results[1]. Walking both in step would miss a swap of utility and wealth.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(output<QVector<double>>(node, k), expected[k]) << "output " << k;
    // Output 6 is a list of vectors with its own member in the fake, so the numbering of the plain
    // vectors resumes with results[6] at output 7.
    EXPECT_EQ(output<QVectorDoubleList>(node, 6), &process->plants);
    EXPECT_EQ(output<QVector<double>>(node, 7), &process->results[6]);
}

TEST_F(ProcessNodeTest, PDFRequiredInputsCountsAndOutputs)
{
    velorinComposerNodePDF node;
    node.setImplementation("fakePDF");
    Source<velorinData> data;
    Source<velorinReferencePeriod> period;
    Source<double> price(60.0);
    // The simulation count is 4294967796, which becomes 500 once narrowed to int. The legends
    // below have to show that same 500, the number the process works with.
    Source<long long> bins(100), simulations((1LL << 32) + 500), preStep(50);
    // Port 2 is left out on purpose: the run succeeds without it, so it is not among the required
    // inputs.
    link(node, 0, data);
    link(node, 1, period);
    link(node, 3, price);
    link(node, 4, bins);
    link(node, 5, simulations);
    link(node, 6, preStep);
    node.run();
    FakePDF *process = fake<FakePDF>(node);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->calls,
              (QStringList{"setData", "setReferencePeriod", "setInitialSpotPrice 60", "setNumberOfBins 100",
                           "setNumberOfMonteCarloSimulations 500", "setNumberOfMonteCarloSimulationsPreStep 50",
                           "update"}));
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(output<QVector<double>>(node, k), &process->results[k]) << "output " << k;
    // One legend per density: the paths it leaves out.
    for (int k = 0; k < 6; ++k) {
        // The first 14 outputs are vectors, so the legends sit on outputs 14 to 19. Legend k takes
        // its count from outside.at(k), so a legend attached to the wrong density would show
        // another density's count if the counts differ.
        const QStringList *legend = output<QStringList>(node, 14 + k);
        ASSERT_TRUE(legend) << "output " << 14 + k;
        EXPECT_EQ(*legend, QStringList{QString("%1 of 500 paths outside the range, not counted")
                                           .arg(process->outside.at(k))});
    }

    // Each required input missing in turn.
    for (int port : {0, 1, 3, 4, 5, 6}) {
        SCOPED_TRACE(port);
        velorinComposerNodePDF partial;
        partial.setImplementation("fakePDF");
        // The array is indexed by port number, and the null at index 2 keeps the later entries in
        // place. Both port lists leave out 2, so the null is never dereferenced.
        jnxComposerTransmitter *sources[] = {&data.emitter, &period.emitter, nullptr, &price.emitter, &bins.emitter,
                                             &simulations.emitter, &preStep.emitter};
        for (int p : {0, 1, 3, 4, 5, 6})
            if (p != port)
                link(partial, p, *sources[p]);
        MessageCapture capture(1);
        partial.run();
        EXPECT_EQ(capture.messages(), QStringList{"missing inputs in PDF path node, abort"});
        EXPECT_TRUE(fake<FakePDF>(partial)->calls.isEmpty());
    }
}

// ---- HJB processes ------------------------------------------------------------

namespace {
// Keeps the required sources in a table indexed by port, so that a test can link the whole set or
// leave one out. Ports 6 and 7, the user's time step and the maximum count, are optional and stay
// null in the table.
class TimeStepNodeTest : public ProcessNodeTest
{
protected:
    void SetUp() override
    {
        node.setImplementation("fakeTimeStep");
        jnxComposerTransmitter *sources[] = {&spot.emitter, &powerArray.emitter, &emission.emitter,
                                             &wealth.emitter, &grid.emitter,      &period.emitter,
                                             nullptr,          nullptr,            &theta.emitter,
                                             &cfl.emitter,     &elasticity.emitter};
        // The table holds addresses of emitters inside the fixture's own members, so they remain
        // valid after the local array is gone and for the length of the test.
        for (int port = 0; port < 11; ++port)
            required[port] = sources[port];
    }

    // Passing -1 matches no port and links every required input. This links the fixture's own node
    // only; a test with another node has to repeat the loop.
    void linkAllBut(int missing)
    {
        for (int port = 0; port < 11; ++port)
            if (required[port] && port != missing)
                link(node, port, *required[port]);
    }

    Source<Spot> spot;
    Source<PowerArray> powerArray;
    Source<Emission> emission;
    Source<Wealth> wealth;
    Source<velorinStructuredGrid> grid;
    Source<velorinReferencePeriod> period;
    Source<double> theta{0.5}, cfl{0.9}, elasticity{0.01};
    jnxComposerTransmitter *required[11];
    velorinComposerNodeHJBTimeStepCalculation node;
};
} // namespace

TEST_F(TimeStepNodeTest, OptionalInputsOnlyWhenLinked)
{
    linkAllBut(-1);
    node.run();
    FakeTimeStep *process = fake<FakeTimeStep>(node);
    ASSERT_TRUE(process);
    const QStringList head = {"setSpot", "setPowerArray", "setEmission", "setWealth", "setStructuredGrid",
                              "setReferencePeriod"};
    const QStringList tail = {"setTheta 0.5", "setCFL 0.9", "setElasticityOfTheUtilityFunction 0.01", "update"};
    EXPECT_EQ(process->calls, head + tail);
    EXPECT_EQ(process->pointer("setWealth"), &wealth.value);
    // Published by address: a later value of the process is seen downstream.
    EXPECT_EQ(output<double>(node, 0), &process->step);
    EXPECT_EQ(output<long long>(node, 1), &process->steps);

    Source<double> desired(0.1);
    Source<long long> maximum(300);
    link(node, 6, desired);
    link(node, 7, maximum);
    process->calls.clear();
    node.run();
    // Ports 6 and 7 fall between the reference period on port 5 and theta on port 8, so their
    // setters appear between head and tail, not at the end.
    EXPECT_EQ(process->calls, head + QStringList({"setTimeStepUser 0.1", "setMaximumNumberOfTimeSteps 300"}) + tail);
}

TEST_F(TimeStepNodeTest, RefusedStepPublishesNothing)
{
    // A refused step leaves no stale step or count downstream; the next
    // step the process gives is published again.
    linkAllBut(-1);
    node.run();
    FakeTimeStep *process = fake<FakeTimeStep>(node);
    ASSERT_TRUE(process);
    // Establishes that the count was published first. Without this, the null outputs below could
    // also come from a node that never published.
    ASSERT_EQ(output<long long>(node, 1), &process->steps);
    // The inputs are unchanged, so the fake's status alone makes the difference. Both outputs have
    // to go null together; otherwise a reader could pair a step with a count that no longer
    // belongs to it.
    process->status = 1;
    node.run();
    EXPECT_EQ(output<double>(node, 0), nullptr);
    EXPECT_EQ(output<long long>(node, 1), nullptr);
    process->status = 0;
    node.run();
    EXPECT_EQ(output<double>(node, 0), &process->step);
    EXPECT_EQ(output<long long>(node, 1), &process->steps);
}

TEST_F(TimeStepNodeTest, AnyRequiredInputMissing)
{
    for (int missing : {0, 1, 2, 3, 4, 5, 8, 9, 10}) {
        SCOPED_TRACE(missing);
        // A new node for each port carries no links or outputs from the previous pass, so exactly
        // one required input is missing.
        velorinComposerNodeHJBTimeStepCalculation partial;
        partial.setImplementation("fakeTimeStep");
        for (int port = 0; port < 11; ++port)
            if (required[port] && port != missing)
                link(partial, port, *required[port]);
        MessageCapture capture(1);
        partial.run();
        EXPECT_EQ(capture.messages(), QStringList{"Input are not set, nothing is done."});
        EXPECT_TRUE(fake<FakeTimeStep>(partial)->calls.isEmpty());
        EXPECT_EQ(output<double>(partial, 0), nullptr);
    }
}

// The time, when linked, is the run's span in hours, handed on before the
// grid and the data; unlinked, the process is not given one.
TEST_F(ProcessNodeTest, BoundaryConditionsTakeTheTimeOnlyWhenLinked)
{
    Source<double> time(3.0);
    Source<velorinStructuredGrid> grid;
    Source<velorinData> data;
    for (bool timeLinked : {false, true}) {
        SCOPED_TRACE(timeLinked);
        velorinComposerNodeHJBBoundaryConditions node;
        node.setImplementation("fakeBoundaryConditions");
        if (timeLinked)
            link(node, 0, time);
        link(node, 1, grid);
        link(node, 2, data);
        node.run();
        FakeBoundaryConditions *process = fake<FakeBoundaryConditions>(node);
        ASSERT_TRUE(process);
        const QStringList calls{"setStructuredGrid", "setData", "update"};
        // The time sits on port 0 yet is optional. When linked, its setter comes first and the
        // other calls keep their order behind it.
        EXPECT_EQ(process->calls, timeLinked ? QStringList{"setTime 3"} + calls : calls);
        EXPECT_EQ(process->pointer("setStructuredGrid"), &grid.value);
        EXPECT_EQ(output<velorinStructuredGridBoundary>(node), &process->boundary);
    }
}

TEST_F(ProcessNodeTest, InitialConditionsFillTheUpstreamVector)
{
    velorinComposerNodeHJBInitialConditions node;
    node.setImplementation("fakeInitialConditions");
    Source<velorinStructuredGrid> grid;
    VectorSource<double> values;
    link(node, 0, grid);
    link(node, 1, values);
    // A second reader of the vector: by reference all the same.
    velorinComposerNodeSparseSystemSolver other;
    link(other, 1, values);
    // The second node is never run; its link alone gives the vector two readers. If sharing led to
    // a copy, the process would fill a vector that the other readers do not see.
    node.run();
    FakeInitialConditions *process = fake<FakeInitialConditions>(node);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->calls, (QStringList{"setStructuredGrid", "setValueFunctionApproximation", "update"}));
    EXPECT_EQ(process->vector, &values.value);
    // The output is the input vector itself, passed through after the process has had it. Whoever
    // reads either end sees the same values, and the vector still belongs to the upstream source.
    EXPECT_EQ(vectorOutput<double>(node), &values.value);

    Source<velorinData> data;
    link(node, 2, data);
    process->calls.clear();
    node.run();
    EXPECT_EQ(process->calls, (QStringList{"setStructuredGrid", "setValueFunctionApproximation", "setData", "update"}));
}

TEST_F(ProcessNodeTest, DiscreteSchemeWorksOnTheUpstreamObjects)
{
    velorinComposerNodeHJBDiscreteScheme node;
    node.setImplementation("fakeDiscreteScheme");
    Source<velorinSparseMatrix> matrix;
    VectorSource<double> rhs, u;
    Source<velorinStructuredGrid> grid;
    VectorSource<QVector<long long>> indexes;
    Source<velorinData> data;
    jnxComposerTransmitter *sources[] = {&matrix.emitter, &rhs.emitter,  &grid.emitter,
                                         &indexes.emitter, &data.emitter, &u.emitter};
    // Leaves out each of the six required inputs in turn. The sources outlive the temporary nodes
    // and are used again below, so the partial nodes must not take them over.
    for (int missing = 0; missing < 6; ++missing) {
        SCOPED_TRACE(missing);
        velorinComposerNodeHJBDiscreteScheme partial;
        partial.setImplementation("fakeDiscreteScheme");
        for (int port = 0; port < 6; ++port)
            if (port != missing)
                link(partial, port, *sources[port]);
        MessageCapture capture(1);
        partial.run();
        EXPECT_EQ(capture.messages(), QStringList{"No input specified. Nothing is done."});
        EXPECT_TRUE(fake<FakeDiscreteScheme>(partial)->calls.isEmpty());
    }

    velorinComposerNodeHJBDiscreteScheme sibling; // shares every source
    for (int port = 0; port < 6; ++port) {
        link(node, port, *sources[port]);
        link(sibling, port, *sources[port]);
    }
    node.run();
    FakeDiscreteScheme *process = fake<FakeDiscreteScheme>(node);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->calls, (QStringList{"setSystemMatrix", "setContributionRhsVector", "setStructuredGrid",
                                           "setIndexesList", "setData", "setU", "update"}));
    const void *expected[] = {&matrix.value, &rhs.value, &grid.value, &indexes.value, &data.value, &u.value};
    const char *setters[] = {"setSystemMatrix", "setContributionRhsVector", "setStructuredGrid",
                             "setIndexesList", "setData", "setU"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(process->pointer(setters[k]), expected[k]) << setters[k];
    // The matrix and right-hand side are changed in place and sent on, so the outputs must be the
    // upstream objects even though the sibling is linked to them too.
    EXPECT_EQ(output<velorinSparseMatrix>(node, 0), &matrix.value);
    EXPECT_EQ(vectorOutput<double>(node, 1), &rhs.value);

    Source<velorinStructuredGridBoundary> boundary;
    link(node, 6, boundary);
    process->calls.clear();
    node.run();
    // Index 6 is the seventh call, right after the six required setters. The boundary is optional:
    // the run above succeeded without it.
    EXPECT_EQ(process->calls.at(6), "setBoundaryConditions");
}

TEST_F(ProcessNodeTest, IndifferencePriceWaitsForAView)
{
    velorinComposerNodeHJBIndifferencePrice node;
    node.setImplementation("fakeIndifferencePrice");
    jnxComposerTransmitterEmitter<jnxAbstractView> viewEmitter; // holds no view yet
    Source<double> elasticity(0.5), quota(12.0);
    link(node, 0, viewEmitter);
    {
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{"Input are not set, nothing is done."});
    }
    // The view's emitter is still empty, but now the elasticity is present. A missing elasticity
    // is reported, whereas a linked port that holds no view yet is a normal state and passes
    // without a message.
    link(node, 2, elasticity);
    {
        MessageCapture capture(1);
        node.run();
        EXPECT_TRUE(capture.messages().isEmpty());
    }
    FakeIndifferencePrice *process = fake<FakeIndifferencePrice>(node);
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->calls.isEmpty());
    EXPECT_EQ(vectorOutput<double>(node, 0), nullptr);

    jnxAbstractView view;
    viewEmitter.setData(&view);
    // The quota was unlinked in the silent run above, so it is optional. Linked after the
    // elasticity, it is still set before it, by port order.
    link(node, 1, quota);
    node.run();
    EXPECT_EQ(process->calls,
              (QStringList{"setView", "setQuota 12", "setElasticityOfTheUtilityFunction 0.5", "update"}));
    EXPECT_EQ(process->pointer("setView"), &view);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(vectorOutput<double>(node, k), &process->results[k]) << "output " << k;

    // The view gone again: the outputs keep their vectors.
    viewEmitter.setData(static_cast<jnxAbstractView *>(nullptr));
    process->calls.clear();
    node.run();
    EXPECT_TRUE(process->calls.isEmpty());
    // Waiting is not treated as a failure: with no view the process is left alone and earlier
    // results stay available, unlike a refused time step, which withdraws its outputs.
    EXPECT_EQ(vectorOutput<double>(node, 2), &process->results[2]);
}

// ---- Sparse system solver --------------------------------------------------------

namespace {
// A diagonal matrix diag(d).
void diagonal(velorinSparseMatrix &matrix, const QVector<double> &d)
{
    // Initializing again gives a matrix of the new size in the same object, so nodes already
    // linked to it stay linked when a test changes the size.
    matrix.initialize(d.size(), d.size());
    for (int i = 0; i < d.size(); ++i) {
        matrix.setNonZeroCoefficient(i, i);
        matrix.setCoefficient(d[i], i, i);
    }
}

void fill(jnxContainerVector<double> &v, const QVector<double> &values)
{
    // The container is emptied and refilled in place; its address, which the tests compare, does
    // not change.
    v.clear();
    for (double x : values)
        v.append(x);
}

QVector<double> values(const jnxContainerVector<double> &v)
{
    QVector<double> result;
    for (long long i = 0; i < v.count(); ++i)
        result << v.at(i);
    return result;
}
} // namespace

TEST_F(ProcessNodeTest, SolverWorksOnItsOwnCopyOfTheLeftHandSide)
{
    velorinComposerNodeSparseSystemSolver node;
    node.setImplementation("fakeSolver");
    Source<velorinSparseMatrix> matrix;
    VectorSource<double> lhs, rhs;
    // Start values, right-hand side and solution all differ, so a mix-up between them shows.
    // Solving diag(2, 4, 5) x = (2, 2, 10) gives x = (1, 0.5, 2).
    diagonal(matrix.value, {2.0, 4.0, 5.0});
    fill(lhs.value, {7.0, 8.0, 9.0});
    fill(rhs.value, {2.0, 2.0, 10.0});
    link(node, 0, matrix);
    link(node, 1, lhs);
    {
        MessageCapture capture(1);
        node.run();
        EXPECT_EQ(capture.messages(),
                  QStringList{"No input specified. Nothing is done in HJB Sparse System Solver node!"});
        EXPECT_EQ(vectorOutput<double>(node), nullptr);
    }
    link(node, 2, rhs);
    node.run();
    FakeSolver *process = fake<FakeSolver>(node);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->calls, (QStringList{"setMatrix", "setLeftHandSide", "setRightHandSide", "update"}));
    EXPECT_EQ(process->matrix, &matrix.value);
    EXPECT_EQ(process->rhs, &rhs.value);
    // The process overwrites the vector it is given as left-hand side, so the node lends it a
    // vector of its own, filled with the upstream start values. Writing into the upstream vector
    // would change the start values for its other readers.
    jnxContainerVector<double> *working = process->lhs;
    EXPECT_NE(working, &lhs.value);
    EXPECT_EQ(values(process->startValues), (QVector<double>{7.0, 8.0, 9.0}));
    EXPECT_EQ(values(lhs.value), (QVector<double>{7.0, 8.0, 9.0})); // upstream untouched
    EXPECT_EQ(vectorOutput<double>(node), working);
    EXPECT_EQ(values(*working), (QVector<double>{1.0, 0.5, 2.0}));

    // Another size: the same working vector takes it; the limits inputs
    // change nothing.
    Source<long long> maxIteration(5), minResidual(3);
    link(node, 3, maxIteration);
    link(node, 4, minResidual);
    // The system shrinks from three rows to two, with solution 3 / 1 = 3 and 4 / 2 = 2. A working
    // vector that kept its old length would fail the comparisons below.
    diagonal(matrix.value, {1.0, 2.0});
    fill(lhs.value, {-1.0, -2.0});
    fill(rhs.value, {3.0, 4.0});
    process->calls.clear();
    node.run();
    EXPECT_EQ(process->calls, (QStringList{"setMatrix", "setLeftHandSide", "setRightHandSide", "update"}));
    EXPECT_EQ(process->lhs, working);
    EXPECT_EQ(values(process->startValues), (QVector<double>{-1.0, -2.0}));
    EXPECT_EQ(values(*working), (QVector<double>{3.0, 2.0}));
    EXPECT_EQ(vectorOutput<double>(node), working);

    // A failed run leaves the last solution.
    unlink(node, 2, rhs.emitter);
    node.run();
    // The upstream start values are still (-1, -2), so this also shows that the inputs are checked
    // before the working vector is refilled; copying first would have wiped the solution.
    EXPECT_EQ(values(*working), (QVector<double>{3.0, 2.0}));
    EXPECT_EQ(vectorOutput<double>(node), working);

    // A failed solve publishes nothing and says which solver failed; the
    // next solve that succeeds publishes again.
    link(node, 2, rhs);
    process->status = 1;
    {
        MessageCapture capture(17);
        node.run();
        // Unlike a missing input, a failed solve may have left unfinished values in the working
        // vector, so the output is withdrawn. Downstream nodes then find no solution instead of a
        // wrong one.
        EXPECT_EQ(vectorOutput<double>(node), nullptr);
        EXPECT_EQ(capture.messages(), QStringList{process->identifier() +
                                                  " failed: no solution is passed on from HJB Sparse System "
                                                  "Solver node!"});
    }
    process->status = 0;
    node.run();
    // The same working vector is published again, so the failure withdrew the output without
    // discarding the vector.
    EXPECT_EQ(vectorOutput<double>(node), working);
}
