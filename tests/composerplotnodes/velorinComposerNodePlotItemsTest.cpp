/*
 * Links value-holding sources to the numbered inputs of a histogram node and a time gate node,
 * runs the nodes by hand and compares outputs and messages with fixed expectations. A source's
 * value can be changed between runs without linking again, which the rerun and stepwise tests rely
 * on. The histogram is checked through the Qwt item it draws, turned back into plain edges and
 * heights. Where one gate node serves a list of steps, it remembers what it has already told, so
 * the order of those steps is part of the test.
 */
#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"
#include "ValueRangeMessages.h"

#include <velorinComposerNodePlotHistogram.h>
#include <velorinComposerNodePlotTimeCondition.h>
#include <velorinStructuredGrid.h>

#include <qwt_plot_histogram.h>
#include <qwt_samples.h>

#include <cmath>
#include <limits>

namespace {

struct Bin
{
    double lower, upper, height;
};

// Reads the samples back from the Qwt item, so the tests see what would be drawn. The cast is
// unchecked: the histogram must be non-null and its plot item a QwtPlotHistogram.
QList<Bin> bins(const velorinPlotHistogram *histogram)
{
    QList<Bin> result;
    auto *item = static_cast<const QwtPlotHistogram *>(histogram->plotItem());
    for (size_t i = 0; i < item->dataSize(); ++i) {
        const QwtIntervalSample s = item->sample(int(i));
        result.append({s.interval.minValue(), s.interval.maxValue(), s.value});
    }
    return result;
}

// Bin edges half-way between neighbours, outer edges mirrored; interval from the first and last bin.
TEST(HistogramNode, Bins)
{
    struct Case
    {
        const char *name;
        QVector<double> x, y;
        bool linkMinimum;
        double minimum;
        QList<Bin> bins;
        QwtInterval ix, iy;
    };
    // For x = 0, 1, 3 the inner edges are 0.5 and 2; mirroring gives 0 - 0.5 = -0.5 and 3 + 1 = 4.
    // Minimum 1 drops the bin at 0, but the next bin keeps the edge 0.5 it shared with it. A
    // single value gets width 1 and stays even below the minimum, and empty input gives one bin of
    // height 0. Negative heights leave the y interval at 0 to 0. Unsorted 3, 1 collapses both bins
    // to 2.
    const QList<Case> cases = {
        {"worked example", {0, 1, 3}, {5, 2, 7}, false, 0, {{-0.5, 0.5, 5}, {0.5, 2, 2}, {2, 4, 7}},
         QwtInterval(-0.5, 4), QwtInterval(0, 7)},
        {"minimum 1", {0, 1, 3}, {5, 2, 7}, true, 1, {{0.5, 2, 2}, {2, 4, 7}}, QwtInterval(0.5, 4),
         QwtInterval(0, 7)},
        {"one value", {2}, {3}, true, 100, {{1.5, 2.5, 3}}, QwtInterval(1.5, 2.5), QwtInterval(0, 3)},
        {"empty", {}, {}, false, 0, {{-0.5, 0.5, 0}}, QwtInterval(-0.5, 0.5), QwtInterval(0, 0)},
        {"negative", {0, 1}, {-1, -2}, false, 0, {{-0.5, 0.5, -1}, {0.5, 1.5, -2}}, QwtInterval(-0.5, 1.5),
         QwtInterval(0, 0)},
        {"unsorted", {3, 1}, {1, 1}, false, 0, {{2, 2, 1}, {2, 2, 1}}, QwtInterval(2, 2), QwtInterval(0, 1)},
    };
    for (const Case &c : cases) {
        velorinComposerNodePlotHistogram node;
        Source<QVector<double> > x(c.x), y(c.y);
        Source<double> minimum(c.minimum);
        link(node, 0, x);
        link(node, 1, y);
        // Left unlinked, input 3 sets no lower limit; the 0 in those rows is only a filler.
        if (c.linkMinimum)
            link(node, 3, minimum);
        node.run();
        velorinPlotHistogram *histogram = output<velorinPlotHistogram>(node);
        ASSERT_TRUE(histogram) << c.name;
        const QList<Bin> got = bins(histogram);
        // The sizes must agree before the loop indexes the expected list; a failed ASSERT also
        // ends the test, skipping the cases after it.
        ASSERT_EQ(got.size(), c.bins.size()) << c.name;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got.at(i).lower, c.bins.at(i).lower) << c.name << i;
            EXPECT_DOUBLE_EQ(got.at(i).upper, c.bins.at(i).upper) << c.name << i;
            EXPECT_DOUBLE_EQ(got.at(i).height, c.bins.at(i).height) << c.name << i;
        }
        // Intervals are compared exactly, which works because the expected bounds are multiples of
        // 0.5 and so have exact double values.
        EXPECT_EQ(histogram->intervalAxisX(), c.ix) << c.name;
        EXPECT_EQ(histogram->intervalAxisY(), c.iy) << c.name;
    }
}

