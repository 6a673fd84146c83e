// What a 3-D view shows does not depend on when its first paint came, nor on
// refreshes it got while hidden (run under Xvfb; the application object is
// the GL test program's).
#include "Plot3DPlotOf.h"
#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <qwt3d_color.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qwt3D;

namespace
{
// A view alone in a window of 400 x 300 pixels, not yet shown.
struct ViewWindow
{
    ViewWindow()
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view.widget());
    }

    // Shows the window and paints the view once.
    ::testing::AssertionResult show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs))
            return ::testing::AssertionFailure() << "the window was never exposed";
        if (!surface->hasValidContext())
            return ::testing::AssertionFailure() << "no OpenGL context";
        view.update();
        return ::testing::AssertionSuccess();
    }

    QWidget window;
    velorinPlot3DView view{&window};
    velorinPlot3DViewPrivate *const surface = plotOf(view);
};

// What loading a surface sets: the plot's scale, each axis's limits and tic
// lengths, the legend's range and the kept data; the tick counts too, which
// a paint sets for the numbered axes.
struct LoadedState
{
    explicit LoadedState(velorinPlot3DView &view)
    {
        auto *plot = plotOf(view);
        scales = {plot->xScale(), plot->yScale(), plot->zScale()};
        for (const Axis &axis : plot->coordinates()->axes) {
            double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
            axis.limits(a, b);
            axis.ticLength(c, d);
            axes.push_back({a, b, c, d});
            ticks.push_back({axis.majors(), axis.minors()});
        }
        double start = 0.0, stop = 0.0;
        view.legendLimits(start, stop);
        legend = {start, stop};
        data = {view.dataX(), view.dataY(), view.dataZ()};
        points = {view.numberOfPointsX(), view.numberOfPointsY(), view.numberOfPointsZ()};
        content = view.content();
    }

    std::vector<double> scales;
    std::vector<std::vector<double>> axes;
    std::vector<std::vector<int>> ticks;
    std::vector<double> legend;
    std::vector<const jnxContainerVector<double> *> data;
    std::vector<long long> points;
    QString content;
};

void expectSame(const LoadedState &a, const LoadedState &b, const char *what)
{
    EXPECT_EQ(a.scales, b.scales) << what;
    EXPECT_EQ(a.axes, b.axes) << what;
    EXPECT_EQ(a.legend, b.legend) << what;
    EXPECT_EQ(a.data, b.data) << what;
    EXPECT_EQ(a.points, b.points) << what;
    EXPECT_EQ(a.content, b.content) << what;
}

// z = x y - y^2 / 4 on a 21 x 16 grid over [-2, 3] x [10, 40].
struct Saddle
{
    Saddle()
    {
        for (int i = 0; i <= 20; ++i)
            x << -2.0 + 0.25 * i;
        for (int j = 0; j <= 15; ++j)
            y << 10.0 + 2.0 * j;
        for (int j = 0; j <= 15; ++j)
            for (int i = 0; i <= 20; ++i)
                z << x.at(i) * y.at(j) - y.at(j) * y.at(j) / 4.0;
    }

    double least() const
    {
        double low = z.at(0);
        for (long long k = 0; k < z.count(); ++k)
            low = std::min(low, z.at(k));
        return low;
    }

    double greatest() const
    {
        double high = z.at(0);
        for (long long k = 0; k < z.count(); ++k)
            high = std::max(high, z.at(k));
        return high;
    }

    jnxContainerVector<double> x, y, z;
};

// The plot's colour of the surface, counting the colours it gives for the
// node (x0, y0): one a paint of the surface.
class CountingColor : public StandardColor
{
public:
    CountingColor(Plot3D *plot, double x0, double y0, int &count)
        : StandardColor(plot), m_x0(x0), m_y0(y0), m_count(count)
    {
    }

    RGBA operator()(double x, double y, double z) const override
    {
        if (x == m_x0 && y == m_y0)
            ++m_count;
        return StandardColor::operator()(x, y, z);
    }

private:
    double m_x0;
    double m_y0;
    int &m_count;
};
} // namespace

