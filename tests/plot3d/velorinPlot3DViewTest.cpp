// The 3-D view without OpenGL (offscreen platform): data, text form, box,
// axis rules and settings. Drawing and export are in velorinPlot3DViewGLTest.
#include "Plot3DPlotOf.h"
#include "Plot3DTestApplication.h"

#include "jnxAbstractViewFactory.h"
#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Qwt3D;

// The initializer of this static runs the registration before main(), so the environment is set up
// ahead of the first test. googletest owns the object from here on; it must not be deleted, and
// the pointer itself needs no further use.
static ::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new Plot3DTestApplication);

namespace
{
// A test that hands the result to a view keeps it in a named variable: setData() stores the
// address, not a copy, so a temporary would be gone while the view still points to it.
jnxContainerVector<double> vector(std::initializer_list<double> values)
{
    jnxContainerVector<double> result;
    for (double value : values)
        result << value;
    return result;
}

// Fills a field that starts empty, so the result is a mesh made anew; the refilling test takes it
// as the reference for a mesh filled twice. Each z is divided by zUnit, and the default of 1
// leaves the values as they are.
TripleField meshNodes(const jnxContainerVector<double> &x, const jnxContainerVector<double> &y,
                      const jnxContainerVector<double> &z, double zUnit = 1.0)
{
    TripleField nodes;
    velorinPlot3DViewPrivate::meshNodes(x, y, z, zUnit, nodes);
    return nodes;
}

// Cells hold node indices, so they follow from the two counts alone and need no coordinates. As
// above, the field starts empty.
CellField meshCells(long long nx, long long ny)
{
    CellField cells;
    velorinPlot3DViewPrivate::meshCells(nx, ny, cells);
    return cells;
}

// The callers use the pointer unchecked, so the view's widget must still exist: once it is
// deleted, the plot is gone with it.
velorinPlot3DViewPrivate *surface(velorinPlot3DView &view)
{
    return plotOf(view);
}

// Reads the limits back from the plot's own axis rather than from the view, so it shows what would
// be drawn. The comparison allows a few units in the last place, and a mismatch does not stop the
// test: the axis number in the message tells which pass of a loop failed.
void expectLimits(velorinPlot3DView &view, AXIS axis, double start, double stop)
{
    double a = 0.0;
    double b = 0.0;
    surface(view)->coordinates()->axes[axis].limits(a, b);
    EXPECT_DOUBLE_EQ(a, start) << "axis " << axis;
    EXPECT_DOUBLE_EQ(b, stop) << "axis " << axis;
}

// Returns the major length for the caller to compare, and on the way checks that the minor tics
// are half as long, so each axis asked about is checked for both.
double majorTic(velorinPlot3DView &view, AXIS axis)
{
    double major = 0.0;
    double minor = 0.0;
    surface(view)->coordinates()->axes[axis].ticLength(major, minor);
    EXPECT_DOUBLE_EQ(minor, major / 2.0) << "axis " << axis;
    return major;
}
} // namespace

TEST(velorinPlot3DViewMesh, NodesRunXFastestAndCellsAreCounterClockwiseQuads)
{
    const auto x = vector({0.0, 1.0, 2.0});
    const auto y = vector({10.0, 20.0});
    // Three by two points need six values. The seventh, 99, is surplus and must not turn into a
    // node.
    const auto z = vector({0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 99.0});

    const TripleField nodes = meshNodes(x, y, z);
    ASSERT_EQ(nodes.size(), 6u);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Node (i, j) stands at nx * j + i: i = 2, j = 1 gives index 5, the point (2, 20,
            // 5.5).
            const Triple &node = nodes[size_t(3 * j + i)];
            EXPECT_EQ(node.x, x.at(i));
            EXPECT_EQ(node.y, y.at(j));
            EXPECT_EQ(node.z, z.at(3 * j + i));
        }
    }

    const CellField cells = meshCells(3, 2);
    // A cell whose lowest corner is node k lists k, k + 1, k + 1 + nx, k + nx. With nx = 3 the
    // first cell is 0, 1, 4, 3: right along the row, up, and back.
    const CellField expected{{0, 1, 4, 3}, {1, 2, 5, 4}};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(meshCells(4, 3).size(), 6u);
    // The last of the 3 * 2 cells: column 2 of row 1 starts at node 4 * 1 + 2 = 6, and the row
    // above lies 4 further on, at 10 and 11.
    EXPECT_EQ(meshCells(4, 3)[5], (Cell{6, 7, 11, 10}));

    // A single row or column has nodes but no cell; a short z gives no node.
    EXPECT_TRUE(meshCells(1, 5).empty());
    EXPECT_TRUE(meshCells(5, 1).empty());
    EXPECT_EQ(meshNodes(vector({1.0}), y, z).size(), 2u);
    // Six values are needed and two given: the result is empty rather than a mesh of the nodes
    // that could be filled.
    EXPECT_TRUE(meshNodes(x, y, vector({1.0, 2.0})).empty());
}

