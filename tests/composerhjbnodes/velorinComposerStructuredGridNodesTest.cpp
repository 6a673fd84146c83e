// The grid nodes: building a grid dimension by dimension, describing one
// dimension, reading a grid file, emptying a grid in place, and the index
// lists with their extractor.
#include "velorinComposerNodeStructuredGrid.h"
#include "velorinComposerNodeStructuredGridBuilder.h"
#include "velorinComposerNodeStructuredGridIndexes.h"
#include "velorinComposerNodeStructuredGridIndexesExtractor.h"
#include "velorinComposerNodeStructuredGridReader.h"
#include "velorinComposerNodeStructuredGridReset.h"

#include "HJBNodeTestSupport.h"
#include "MessageCapture.h"

#include <velorinStructuredGridReader.h>

#include <jnxAbstractDataFactory.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

namespace {

// Makes the two grid types known to the factory by name. The factory is one shared instance, so
// the names stay registered for later tests in the same process. The contains() checks let several
// tests call this in any order without a second registration.
void registerGridTypes()
{
    jnxAbstractDataFactory *factory = jnxAbstractDataFactory::instance();
    if (!factory->dataTypes().contains("velorinStructuredGrid"))
        factory->registerDataType("velorinStructuredGrid", createVelorinStructuredGrid);
    if (!factory->dataReaderTypes().contains("velorinStructuredGridReader"))
        factory->registerDataReaderType("velorinStructuredGridReader", QStringList(), createVelorinStructuredGridReader);
}

// Gives the coordinates of dimension d in a form that compares with a literal std::vector. The
// comparison is exact, so expected values should be exactly representable doubles, such as 0, 5
// and 10.
std::vector<double> axis(const velorinStructuredGrid &grid, int d)
{
    return values(grid.coordinates(d));
}

} // namespace

