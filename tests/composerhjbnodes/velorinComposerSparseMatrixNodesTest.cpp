// The stencil pattern builder, the matrix-vector product and the six in-place
// modifiers, checked against dense matrices written out in the test.
#include "velorinComposerNodeSparseMatrixBuilder.h"
#include "velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllAdd.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllDivide.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllMult.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllSubstract.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal.h"

#include "HJBNodeTestSupport.h"
#include "MessageCapture.h"

#include <cstdlib>
#include <functional>
#include <set>

namespace {

// Collects the pattern alone: a stored zero counts as an entry, while a column stored twice in a
// row shows only once. A test that must notice duplicates has to compare an entry count as well.
std::vector<std::set<int>> rows(const velorinSparseMatrix &m)
{
    std::vector<std::set<int>> out(m.lineNumber());
    // Row i owns the entries from lineId(i) up to, not including, lineId(i + 1), so lineId() is
    // also asked for the index lineNumber(), where it gives the end of the last row.
    for (int i = 0; i < m.lineNumber(); ++i)
        for (int k = m.lineId(i); k < m.lineId(i + 1); ++k)
            out[i].insert(m.columnId(k));
    return out;
}

} // namespace

// The keys, titles and labels are read from nodes that are neither linked nor run, so they have to
// hold from construction on.
TEST(velorinComposerSparseMatrixNodes, KeysTitlesAndLabels)
{
    velorinComposerNodeSparseMatrixBuilder builder;
    EXPECT_EQ(builder.type(), "velorinSparseMatrixBuilder");
    EXPECT_EQ(builder.titleHint(), "Sparse Matrix Builder");
    EXPECT_EQ(builder.inputLabelHint(0), "structured grid");
    EXPECT_EQ(builder.inputLabelHint(1), "input");
    EXPECT_EQ(builder.outputLabelHint(0), "sparse matrix");
    EXPECT_EQ(builder.outputLabelHint(1), "output");
    EXPECT_EQ(builder.receivers().at(0)->dataTransmission(), jnxComposerTransmitter::ByReference);

    velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV product;
    EXPECT_EQ(product.type(), "velorinSparseMatrixProductVector");
    EXPECT_EQ(product.titleHint(), "Sparse matrix : Mat * Vec");
    EXPECT_EQ(product.receivers().count(), 2);
    EXPECT_EQ(product.emitters().count(), 1);
    EXPECT_EQ(product.inputLabelHint(0), "matrix");
    // Port 1 is the last receiver; 2 and 7 lie beyond it and must still give the label of the
    // vector rather than fail.
    for (int port : {1, 2, 7})
        EXPECT_EQ(product.inputLabelHint(port), "vector");
    for (int port : {0, 1, 5})
        EXPECT_EQ(product.outputLabelHint(port), "vector");
    // The product puts its result in a vector of its own, so neither input needs to be taken by
    // reference, unlike the matrix of the modifiers below.
    for (jnxComposerTransmitter *receiver : product.receivers())
        EXPECT_NE(receiver->dataTransmission(), jnxComposerTransmitter::ByReference);

    velorinComposerNodeSparseMatrixOperatorModifierAllMult mult;
    velorinComposerNodeSparseMatrixOperatorModifierAllDivide divide;
    velorinComposerNodeSparseMatrixOperatorModifierAllAdd add;
    velorinComposerNodeSparseMatrixOperatorModifierAllSubstract substract;
    velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal addDiagonal;
    velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal substractDiagonal;
    // The table holds plain pointers to the six nodes above, which stay owned by the test body and
    // outlive it.
    const struct
    {
        jnxComposerNode *node;
        const char *type;
        const char *title;
    } modifiers[] = {
        {&mult, "velorinSparseMatrixAllMult", "Sparse matrix : Mat * Value"},
        {&divide, "velorinSparseMatrixAllDivide", "Sparse matrix : Mat / Value"},
        {&add, "velorinSparseMatrixAllAdd", "Sparse matrix : Mat + Value"},
        {&substract, "velorinSparseMatrixAllSubstract", "Sparse matrix : Mat - Value"},
        {&addDiagonal, "velorinSparseMatrixAddToDiagonal", "Sparse matrix : Diagonal of Mat + Value"},
        {&substractDiagonal, "velorinSparseMatrixSubstractToDiagonal", "Sparse matrix : Diagonal of Mat - Value"},
    };
    for (const auto &m : modifiers) {
        SCOPED_TRACE(m.type);
        EXPECT_EQ(m.node->type(), m.type);
        EXPECT_EQ(m.node->titleHint(), m.title);
        // Asserted, not merely expected, because at(0) and at(1) are read just below.
        ASSERT_EQ(m.node->receivers().count(), 2);
        EXPECT_EQ(m.node->emitters().count(), 1);
        // A modifier changes the linked matrix itself and hands the same one on, which needs a
        // reference; the value is only read.
        EXPECT_EQ(m.node->receivers().at(0)->dataTransmission(), jnxComposerTransmitter::ByReference);
        EXPECT_NE(m.node->receivers().at(1)->dataTransmission(), jnxComposerTransmitter::ByReference);
        EXPECT_EQ(m.node->inputLabelHint(0), "matrix");
        for (int port : {1, 2, 9})
            EXPECT_EQ(m.node->inputLabelHint(port), "value");
        for (int port : {0, 1, 3})
            EXPECT_EQ(m.node->outputLabelHint(port), "matrix");
    }
}