// A view refreshed with a surface of the same size refills its mesh in the
// storage it has; one of another size or shape is meshed as if anew.
TEST(velorinPlot3DViewMesh, RefillingKeepsTheStorageOfAMeshOfTheSameSize)
{
    const struct
    {
        // Points of the first mesh, then of the one that refills it. The cases cover the same
        // shape, the same 12 nodes in another shape, a smaller and a larger mesh, and the change
        // to and from a single column, which has no cells.
        long long nx, ny, nextNx, nextNy;
    } cases[] = {
        {3, 4, 3, 4}, {4, 3, 3, 4}, {5, 5, 2, 3}, {2, 3, 5, 5}, {4, 4, 1, 4}, {1, 4, 4, 4},
    };
    // Consecutive values from an offset. The two fillings use different offsets, so a value left
    // over from the first one shows up in the comparison.
    auto grid = [](long long n, double offset) {
        jnxContainerVector<double> values;
        for (long long k = 0; k < n; ++k)
            values << offset + k;
        return values;
    };
    for (const auto &c : cases) {
        const auto x = grid(c.nextNx, 0.0);
        const auto y = grid(c.nextNy, 10.0);
        const auto z = grid(c.nextNx * c.nextNy, 100.0);
        TripleField nodes;
        CellField cells;
        // The unit of 2 sets the old z values further apart from the new ones: the first old z is
        // 7 / 2 = 3.5, the first new one 100.
        velorinPlot3DViewPrivate::meshNodes(grid(c.nx, 5.0), grid(c.ny, 6.0), grid(c.nx * c.ny, 7.0), 2.0, nodes);
        velorinPlot3DViewPrivate::meshCells(c.nx, c.ny, cells);
        const Triple *nodeStorage = nodes.data();
        // Each cell is a vector with storage of its own, so the outer address alone would not show
        // whether the cells were allocated again. The addresses are compared later, never read
        // through.
        std::vector<const unsigned *> cellStorage;
        for (const Cell &cell : cells)
            cellStorage.push_back(cell.data());

        velorinPlot3DViewPrivate::meshNodes(x, y, z, 1.0, nodes);
        velorinPlot3DViewPrivate::meshCells(c.nextNx, c.nextNy, cells);
        const std::string shape = std::to_string(c.nx) + "x" + std::to_string(c.ny) + " then " +
            std::to_string(c.nextNx) + "x" + std::to_string(c.nextNy);
        EXPECT_EQ(nodes, meshNodes(x, y, z)) << shape;
        EXPECT_EQ(cells, meshCells(c.nextNx, c.nextNy)) << shape;
        // Storage is compared for equal node counts only. Such a case must also have equal cell
        // counts, since cellStorage is indexed by the cells of the new mesh: 3 x 4 and 4 x 3 both
        // have 6.
        if (c.nx * c.ny != c.nextNx * c.nextNy)
            continue;
        EXPECT_EQ(nodes.data(), nodeStorage) << shape;
        for (size_t k = 0; k < cells.size(); ++k)
            EXPECT_EQ(cells[k].data(), cellStorage[k]) << shape << ", cell " << k;
    }
}

