// The vectors and matrices of an implicit HJB time step and the policy
// iteration's stop criterion, each against values worked out by hand, and a
// chain of these nodes alone giving one theta-step of the heat equation.
#include "velorinBudgetFiller.h"
#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"
#include "velorinComposerNodeHJBSparseMatrixBuilderSolver.h"
#include "velorinComposerNodeHJBVectorBuilder.h"
#include "velorinComposerNodeHJBVectorBuilderRHS.h"
#include "velorinComposerNodeSparseMatrixBuilder.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllAdd.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllMult.h"
#include "velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV.h"
#include "velorinComposerNodeStructuredGridBuilder.h"

#include "HJBNodeTestSupport.h"
#include "MessageCapture.h"

#include <jnxComposerMemoryBudget.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Turns literals into the container the nodes read. Tests that link the result keep it in a named
// local, because HJBNodeInputs::link stores its address in an emitter and the nodes read it when
// they run.
jnxContainerVector<double> vector(const std::vector<double> &v)
{
    jnxContainerVector<double> out;
    for (double x : v)
        out << x;
    return out;
}

} // namespace

// Compares the four nodes with one table. The label lists hold one entry more than there are
// ports, so their count less one gives the expected number of receivers or emitters, and their
// last entry is the hint for an index beyond the last port.
TEST(velorinComposerHJBVectorNodes, KeysTitlesLabelsAndReferences)
{
    velorinComposerNodeHJBVectorBuilder vectorBuilder;
    velorinComposerNodeHJBVectorBuilderRHS rhs;
    velorinComposerNodeHJBSparseMatrixBuilderSolver solver;
    velorinComposerNodeHJBPolicyIterationStopCriterium stop;
    struct Case
    {
        jnxComposerNode *node;
        const char *type;
        const char *title;
        QStringList inputs; // one past the last is the fall-back
        QStringList outputs;
        // Input ports that must be transmitted by reference; a port not listed here must not be.
        std::vector<int> byReference;
    };
    const Case cases[] = {
        {&vectorBuilder, "velorinHJBVectorBuilder", "HJB Vector Builder", {"Grid", "input"}, {"Vector", "output"}, {}},
        {&rhs, "velorinHJBVectorBuilderRHS", "HJB Vector Builder RHS",
         {"Sparse Matrix", "Vector", "Scalar", "Vector F", "input"}, {"Vector", "output"}, {0, 1, 3}},
        {&solver, "velorinHJBSparseMatrixBuilderSolver", "HJB Sparse Matrix Builder Solver",
         {"sparse matrix", "scalar", "input"}, {"sparse matrix", "output"}, {0}},
        {&stop, "velorinHJBPolicyIterationStopCriterium", "HJB Policy Iteration Stop Criterium",
         {"Stop Criterium", "Old Vector", "New Vector", "input"}, {"Stop Criterium", "output"}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.node->type(), c.type);
        EXPECT_EQ(c.node->titleHint(), c.title);
        // Stops the test on a wrong port count, so the transmission loop below compares against a
        // table that matches the node's ports.
        ASSERT_EQ(c.node->receivers().count(), c.inputs.count() - 1);
        EXPECT_EQ(c.node->emitters().count(), c.outputs.count() - 1);
        for (int i = 0; i < c.inputs.count(); ++i)
            EXPECT_EQ(c.node->inputLabelHint(i), c.inputs.at(i));
        for (int i = 0; i < c.outputs.count(); ++i)
            EXPECT_EQ(c.node->outputLabelHint(i), c.outputs.at(i));
        // Checks both directions at once. For the RHS node with {0, 1, 3}, ports 0, 1 and 3 must
        // be by reference, while port 2, the scalar, has a count of 0 and must not be.
        for (int i = 0; i < c.node->receivers().count(); ++i)
            EXPECT_EQ(c.node->receivers().at(i)->dataTransmission() == jnxComposerTransmitter::ByReference,
                      std::count(c.byReference.begin(), c.byReference.end(), i) == 1)
                << "input " << i;
    }
}