TEST(velorinComposerStructuredGridNodes, KeysTitlesAndLabels)
{
    velorinComposerNodeStructuredGrid grid;
    velorinComposerNodeStructuredGridBuilder builder;
    velorinComposerNodeStructuredGridReader reader;
    velorinComposerNodeStructuredGridReset reset;
    velorinComposerNodeStructuredGridIndexes indexes;
    velorinComposerNodeStructuredGridIndexesExtractor extractor;
    struct Case
    {
        jnxComposerNode *node;
        const char *type;
        const char *title;
        QStringList inputs;  // one past the last is the fall-back
        // Same layout as inputs: the last entry is the label expected for a port number one past
        // the real ones.
        QStringList outputs;
    };
    // In the grid row three input labels mean two receivers, and port 2 must answer "input 2". The
    // other nodes fall back to plain "input" and "output" without a number.
    const Case cases[] = {
        {&grid, "velorinStructuredGrid", "Structured grid", {"Structured grid", "dimension index", "input 2"},
         {"Number of dimensions", "Name", "Number of points", "Coordinates", "output 4"}},
        {&builder, "velorinStructuredGridBuilder", "StructuredGridBuilder",
         {"Structured Grid", "Name", "Minimum Value", "Maximum Value", "Number Of Points", "input"},
         {"Structured Grid", "output"}},
        {&reader, "velorinStructuredGridReader", "StructuredGridReader", {"File Name", "input"},
         {"Structured Grid", "output"}},
        {&reset, "velorinStructuredGridReset", "StructuredGridReset", {"Structured Grid", "input"},
         {"Structured Grid", "output"}},
        {&indexes, "velorinStructuredGridIndexes", "Structured Grid Indexes",
         {"structured grid", "type (Inside, All boundaries or Boundary)", "index", "value", "input"},
         {"all vectors of indexes", "size", "output"}},
        {&extractor, "velorinStructuredGridIndexesExtractor", "Structured Grid Indexes Extractor",
         {"all vectors of indexes", "index", "input"}, {"vector of indexes", "output"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.node->type(), c.type);
        EXPECT_EQ(c.node->titleHint(), c.title);
        // The fall-back label has no port behind it, hence the minus one: the builder lists six
        // input labels and has five receivers.
        EXPECT_EQ(c.node->receivers().count(), c.inputs.count() - 1);
        EXPECT_EQ(c.node->emitters().count(), c.outputs.count() - 1);
        // Runs to count(), not to the number of receivers, so that the last pass asks for a port
        // that does not exist.
        for (int i = 0; i < c.inputs.count(); ++i)
            EXPECT_EQ(c.node->inputLabelHint(i), c.inputs.at(i));
        for (int i = 0; i < c.outputs.count(); ++i)
            EXPECT_EQ(c.node->outputLabelHint(i), c.outputs.at(i));
        // Holds for all six nodes, also for the builder and the reset, which change the grid they
        // are given in place.
        for (jnxComposerTransmitter *receiver : c.node->receivers())
            EXPECT_NE(receiver->dataTransmission(), jnxComposerTransmitter::ByReference);
    }
    EXPECT_FALSE(grid.isAbstractData());
    EXPECT_EQ(grid.abstractDataType(), "velorinStructuredGrid");
    EXPECT_FALSE(builder.isAbstractProcess());
    EXPECT_EQ(builder.abstractProcessType(), "velorinStructuredGridBuilder");
    EXPECT_FALSE(reader.isAbstractProcess());
    EXPECT_EQ(reader.abstractProcessType(), "velorinStructuredGridReader");
}

TEST(velorinComposerStructuredGridNodes, BuildersAppendUniformDimensions)
{
    velorinStructuredGrid grid;
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGridBuilder emission;
    inputs.link(emission, 0, &grid);
    inputs.link(emission, 1, QString("Emission"));
    inputs.link(emission, 2, 0.0);
    inputs.link(emission, 3, 10.0);
    inputs.link(emission, 4, 3LL);
    velorinComposerNodeStructuredGridBuilder spot; // defaults: 2 points from 0 to 1
    // The second builder takes its grid from the first one's output, so emission must run before
    // spot: until then there is no grid for spot to extend.
    chain(emission, 0, spot, 0);
    inputs.link(spot, 1, QString("Spot"));

    emission.run();
    spot.run();
    // Compares addresses: the grid travels through both builders as one object and no copy is made
    // on the way.
    EXPECT_EQ(output<velorinStructuredGrid>(spot, 0), &grid);
    ASSERT_EQ(grid.numberOfDimensions(), 2);
    EXPECT_EQ(grid.dimensionName(0), "Emission");
    EXPECT_EQ(grid.numberOfPoints(0), 3);
    // Three points from 0 to 10 include both ends, so the step is 10 / (3 - 1) = 5.
    EXPECT_EQ(axis(grid, 0), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(grid.dimensionName(1), "Spot");
    EXPECT_EQ(grid.numberOfPoints(1), 2);
    EXPECT_EQ(axis(grid, 1), (std::vector<double>{0, 1}));

    spot.run(); // every run appends
    // The grid already has a dimension named "Spot", and the repeated run still adds one instead
    // of replacing it.
    EXPECT_EQ(grid.numberOfDimensions(), 3);
}

// A refused run gives one message, leaves the grid as it was and emits nothing. The checks
// therefore have to come before the first change to the grid, which belongs to the caller.
TEST(velorinComposerStructuredGridNodes, BuilderRefusals)
{
    // 67108864 is 2^26. The same figure bounds the points of one dimension and the points of the
    // whole grid.
    const char *const points =
        "Number Of Points must be at least 2 and at most 67108864 in Structured Grid Builder node.";
    struct Case
    {
        const char *name;
        bool linkName;
        long long points;
        QStringList messages;
    };
    // The last row passes the check on a single dimension, since 2^25 = 33554432 is below the
    // bound, and fails on the product: 3 x 33554432 = 100663296 points. The row of 2^31 points
    // holds a count that no longer fits a 32-bit int.
    const Case cases[] = {
        {"no name", false, 2, {"name is missing in Structured Grid Builder node."}},
        {"one point", true, 1, {points}},
        {"no point", true, 0, {points}},
        // Beyond the framework's array bound, alone or with the 3 points already there.
        {"2^31 points", true, 2147483648LL, {points}},
        {"2^26 + 1 points", true, (1LL << 26) + 1, {points}},
        {"3 x 2^25 points", true, 1LL << 25,
         {"The grid would hold more than 67108864 points in Structured Grid Builder node."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Grid, inputs and node are new for each case, so the null output checked below cannot be
        // hidden by an earlier run's result.
        velorinStructuredGrid grid;
        makeGrid(grid, {{0, 1, 2}});
        HJBNodeInputs inputs;
        velorinComposerNodeStructuredGridBuilder builder;
        inputs.link(builder, 0, &grid);
        if (c.linkName)
            inputs.link(builder, 1, QString("x"));
        inputs.link(builder, 4, c.points);
        MessageCapture capture(256);
        builder.run();
        EXPECT_EQ(capture.messages(), c.messages);
        EXPECT_EQ(grid.numberOfDimensions(), 1);
        EXPECT_EQ(output<velorinStructuredGrid>(builder, 0), nullptr);
    }
    // The name is unlinked here too, yet the one message is about the grid: a missing grid ends
    // the run before the name is reported.
    velorinComposerNodeStructuredGridBuilder unlinked;
    MessageCapture capture(256);
    unlinked.run();
    EXPECT_EQ(capture.messages(), QStringList{"Unable to create velorinStructuredGrid."});
}

TEST(velorinComposerStructuredGridNodes, GridNodeDescribesOneDimension)
{
    velorinStructuredGrid grid;
    makeGrid(grid, {{0, 0.5, 1}, {10, 20}});
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGrid node;
    inputs.link(node, 0, &grid);
    // link() gives back a pointer to the linked value, which lets the test change the input
    // between runs without linking again.
    long long *dimension = inputs.link(node, 1, 1LL);
    MessageCapture capture(1);
    node.run();
    ASSERT_TRUE(output<long long>(node, 0));
    // Two different facts share the value 2 in this test: output 0 is the number of dimensions of
    // the grid, output 2 the number of points of dimension 1, which are 10 and 20.
    EXPECT_EQ(*output<long long>(node, 0), 2);
    EXPECT_EQ(*output<QString>(node, 1), "x1");
    EXPECT_EQ(*output<long long>(node, 2), 2);
    // The node emits the address of the grid's own coordinates, not a copy, so the emitted pointer
    // depends on the grid staying alive.
    EXPECT_EQ(vectorOutput<double>(node, 3), &grid.coordinates(1));

    // Outside the grid: nothing new is emitted, nothing is read.
    *dimension = 2;
    // Dimensions count from 0, so 2 is the first one outside a grid of two.
    node.run();
    *dimension = -1;
    node.run();
    EXPECT_EQ(vectorOutput<double>(node, 3), &grid.coordinates(1));
    // An index outside the grid is passed over silently here, unlike in the indexes node and the
    // extractor, which report it.
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST(velorinComposerStructuredGridNodes, ResetClearsTheUpstreamGridInPlace)
{
    registerGridTypes();
    velorinStructuredGrid grid;
    makeGrid(grid, {{0, 1, 2}, {0, 1}});
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGridReset linked;
    inputs.link(linked, 0, &grid); // the emitter's only receiver: no copy
    linked.run();
    EXPECT_EQ(grid.numberOfDimensions(), 0);
    EXPECT_EQ(output<velorinStructuredGrid>(linked, 0), &grid);

    // With nothing linked the node emits a grid of its own.
    velorinComposerNodeStructuredGridReset own;
    own.run();
    velorinStructuredGrid *first = output<velorinStructuredGrid>(own, 0);
    ASSERT_TRUE(first);
    // Puts a dimension into the node's own grid, so that the second run has something to clear.
    makeGrid(*first, {{0, 1}});
    own.run();
    // The second run must reuse the same grid object; a receiver that kept the pointer from the
    // first run then still sees the current grid.
    EXPECT_EQ(output<velorinStructuredGrid>(own, 0), first);
    EXPECT_EQ(first->numberOfDimensions(), 0);
}

TEST(velorinComposerStructuredGridNodes, ReaderFillsItsOwnGrid)
{
    registerGridTypes();
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.txt");
    {
        // The enclosing block closes the file at its end, which flushes the text to disk before
        // the reader opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A line holds name, minimum, maximum and number of points. "Spot 20 40 5" gives a step of
        // 20 / 4 = 5, hence 20, 25, 30, 35, 40.
        file.write("Emission 0 10 3\nSpot 20 40 5\n");
    }
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGridReader reader;
    reader.run(); // unlinked: silent, nothing emitted
    EXPECT_EQ(output<velorinStructuredGrid>(reader, 0), nullptr);
    QString *fileName = inputs.link(reader, 0, path);
    reader.run();
    velorinStructuredGrid *grid = output<velorinStructuredGrid>(reader, 0);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->numberOfDimensions(), 2);
    EXPECT_EQ(axis(*grid, 0), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(axis(*grid, 1), (std::vector<double>{20, 25, 30, 35, 40}));

    *fileName = dir.filePath("missing.txt");
    MessageCapture capture(256); // the file reader's own message only
    reader.run();
    // A failed read still leaves the same grid on the output, but emptied, so the dimensions of
    // the earlier file do not pass for those of the missing one.
    EXPECT_EQ(output<velorinStructuredGrid>(reader, 0), grid);
    EXPECT_EQ(grid->numberOfDimensions(), 0);
}

namespace {
// One row of the parameterised test. The mark for an unlinked input is -2 and not -1, because -1
// is itself a value worth linking, as the refusal test below does.
struct IndexesCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    std::vector<std::vector<double>> axes;
    const char *kind; // null: unlinked
    long long index;  // -2: unlinked
    long long value;  // -2: unlinked
    std::vector<QVector<long long>> expected;
};

// Adds nothing to the fixture; it gives the suite its name and its parameter type.
class velorinComposerStructuredGridIndexesCases : public ::testing::TestWithParam<IndexesCase>
{
};
} // namespace

TEST_P(velorinComposerStructuredGridIndexesCases, List)
{
    const IndexesCase &c = GetParam();
    velorinStructuredGrid grid;
    makeGrid(grid, c.axes);
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGridIndexes node;
    inputs.link(node, 0, &grid);
    if (c.kind)
        inputs.link(node, 1, QString(c.kind));
    if (c.index != -2)
        inputs.link(node, 2, c.index);
    if (c.value != -2)
        inputs.link(node, 3, c.value);
    node.run();
    jnxContainerVector<QVector<long long>> *list = vectorOutput<QVector<long long>>(node, 0);
    ASSERT_TRUE(list);
    // Each point once; the order is the grid's.
    std::vector<QVector<long long>> listed = jnxContainerVectorToStdVector(*list);
    // A copy, since the parameter is const and the sort works in place.
    std::vector<QVector<long long>> expected = c.expected;
    // Sorting both sides leaves the order free but still counts entries: a point listed twice or
    // left out makes the two vectors differ.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(*output<long long>(node, 1), (long long)c.expected.size());

    node.run(); // the same objects, overwritten
    EXPECT_EQ(vectorOutput<QVector<long long>>(node, 0), list);
    // The count shows that a run replaces the list: boundaryPlane stays at 2 entries and does not
    // grow to 4.
    EXPECT_EQ(list->count(), (long long)c.expected.size());
}

// "Boundary" with index 0 and value 0 fixes dimension 0 at its first point, leaving {0,0} and
// {0,1}. Without an index it lists the whole grid, and the value 5, outside the grid, does no
// harm. The kind is matched by case: "inside" is not "Inside" and lists all 6 points. In a 3 x 3
// grid {1,1} is the one inner point, so "All boundaries" gives the other 8.
INSTANTIATE_TEST_SUITE_P(
    Kinds, velorinComposerStructuredGridIndexesCases,
    ::testing::Values(
        IndexesCase{"boundaryPlane", {{0, 1, 2}, {0, 1}}, "Boundary", 0, 0, {{0, 0}, {0, 1}}},
        IndexesCase{"boundaryWholeGridWithoutIndex", {{0, 1}, {0, 1}}, "Boundary", -2, 5,
                    {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        IndexesCase{"insideByDefault", {{0, 1, 2}, {0, 1, 2}}, nullptr, -2, -2, {{1, 1}}},
        IndexesCase{"lowerCaseIsAll", {{0, 1, 2}, {0, 1}}, "inside", 0, 0,
                    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        IndexesCase{"allBoundaries", {{0, 1, 2}, {0, 1, 2}}, "All boundaries", -2, -2,
                    {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {2, 1}}}),
    [](const ::testing::TestParamInfo<IndexesCase> &info) { return std::string(info.param.name); });

// "Boundary" with a dimension or an index outside the grid: nothing listed.
TEST(velorinComposerStructuredGridNodes, IndexesOutsideTheGridAreRefused)
{
    struct Case
    {
        const char *name;
        long long dimension, index;
        const char *message;
    };
    // The grid has 3 x 2 points. 1LL << 32 becomes 0 when narrowed to a 32-bit int, which would be
    // a valid dimension, so the range must be checked on the long long. Adding one to the largest
    // index would overflow, so the check must not do that either.
    const Case cases[] = {
        {"dimension 2 of 2", 2, 0, "dimension outside the grid in structured grid indexes node"},
        {"dimension -1", -1, 0, "dimension outside the grid in structured grid indexes node"},
        {"dimension beyond int", 1LL << 32, 0, "dimension outside the grid in structured grid indexes node"},
        {"index 3 of 3", 0, 3, "index outside the grid in structured grid indexes node"},
        {"index -1", 1, -1, "index outside the grid in structured grid indexes node"},
        {"largest index", 0, std::numeric_limits<long long>::max(),
         "index outside the grid in structured grid indexes node"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        velorinStructuredGrid grid;
        makeGrid(grid, {{0, 1, 2}, {0, 1}});
        HJBNodeInputs inputs;
        velorinComposerNodeStructuredGridIndexes node;
        inputs.link(node, 0, &grid);
        inputs.link(node, 1, QString("Boundary"));
        inputs.link(node, 2, c.dimension);
        inputs.link(node, 3, c.index);
        MessageCapture capture(256);
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{c.message});
        EXPECT_EQ(vectorOutput<QVector<long long>>(node, 0), nullptr);
    }
}

TEST(velorinComposerStructuredGridNodes, IndexesWithoutGrid)
{
    velorinComposerNodeStructuredGridIndexes node;
    MessageCapture capture(17);
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"no grid specified in structured grid indexes node"});
    EXPECT_EQ(vectorOutput<QVector<long long>>(node, 0), nullptr);
}

// One capture spans the whole test, so the messages are compared at the end as a list in the order
// of the runs: no list, no index, then two indexes out of range. The successful run between them
// adds none.
TEST(velorinComposerStructuredGridNodes, ExtractorCopiesOneEntry)
{
    jnxContainerVector<QVector<long long>> list;
    list << QVector<long long>{0, 1} << QVector<long long>{2, 3};
    HJBNodeInputs inputs;
    velorinComposerNodeStructuredGridIndexesExtractor node;
    MessageCapture capture(17);
    node.run();
    inputs.link(node, 0, &list);
    node.run();
    long long *index = inputs.link(node, 1, 1LL);
    node.run();
    QVector<long long> *entry = output<QVector<long long>>(node, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (QVector<long long>{2, 3}));
    // A different address from the list's entry: the node emits its own copy.
    EXPECT_NE(entry, &list[1]);

    // The list has two entries, so 2 is the first index past the end.
    for (long long outside : {2LL, -1LL}) {
        *index = outside;
        node.run();
    }
    // A refused index leaves the previously emitted entry as it was; entry still points to the
    // node's output from the successful run.
    EXPECT_EQ(*entry, (QVector<long long>{2, 3}));
    EXPECT_EQ(capture.messages(), (QStringList{"no vector specified in structured grid indexes extractor node",
                                               "no index specified in structured grid indexes extractor node",
                                               "index out of range in structured grid indexes extractor node",
                                               "index out of range in structured grid indexes extractor node"}));
}

// The index list is bounded by the memory it needs before it is built: every
// point of a grid at the point bound is refused at once, one boundary plane
// of it is listed.
TEST(velorinComposerStructuredGridNodes, IndexListsBeyondTheBoundAreRefusedAtOnce)
{
    // 8192 x 8192 = 67108864 points, exactly the most the builder allows, so a grid that is itself
    // acceptable can still have an index list that is too large.
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    grid.setNumberOfPoints(0, 8192);
    grid.setNumberOfPoints(1, 8192);
    // 3221225472 bytes for 67108864 points is 48 bytes a point. At that rate the 268435456 bytes
    // allowed hold about 5.59 million points, while the 8192 of one plane need 393216 bytes. A
    // null message marks the row that must succeed, and dimension -2 again means unlinked.
    const struct
    {
        const char *kind;
        long long dimension;
        long long count;
        const char *message;
    } cases[] = {
        {"All", -2, 0,
         "The index list of a grid of 8192 x 8192 points would need 3221225472 bytes (3072.0 MB), more than the "
         "268435456 bytes (256 MB) a node may build, in structured grid indexes node."},
        {"Boundary", 1, 8192, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        HJBNodeInputs inputs;
        velorinComposerNodeStructuredGridIndexes node;
        inputs.link(node, 0, &grid);
        inputs.link(node, 1, QString(c.kind));
        if (c.dimension != -2) {
            inputs.link(node, 2, c.dimension);
            // Fixes dimension 1 at its first point, which leaves one entry for each of the 8192
            // points of dimension 0.
            inputs.link(node, 3, 0LL);
        }
        MessageCapture capture(1);
        node.run();
        jnxContainerVector<QVector<long long>> *list = vectorOutput<QVector<long long>>(node, 0);
        if (c.message) {
            EXPECT_EQ(capture.messages(), QStringList{c.message});
            EXPECT_EQ(list, nullptr);
        } else {
            // Prints the captured messages when the check fails, so the log shows why the plane
            // was refused.
            EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
            ASSERT_TRUE(list);
            EXPECT_EQ(list->count(), c.count);
        }
    }
}