TEST(velorinPlot3DViewData, KeepsThePointersAndCountsWithoutCopying)
{
    velorinPlot3DView view;
    EXPECT_EQ(view.dataX(), nullptr);
    EXPECT_EQ(view.numberOfPointsX(), 0);

    const auto x = vector({0.0, 1.0});
    const auto y = vector({5.0});
    // One value more than the 2 x 1 points need: the view takes the vector and reports its full
    // count of 3.
    const auto z = vector({2.5, -3.0, 7.0});
    view.setData(&x, &y, &z);
    EXPECT_EQ(view.dataX(), &x);
    EXPECT_EQ(view.dataY(), &y);
    EXPECT_EQ(view.dataZ(), &z);
    EXPECT_EQ(view.numberOfPointsX(), 2);
    EXPECT_EQ(view.numberOfPointsY(), 1);
    EXPECT_EQ(view.numberOfPointsZ(), 3);

    // A null vector is refused: the shown surface stays.
    const auto other = vector({1.0, 2.0, 3.0});
    // Two of the three vectors are valid, yet none of them is taken: x, y and z are replaced
    // together or not at all.
    view.setData(&other, nullptr, &other);
    EXPECT_EQ(view.dataX(), &x);
    EXPECT_EQ(view.numberOfPointsX(), 2);
}

TEST(velorinPlot3DViewData, ContentWritesTheSurfaceText)
{
    velorinPlot3DView view;
    EXPECT_EQ(view.content(), QString());

    const auto x = vector({0.0, 1.0});
    const auto y = vector({5.0});
    const auto z = vector({2.5, -3.0});
    view.setData(&x, &y, &z);
    // After the leading 1, each of x, y and z writes its count and then its values, one number a
    // line: 2 | 0 1, then 1 | 5, then 2 | 2.5 -3. The last line ends with a newline too.
    EXPECT_EQ(view.content(), QStringLiteral("1\n2\n0\n1\n1\n5\n2\n2.5\n-3\n"));

    // z beyond nx * ny is written in full; every value in the shortest form
    // that reads back to it, tiny, large and subnormal ones too.
    const auto x3 = vector({1e-13, 123456789.0});
    // Four values for 2 x 1 points. They also cover the sign of a negative zero and the smallest
    // subnormal, for which the single digit of 5e-324 is enough to read it back.
    const auto z3 = vector({1e-75, -0.0, 1.0 / 3.0, std::numeric_limits<double>::denorm_min()});
    view.setData(&x3, &y, &z3);
    EXPECT_EQ(view.content(), QStringLiteral("1\n2\n1e-13\n123456789\n1\n5\n"
                                             "4\n1e-75\n-0\n0.3333333333333333\n5e-324\n"));

    const jnxContainerVector<double> empty;
    // An empty vector is not a null one: it is accepted and replaces the shown x. Without x points
    // there is no text, although y and z still hold values.
    view.setData(&empty, &y, &z);
    EXPECT_EQ(view.numberOfPointsX(), 0);
    EXPECT_EQ(view.content(), QString());
}

