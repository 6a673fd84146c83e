// Level lines of analytic surfaces, checked against their closed forms.
#include "jnxContainerVector.h"
#include "velorinPlot3DLevelLines.h"
#include "velorinPlot3DView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// A surface f(x, y) sampled on a uniform grid, x fastest.
struct Surface
{
    Surface(double from, double to, double step, const std::function<double(double, double)> &f)
    {
        const int n = int(std::lround((to - from) / step)) + 1;
        for (int i = 0; i < n; ++i) {
            x << from + i * step;
            y << from + i * step;
        }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                z << f(x.at(i), y.at(j));
    }

    void lines(int first, int second, double level)
    {
        velorinPlot3DLevelLines::extract(x, y, z, first, second, level, a, b);
        ASSERT_EQ(a.size(), b.size());
        for (int n = 0; n < a.size(); ++n)
            ASSERT_EQ(a[n].size(), b[n].size());
    }

    jnxContainerVector<double> x, y, z;
    QList<QVector<double> > a, b;
};

const double pi = 3.14159265358979323846;
} // namespace

TEST(velorinPlot3DLevelLines, ParaboloidLevelsAreClosedCirclesOfTheRightRadius)
{
    const double h = 0.1;
    Surface s(-2.0, 2.0, h, [](double x, double y) { return x * x + y * y; });
    for (double radius : {0.55, 1.0, 1.73}) {
        s.lines(0, 1, radius * radius);
        ASSERT_EQ(s.a.size(), 1) << radius;
        const QVector<double> &xs = s.a.first();
        const QVector<double> &ys = s.b.first();
        ASSERT_GT(xs.size(), 8);
        EXPECT_EQ(xs.first(), xs.last());
        EXPECT_EQ(ys.first(), ys.last());

        // Every point near the circle, and no gap in angle wider than two grid steps.
        QVector<double> angles;
        for (int n = 0; n < xs.size(); ++n) {
            EXPECT_NEAR(std::hypot(xs[n], ys[n]), radius, h) << radius;
            angles << std::atan2(ys[n], xs[n]);
        }
        std::sort(angles.begin(), angles.end());
        angles << angles.first() + 2.0 * pi;
        for (int n = 1; n < angles.size(); ++n)
            EXPECT_LT(angles[n] - angles[n - 1], 2.0 * h / radius) << radius;
    }
}

TEST(velorinPlot3DLevelLines, SaddleCellsKeepTheHyperbolaBranchesApart)
{
    // x * y is linear along every grid edge, so the crossings are exact.
    Surface s(-1.05, 1.05, 0.1, [](double x, double y) { return x * y; });
    const double level = 0.001;
    s.lines(0, 1, level);
    ASSERT_EQ(s.a.size(), 2);
    for (int n = 0; n < 2; ++n) {
        const double sign = s.a[n].first() > 0 ? 1.0 : -1.0;
        for (int p = 0; p < s.a[n].size(); ++p) {
            EXPECT_NEAR(s.a[n][p] * s.b[n][p], level, 1e-12);
            EXPECT_GT(sign * s.a[n][p], 0.0);
            EXPECT_GT(sign * s.b[n][p], 0.0);
        }
        // Open lines run from border to border.
        const double ends[] = {std::max(std::abs(s.a[n].first()), std::abs(s.b[n].first())),
                               std::max(std::abs(s.a[n].last()), std::abs(s.b[n].last()))};
        EXPECT_NEAR(ends[0], 1.05, 1e-9);
        EXPECT_NEAR(ends[1], 1.05, 1e-9);
    }
}

TEST(velorinPlot3DLevelLines, AnyPairOfAxesSpansThePlane)
{
    const double h = 0.1;
    Surface s(-1.0, 1.0, h, [](double x, double y) { return x * x + y * y; });

    // x and z along the cut y = 0.55: one open line following z = x^2 + 0.3025.
    s.lines(0, 2, 0.55);
    ASSERT_EQ(s.a.size(), 1);
    EXPECT_EQ(s.a.first().size(), s.x.count());
    for (int p = 0; p < s.a.first().size(); ++p)
        EXPECT_NEAR(s.b.first()[p], s.a.first()[p] * s.a.first()[p] + 0.3025, h * h);

    // The same cut at y = 0.64 with the axes swapped: the first list holds z, the second x.
    s.lines(2, 0, 0.64);
    ASSERT_EQ(s.a.size(), 1);
    for (int p = 0; p < s.a.first().size(); ++p)
        EXPECT_NEAR(s.a.first()[p], s.b.first()[p] * s.b.first()[p] + 0.4096, h * h);

    // A valley x^2 = 0.25, independent of y: two straight open lines x = -0.5 and x = 0.5.
    Surface valley(-1.0, 1.0, h, [](double x, double) { return x * x; });
    valley.lines(1, 0, 0.25);
    ASSERT_EQ(valley.a.size(), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(valley.a[n].size(), valley.y.count());
        for (double x : valley.b[n])
            EXPECT_NEAR(std::abs(x), 0.5, 1e-12);
    }
}

TEST(velorinPlot3DLevelLines, OutputIsEmptiedAndBadInputGivesNoLine)
{
    Surface s(-1.0, 1.0, 0.5, [](double x, double y) { return x + y; });
    const QVector<double> stale{1.0, 2.0};
    struct Case
    {
        int first, second;
        double level;
    };
    for (const Case &c : {Case{0, 1, 5.0}, Case{0, 0, 0.0}, Case{0, 3, 0.0}, Case{-1, 1, 0.0}}) {
        s.a = {stale};
        s.b = {stale, stale};
        s.lines(c.first, c.second, c.level);
        EXPECT_TRUE(s.a.isEmpty());
        EXPECT_TRUE(s.b.isEmpty());
    }

    // A z shorter than the grid, or a single row, has no line.
    jnxContainerVector<double> shortZ;
    shortZ << 0.0 << 1.0;
    velorinPlot3DLevelLines::extract(s.x, s.y, shortZ, 0, 1, 0.5, s.a, s.b);
    EXPECT_TRUE(s.a.isEmpty());
    jnxContainerVector<double> row;
    row << 0.0;
    velorinPlot3DLevelLines::extract(s.x, row, s.z, 0, 1, 0.5, s.a, s.b);
    EXPECT_TRUE(s.a.isEmpty());

    // Cells with a non-finite corner are left out, the others still give their piece.
    Surface holed(0.0, 3.0, 1.0, [](double x, double) { return x; });
    holed.lines(0, 1, 1.5);
    ASSERT_EQ(holed.a.size(), 1);
    EXPECT_EQ(holed.a.first().size(), 4);
    holed.z[1] = std::nan("");
    holed.lines(0, 1, 1.5);
    ASSERT_EQ(holed.a.size(), 1);
    EXPECT_EQ(holed.b.first(), (QVector<double>{1.0, 2.0, 3.0}));
}

TEST(velorinPlot3DLevelLines, ViewGivesTheLinesOfItsSurface)
{
    velorinPlot3DView view;
    QList<QVector<double> > a{{1.0}};
    QList<QVector<double> > b{{1.0}};
    view.isolines(0, 1, 0.0, a, b);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_TRUE(b.isEmpty());

    Surface s(-1.0, 1.0, 0.1, [](double x, double y) { return x * x + y * y; });
    view.setData(&s.x, &s.y, &s.z);
    view.isolines(0, 1, 0.25, a, b);
    s.lines(0, 1, 0.25);
    EXPECT_EQ(a, s.a);
    EXPECT_EQ(b, s.b);
}
