// The HJB result page in a window of two pages, shown on the other one
// (under Xvfb, for OpenGL): its three surfaces leave every widget of the
// window non-native until the user turns to the page, where the surface
// given before is drawn.
#include "guiViewsTestSupport.h"
#include "velorinParaboloidGrid.h"
#include "velorinWaitUntil.h"

#include "jnxContainerVector.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <string>

namespace {
// The classes of the widgets inside the window that have a native window.
std::string nativeWidgets(QWidget *window)
{
    QStringList natives;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (widget->window() == window && (widget->testAttribute(Qt::WA_NativeWindow) || widget->internalWinId()))
            natives << QString::fromLatin1(widget->metaObject()->className());
    return natives.join(' ').toStdString();
}
} // namespace

TEST(velorinHJBViewPage, NoWidgetIsNativeUntilThePageShowsItsSurfaces)
{
    QTabWidget window;
    window.resize(900, 600);
    window.addTab(new QWidget, "Settings");
    auto *page = new velorinHJBView;
    window.addTab(page, "Results");
    auto *surface = qobject_cast<velorinPlot3DView *>(page->views().value("HJBValueFunctionSurface"));
    ASSERT_TRUE(surface);
    // z = x^2 + y^2 on a 21 x 11 grid, given while the page is hidden.
    jnxContainerVector<double> x, y, z;
    fillParaboloidGrid(x, y, z, 20, 10, 0.2);
    surface->setData(&x, &y, &z);
    surface->update();

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs));
    QTest::qWait(50);
    EXPECT_EQ(nativeWidgets(&window), "");

    QTabBar *tabs = window.tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(window.currentIndex(), 1);
    QList<QGLWidget *> plots;
    for (const char *name : {"HJBInitialValueFunctionSurface", "HJBValueFunctionSurface", "HJBIndifferencePriceSurface"}) {
        QWidget *stand = page->views().value(name)->widget();
        auto *plot = stand->findChild<QGLWidget *>();
        ASSERT_TRUE(plot) << name;
        EXPECT_EQ(plot->parentWidget(), stand) << name;
        EXPECT_TRUE(plot->isVisible()) << name;
        plots << plot;
    }
    QGLWidget *drawn = surface->widget()->findChild<QGLWidget *>();
    ASSERT_TRUE(velorinWaitUntil([&] { return drawn->isValid() && drawn->width() > 100; }, velorinWaitDeadlineMs));
    surface->update();
    // The paraboloid in its shades, beside the empty boxes of the others.
    const InkCount ink = countInk(drawn->grabFrameBuffer());
    EXPECT_GT(ink.shades, 20);
    EXPECT_GT(ink.inked, 2000);
    EXPECT_LT(countInk(plots.first()->grabFrameBuffer()).shades, ink.shades);
}