TEST(velorinPlot3DViewBox, RescaleMakesACubeWithTicsOfTwoPercent)
{
    struct Case
    {
        // The lengths of the data's box, then the expected scales: the longest side divided by
        // each side. For 10, 2, 5 that is 1, 5, 2, which draws all three sides 10 long.
        double rx, ry, rz;
        double sx, sy, sz;
    };
    const Case cases[] = {
        {10.0, 2.0, 5.0, 1.0, 5.0, 2.0},  // x widest
        {2.0, 8.0, 4.0, 4.0, 1.0, 2.0},   // y widest
        {1.0, 4.0, 20.0, 20.0, 5.0, 1.0}, // z widest
    };
    for (const Case &c : cases) {
        velorinPlot3DView view;
        const auto x = vector({-1.0, -1.0 + c.rx / 2.0, -1.0 + c.rx});
        const auto y = vector({3.0, 3.0 + c.ry});
        // Six values for the 3 x 2 points; the last one alone differs from 0 and so sets the z
        // range to rz.
        const auto z = vector({0.0, 0.0, 0.0, 0.0, 0.0, c.rz});
        view.setData(&x, &y, &z);

        // The axes end exactly at the smallest and largest value, not at rounded numbers: the
        // first case runs from -1 to 9 in x.
        expectLimits(view, X1, -1.0, -1.0 + c.rx);
        expectLimits(view, Y1, 3.0, 3.0 + c.ry);
        expectLimits(view, Z1, 0.0, c.rz);
        EXPECT_DOUBLE_EQ(surface(view)->xScale(), c.sx);
        EXPECT_DOUBLE_EQ(surface(view)->yScale(), c.sy);
        EXPECT_DOUBLE_EQ(surface(view)->zScale(), c.sz);

        // x tics are 2 % of the y range, y and z tics 2 % of the x range.
        for (AXIS a : {X1, X2, X3, X4})
            EXPECT_DOUBLE_EQ(majorTic(view, a), 0.02 * c.ry);
        for (AXIS a : {Y1, Y2, Y3, Y4, Z1, Z2, Z3, Z4})
            EXPECT_DOUBLE_EQ(majorTic(view, a), 0.02 * c.rx);
        for (const Axis &axis : surface(view)->coordinates()->axes) {
            EXPECT_EQ(axis.majors(), 4);
            EXPECT_EQ(axis.minors(), 2);
        }
    }
}

// A flat surface, all its values equal, draws as a plane in the middle of a
// cube whose z side spans half the value on each side (one unit around 0),
// with a colour legend over that span: numbered axes and legend.
TEST(velorinPlot3DViewBox, FlatSurfaceDrawsAsAPlaneInACube)
{
    const struct
    {
        // The limits are value - |value| / 2 and value + |value| / 2. The magnitude keeps them in
        // order for a negative value: -4 gives -6 to -2.
        double value, start, stop;
    } cases[] = {{3.0, 1.5, 4.5}, {-4.0, -6.0, -2.0}, {0.0, -0.5, 0.5}, {5e20, 2.5e20, 7.5e20}};
    for (const auto &c : cases) {
        velorinPlot3DView view;
        const auto x = vector({0.0, 10.0});
        const auto y = vector({0.0, 2.0});
        const auto flat = vector({c.value, c.value, c.value, c.value});
        view.setData(&x, &y, &flat);
        double start = 0.0;
        double stop = 0.0;
        // The limits come back in the units of the data, not divided by the drawing unit: 5e20 is
        // expected as 2.5e20 to 7.5e20.
        view.legendLimits(start, stop);
        EXPECT_DOUBLE_EQ(start, c.start) << c.value;
        EXPECT_DOUBLE_EQ(stop, c.stop) << c.value;
        // The cube: x is the widest side (10) and the z side is |value| long (1 at 0).
        const double rz = c.value != 0.0 ? std::fabs(c.value) : 1.0;
        // The plot holds z divided by zUnit, so the scale has to stretch the divided side. With a
        // zUnit of 1e20, the side of 5e20 is drawn 5 long and the z scale is 10 / 5 = 2.
        const double drawnZ = rz / surface(view)->zUnit;
        EXPECT_DOUBLE_EQ(surface(view)->xScale(), 1.0);
        EXPECT_DOUBLE_EQ(surface(view)->yScale(), 5.0);
        EXPECT_DOUBLE_EQ(surface(view)->zScale(), 10.0 / drawnZ) << c.value;
        EXPECT_DOUBLE_EQ(majorTic(view, X1), 0.04);
    }
}