// Each failure has its own scope, so its node and message capture are gone before the next begins.
// The message texts are compared letter by letter, spelling included.
TEST(HistogramNode, FailuresAndRerun)
{
    {
        MessageCapture capture;
        velorinComposerNodePlotHistogram node;
        node.run();
        EXPECT_EQ(capture.messages(), (QStringList{"no vector x speficied in histogram node!",
                                                   "no vector y speficied in histogram node!"}));
        EXPECT_EQ(output<velorinPlotHistogram>(node), nullptr);
    }
    {
        // Linked to emitters that hold no value: the same messages.
        MessageCapture capture;
        velorinComposerNodePlotHistogram node;
        jnxComposerTransmitterEmitter<QVector<double> > x, y;
        link(node, 0, x);
        link(node, 1, y);
        node.run();
        EXPECT_EQ(capture.messages(), (QStringList{"no vector x speficied in histogram node!",
                                                   "no vector y speficied in histogram node!"}));
        EXPECT_EQ(output<velorinPlotHistogram>(node), nullptr);
    }
    {
        // Three x values against one y value: no histogram, and exactly one message, whose wording
        // is left open.
        MessageCapture capture;
        velorinComposerNodePlotHistogram node;
        Source<QVector<double> > x(QVector<double>{0, 1, 2}), y(QVector<double>{1});
        link(node, 0, x);
        link(node, 1, y);
        node.run();
        EXPECT_EQ(output<velorinPlotHistogram>(node), nullptr);
        EXPECT_EQ(capture.messages().size(), 1);
    }
    velorinComposerNodePlotHistogram node;
    Source<QVector<double> > x(QVector<double>{0, 1}), y(QVector<double>{1, 2});
    link(node, 0, x);
    link(node, 1, y);
    node.run();
    // The second run must refill this same object, so a pointer taken after the first run stays
    // usable and shows the three new bins.
    velorinPlotHistogram *first = output<velorinPlotHistogram>(node);
    x.value = {0, 1, 2};
    y.value = {1, 2, 3};
    node.run();
    EXPECT_EQ(output<velorinPlotHistogram>(node), first);
    EXPECT_EQ(first->dataSize(), 3);
}

// t passes when it is a multiple of r or the last step; r <= 0 lets every t pass.
TEST(TimeConditionNode, Gate)
{
    struct Case
    {
        long long t, n;
        bool linkR;
        long long r, expected;
    };
    // With r = 6 and n = 20, t = 20 leaves remainder 2 but passes as the last step, while 19 is
    // held back. An unlinked r acts like r <= 0.
    const QList<Case> cases = {
        {0, 20, true, 5, 0},   {5, 20, true, 5, 5},   {10, 20, true, 5, 10}, {7, 20, true, 5, -1},
        {20, 20, true, 6, 20}, {19, 20, true, 6, -1}, {0, 20, false, 0, 0},  {7, 20, false, 0, 7},
        {7, 20, true, 0, 7},   {3, 20, true, -2, 3},
    };
    velorinComposerNodePlotTimeCondition node;
    EXPECT_EQ(node.type(), "velorinPlotTimeCondition");
    EXPECT_EQ(node.titleHint(), "PlotTimeCondition");
    EXPECT_EQ(node.outputLabelHint(0), "Time");
    Source<long long> t, n, r;
    link(node, 0, t);
    link(node, 1, n);
    for (const Case &c : cases) {
        t.value = c.t;
        n.value = c.n;
        r.value = c.r;
        if (c.linkR)
            link(node, 2, r);
        node.run();
        // A held-back time still yields an output, with the value -1; a null output means
        // something else, as when no time is linked.
        ASSERT_TRUE(output<long long>(node));
        EXPECT_EQ(*output<long long>(node), c.expected) << c.t << " " << c.r;
        // The node is shared by all cases, so a link left in place would still feed r to the later
        // cases that expect none.
        if (c.linkR)
            unlink(node, 2, r.emitter);
    }
}