// The vector has one value per grid point, the product of the points per dimension: 6 * 4 = 24,
// then 6 * 5 = 30. It stays the same object across runs, and a run sets it back to zeros.
TEST(velorinComposerHJBVectorNodes, VectorBuilderFollowsTheGrid)
{
    velorinComposerNodeHJBVectorBuilder node;
    MessageCapture capture(1);
    // Without a grid the node reports the missing input but still emits a vector, an empty one.
    // The RHS and solver matrix nodes below emit null in that situation.
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"No input specified. Nothing is done."});
    jnxContainerVector<double> *v = vectorOutput<double>(node, 0);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isEmpty());

    velorinStructuredGrid grid;
    makeGrid(grid, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}});
    HJBNodeInputs inputs;
    inputs.link(node, 0, &grid);
    node.run();
    EXPECT_EQ(values(*v), std::vector<double>(24, 0.0));
    (*v)[3] = 7.0;
    // The grid is rebuilt in place, so the existing link still points to it. The 7.0 written just
    // before must be gone after the next run, which shows that the values are reset and not merely
    // extended from 24 to 30.
    makeGrid(grid, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}});
    node.run();
    EXPECT_EQ(vectorOutput<double>(node, 0), v);
    EXPECT_EQ(values(*v), std::vector<double>(30, 0.0));
}

namespace {
// One right-hand side: expected is v + s * (A v + f), with the A v term dropped when withMatrix is
// false. The matrix A itself is fixed in the test body.
struct RhsCase
{
    const char *name;
    bool withMatrix;
    std::vector<double> v;
    double s;
    std::vector<double> f;
    std::vector<double> expected;
};

class velorinComposerHJBVectorBuilderRHSCases : public ::testing::TestWithParam<RhsCase>
{
};
} // namespace

// With v = {1, 2}, A v is {-2 + 2, 1 - 4} = {0, -3}. For f = {4, -2} and s = 0.5 this gives 1 +
// 0.5 * (0 + 4) = 3 and 2 + 0.5 * (-3 - 2) = -0.5.
TEST_P(velorinComposerHJBVectorBuilderRHSCases, Result)
{
    const RhsCase &c = GetParam();
    velorinSparseMatrix a;
    // Row 1 lists its diagonal before column 0, so the expected product must come out whatever
    // order the columns are listed in.
    fill(a, {{-2, 1}, {1, -2}}, {{0, 1}, {1, 0}});
    jnxContainerVector<double> v = vector(c.v);
    jnxContainerVector<double> f = vector(c.f);
    HJBNodeInputs inputs;
    velorinComposerNodeHJBVectorBuilderRHS node;
    // The matrix is the optional input: with port 0 left unlinked the node has to leave out A v
    // without giving a message.
    if (c.withMatrix)
        inputs.link(node, 0, &a);
    inputs.link(node, 1, &v);
    inputs.link(node, 2, c.s);
    inputs.link(node, 3, &f);
    MessageCapture capture(1);
    node.run();
    EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));
    jnxContainerVector<double> *out = vectorOutput<double>(node, 0);
    ASSERT_TRUE(out);
    // Exact comparison works here because the inputs, products and sums are small multiples of
    // 0.5, which a double holds without rounding.
    EXPECT_EQ(values(*out), c.expected);
    // v reaches the node by reference, so a result computed in place would overwrite the caller's
    // vector.
    EXPECT_EQ(values(v), c.v);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, velorinComposerHJBVectorBuilderRHSCases,
    ::testing::Values(RhsCase{"withoutMatrix", false, {1, 2}, 0.5, {10, 20}, {6, 12}},
                      RhsCase{"withMatrix", true, {1, 2}, 0.5, {0, 0}, {1, 0.5}},
                      RhsCase{"withMatrixAndSource", true, {1, 2}, 0.5, {4, -2}, {3, -0.5}},
                      // s = 0: F and the matrix are not read, whatever their size.
                      RhsCase{"zeroScalar", true, {1, 2}, 0.0, {9}, {1, 2}},
                      RhsCase{"zeroScalarNoMatrix", false, {3, 4, 5}, 0.0, {}, {3, 4, 5}}),
    [](const ::testing::TestParamInfo<RhsCase> &info) { return std::string(info.param.name); });

