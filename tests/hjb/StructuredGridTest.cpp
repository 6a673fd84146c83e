/*
 * Checks how velorinStructuredGrid numbers and lists its points, how it keeps its data when
 * resized or copied, and how velorinStructuredGridBoundary takes its size from a grid. Points are
 * numbered with the first dimension fastest, and the index lists are compared in order, not as
 * sets. The expected lists are written by hand or built by allPoints, which does its own
 * arithmetic without asking the grid. A boundary refers to its grid and takes the number of
 * dimensions when initialize is called, so the grid has to be shaped before that.
 */
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridBoundary.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Index = std::vector<long long>;

// Copies into standard vectors, which GoogleTest compares by value and prints element by element
// when a check fails.
std::vector<Index> toStd(const jnxContainerVector<QVector<long long> > &list)
{
    std::vector<Index> out;
    for (long long k = 0; k < list.count(); ++k)
        out.push_back(Index(list.at(k).begin(), list.at(k).end()));
    return out;
}

// The number of dimensions comes first, as setNumberOfPoints addresses a dimension that must
// already exist.
void shape(velorinStructuredGrid &grid, const std::vector<long long> &counts)
{
    grid.setNumberOfDimensions(int(counts.size()));
    for (int d = 0; d < int(counts.size()); ++d)
        grid.setNumberOfPoints(d, counts[d]);
}

// Every point of the grid, first dimension fastest, by an independent walk.
std::vector<Index> allPoints(const std::vector<long long> &counts)
{
    std::vector<Index> out;
    long long total = 1;
    for (long long n : counts)
        total *= n;
    for (long long id = 0; id < total; ++id) {
        Index index;
        // Peels off one index per dimension. With counts {4, 3}, id 6 gives 6 % 4 = 2, then 6 / 4
        // = 1 and 1 % 3 = 1, so the point is (2, 1). Without counts the total stays 1 and the
        // single result is an empty index.
        long long rest = id;
        for (long long n : counts) {
            index.push_back(rest % n);
            rest /= n;
        }
        out.push_back(index);
    }
    return out;
}

// The fields dimension and index select the plane for BoundaryIndexes; the cases of other types
// pass -1 for both.
struct IndexCase {
    const char *name;
    std::vector<long long> counts;
    velorinStructuredGrid::IndexesType type;
    int dimension;
    long long index;
    std::vector<Index> expected;
};

class StructuredGridIndexes : public ::testing::TestWithParam<IndexCase> {};

} // namespace

TEST_P(StructuredGridIndexes, List)
{
    const IndexCase &c = GetParam();
    velorinStructuredGrid grid;
    shape(grid, c.counts);
    EXPECT_EQ(toStd(grid.indexes(c.type, c.dimension, c.index)), c.expected);
}