// Given the value function of each time, the first time whose values leave
// the range of a double at the bottom is warned of, and the first that holds
// values the scheme cannot carry fails, each once a run, naming it; a time
// not after the last one starts a new run. The gate passes every time as
// before.
TEST(TimeConditionNode, ValuesOutOfTheRangeOfADoubleAreToldOnceARun)
{
    const double subnormal = 4.3e-319;
    const double infinite = std::numeric_limits<double>::infinity();
    // min() is the smallest positive normal double, not the most negative one. The first step
    // expects no message for it, so the warning starts only below it, as with 4.3e-319.
    const double smallest = std::numeric_limits<double>::min();
    const ValueRangeMessages told("PlotTimeCondition", 4, 4);
    using M = ValueRangeMessages;
    velorinComposerNodePlotTimeCondition node;
    EXPECT_EQ(node.inputLabelHint(3), "Value function");
    Source<long long> t, n(4), r(2);
    VectorSource<double> values;
    link(node, 0, t);
    link(node, 1, n);
    link(node, 2, r);
    link(node, 3, values);
    // Time 2 warns of two subnormals, so time 3 stays silent. Time 4 fails on two negatives, -1
    // and the tiny one. Going back to time 1 starts a new run and the failure is told again; time
    // 2 then adds nothing, though its flag stays false. The next time 1 reports two non-finite
    // values, NaN and infinity.
    ValueRangeMessages::expectTold(
        {
            {1, {1.0, smallest, 2.0, 1e-300}, QString(), true},
            {2, {1.0, subnormal, 1.0, subnormal}, told.below(2, 2), true},
            {3, {subnormal, subnormal, 1e-310, 1.0}, QString(), true},
            {4, {-1.0, -subnormal, 0.0, 1.0}, told.notCarried(4, 2, " (the lowest -1)", 1, 0, M::growth()), false},
            {1, {-1.0, -1.0, 0.0, 1.0}, told.notCarried(1, 2, " (the lowest -1)", 1, 0, M::growth()), false},
            {2, {1.0, std::nan(""), infinite, 1.0}, QString(), false},
            {1, {1.0, std::nan(""), infinite, 1.0}, told.notCarried(1, 0, "", 0, 2, M::overflow()), false},
            {2, {1.0, 1.0, -infinite, subnormal}, QString(), false},
        },
        [&](const ValueRangeMessages::Step &step) {
            t.value = step.time;
            // Values are appended below, so without clearing, the previous step's would stay in
            // front.
            values.value.clear();
            for (double v : step.values)
                values.value << v;
            node.run();
            ASSERT_TRUE(output<long long>(node));
            // With r = 2 the even times pass and the odd ones give -1, also at steps whose values
            // fail.
            EXPECT_EQ(*output<long long>(node), step.time % 2 == 0 ? step.time : -1);
        });
}

// A run that keeps no value-function file: given the values' grid (emissions
// 0, 10, 20 by spot prices 5, 6, 7), negative values are told with where
// they lie, the cause read from it as the writer's node reads it; without
// the grid, the causes a step can have.
TEST(TimeConditionNode, NegativeValuesAreToldWhereTheyLieOnTheGrid)
{
    using M = ValueRangeMessages;
    const ValueRangeMessages told("PlotTimeCondition", 4, 9);
    // The emission runs fastest: three values at price 5, three at 6, three at 7. The five
    // negatives lie at prices 6 and 7, and price 6 alone has one at each emission. The final 0, at
    // emission 20 and price 7, is not counted.
    const std::vector<double> slice = {1, 1, 1, -1, -1, -1, -3, -1, 0};
    for (const bool gridLinked : {true, false}) {
        SCOPED_TRACE(gridLinked ? "grid" : "no grid");
        velorinComposerNodePlotTimeCondition node;
        EXPECT_EQ(node.inputLabelHint(4), "Grid");
        Source<long long> t(1), n(4);
        VectorSource<double> values;
        for (double v : slice)
            values.value << v;
        Source<velorinStructuredGrid> grid;
        grid.value.setNumberOfDimensions(2);
        const std::vector<double> axes[2] = {{0, 10, 20}, {5, 6, 7}};
        for (int d = 0; d < 2; ++d) {
            jnxContainerVector<double> x;
            for (double value : axes[d])
                x << value;
            grid.value.setNumberOfPoints(d, x.count());
            grid.value.setCoordinates(d, x);
        }
        link(node, 0, t);
        link(node, 1, n);
        link(node, 3, values);
        if (gridLinked)
            link(node, 4, grid);
        // The sources already hold time 1 and the slice, so the callback ignores its step and just
        // runs the node.
        M::expectTold({{1, slice,
                        told.notCarried(1, 5, " (the lowest -3)", 1, 0,
                                        gridLinked ? M::atEveryEmission("the spot prices 6 to 7") : M::growth()),
                        false}},
                      [&](const M::Step &) { node.run(); });
    }
}

TEST(TimeConditionNode, TimeUnlinked)
{
    MessageCapture capture(1);
    velorinComposerNodePlotTimeCondition node;
    node.run();
    // The last time is unlinked too, yet only the missing time is reported.
    EXPECT_EQ(capture.messages(), QStringList{"no time in PlotTimeCondition node, abort"});
    EXPECT_EQ(output<long long>(node), nullptr);
}

} // namespace
