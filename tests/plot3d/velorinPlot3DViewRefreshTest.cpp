// A shown 3-D view refreshed over and over (run under Xvfb; the application
// object is the GL test program's).
#include "Plot3DPlotOf.h"
#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <qwt3d_color.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace
{
// A 3-D view shown alone in a window of 400 x 300 pixels, with a valid
// OpenGL context.
class velorinPlot3DViewRefresh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view.widget());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
        ASSERT_TRUE(surface->hasValidContext());
    }

    QWidget window;
    velorinPlot3DView view{&window};
    velorinPlot3DViewPrivate *const surface = plotOf(view);
};

// A surface of n x n points, x = dx i and y = y0 + j dy, with a set of values
// f sin(w i) cos(w j) for each factor f.
struct Waves
{
    Waves(int n, double dx, double y0, double dy, double w, std::initializer_list<double> factors)
    {
        for (int i = 0; i < n; ++i) {
            x << dx * i;
            y << y0 + dy * i;
        }
        for (double f : factors) {
            z.emplace_back();
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    z.back() << f * std::sin(w * i) * std::cos(w * j);
        }
    }

    jnxContainerVector<double> x, y;
    std::vector<jnxContainerVector<double>> z;
};
} // namespace

#if defined(__GLIBC__)
#include <malloc.h>

namespace
{
// Bytes of the heap in use, in every arena and in mapped blocks.
long long heapInUse()
{
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
#else
    const struct mallinfo info = mallinfo();
    return static_cast<long long>(static_cast<unsigned int>(info.uordblks)) +
           static_cast<long long>(static_cast<unsigned int>(info.hblkhd));
#endif
}
} // namespace

// A surface of 101 x 101 points took about 0.3 MB more at every refresh (the
// OpenGL driver kept the storage of the data compiled anew at each): after
// warm-up refreshes, forty more keep the heap within a few MB.
TEST_F(velorinPlot3DViewRefresh, RefreshesOfAShownSurfaceKeepNoMemory)
{
    Waves waves(101, 40.0, 0.0, 1.0, 0.1, {1.0, 2.0});
    const jnxContainerVector<double> &x = waves.x, &y = waves.y;
    const std::vector<jnxContainerVector<double>> &z = waves.z;
    auto refresh = [&](int k) {
        view.setData(&x, &y, &z[k % 2]);
        view.update();
    };
    for (int k = 0; k < 10; ++k)
        refresh(k);
    const long long before = heapInUse();
    for (int k = 0; k < 40; ++k)
        refresh(k);
    EXPECT_LT(heapInUse() - before, 3LL << 20);
}
#endif

namespace
{
// The plot's colour of the surface, counting the surface's paints while the
// plot draws it itself (not from its arrays, coloured once a load): the node
// (x0, y0) lies in one cell only, so it is coloured once a paint.
class PaintCountingColor : public Qwt3D::StandardColor
{
public:
    PaintCountingColor(Qwt3D::Plot3D *plot, double x0, double y0, int &paints)
        : StandardColor(plot), m_x0(x0), m_y0(y0), m_paints(paints)
    {
    }

    Qwt3D::RGBA operator()(double x, double y, double z) const override
    {
        if (x == m_x0 && y == m_y0)
            ++m_paints;
        return StandardColor::operator()(x, y, z);
    }

private:
    double m_x0;
    double m_y0;
    int &m_paints;
};

// Counts the paint events a widget receives.
class PaintEventCounter : public QObject
{
public:
    int paints = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};
} // namespace

// A refresh (new data, the texts set again, update) and a plain update
// paint the surface once, whatever the fit of the box to the view; a
// resize paints it once for each paint the window system asks for. The
// box still fits the view after each: every text inside it.
TEST_F(velorinPlot3DViewRefresh, SurfaceIsPaintedOncePerRefreshUpdateAndResize)
{
    // Values whose range, and so whose legend numbers, change at each refresh.
    Waves waves(41, 2.5, 100.0, 1.0, 0.1, {1.0, 10.0, 100.0});
    const jnxContainerVector<double> &x = waves.x, &y = waves.y;
    const std::vector<jnxContainerVector<double>> &z = waves.z;
    int paints = 0;
    surface->setDataColor(new PaintCountingColor(surface, x.at(0), y.at(0), paints));
    surface->drawingFromArrays = false;
    auto expectTextsInside = [&](const char *after) {
        const QRectF inside(QPointF(0, 0), QSizeF(surface->size()));
        for (const QList<velorinPlot3DTickPlanner::Text> &numbers : surface->tickPlanner.numbers())
            for (const velorinPlot3DTickPlanner::Text &number : numbers)
                EXPECT_TRUE(inside.contains(number.box)) << number.text.toStdString() << " outside after " << after;
    };

    for (int k = 0; k < 6; ++k) {
        paints = 0;
        view.setData(&x, &y, &z[k % 3]);
        view.setTitle("Value function");
        view.setAxisTitleX("Emission");
        view.setAxisTitleY("Price");
        view.setAxisTitleZ("Value");
        view.update();
        EXPECT_EQ(paints, 1) << "refresh " << k;
        expectTextsInside("a refresh");
    }
    paints = 0;
    view.update();
    EXPECT_EQ(paints, 1) << "update";

    PaintEventCounter events;
    surface->installEventFilter(&events);
    for (const QSize &size : {QSize(700, 500), QSize(300, 250)}) {
        paints = 0;
        events.paints = 0;
        window.resize(size);
        ASSERT_TRUE(velorinWaitUntil([&] { return surface->size() == size && events.paints > 0; }));
        // Paints the window system asks for a moment later count too.
        QTest::qWait(100);
        EXPECT_EQ(paints, events.paints) << "resize to " << size.width() << " x " << size.height();
        expectTextsInside("a resize");
    }
}

// A paint the window system asks for (an expose) draws the surface once
// with the texts where the last paint placed them; should the view have
// changed meanwhile without a paint (new data whose legend numbers differ),
// its texts come out as an update places them.
TEST_F(velorinPlot3DViewRefresh, AnExposePaintsOnceAndPlacesChangedTextsAsAnUpdate)
{
    Waves waves(21, 5.0, 100.0, 1.0, 0.2, {1.0, 1000.0});
    const jnxContainerVector<double> &x = waves.x, &y = waves.y;
    const std::vector<jnxContainerVector<double>> &z = waves.z;
    int paints = 0;
    surface->setDataColor(new PaintCountingColor(surface, x.at(0), y.at(0), paints));
    surface->drawingFromArrays = false;
    view.setData(&x, &y, &z[0]);
    view.update();
    const auto numbers = surface->tickPlanner.numbers();
    const auto legend = surface->tickPlanner.legendNumbers();
    ASSERT_FALSE(legend.isEmpty());

    paints = 0;
    surface->repaint();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(surface->tickPlanner.numbers(), numbers);
    EXPECT_EQ(surface->tickPlanner.legendNumbers(), legend);

    view.setData(&x, &y, &z[1]);
    surface->repaint();
    const auto exposedNumbers = surface->tickPlanner.numbers();
    const auto exposedLegend = surface->tickPlanner.legendNumbers();
    EXPECT_NE(exposedLegend, legend);
    view.update();
    EXPECT_EQ(exposedNumbers, surface->tickPlanner.numbers());
    EXPECT_EQ(exposedLegend, surface->tickPlanner.legendNumbers());
}