// Values that differ by less than their precision draw as a plane: noise
// around a price of 0 at 0, noise on a large value at its middle; a small
// but real relief keeps its box.
TEST(velorinPlot3DViewBox, DifferencesBelowThePrecisionDrawFlat)
{
    const struct
    {
        // What counts is the spread against the size of the values. 2e-4 on 1e6 is 2e-10 of the
        // value and draws flat, with limits of half the value on each side; 0.0012 on 19.8 is
        // about 6e-5 and keeps its own limits.
        double low, high, start, stop;
    } cases[] = {{-2e-11, 2e-11, -0.5, 0.5},
                 {1e6 - 1e-4, 1e6 + 1e-4, 5e5, 1.5e6},
                 {19.8020, 19.8032, 19.8020, 19.8032}};
    for (const auto &c : cases) {
        velorinPlot3DView view;
        const auto x = vector({0.0, 10.0});
        const auto y = vector({0.0, 2.0});
        const auto z = vector({c.low, c.high, c.high, c.low});
        view.setData(&x, &y, &z);
        double start = 0.0;
        double stop = 0.0;
        view.legendLimits(start, stop);
        // The middle of a noisy surface is not exactly the round number expected, hence a relative
        // tolerance, with a small absolute part for limits near 0. For the relief of 0.0012 it
        // comes to about 2e-8, too little to hide a wrong box.
        EXPECT_NEAR(start, c.start, 1e-9 * std::fabs(c.start) + 1e-12) << c.low;
        EXPECT_NEAR(stop, c.stop, 1e-9 * std::fabs(c.stop) + 1e-12) << c.low;
    }
}

TEST(velorinPlot3DViewBox, OpenBoxGivesEveryEmptySideALength)
{
    const struct
    {
        // A side of no length opens by half its value each way, or by 0.5 at 0, and the others
        // stay. The second case opens two sides at once: x from 5 to 2.5 .. 7.5 and y from 0 to
        // -0.5 .. 0.5. The last has no empty side and comes back unchanged.
        Triple low, high, openLow, openHigh;
    } cases[] = {
        {Triple(0, 0, 3), Triple(10, 2, 3), Triple(0, 0, 1.5), Triple(10, 2, 4.5)},
        {Triple(5, 0, 0), Triple(5, 0, 1), Triple(2.5, -0.5, 0), Triple(7.5, 0.5, 1)},
        {Triple(-1, 2, -8), Triple(1, 3, -8), Triple(-1, 2, -12), Triple(1, 3, -4)},
        {Triple(-1, 2, 0), Triple(1, 3, 4), Triple(-1, 2, 0), Triple(1, 3, 4)},
    };
    for (const auto &c : cases) {
        const ParallelEpiped box = velorinPlot3DViewPrivate::openBox(ParallelEpiped(c.low, c.high));
        for (int k = 0; k < 3; ++k) {
            // k = 0, 1, 2 stands for x, y, z: the three coordinates of a Triple follow one
            // another.
            const double *low = &box.minVertex.x;
            const double *high = &box.maxVertex.x;
            EXPECT_DOUBLE_EQ(low[k], (&c.openLow.x)[k]) << k;
            EXPECT_DOUBLE_EQ(high[k], (&c.openHigh.x)[k]) << k;
        }
    }
}

// The drawing unit is a power of ten that brings the largest magnitude to
// 1 .. 10 outside 1e-10 .. 1e10, never below 1e-307: a tiny surface divides
// by a normal number and a zero one by 1.
TEST(velorinPlot3DViewBox, DrawingUnitOfTinyHugeAndZeroSurfaces)
{
    const struct
    {
        // Largest magnitude and unit: 7 lies in the plain range and keeps 1; 3e-300 gives 1e-300
        // and is drawn as 3; 2e-310 would call for 1e-310 and gets the lowest unit, 1e-307. The
        // sign does not matter, as -2e-310 shows.
        std::initializer_list<double> z;
        double unit;
    } cases[] = {
        {{0.0, 0.0, 0.0, 0.0}, 1.0},
        {{2.0, -7.0, 0.5, 1.0}, 1.0},
        {{0.0, 3e-300, -1e-301, 0.0}, 1e-300},
        {{0.0, 1e-320, 4.9e-324, -2e-310}, 1e-307},
        {{0.0, 5e-324, 0.0, 0.0}, 1e-307},
        {{0.0, 5e20, -1e20, 0.0}, 1e20},
        {{0.0, std::numeric_limits<double>::max(), 0.0, 0.0}, 1e308},
    };
    const auto x = vector({0.0, 1.0});
    const auto y = vector({0.0, 1.0});
    for (const auto &c : cases) {
        const auto z = vector(c.z);
        const double unit = velorinPlot3DViewPrivate::drawingUnit(z, 4);
        // The second value names the case in a message, since the first is 0 in nearly all of
        // them.
        EXPECT_DOUBLE_EQ(unit, c.unit) << *(c.z.begin() + 1);
        // A unit of 0 would turn the zero surface into 0 / 0, which is not a number; the check on
        // every node catches that as well as an overflow.
        for (const Triple &node : meshNodes(x, y, z, unit))
            EXPECT_TRUE(std::isfinite(node.z)) << *(c.z.begin() + 1);

        velorinPlot3DView view;
        view.setData(&x, &y, &z);
        double start = 0.0;
        double stop = 0.0;
        view.legendLimits(start, stop);
        // Strictly less, for the zero surface too: its legend spans -0.5 to 0.5 instead of closing
        // to a point.
        EXPECT_TRUE(std::isfinite(start) && std::isfinite(stop) && start < stop) << *(c.z.begin() + 1);
    }
}