// Five runs, of which only the third succeeds. The first has no inputs and the second lacks F,
// giving two messages about missing input; the fourth has a short F and the fifth a matrix with
// too many rows, giving two about sizes. The scalar stays at 0.5 because with s = 0 the sizes of F
// and the matrix do not matter.
TEST(velorinComposerHJBVectorNodes, RHSRefusesMissingInputsAndSizeMismatches)
{
    velorinSparseMatrix a;
    fill(a, {{-2, 1, 0}, {1, -2, 1}, {0, 1, -2}}, {{0, 1}, {0, 1, 2}, {1, 2}});
    jnxContainerVector<double> v = vector({1, 2});
    jnxContainerVector<double> f = vector({10, 20});
    HJBNodeInputs inputs;
    velorinComposerNodeHJBVectorBuilderRHS node;
    MessageCapture capture(1);
    node.run(); // nothing yet to re-emit
    EXPECT_EQ(vectorOutput<double>(node, 0), nullptr);
    inputs.link(node, 1, &v);
    inputs.link(node, 2, 0.5);
    node.run();
    inputs.link(node, 3, &f);
    node.run();
    jnxContainerVector<double> *out = vectorOutput<double>(node, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(values(*out), (std::vector<double>{6, 12}));

    // Removal is by value, so F becomes {10} against two values in v.
    f.remove(20.0); // F shorter than v
    node.run();
    // F gets its second value back before the next run, which leaves the three-row matrix as the
    // only mismatch.
    inputs.link(node, 0, &a); // three rows for two values
    f << 20.0;
    node.run();
    // A refused run leaves the last good result in place: the same vector with the same values,
    // not null and not a partly written one.
    EXPECT_EQ(vectorOutput<double>(node, 0), out);
    EXPECT_EQ(values(*out), (std::vector<double>{6, 12}));
    const QString missing = "No input specified in HJB Vector Builder RHS node. Nothing is done.";
    const QString sizes = "Vector or matrix sizes differ in HJB Vector Builder RHS node. Nothing is done.";
    EXPECT_EQ(capture.messages(), (QStringList{missing, missing, sizes, sizes}));
}

namespace {
// One matrix I - s * a. The field stored is the number of entries the result must hold, which the
// dense form cannot show because a stored zero and an absent entry look alike there.
struct SolverCase
{
    const char *name;
    Dense a;
    std::vector<std::vector<int>> pattern;
    double s;
    Dense expected;
    int stored;
};

class velorinComposerHJBSparseMatrixBuilderSolverCases : public ::testing::TestWithParam<SolverCase>
{
};
} // namespace

// The node must build a matrix of its own and leave its input alone. This matters in a time step
// such as the heat equation below, where the same generator also feeds the explicit part.
TEST_P(velorinComposerHJBSparseMatrixBuilderSolverCases, IdentityMinusScaledMatrix)
{
    const SolverCase &c = GetParam();
    velorinSparseMatrix a;
    fill(a, c.a, c.pattern);
    // A full copy taken before the run, so that a change to the input's values would show in the
    // comparison below.
    const velorinSparseMatrix before(a);
    HJBNodeInputs inputs;
    velorinComposerNodeHJBSparseMatrixBuilderSolver node;
    inputs.link(node, 0, &a);
    inputs.link(node, 1, c.s);
    node.run();
    velorinSparseMatrix *m = output<velorinSparseMatrix>(node, 0);
    ASSERT_TRUE(m);
    EXPECT_NE(m, &a);
    EXPECT_EQ(dense(*m), c.expected);
    // The line id one past the last row is the total number of stored entries.
    EXPECT_EQ(m->lineId(m->lineNumber()), c.stored);
    EXPECT_TRUE(a == before);
    node.run(); // from the input again, into the same matrix
    EXPECT_EQ(output<velorinSparseMatrix>(node, 0), m);
    // Had the second run started from its own output, the case "half" would give 1 - 0.5 * 2 = 0
    // on the diagonal instead of 2.
    EXPECT_EQ(dense(*m), c.expected);
}

// In "half" the diagonal is 1 - 0.5 * (-2) = 2 and the rest is -0.5 * 1. In "zero" the
// off-diagonal entries become zero but stay stored, hence 4 and not 2. In "missingDiagonal" the
// input stores 3 entries and the result 4, with row 1 giving -0.5 * 2 = -1 and 1 - 0.5 * 3 = -0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, velorinComposerHJBSparseMatrixBuilderSolverCases,
    ::testing::Values(SolverCase{"half", {{-2, 1}, {1, -2}}, {{0, 1}, {1, 0}}, 0.5, {{2, -0.5}, {-0.5, 2}}, 4},
                      SolverCase{"zero", {{-2, 1}, {1, -2}}, {{0, 1}, {1, 0}}, 0.0, {{1, 0}, {0, 1}}, 4},
                      // Row 0 stores no diagonal: it gains one.
                      SolverCase{"missingDiagonal", {{0, 4}, {2, 3}}, {{1}, {0, 1}}, 0.5, {{1, -2}, {-1, -0.5}}, 4}),
    [](const ::testing::TestParamInfo<SolverCase> &info) { return std::string(info.param.name); });