namespace {
struct StencilCase
{
    const char *name;
    std::vector<std::vector<double>> axes;
    // Counted by hand as a check independent of stencil(): the points, plus 2 x (points / n) x (n
    // - 1) for each dimension of n points. For 3 x 3 that is 9 + 12 + 12 = 33, for 2 x 3 x 2 it is
    // 12 + 12 + 16 + 12 = 52.
    int nnz;
};

class velorinComposerSparseMatrixStencil : public ::testing::TestWithParam<StencilCase>
{
};

// Points coupled when they differ by at most one step in one dimension.
std::vector<std::set<int>> stencil(const std::vector<std::vector<double>> &axes)
{
    std::vector<int> sizes;
    int total = 1;
    for (const auto &axis : axes) {
        sizes.push_back(int(axis.size()));
        total *= int(axis.size());
    }
    // Splits a point's number into one index per dimension, the first dimension running fastest.
    // With sizes 2, 3, 2, point 7 gives 7 % 2 = 1, then 3 % 3 = 0, then 1 % 2 = 1, so (1, 0, 1).
    // The order must be the grid's own, or the expected columns would be permuted.
    auto multi = [&](int p) {
        std::vector<int> k;
        for (int n : sizes) {
            k.push_back(p % n);
            p /= n;
        }
        return k;
    };
    std::vector<std::set<int>> out(total);
    // Every pair of points is compared, which is quadratic in their number but owes nothing to the
    // way the builder finds neighbours. Keep the grids given to it small.
    for (int p = 0; p < total; ++p)
        for (int q = 0; q < total; ++q) {
            const std::vector<int> a = multi(p), b = multi(q);
            int distance = 0;
            for (size_t d = 0; d < a.size(); ++d)
                distance += std::abs(a[d] - b[d]);
            // Distance 0 is the diagonal entry, 1 a neighbour. Consecutive numbers are not enough:
            // on a 3 x 3 grid points 2 and 3 are (2, 0) and (0, 1), at distance 3, and stay
            // uncoupled.
            if (distance <= 1)
                out[p].insert(q);
        }
    return out;
}
} // namespace

