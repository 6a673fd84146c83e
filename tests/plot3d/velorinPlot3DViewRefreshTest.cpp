// A shown 3-D view refreshed over and over (run under Xvfb; the application
// object is the GL test program's).
#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <malloc.h>

#include <cmath>

namespace
{
// Bytes of the heap in use, in every arena and in mapped blocks.
long long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}
} // namespace

// A surface of 101 x 101 points took about 0.3 MB more at every refresh (the
// OpenGL driver kept the storage of the data compiled anew at each): after
// warm-up refreshes, forty more keep the heap within a few MB.
TEST(velorinPlot3DViewRefresh, RefreshesOfAShownSurfaceKeepNoMemory)
{
    QWidget window;
    window.resize(400, 300);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    velorinPlot3DView view(&window);
    layout->addWidget(view.widget());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(static_cast<velorinPlot3DViewPrivate *>(view.widget())->hasValidContext());

    const int n = 101;
    jnxContainerVector<double> x, y, z[2];
    for (int i = 0; i < n; ++i) {
        x << 40.0 * i;
        y << 1.0 * i;
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            z[0] << std::sin(0.1 * i) * std::cos(0.1 * j);
            z[1] << 2.0 * std::sin(0.1 * i) * std::cos(0.1 * j);
        }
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