TEST(velorinPlot3DViewAxes, LimitsAndScaleTypes)
{
    velorinPlot3DView view;
    struct Case
    {
        double min, max, start, stop;
    };
    // Limits that are equal or reversed give way to a span of one unit around max: 2, 2 becomes
    // 1.5 to 2.5, and 3, 1 becomes 0.5 to 1.5. Ordered limits are taken as given. No data is
    // needed for this.
    for (const Case &c : {Case{2.0, 2.0, 1.5, 2.5}, Case{3.0, 1.0, 0.5, 1.5}, Case{-1.0, 4.0, -1.0, 4.0}}) {
        view.setAxisScaleX(c.min, c.max);
        view.setAxisScaleY(c.min, c.max);
        view.setAxisScaleZ(c.min, c.max);
        for (AXIS axis : {X1, Y1, Z1})
            expectLimits(view, axis, c.start, c.stop);
    }

    // A logarithmic axis puts its minor tics at 2 ... 9 of each decade: unevenly spaced.
    auto minorTicsEven = [&](velorinPlot3DView::Scale scale) {
        Axis &axis = surface(view)->coordinates()->axes[X1];
        // Lays the axis along x from 0 to 1, so the x of a tic is its fraction of the axis and the
        // gaps can be compared.
        axis.setPosition(Triple(0, 0, 0), Triple(1, 0, 0));
        view.setAxisScaleX(scale);
        view.setAxisScaleX(1.0, 1000.0);
        // Nothing is drawn in this test, so the tics are computed here by hand, after the scale
        // and the limits are set.
        axis.recalculateTics();
        const TripleField &minor = axis.minorPositions();
        // The lambda returns a value, so a fatal ASSERT cannot be used and the size is tested
        // again before indexing. This expectation matters for the logarithmic case: returning
        // false for too few tics would by itself satisfy the EXPECT_FALSE below.
        EXPECT_GE(minor.size(), 3u);
        if (minor.size() < 3)
            return false;
        // Compares the first two gaps. Over the three decades from 1 to 1000, the tics at 2, 3 and
        // 4 lie at about 0.100, 0.159 and 0.201: gaps of 0.059 and 0.042, far more apart than the
        // tolerance.
        return std::abs((minor[2].x - minor[1].x) - (minor[1].x - minor[0].x)) < 1e-9;
    };
    EXPECT_FALSE(minorTicsEven(velorinPlot3DView::LogScale));
    EXPECT_TRUE(minorTicsEven(velorinPlot3DView::LinearScale));
    // A scale cast from the number 2 leaves the tics even, as LinearScale does, and does not
    // switch the axis to logarithmic.
    EXPECT_TRUE(minorTicsEven(static_cast<velorinPlot3DView::Scale>(2)));
}