// The matrix is looked at before the scalar: with neither linked, only the message about the
// matrix appears. Neither run may emit a matrix.
TEST(velorinComposerHJBVectorNodes, SolverMatrixMissingInputs)
{
    velorinSparseMatrix a;
    fill(a, {{1}}, {{0}});
    HJBNodeInputs inputs;
    velorinComposerNodeHJBSparseMatrixBuilderSolver node;
    MessageCapture capture(1);
    node.run();
    inputs.link(node, 0, &a);
    node.run();
    EXPECT_EQ(output<velorinSparseMatrix>(node, 0), nullptr);
    EXPECT_EQ(capture.messages(), (QStringList{"no matrix specified in HJB Sparse Matrix Builder Solver node",
                                               "no scalar specified in HJB Sparse Matrix Builder Solver node"}));
}

// All but a few bytes of what a run may hold are taken: the nodes that size
// what they build from their inputs ask the budget first. A refusal names
// the node, the bytes and the bound, and emits nothing; with room the node
// builds.
TEST(velorinComposerHJBVectorNodes, WhatTheInputsSizeIsReservedFromTheRunsBudget)
{
    // 200 doubles of 8 bytes are the 1600 bytes that the right-hand side case expects.
    jnxContainerVector<double> v200(200, 1.0);
    jnxContainerVector<double> v2 = vector({1, 2});
    velorinSparseMatrix a;
    fill(a, {{1, 2}, {3, 4}}, {{0, 1}, {0, 1}});
    velorinStructuredGrid grid;
    const struct
    {
        // The name only labels the trace of a failing case. The node lives inside the function
        // below, so whether it emitted has to be decided there, before the node and its emitters
        // are gone.
        const char *name;
        // Builds the node's inputs and runs it; true when it emitted.
        std::function<bool(HJBNodeInputs &)> run;
        qint64 needs;
        const char *message;
    } cases[] = {
        {"right-hand side",
         [&](HJBNodeInputs &inputs) {
             velorinComposerNodeHJBVectorBuilderRHS node;
             inputs.link(node, 1, &v200);
             // With s = 0 the result is v itself in a new vector, so the size asked for follows
             // from v alone.
             inputs.link(node, 2, 0.0);
             inputs.link(node, 3, &v200);
             node.run();
             return vectorOutput<double>(node, 0) != nullptr;
         },
         1600, "The vector of HJB Vector Builder RHS node would need 1600 bytes (0.0 MB); with the"},
        {"matrix times vector",
         [&](HJBNodeInputs &inputs) {
             velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV node;
             inputs.link(node, 0, &a);
             inputs.link(node, 1, &v2);
             node.run();
             return vectorOutput<double>(node, 0) != nullptr;
         },
         16, "The vector of Sparse matrix : Mat * Vec node would need 16 bytes (0.0 MB); with the"},
        {"identity minus a scaled matrix",
         [&](HJBNodeInputs &inputs) {
             velorinComposerNodeHJBSparseMatrixBuilderSolver node;
             inputs.link(node, 0, &a);
             inputs.link(node, 1, 0.5);
             node.run();
             return output<velorinSparseMatrix>(node, 0) != nullptr;
         },
         60, "The sparse matrix of HJB Sparse Matrix Builder Solver node would need 60 bytes (0.0 MB); with the"},
        {"grid coordinates",
         [&](HJBNodeInputs &inputs) {
             // Both rounds of this case use the same grid, so it is emptied first and the round
             // with room starts from no dimensions, as the refused one did.
             grid.clear();
             velorinComposerNodeStructuredGridBuilder node;
             inputs.link(node, 0, &grid);
             inputs.link(node, 1, QString("x"));
             inputs.link(node, 4, 200LL);
             node.run();
             return output<velorinStructuredGrid>(node, 0) != nullptr;
         },
         1600, "The coordinates of Structured Grid Builder node would need 1600 bytes (0.0 MB); with the"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal comes first, then the same case with enough room.
        for (const bool room : {false, true}) {
            SCOPED_TRACE(room);
            HJBNodeInputs inputs;
            MessageCapture capture(1);
            {
                // The filler leaves exactly the needed bytes free, or one fewer, which pins the
                // size a node asks for from both sides: asking for more would fail with room,
                // asking for less would pass without it. Its scope ends right after the run,
                // before the messages are checked.
                const velorinBudgetFiller filler(room ? c.needs : c.needs - 1);
                ASSERT_TRUE(filler.reserved());
                EXPECT_EQ(c.run(inputs), room);
            }
            if (room) {
                EXPECT_EQ(capture.messages(), QStringList());
            } else {
                ASSERT_EQ(capture.messages().size(), 1);
                // Only the start and the end of the message are compared; what stands between them
                // is left open. The bound is 1024 * 1024 * 1024 = 1073741824 bytes.
                EXPECT_TRUE(capture.messages().first().startsWith(c.message)) << capture.messages().first().toStdString();
                EXPECT_TRUE(capture.messages().first().endsWith(
                    "more than the 1073741824 bytes (1024.0 MB) a run may hold in all."));
            }
        }
    }
}

namespace {
// One pair of iterates and the criterion expected for them: the largest relative change over the
// elements.
struct StopCase
{
    const char *name;
    std::vector<double> oldValues;
    std::vector<double> newValues;
    double expected;
};

class velorinComposerHJBStopCriteriumCases : public ::testing::TestWithParam<StopCase>
{
};
} // namespace

// An element's change is |new - old| divided by the larger of |old| and |new|, and the largest
// such ratio is the result. Port 0 is left unlinked, so the value must come from the two vectors
// alone.
TEST_P(velorinComposerHJBStopCriteriumCases, Value)
{
    const StopCase &c = GetParam();
    jnxContainerVector<double> oldVector = vector(c.oldValues);
    jnxContainerVector<double> newVector = vector(c.newValues);
    HJBNodeInputs inputs;
    velorinComposerNodeHJBPolicyIterationStopCriterium node;
    inputs.link(node, 1, &oldVector);
    inputs.link(node, 2, &newVector);
    node.run();
    double *value = output<double>(node, 0);
    ASSERT_TRUE(value);
    // The comparison allows for a few units in the last place and still matches infinity with
    // infinity.
    EXPECT_DOUBLE_EQ(*value, c.expected);
    EXPECT_FALSE(std::isnan(*value));
}

// In "signChange" the elements give 0.5 / 0.5 = 1 and 5 / 4 = 1.25, so the result can exceed 1.
// The divisor is never smaller than 2^-100 of the largest value: beside 8 = 2^3 that floor is
// 2^-97, which divides the change 2^-119 - 2^-120 = 2^-120. Vectors that are all zero or empty
// give 0 rather than 0 / 0. In "bothInfinite" the difference of two infinities is not a number, so
// equal infinities do not count as converged.
INSTANTIATE_TEST_SUITE_P(Cases, velorinComposerHJBStopCriteriumCases,
                         ::testing::Values(StopCase{"relative", {1, 2}, {1.5, 2}, 0.5 / 1.5},
                                           StopCase{"unchanged", {1, -2}, {1, -2}, 0.0},
                                           StopCase{"signChange", {0, 1}, {0.5, -4}, 1.25},
                                           // The small element counts as much as the large one.
                                           StopCase{"twelveDecades", {1, 1e-12}, {1, 1.01e-12}, (1.01e-12 - 1e-12) / 1.01e-12},
                                           StopCase{"largeAtRest", {1e6, 1e-3}, {1e6 + 1, 1e-3}, 1.0 / (1e6 + 1)},
                                           // Against the larger value: a zero on either side is a full change.
                                           StopCase{"newAllZero", {1, -3}, {0, 0}, 1.0},
                                           StopCase{"oldZero", {0, 2}, {0.25, 2}, 1.0},
                                           StopCase{"allZero", {0, 0}, {0, 0}, 0.0},
                                           StopCase{"empty", {}, {}, 0.0},
                                           // Below 2^-100 of the largest value, a value tells no size.
                                           StopCase{"subnormalBesideOne", {0, 1}, {4.9e-324, 1}, 4.9e-324 / 0x1p-100},
                                           StopCase{"tinyBesideLarge", {0x1p-120, 8}, {0x1p-119, 8}, 0x1p-120 / 0x1p-97},
                                           // A change that is not a number never meets a tolerance.
                                           StopCase{"newNaN", {1, 2}, {NAN, 2}, INFINITY},
                                           StopCase{"oldNaN", {NAN, 2}, {1, 2}, INFINITY},
                                           StopCase{"bothInfinite", {INFINITY, 2}, {INFINITY, 2}, INFINITY}),
                         [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

// Before a first success a refusal leaves the output null; after one it keeps the earlier value.
// The third run compares two old values with three new ones and must neither read past the shorter
// vector nor replace 0.5 / 1.5.
TEST(velorinComposerHJBVectorNodes, StopCriteriumKeepsItsValueOnRefusal)
{
    jnxContainerVector<double> oldVector = vector({1, 2});
    jnxContainerVector<double> newVector = vector({1.5, 2});
    HJBNodeInputs inputs;
    velorinComposerNodeHJBPolicyIterationStopCriterium node;
    MessageCapture capture(1);
    inputs.link(node, 2, &newVector);
    node.run();
    EXPECT_EQ(output<double>(node, 0), nullptr);
    inputs.link(node, 1, &oldVector);
    node.run();
    double *value = output<double>(node, 0);
    ASSERT_TRUE(value);
    newVector << 9.0;
    node.run();
    EXPECT_EQ(output<double>(node, 0), value);
    EXPECT_DOUBLE_EQ(*value, 0.5 / 1.5);
    EXPECT_EQ(capture.messages(), (QStringList{"No input specified. Nothing is done.",
                                               "Old Vector and New Vector are different size. Nothing is done."}));
}

// u_t = u_xx on (0, 1) with u = 0 outside, N inner points of spacing h and a
// source f: the theta-step (I - (1 - theta) dt A) u1 = u0 + theta dt (A u0 + f)
// + (1 - theta) dt f, A = tridiag(1, -2, 1) / h^2, assembled by nodes alone.
TEST(velorinComposerHJBVectorNodes, HeatEquationThetaStep)
{
    const int N = 5;
    // Here h = 1/6 and both theta * dt and (1 - theta) * dt are 0.005, so A has -72 on its
    // diagonal and 36 beside it, and the implicit matrix has 1.36 and -0.18.
    const double h = 1.0 / (N + 1), dt = 0.01, theta = 0.5;
    velorinStructuredGrid grid;
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGridBuilder gridBuilder;
    inputs.link(gridBuilder, 0, &grid);
    inputs.link(gridBuilder, 1, QString("x"));
    inputs.link(gridBuilder, 2, h);
    // The grid runs from 1/6 to 5/6 and leaves out the ends. The first and last rows thus lack a
    // neighbour, which is the same as u = 0 there.
    inputs.link(gridBuilder, 3, 1.0 - h);
    inputs.link(gridBuilder, 4, (long long)N);

    // The generator is made in steps from the grid's pattern: adding 1 to the stored entries, then
    // -3 on the diagonal (1 - 3 = -2), then scaling. The scaling has to come last, since the two
    // additions are in units of 1 / h^2.
    velorinComposerNodeSparseMatrixBuilder pattern;
    chain(gridBuilder, 0, pattern, 0);
    velorinComposerNodeSparseMatrixOperatorModifierAllAdd ones; // every stored entry 1
    chain(pattern, 0, ones, 0);
    inputs.link(ones, 1, 1.0);
    velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal diagonal; // diagonal -2
    chain(ones, 0, diagonal, 0);
    inputs.link(diagonal, 1, -3.0);
    velorinComposerNodeSparseMatrixOperatorModifierAllMult scale; // / h^2
    chain(diagonal, 0, scale, 0);
    inputs.link(scale, 1, 1.0 / (h * h));

    velorinComposerNodeHJBVectorBuilder u0;
    chain(gridBuilder, 0, u0, 0);
    jnxContainerVector<double> f = vector({1, 0.5, 0, -0.5, -1});

    // First half of the right-hand side: u0 + theta * dt * (A u0 + f).
    velorinComposerNodeHJBVectorBuilderRHS explicitPart;
    chain(scale, 0, explicitPart, 0);
    chain(u0, 0, explicitPart, 1);
    inputs.link(explicitPart, 2, theta * dt);
    inputs.link(explicitPart, 3, &f);
    // Second half: it takes the explicit part as its v and adds (1 - theta) * dt * f. Its matrix
    // port stays unlinked, otherwise A would be applied a second time.
    velorinComposerNodeHJBVectorBuilderRHS rhs;
    chain(explicitPart, 0, rhs, 1);
    inputs.link(rhs, 2, (1 - theta) * dt);
    inputs.link(rhs, 3, &f);
    // It shares the scaled generator with the explicit part, so neither node may change it.
    velorinComposerNodeHJBSparseMatrixBuilderSolver implicitMatrix;
    chain(scale, 0, implicitMatrix, 0);
    inputs.link(implicitMatrix, 1, (1 - theta) * dt);

    MessageCapture capture(1);
    // The nodes are run by hand, upstream before downstream, because a node reads what its
    // upstream emitters hold at that moment.
    gridBuilder.run();
    pattern.run();
    ones.run();
    diagonal.run();
    scale.run();
    u0.run();
    // The initial condition, written into the vector as a process would.
    jnxContainerVector<double> *u = vectorOutput<double>(u0, 0);
    // Both checks stop the test before the loop below could write through a null pointer or past
    // the end.
    ASSERT_TRUE(u);
    ASSERT_EQ(u->count(), N);
    const double pi = std::acos(-1.0);
    // This has to come after u0 has run, which fills the vector with zeros, and before the
    // explicit part reads it. Index i is the point (i + 1) * h, as the left end is not on the
    // grid.
    for (int i = 0; i < N; ++i)
        (*u)[i] = std::sin(pi * (i + 1) * h);
    explicitPart.run();
    rhs.run();
    implicitMatrix.run();
    // A node that refused its inputs would have left a message, so a broken link shows here and
    // not only as wrong numbers below.
    EXPECT_TRUE(capture.messages().isEmpty()) << qPrintable(capture.messages().join('\n'));

    // The same system written out directly.
    Dense a(N, std::vector<double>(N, 0.0));
    // The first and last rows get a single neighbour, matching the zero values outside the
    // interval.
    for (int i = 0; i < N; ++i) {
        a[i][i] = -2.0 / (h * h);
        if (i > 0)
            a[i][i - 1] = 1.0 / (h * h);
        if (i < N - 1)
            a[i][i + 1] = 1.0 / (h * h);
    }
    std::vector<double> b(N);
    // Computes both halves of the right-hand side at once from u, which must still hold the
    // initial condition after the chain has run.
    for (int i = 0; i < N; ++i) {
        double au = 0.0;
        for (int j = 0; j < N; ++j)
            au += a[i][j] * u->at(j);
        b[i] = u->at(i) + theta * dt * (au + f.at(i)) + (1 - theta) * dt * f.at(i);
    }
    const Dense matrix = dense(*output<velorinSparseMatrix>(implicitMatrix, 0));
    for (int i = 0; i < N; ++i) {
        // A tolerance is needed because h is rounded and the chain adds its terms in a different
        // order from the direct sum.
        EXPECT_NEAR(vectorOutput<double>(rhs, 0)->at(i), b[i], 1e-12) << i;
        // Covers the whole square, so an entry outside the three diagonals would also be noticed.
        for (int j = 0; j < N; ++j)
            EXPECT_NEAR(matrix[i][j], (i == j ? 1.0 : 0.0) - (1 - theta) * dt * a[i][j], 1e-12) << i << "," << j;
    }
    // The generator itself is left as the modifiers made it.
    EXPECT_NEAR(dense(*output<velorinSparseMatrix>(scale, 0)).at(2).at(2), -2.0 / (h * h), 1e-9);
}
