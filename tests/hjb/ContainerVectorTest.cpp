/*
 * Exercises jnxContainerVector through its public calls: type names, comparison, modifying
 * operations, searches, extraction by position and storage shared between copies. Small containers
 * are built with make or fromStd, then changed or queried, and elements turns them into
 * std::vector so that a failed comparison prints plain values. The modifying operations form a
 * table: each case holds a start, one operation and the expected elements, and a single
 * parameterized test runs it on a container of its own.
 */
#include "jnxContainerVector.h"

#include <gtest/gtest.h>

#include <QVector>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Vec = jnxContainerVector<double>;

Vec make(std::initializer_list<double> values)
{
    Vec v;
    for (double x : values)
        v << x;
    return v;
}

// Reads by position through the abstract base, so order and duplicates both count when the result
// is compared.
std::vector<double> elements(const jnxAbstractContainerOrdered<double> &v)
{
    std::vector<double> out;
    for (long long i = 0; i < v.count(); ++i)
        out.push_back(v.at(i));
    return out;
}

// Gives 0, 1, ..., n - 1: each value equals its position, so a result shows at once which
// positions were taken or removed. Empty when n is not positive.
std::vector<double> range(int n)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}

Vec fromStd(const std::vector<double> &values)
{
    Vec v;
    for (double x : values)
        v << x;
    return v;
}

} // namespace

TEST(ContainerVector, IdentifierAndDescriptionOfEveryInstance)
{
    // The bracketed part is the type name as the Itanium C++ ABI mangles it: i, x and d for the
    // built-in types, and a length before a class name, as the 7 of 7QString. These texts thus
    // hold only with compilers that follow that scheme.
    EXPECT_EQ(jnxContainerVector<int>().identifier(), "jnxContainerVector<i>");
    EXPECT_EQ(jnxContainerVector<long long>().identifier(), "jnxContainerVector<x>");
    EXPECT_EQ(jnxContainerVector<double>().identifier(), "jnxContainerVector<d>");
    EXPECT_EQ(jnxContainerVector<QVector<long long>>().identifier(), "jnxContainerVector<7QVectorIxE>");
    EXPECT_EQ(jnxContainerVector<jnxContainerVector<double>>().identifier(),
              "jnxContainerVector<18jnxContainerVectorIdE>");
    EXPECT_EQ(jnxContainerVector<QString>().identifier(), "jnxContainerVector<7QString>");

    EXPECT_EQ(Vec().description(), "[  ]");
    EXPECT_EQ(make({1, 2, 3}).description(), "[  ]");
    EXPECT_EQ(Vec().type(), 1);
}

TEST(ContainerVector, ContainsAndIsEqual)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vec a = make({1, 2, 3});
    // An empty argument counts as contained and order plays no part, so {3, 1} is found in {1, 2,
    // 3}; a single absent value, the 4, is enough for false.
    EXPECT_TRUE(a.contains(Vec()));
    EXPECT_TRUE(a.contains(make({3, 1})));
    EXPECT_FALSE(a.contains(make({1, 4})));

    EXPECT_TRUE(a.isEqual(a));
    EXPECT_TRUE(a.isEqual(make({1, 2, 3})));
    EXPECT_FALSE(a.isEqual(make({1, 2})));
    EXPECT_FALSE(a.isEqual(make({1, 2, 4})));
    const Vec withNan = make({1, nan});
    // NaN is unequal to itself, so comparing elements alone would give false here. A container
    // compared with itself is equal all the same, while a separately built one with the same NaN
    // is not.
    EXPECT_TRUE(withNan.isEqual(withNan));
    EXPECT_FALSE(withNan.isEqual(make({1, nan})));
    EXPECT_TRUE(a == make({1, 2, 3}));
    EXPECT_TRUE(a != make({1, 2}));
}

// Each case applies one modifying operation to a start container.
struct ModifyCase {
    const char *name;
    std::vector<double> start;
    // A plain function pointer, so the lambdas of the table cannot capture and must build their
    // operands themselves.
    void (*apply)(Vec &);
    std::vector<double> expected;
};

class ContainerVectorModify : public ::testing::TestWithParam<ModifyCase> {};

TEST_P(ContainerVectorModify, Result)
{
    const ModifyCase &c = GetParam();
    Vec v = fromStd(c.start);
    c.apply(v);
    EXPECT_EQ(elements(v), c.expected);
}