// For the boundaries, both ends of the first dimension come first, then those of the next
// dimension without the points already listed: on 4 x 3 that is 6 + 4 = 10 points. With 2 x 3 the
// first dimension's ends already cover all 6. A dimension of one point has the same index at both
// ends, so {1, 2} lists its two points twice. No dimension at all still gives one point, the empty
// index.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructuredGridIndexes,
    ::testing::Values(
        IndexCase{"all4x3", {4, 3}, velorinStructuredGrid::AllIndexes, -1, -1, allPoints({4, 3})},
        IndexCase{"unknownTypeIsAll", {4, 3}, velorinStructuredGrid::IndexesType(9), -1, -1, allPoints({4, 3})},
        IndexCase{"all3D", {2, 3, 2}, velorinStructuredGrid::AllIndexes, -1, -1, allPoints({2, 3, 2})},
        IndexCase{"inside4x3", {4, 3}, velorinStructuredGrid::InsideIndexes, -1, -1, {{1, 1}, {2, 1}}},
        IndexCase{"boundaries4x3", {4, 3}, velorinStructuredGrid::AllBoundariesIndexes, -1, -1,
                  {{0, 0}, {0, 1}, {0, 2}, {3, 0}, {3, 1}, {3, 2}, {1, 0}, {2, 0}, {1, 2}, {2, 2}}},
        IndexCase{"plane4x3", {4, 3}, velorinStructuredGrid::BoundaryIndexes, 1, 2,
                  {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        IndexCase{"planeFirstDimension", {4, 3}, velorinStructuredGrid::BoundaryIndexes, 0, 3,
                  {{3, 0}, {3, 1}, {3, 2}}},
        IndexCase{"noDimension", {}, velorinStructuredGrid::AllIndexes, -1, -1, {{}}},
        IndexCase{"insideSinglePoints", {1, 1}, velorinStructuredGrid::InsideIndexes, -1, -1, {}},
        IndexCase{"boundaries2x3", {2, 3}, velorinStructuredGrid::AllBoundariesIndexes, -1, -1,
                  {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        IndexCase{"boundariesSinglePointTwice", {1, 2}, velorinStructuredGrid::AllBoundariesIndexes, -1, -1,
                  {{0, 0}, {0, 1}, {0, 0}, {0, 1}}},
        IndexCase{"boundaries3D", {3, 3, 3}, velorinStructuredGrid::AllBoundariesIndexes, -1, -1, [] {
                      // Every point with an index at an end of some dimension, once.
                      std::vector<Index> faces;
                      // Builds the list in the order the grid must return it: by dimension, lower
                      // end before upper. The counts are 9 + 9, then 3 + 3, then 1 + 1, which
                      // makes 26, the 27 points less the centre.
                      for (int d = 0; d < 3; ++d)
                          for (long long end : {0LL, 2LL})
                              for (const Index &p : allPoints({3, 3, 3})) {
                                  // True while the indexes before d are all 1, the one inner index
                                  // of three. A point that lies at an end of an earlier dimension
                                  // was listed there, and this test keeps it from appearing again.
                                  bool lower = true;
                                  for (int j = 0; j < d; ++j)
                                      lower = lower && p[j] == 1;
                                  if (lower && p[d] == end)
                                      faces.push_back(p);
                              }
                      return faces;
                  }()}),
    [](const ::testing::TestParamInfo<IndexCase> &info) { return std::string(info.param.name); });

TEST(StructuredGrid, NumberingAndDimensions)
{
    velorinStructuredGrid grid;
    EXPECT_EQ(grid.numberOfDimensions(), 0);
    // The product over no dimensions is 1, which agrees with the single empty index listed for
    // such a grid.
    EXPECT_EQ(grid.totalNumberOfPoints(), 1);
    shape(grid, {4, 3});
    EXPECT_EQ(grid.totalNumberOfPoints(), 12);
    // 2 + 4 * 1 = 6: the second index is weighted by the 4 points of the first dimension.
    EXPECT_EQ(grid.pointId({2, 1}), 6);
    const std::vector<Index> points = allPoints({4, 3});
    for (long long id = 0; id < 12; ++id)
        EXPECT_EQ(grid.pointId(QVector<long long>(points[id].begin(), points[id].end())), id);

    jnxContainerVector<double> x;
    x << 0.0 << 1.0 << 2.0 << 3.0;
    grid.setCoordinates(0, x);
    // Changes the grid's value alone: x, from which the coordinates were set, must still hold 2.0
    // at this place.
    grid.setCoordinate(0, 2, 2.5);
    grid.setDimensionName(0, "emission");
    // Growing keeps the existing dimensions as they are and adds one with no points, no name and
    // no coordinates.
    grid.setNumberOfDimensions(3);
    EXPECT_EQ(grid.numberOfPoints(0), 4);
    EXPECT_EQ(grid.dimensionName(0), "emission");
    EXPECT_EQ(grid.coordinate(0, 2), 2.5);
    EXPECT_EQ(x.at(2), 2.0);
    EXPECT_EQ(grid.numberOfPoints(2), 0);
    EXPECT_EQ(grid.dimensionName(2), "");
    EXPECT_TRUE(grid.coordinates(2).isEmpty());

    grid.setObjectName("grid");
    const velorinStructuredGrid copy(grid);
    velorinStructuredGrid assigned;
    assigned = grid;
    std::unique_ptr<jnxAbstractObject> cloned(grid.clone());
    const velorinStructuredGrid *clone = qobject_cast<velorinStructuredGrid *>(cloned.get());
    ASSERT_NE(clone, nullptr);
    // Copy construction, assignment and clone must carry the same state, the object name included,
    // so one loop checks all three.
    const velorinStructuredGrid *copies[] = {&copy, &assigned, clone};
    for (const velorinStructuredGrid *g : copies) {
        EXPECT_EQ(g->numberOfDimensions(), 3);
        EXPECT_EQ(g->numberOfPoints(1), 3);
        EXPECT_EQ(g->dimensionName(0), "emission");
        EXPECT_TRUE(g->coordinates(0) == grid.coordinates(0));
        EXPECT_EQ(g->objectName(), "grid");
        EXPECT_EQ(g->identifier(), "velorinStructuredGrid");
        EXPECT_EQ(g->description(), "velorinStructuredGrid");
    }
    // Shrinking drops the trailing dimensions, which leaves the 4 points of the first. The copy
    // checked at the end still has 3 dimensions, since neither this nor clear may reach it.
    grid.setNumberOfDimensions(1);
    EXPECT_EQ(grid.totalNumberOfPoints(), 4);
    grid.clear();
    EXPECT_EQ(grid.numberOfDimensions(), 0);
    EXPECT_EQ(copy.numberOfDimensions(), 3);
}

TEST(StructuredGridBoundary, SizedByItsGrid)
{
    velorinStructuredGridBoundary boundary;
    boundary.initialize(); // no grid: nothing
    velorinStructuredGrid grid;
    shape(grid, {4, 3});
    boundary.setStructuredGrid(&grid);
    // Makes room for one value of each kind per dimension, so it has to run before the setters
    // below.
    boundary.initialize();
    boundary.setMinimum(0, -1.0);
    boundary.setMaximum(1, 2.0);
    boundary.setMaximumRate(0, 0.5);
    boundary.setMinimumRate(1, -0.25);
    EXPECT_EQ(boundary.minimum(0), -1.0);
    EXPECT_EQ(boundary.maximum(1), 2.0);
    EXPECT_EQ(boundary.maximumRate(0), 0.5);
    EXPECT_EQ(boundary.minimumRate(1), -0.25);
    EXPECT_EQ(boundary.minimumRate(0), 0.0);

    // Taken before the second initialize, so it holds the old values and can show that resetting
    // the original does not touch them.
    const velorinStructuredGridBoundary copy(boundary);
    EXPECT_EQ(copy.minimum(0), -1.0);
    EXPECT_EQ(copy.maximum(1), 2.0);
    EXPECT_EQ(copy.maximumRate(0), 0.5);
    EXPECT_EQ(copy.minimumRate(1), -0.25);
    EXPECT_EQ(copy.identifier(), "velorinStructuredGridBoundary");

    // A second call does not keep what was set: all four values return to 0 in both dimensions.
    boundary.initialize();
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(boundary.minimum(d), 0.0);
        EXPECT_EQ(boundary.maximum(d), 0.0);
        EXPECT_EQ(boundary.minimumRate(d), 0.0);
        EXPECT_EQ(boundary.maximumRate(d), 0.0);
    }
    // The copy refers to the same grid: sizing it follows the grid.
    velorinStructuredGridBoundary assigned;
    assigned = copy;
    // The grid grows after the assignment, yet dimension 2 becomes usable in the assigned boundary
    // once it is initialized again. The values are not shared, so the copy still has its minimum
    // of -1.
    grid.setNumberOfDimensions(3);
    assigned.initialize();
    EXPECT_EQ(assigned.maximum(2), 0.0);
    EXPECT_EQ(copy.minimum(0), -1.0);
}