TEST_P(velorinComposerSparseMatrixStencil, Pattern)
{
    const StencilCase &c = GetParam();
    velorinStructuredGrid grid;
    makeGrid(grid, c.axes);
    HJBNodeInputs inputs;
    velorinComposerNodeSparseMatrixBuilder node;
    inputs.link(node, 0, &grid);
    node.run();
    velorinSparseMatrix *m = output<velorinSparseMatrix>(node, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->nonZeroCoefficientsNumber(), c.nnz);
    // The end offset of the last row must agree with the reported count. Both also catch a column
    // stored twice, which the comparison of sets below cannot see.
    EXPECT_EQ(m->lineId(m->lineNumber()), c.nnz);
    EXPECT_EQ(rows(*m), stencil(c.axes));
    // The builder makes the pattern only; the coefficients start at zero for later nodes to fill.
    for (int k = 0; k < c.nnz; ++k)
        EXPECT_EQ(m->coefficient(k), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Grids, velorinComposerSparseMatrixStencil,
                         ::testing::Values(StencilCase{"line4", {{0, 1, 2, 3}}, 10},
                                           StencilCase{"square3x3", {{0, 1, 2}, {0, 1, 2}}, 33},
                                           StencilCase{"singlePoint", {{5}}, 1},
                                           StencilCase{"box2x3x2", {{0, 1}, {0, 1, 2}, {0, 1}}, 52}),
                         [](const ::testing::TestParamInfo<StencilCase> &info) { return std::string(info.param.name); });

TEST(velorinComposerSparseMatrixNodes, BuilderRebuildsTheSameMatrix)
{
    velorinStructuredGrid grid;
    makeGrid(grid, {{0, 1, 2, 3}});
    HJBNodeInputs inputs;
    velorinComposerNodeSparseMatrixBuilder node;
    MessageCapture capture(1);
    // Run before anything is linked: the node says so and emits no matrix, rather than an empty
    // one.
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no structured grid specified in SparseMatrixBuilder node"});
    EXPECT_EQ(output<velorinSparseMatrix>(node, 0), nullptr);

    inputs.link(node, 0, &grid);
    node.run();
    velorinSparseMatrix *m = output<velorinSparseMatrix>(node, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(rows(*m), (std::vector<std::set<int>>{{0, 1}, {0, 1, 2}, {1, 2, 3}, {2, 3}}));
    *m += 3.0;
    // A 2 x 2 grid has 4 points like the line before it, so the number of rows alone would not
    // show a stale matrix. The pattern must grow from 10 to 12 entries, and the 3.0 added above
    // must be gone.
    makeGrid(grid, {{0, 1}, {0, 1}});
    node.run();
    // The node refills the matrix it already emitted, so a pointer taken after the first run still
    // leads to the current one.
    EXPECT_EQ(output<velorinSparseMatrix>(node, 0), m);
    EXPECT_EQ(dense(*m), Dense(4, std::vector<double>(4, 0.0)));
    EXPECT_EQ(rows(*m), (std::vector<std::set<int>>{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}));
}

// What the builder would build is bounded before anything is built: a grid
// at the point bound is refused at once, with its size and the bound; one
// below it gets the whole (2 D + 1)-point stencil.
TEST(velorinComposerSparseMatrixNodes, BuilderRefusesAMatrixBeyondTheBoundAtOnce)
{
    // A null message marks a grid that must be built. The sizes in the messages come to 12 bytes
    // an entry plus 4 for each of points + 1 row offsets: 8192 x 8192 has 335511552 entries, so
    // 4026138624 + 268435460 = 4294574084 bytes. The 1500 x 1400 grid needs 134330404, about half
    // the bound.
    const struct
    {
        std::vector<long long> points;
        const char *message;
    } cases[] = {
        {{8192, 8192},
         "The sparse matrix of a grid of 8192 x 8192 points would need 4294574084 bytes (4095.6 MB), more than the "
         "268435456 bytes (256 MB) a node may build, in SparseMatrixBuilder node."},
        {{512, 512, 512},
         "The sparse matrix of a grid of 512 x 512 x 512 points would need 11792285700 bytes (11246.0 MB), more than "
         "the 268435456 bytes (256 MB) a node may build, in SparseMatrixBuilder node."},
        {{1500, 1400}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points.size());
        velorinStructuredGrid grid;
        // Only the point counts are set, no coordinates: the pattern and its size follow from the
        // counts. The number of dimensions comes first, as the loop sets the counts by dimension.
        grid.setNumberOfDimensions(int(c.points.size()));
        long long total = 1;
        for (size_t d = 0; d < c.points.size(); ++d) {
            grid.setNumberOfPoints(int(d), c.points[d]);
            total *= c.points[d];
        }
        HJBNodeInputs inputs;
        velorinComposerNodeSparseMatrixBuilder node;
        inputs.link(node, 0, &grid);
        MessageCapture capture(1);
        node.run();
        velorinSparseMatrix *m = output<velorinSparseMatrix>(node, 0);
        // A refused grid leaves no matrix, so the checks on its rows are skipped.
        if (c.message) {
            EXPECT_EQ(capture.messages(), QStringList{c.message});
            EXPECT_EQ(m, nullptr);
            continue;
        }
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
        ASSERT_TRUE(m);
        // Each point, and its two neighbours along each dimension but at the ends.
        long long entries = total;
        // Along a dimension of n points lie total / n lines of n - 1 neighbouring pairs, each pair
        // stored in both rows. Here that gives 2100000 + 4197200 + 4197000 = 10494200 entries.
        for (long long n : c.points)
            entries += 2 * (total / n) * (n - 1);
        EXPECT_EQ(m->lineNumber(), total);
        EXPECT_EQ(m->lineId(m->lineNumber()), entries);
        // A corner, an edge point and an inner point.
        const int n0 = int(c.points[0]);
        // Reads a single row; rows() would build a set for each of the 2100000 rows.
        auto row = [m](int i) {
            std::set<int> columns;
            for (int k = m->lineId(i); k < m->lineId(i + 1); ++k)
                columns.insert(m->columnId(k));
            return columns;
        };
        // The step along the second dimension is n0 = 1500. Point 0 lacks both lower neighbours,
        // point 1 only the one at -n0, and point 1501 has all four: 1, 1500, 1502 and 3001.
        EXPECT_EQ(row(0), (std::set<int>{0, 1, n0}));
        EXPECT_EQ(row(1), (std::set<int>{0, 1, 2, 1 + n0}));
        EXPECT_EQ(row(n0 + 1), (std::set<int>{1, n0, n0 + 1, n0 + 2, 2 * n0 + 1}));
    }
}

TEST(velorinComposerSparseMatrixNodes, ProductWithVector)
{
    velorinSparseMatrix a;
    // The first argument gives the values, the second the columns stored in each row, so (1, 0) is
    // not stored. Times a vector of ones the rows give 1 + 2 = 3 and 0 + 3 = 3.
    fill(a, {{1, 2}, {0, 3}}, {{0, 1}, {1}});
    jnxContainerVector<double> v(2, 1.0);
    HJBNodeInputs inputs;
    velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV node;
    MessageCapture capture(17);
    node.run(); // unlinked: its (empty) result is emitted all the same
    jnxContainerVector<double> *result = vectorOutput<double>(node, 0);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());

    inputs.link(node, 0, &a);
    inputs.link(node, 1, &v);
    node.run();
    EXPECT_EQ(vectorOutput<double>(node, 0), result);
    EXPECT_EQ(values(*result), (std::vector<double>{3, 3}));

    // A refused product leaves the earlier result in place instead of clearing it, so only the
    // message tells that the values are old.
    v << 1.0; // three elements for two rows
    node.run();
    EXPECT_EQ(vectorOutput<double>(node, 0), result);
    EXPECT_EQ(values(*result), (std::vector<double>{3, 3}));
    EXPECT_EQ(capture.messages(), (QStringList{"Inputs not specified. Nothing is done",
                                               "Matrix's row and vector's column are different size. Nothing is done"}));
}

namespace {
struct ModifierCase
{
    const char *name;
    // A factory and not a node, so that each case runs on a fresh one.
    std::function<jnxComposerNode *()> make;
    double x;
    Dense expected;
    // Entries stored after the run, which the dense form cannot show because a stored zero looks
    // like an absent entry.
    int stored;
    QStringList messages;
};

class velorinComposerSparseMatrixModifiers : public ::testing::TestWithParam<ModifierCase>
{
};

// The caller owns the node returned; the test puts it in a unique_ptr.
template <typename N>
std::function<jnxComposerNode *()> make()
{
    return [] { return new N; };
}
} // namespace

// Stored values (2, 5): row 0 stores only (0, 1), row 1 only (1, 1).
TEST_P(velorinComposerSparseMatrixModifiers, Effect)
{
    const ModifierCase &c = GetParam();
    velorinSparseMatrix a;
    fill(a, {{0, 2}, {0, 5}}, {{1}, {1}});
    HJBNodeInputs inputs;
    std::unique_ptr<jnxComposerNode> node(c.make());
    inputs.link(*node, 0, &a);
    inputs.link(*node, 1, c.x);
    MessageCapture capture(17);
    node->run();
    // The output is the linked matrix itself, not a copy, even when the operation was refused as
    // in divide0.
    EXPECT_EQ(output<velorinSparseMatrix>(*node, 0), &a);
    EXPECT_EQ(dense(a), c.expected);
    EXPECT_EQ(a.lineId(2), c.stored);
    EXPECT_EQ(capture.messages(), c.messages);
}

// The All modifiers touch stored entries only: add1 leaves (0, 0) at 0 and the count at 2, and
// mult0 keeps its zeros stored. The diagonal ones insert the missing (0, 0), so 3 entries are
// stored even when 0 is added. A division by zero changes nothing and is told.
INSTANTIATE_TEST_SUITE_P(
    Members, velorinComposerSparseMatrixModifiers,
    ::testing::Values(
        ModifierCase{"substract1", make<velorinComposerNodeSparseMatrixOperatorModifierAllSubstract>(), 1,
                     {{0, 1}, {0, 4}}, 2, {}},
        ModifierCase{"add1", make<velorinComposerNodeSparseMatrixOperatorModifierAllAdd>(), 1, {{0, 3}, {0, 6}}, 2, {}},
        ModifierCase{"mult2", make<velorinComposerNodeSparseMatrixOperatorModifierAllMult>(), 2, {{0, 4}, {0, 10}}, 2,
                     {}},
        ModifierCase{"mult0", make<velorinComposerNodeSparseMatrixOperatorModifierAllMult>(), 0, {{0, 0}, {0, 0}}, 2,
                     {}},
        ModifierCase{"divide2", make<velorinComposerNodeSparseMatrixOperatorModifierAllDivide>(), 2,
                     {{0, 1}, {0, 2.5}}, 2, {}},
        ModifierCase{"divide0", make<velorinComposerNodeSparseMatrixOperatorModifierAllDivide>(), 0, {{0, 2}, {0, 5}},
                     2, {"Divide values of sparse matrix by a null value"}},
        ModifierCase{"addDiagonal1", make<velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal>(), 1,
                     {{1, 2}, {0, 6}}, 3, {}},
        ModifierCase{"addDiagonal0", make<velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal>(), 0,
                     {{0, 2}, {0, 5}}, 3, {}},
        ModifierCase{"substractDiagonal1", make<velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal>(),
                     1, {{-1, 2}, {0, 4}}, 3, {}},
        ModifierCase{"substractDiagonal2", make<velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal>(),
                     2, {{-2, 2}, {0, 3}}, 3, {}}),
    [](const ::testing::TestParamInfo<ModifierCase> &info) { return std::string(info.param.name); });

TEST(velorinComposerSparseMatrixNodes, ModifierRunsAgainOnTheSameMatrix)
{
    velorinSparseMatrix a;
    fill(a, {{0, 2}, {0, 5}}, {{1}, {1}});
    HJBNodeInputs inputs;
    velorinComposerNodeSparseMatrixOperatorModifierAllAdd node;
    MessageCapture capture(17);
    node.run();
    // The matrix alone is not enough: without the value the node still emits nothing and leaves
    // the matrix as it was.
    inputs.link(node, 0, &a);
    node.run();
    EXPECT_EQ(output<velorinSparseMatrix>(node, 0), nullptr);
    EXPECT_EQ(capture.messages(), (QStringList{"Inputs not specified. Nothing is done",
                                               "Inputs not specified. Nothing is done"}));
    inputs.link(node, 1, 1.0);
    node.run();
    // Each run works on what the last one left, so the effect adds up: 2 + 1 + 1 = 4 and 5 + 1 + 1
    // = 7. The entries not stored stay 0.
    node.run();
    EXPECT_EQ(dense(a), (Dense{{0, 4}, {0, 7}}));
}