// Insert positions count in the result: 8 and 9 inserted from 1 with step 2 land at 1 and 3.
// Removal positions count in the start: from 0 to 10 with step 3 takes 10 / 3 = 3 elements, at 0,
// 3 and 6, and keeps the 9. A range that runs against its step, or a zero step, removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerVectorModify,
    ::testing::Values(
        ModifyCase{"removeEveryOccurrence", {7, 1, 7, 7}, [](Vec &v) { v.remove(7.0); }, {1}},
        ModifyCase{"removeOther", {1, 2, 3, 2, 1}, [](Vec &v) { v.remove(make({2, 1})); }, {3}},
        ModifyCase{"prependReverses", {5}, [](Vec &v) { v.prepend(make({1, 2})); }, {2, 1, 5}},
        ModifyCase{"appendOther", {5}, [](Vec &v) { v.add(make({1, 2})); }, {5, 1, 2}},
        ModifyCase{"appendItself", {1, 2}, [](Vec &v) { v.append(v); }, {1, 2, 1, 2}},
        ModifyCase{"steppedInsert", {1, 2, 3}, [](Vec &v) { v.insert(1, 2, make({8, 9})); }, {1, 8, 2, 9, 3}},
        ModifyCase{"insertAtIndexes", {1, 2},
                   [](Vec &v) { long long idx[] = {0, 3}; v.insert(idx, make({8, 9})); }, {8, 1, 2, 9}},
        ModifyCase{"steppedReplace", {0, 0, 0, 0}, [](Vec &v) { v.replace(1, 2, make({8, 9})); }, {0, 8, 0, 9}},
        ModifyCase{"replaceAtIndexes", {0, 0, 0},
                   [](Vec &v) { long long idx[] = {2, 0}; v.replace(idx, make({8, 9})); }, {9, 0, 8}},
        ModifyCase{"steppedRemoveOriginalPositions", range(10),
                   [](Vec &v) { v.removeAt(0, 10, 3); }, {1, 2, 4, 5, 7, 8, 9}},
        ModifyCase{"steppedRemoveBackwardsNothing", range(10), [](Vec &v) { v.removeAt(5, 0, 1); }, range(10)},
        ModifyCase{"steppedRemoveZeroStepNothing", range(10), [](Vec &v) { v.removeAt(0, 5, 0); }, range(10)},
        ModifyCase{"resizeGrowsWithZeros", {1, 2}, [](Vec &v) { v.resize(4); }, {1, 2, 0, 0}},
        ModifyCase{"fillKeepsCount", {1, 2}, [](Vec &v) { v.fill(3); }, {3, 3}},
        ModifyCase{"clear", {1, 2}, [](Vec &v) { v.clear(); }, {}}),
    [](const ::testing::TestParamInfo<ModifyCase> &info) { return std::string(info.param.name); });

TEST(ContainerVector, SearchAndSubContainers)
{
    const Vec v = make({7, 1, 7});
    const jnxContainerVector<long long> found = v.indicesOf(7, 0);
    ASSERT_EQ(found.count(), 2);
    EXPECT_EQ(found.at(0), 0);
    EXPECT_EQ(found.at(1), 2);
    // A negative start counts from the end: -1 begins at the last element, so it finds the 7 at
    // index 2 but misses the one at index 0 of {7, 1, 2}. Starts beyond either end, -100 or 100,
    // are moved to that end.
    EXPECT_EQ(v.indexOf(7, -1), 2);
    EXPECT_EQ(make({7, 1, 2}).indexOf(7, -1), -1);
    EXPECT_EQ(v.indexOf(7, -100), 0);
    EXPECT_EQ(v.lastIndexOf(7, 100), 2);
    EXPECT_EQ(v.lastIndexOf(7, 1), 0);
    EXPECT_EQ(v.lastIndexOf(5, -1), -1);

    const Vec ten = fromStd(range(10));
    struct Case { long long from, to, step; std::vector<double> expected; };
    // The number of elements is (to - from) / step without its fraction: 10 / 3 gives 0, 3, 6, and
    // -4 / -2 gives 4, 2. An empty range or a zero step still yields a container, an empty one.
    const Case cases[] = {{0, 10, 3, {0, 3, 6}}, {4, 0, -2, {4, 2}}, {3, 3, 1, {}}, {0, 4, 0, {}}};
    for (const Case &c : cases) {
        std::unique_ptr<Vec> sub(ten.subContainer(c.from, c.to, c.step));
        EXPECT_EQ(elements(*sub), c.expected) << c.from << " " << c.to << " " << c.step;
    }
    jnxContainerVector<long long> positions;
    // Positions need not be sorted and may repeat; the result follows their order.
    positions << 9 << 0 << 9;
    std::unique_ptr<Vec> picked(ten.subContainer(positions));
    EXPECT_EQ(elements(*picked), std::vector<double>({9, 0, 9}));
}

TEST(ContainerVector, CopiesShareStorageUntilWritten)
{
    Vec a = make({1, 2, 3});
    const Vec b = a;
    long long n = 0;
    EXPECT_NE(a.toArray(n), b.toArray(n)); // writable access unshares
    // Reading goes through const references, because the writable overload would itself separate a
    // and c and make their addresses differ.
    const Vec &ca = a;
    Vec c = a;
    EXPECT_EQ(static_cast<const Vec &>(c).toArray(n), ca.toArray(n));
    c[1] = 20;
    EXPECT_EQ(a.at(1), 2);
    EXPECT_EQ(c.at(1), 20);
    std::unique_ptr<Vec> copy(a.clone());
    EXPECT_TRUE(copy->isEqual(a));
    EXPECT_EQ(jnxContainerVectorToStdVector(c), std::vector<double>({1, 20, 3}));
    const jnxContainerVector<int> zeros(3, 0);
    EXPECT_EQ(jnxContainerVectorToStdVector(zeros), std::vector<int>({0, 0, 0}));
}