TEST(velorinPlot3DViewSettings, DefaultsAndRoundTrips)
{
    velorinPlot3DView view;
    EXPECT_EQ(view.identifier(), QStringLiteral("velorinPlot3DView"));
    EXPECT_TRUE(view.isLegendVisible());
    EXPECT_TRUE(view.isBoxVisible());
    EXPECT_EQ(view.legendOrientation(), velorinPlot3DView::LegendVertical);
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(view.foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(view.titleSize(), 17);
    EXPECT_EQ(view.axisTitleSize(), 15);
    EXPECT_DOUBLE_EQ(surface(view)->zoom(), 0.5);
    EXPECT_TRUE(surface(view)->ortho());
    EXPECT_EQ(surface(view)->plotStyle(), FILLED);
    EXPECT_DOUBLE_EQ(surface(view)->xRotation(), 30.0);
    EXPECT_DOUBLE_EQ(surface(view)->zRotation(), 15.0);

    view.setTitle("Value function");
    view.setTitleSize(21);
    view.setAxisTitleX("Emission");
    view.setAxisTitleY("Spot");
    view.setAxisTitleZ("V");
    view.setAxisTitleSize(12);
    view.setLegendTitle("Level");
    view.setLegendSize(9);
    view.setLegendVisible(false);
    view.setBoxVisible(false);
    // A value cast from 7 reads back as LegendHorizontal below.
    view.setLegendOrientation(static_cast<velorinPlot3DView::LegendOrientation>(7));
    view.setBackgroundColor(QColor(10, 20, 30));
    view.setForegroundColor(QColor(200, 100, 0));

    EXPECT_EQ(view.title(), QStringLiteral("Value function"));
    // Setting the title also sets the tool tip of the widget.
    EXPECT_EQ(view.widget()->toolTip(), QStringLiteral("Value function"));
    EXPECT_EQ(view.titleSize(), 21);
    EXPECT_EQ(view.axisTitleSize(), 12);
    EXPECT_EQ(surface(view)->coordinates()->axes[Z1].labelFont().family(), QStringLiteral("verdana"));
    EXPECT_EQ(view.legendTitle(), QStringLiteral("Level"));
    EXPECT_EQ(view.legendSize(), 9);
    EXPECT_FALSE(view.isLegendVisible());
    EXPECT_FALSE(view.isBoxVisible());
    EXPECT_EQ(view.legendOrientation(), velorinPlot3DView::LegendHorizontal);
    EXPECT_EQ(view.backgroundColor(), QColor(10, 20, 30));
    // Qt's channels run from 0 to 255 and the plot's from 0 to 1, so blue 30 arrives as 30 / 255,
    // about 0.118. The number colour of an axis further down shows the same for the foreground.
    EXPECT_DOUBLE_EQ(surface(view)->backgroundRGBAColor().b, 30.0 / 255.0);
    EXPECT_EQ(view.foregroundColor(), QColor(200, 100, 0));
    EXPECT_DOUBLE_EQ(surface(view)->coordinates()->axes[Y1].numberColor().g, 100.0 / 255.0);

    // New data keeps the axis titles.
    const auto x = vector({0.0, 1.0});
    const auto z = vector({0.0, 1.0, 2.0, 3.0});
    // The same vector serves as x and y, giving 2 x 2 points for the four z values.
    view.setData(&x, &x, &z);
    EXPECT_EQ(view.axisTitleX(), QStringLiteral("Emission"));
    EXPECT_EQ(view.axisTitleY(), QStringLiteral("Spot"));
    EXPECT_EQ(view.axisTitleZ(), QStringLiteral("V"));
    // Back from horizontal: the check at the top saw the default, this one sees that the setter
    // can select vertical.
    view.setLegendOrientation(velorinPlot3DView::LegendVertical);
    EXPECT_EQ(view.legendOrientation(), velorinPlot3DView::LegendVertical);

    // Without OpenGL the repaint and the export degrade to nothing.
    view.update();
    view.clear();
    view.onExport();
}

TEST(velorinPlot3DViewFramework, RegistrationMetaObjectAndLifetime)
{
    // Registered once per process: by an earlier repetition, maybe.
    const bool known = jnxAbstractViewFactory::instance()->viewTypes().contains("velorinPlot3DView");
    // The call returns true only when it is the one that registers the type, so the next call
    // returns false. It stands before create(), which looks the type up by its name.
    EXPECT_EQ(velorinPlot3DView::registered(), !known);
    EXPECT_FALSE(velorinPlot3DView::registered());
    std::unique_ptr<jnxAbstractView> created(
        jnxAbstractViewFactory::instance()->create(QStringLiteral("velorinPlot3DView"), QStringLiteral("surface")));
    ASSERT_NE(dynamic_cast<velorinPlot3DView *>(created.get()), nullptr);
    EXPECT_EQ(created->parent(), nullptr);
    EXPECT_EQ(jnxAbstractViewFactory::instance()->view(QStringLiteral("surface")), created.get());
    // The widget of a parentless view, never shown, goes with the view, and
    // the plot waiting in its hidden holder with it.
    QPointer<QWidget> widget = created->widget();
    // A QPointer turns null when its object is deleted, which is how the end of each object is
    // seen after the reset. All three are taken while the view lives, and the cast relies on the
    // type check above.
    QPointer<velorinPlot3DViewPrivate> plot = surface(*static_cast<velorinPlot3DView *>(created.get()));
    ASSERT_TRUE(plot);
    QPointer<QWidget> holder = plot->parentWidget();
    EXPECT_FALSE(widget->isVisible());
    EXPECT_FALSE(holder->isVisible());
    created.reset();
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(plot.isNull());
    EXPECT_TRUE(holder.isNull());

    const QMetaObject *meta = &velorinPlot3DView::staticMetaObject;
    EXPECT_STREQ(meta->className(), "velorinPlot3DView");
    // Subtracting the offset leaves out the methods inherited from the base classes. The count is
    // fatal because the next lines index from that offset, in the order of declaration: a slot
    // added or moved changes them.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 2);
    EXPECT_EQ(meta->method(meta->methodOffset()).methodSignature(), QByteArray("update()"));
    EXPECT_EQ(meta->method(meta->methodOffset() + 1).methodSignature(), QByteArray("onExport()"));

    // A view whose widget went with its parent widget stays usable and empty.
    auto parent = std::make_unique<QWidget>();
    // The widget belongs to its parent while the view is a local object, so the widget goes first
    // here and the view is destroyed later, at the end of the test, with no widget left.
    velorinPlot3DView view(parent.get());
    EXPECT_EQ(view.widget()->parentWidget(), parent.get());
    QPointer<QWidget> heldPlot = surface(view);
    parent.reset();
    EXPECT_EQ(view.widget(), nullptr);
    EXPECT_TRUE(heldPlot.isNull());
    const auto x = vector({0.0, 1.0});
    // Without a widget the new data is not taken: the pointers stay null and the text stays empty,
    // while the setters can still be called.
    view.setData(&x, &x, &x);
    view.setTitle("gone");
    EXPECT_EQ(view.dataX(), nullptr);
    EXPECT_EQ(view.content(), QString());
}

TEST(velorinPlot3DViewExport, FileNameTakesTheSuffixOfTheFilter)
{
    struct Case
    {
        // The suffix comes from the pattern in the filter and is added only to a name that has
        // none, so surface.jpg keeps its own under a PNG filter. A directory in front is kept, and
        // a filter without a pattern leaves the name alone.
        const char *name, *filter, *expected;
    };
    const Case cases[] = {
        {"surface", "PNG (*.png)", "surface.png"},
        {"surface.jpg", "PNG (*.png)", "surface.jpg"},
        {"/tmp/a/surface", "PDF Documents (*.pdf)", "/tmp/a/surface.pdf"},
        {"surface", "Postscript Documents (*.ps)", "surface.ps"},
        {"surface", "*.bmp", "surface.bmp"},
        {"surface", "", "surface"},
        {"surface", "All files", "surface"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(velorinPlot3DViewPrivate::exportFileName(c.name, c.filter), QString(c.expected)) << c.name << c.filter;
}