// Before its first paint a view draws a stand-in surface once, so that the
// OpenGL driver has its code built before a run. Whether the view got its
// data before or after, and a view never given any, keep all that loading
// set as it would be without.
TEST(velorinPlot3DViewFirstPaint, StandInSurfaceLeavesTheLoadedStateAsItWas)
{
    const Saddle saddle;

    // Data given before the first paint, the state noted at once.
    ViewWindow early;
    early.view.setData(&saddle.x, &saddle.y, &saddle.z);
    const LoadedState beforePaint(early.view);
    ASSERT_TRUE(early.show());
    expectSame(LoadedState(early.view), beforePaint, "data given before the first paint");

    // The same data given after the first paint.
    ViewWindow late;
    ASSERT_TRUE(late.show());
    late.view.setData(&saddle.x, &saddle.y, &saddle.z);
    late.view.update();
    expectSame(LoadedState(late.view), beforePaint, "data given after the first paint");

    // Either shows the data given: the legend spans its z.
    double start = 0.0, stop = 0.0;
    late.view.legendLimits(start, stop);
    EXPECT_NEAR(start, saddle.least(), 1e-9 * std::fabs(saddle.least()));
    EXPECT_NEAR(stop, saddle.greatest(), 1e-9 * std::fabs(saddle.greatest()));
    EXPECT_EQ(late.view.dataZ(), &saddle.z);

    // A view never given data stays as built.
    ViewWindow never;
    const LoadedState built(never.view);
    ASSERT_TRUE(never.show());
    const LoadedState neverPainted(never.view);
    expectSame(neverPainted, built, "no data");
    EXPECT_EQ(neverPainted.ticks, built.ticks);
    EXPECT_EQ(never.view.dataX(), nullptr);
    EXPECT_TRUE(never.view.content().isEmpty());
    EXPECT_FALSE(never.surface->surfaceShown);
}

// A hidden view's refreshes paint nothing; shown again, it draws the last
// data once, its texts as those of a view that was shown all along.
TEST(velorinPlot3DViewFirstPaint, HiddenViewPaintsItsLastDataWhenShown)
{
    const Saddle first;
    Saddle last;
    for (long long k = 0; k < last.z.count(); ++k)
        last.z[k] *= 1000.0;

    ViewWindow shown;
    ASSERT_TRUE(shown.show());
    shown.view.setData(&last.x, &last.y, &last.z);
    shown.view.update();

    ViewWindow hidden;
    ASSERT_TRUE(hidden.show());
    int paints = 0;
    hidden.surface->setDataColor(new CountingColor(hidden.surface, first.x.at(0), first.y.at(0), paints));
    hidden.view.setData(&first.x, &first.y, &first.z);
    hidden.view.update();
    ASSERT_EQ(paints, 1) << "a shown view paints at its update";

    hidden.surface->hide();
    paints = 0;
    for (const Saddle *saddle : {&first, static_cast<const Saddle *>(&last)}) {
        hidden.view.setData(&saddle->x, &saddle->y, &saddle->z);
        hidden.view.update();
    }
    EXPECT_EQ(paints, 0) << "a hidden view painted";

    hidden.surface->show();
    ASSERT_TRUE(velorinWaitUntil([&] { return paints > 0; }, 10000)) << "the view shown again never painted";
    EXPECT_EQ(hidden.view.dataZ(), &last.z);
    auto texts = [](const QList<velorinPlot3DTickPlanner::Text> &placed) {
        QStringList written;
        for (const velorinPlot3DTickPlanner::Text &text : placed)
            written << text.text;
        return written;
    };
    const QStringList legend = texts(hidden.surface->tickPlanner.legendNumbers());
    EXPECT_FALSE(legend.isEmpty());
    EXPECT_EQ(legend, texts(shown.surface->tickPlanner.legendNumbers()));
}
