// A 3-D view's widget moved between windows as a dock moves it (run under
// Xvfb): before its first show, while its plot waits apart, and after, with
// the plot inside; wherever it shows, its surface is drawn, and its window's
// end takes the plot with it.
#include "Plot3DPlotOf.h"
#include "jnxContainerVector.h"
#include "velorinParaboloidGrid.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace
{
// A window laying out one widget over all its room, not yet shown.
std::unique_ptr<QWidget> windowFor(QWidget *widget)
{
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (widget)
        layout->addWidget(widget);
    return window;
}

// Shows window and has the view's plot draw: the plot inside the view's
// widget, its context valid, at the window's size, and its picture the
// shades of a surface.
::testing::AssertionResult drawsItsSurface(QWidget &window, velorinPlot3DView &view)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs))
        return ::testing::AssertionFailure() << "the window was never exposed";
    velorinPlot3DViewPrivate *plot = plotOf(view);
    if (!plot || plot->parentWidget() != view.widget() || plot->window() != &window)
        return ::testing::AssertionFailure() << "the plot is not in the view's widget";
    if (!velorinWaitUntil([&] { return plot->isValid() && plot->width() > 300; }, velorinWaitDeadlineMs))
        return ::testing::AssertionFailure() << "the plot never drew at the window's size: " << plot->width();
    view.update();
    const QImage picture = plot->grabFrameBuffer();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    // The shades of a surface: the box and its texts alone take some 60.
    if (colours.size() < 200)
        return ::testing::AssertionFailure() << colours.size() << " colours drawn";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(velorinPlot3DViewStand, MovedBetweenWindowsBeforeAndAfterItsFirstShowTheViewDrawsWhereItShows)
{
    jnxContainerVector<double> x, y, z;
    fillParaboloidGrid(x, y, z, 30, 20);
    std::unique_ptr<QWidget> first = windowFor(nullptr);
    auto view = std::make_unique<velorinPlot3DView>(first.get());
    first->layout()->addWidget(view->widget());
    view->setData(&x, &y, &z);
    view->setTitle("Paraboloid");
    view->update();

    // Moved before it was ever shown: it shows in the second window only.
    std::unique_ptr<QWidget> second = windowFor(view->widget());
    first.reset();
    ASSERT_TRUE(view->widget());
    ASSERT_TRUE(drawsItsSurface(*second, *view));
    EXPECT_EQ(view->widget()->toolTip(), "Paraboloid");

    // Moved once shown, into a window of its own that shows it.
    std::unique_ptr<QWidget> third = windowFor(view->widget());
    second.reset();
    ASSERT_TRUE(drawsItsSurface(*third, *view));

    // The window's end takes the plot; the view stays usable and empty.
    QPointer<velorinPlot3DViewPrivate> plot = plotOf(*view);
    third.reset();
    EXPECT_TRUE(plot.isNull());
    EXPECT_EQ(view->widget(), nullptr);
    view->setData(&x, &y, &z);
    view->update();
    EXPECT_EQ(view->dataZ(), nullptr);
    view.reset();

    // A view going while shown takes its widget out of the window.
    std::unique_ptr<QWidget> fourth = windowFor(nullptr);
    view = std::make_unique<velorinPlot3DView>(fourth.get());
    fourth->layout()->addWidget(view->widget());
    view->setData(&x, &y, &z);
    ASSERT_TRUE(drawsItsSurface(*fourth, *view));
    QPointer<QWidget> stand = view->widget();
    view.reset();
    EXPECT_TRUE(stand.isNull());
    EXPECT_EQ(fourth->layout()->count(), 0);
    QTest::qWait(20);
}
