// A surface prepared off the GUI thread and handed to a 3-D view (run under
// Xvfb; the application object is the GL test program's).
#include "Plot3DPlotOf.h"
#include "jnxContainerVector.h"
#include "velorinPlot3DSurface.h"
#include "velorinPlot3DTableColour.h"
#include "velorinPlot3DView.h"
#include "velorinPlot3DViewPrivate.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace
{
// z = a (x - 1)^2 + b y + c on a 17 x 12 grid over [-1, 3] x [0, 22].
struct Bowl
{
    Bowl(double a, double b, double c)
    {
        for (int i = 0; i <= 16; ++i)
            x << -1.0 + 0.25 * i;
        for (int j = 0; j <= 11; ++j)
            y << 2.0 * j;
        for (int j = 0; j <= 11; ++j)
            for (int i = 0; i <= 16; ++i)
                z << a * (x.at(i) - 1.0) * (x.at(i) - 1.0) + b * y.at(j) + c;
    }

    jnxContainerVector<double> x, y, z;
};

std::unique_ptr<velorinPlot3DSurface> preparedOnAThread(const Bowl &bowl)
{
    std::unique_ptr<velorinPlot3DSurface> surface;
    std::thread([&] { surface.reset(new velorinPlot3DSurface(bowl.x, bowl.y, bowl.z)); }).join();
    return surface;
}

// A view alone in a shown window of 400 x 300 pixels.
struct ShownView
{
    ShownView()
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view.widget());
        window.show();
    }

    QWidget window;
    velorinPlot3DView view{&window};
    velorinPlot3DViewPrivate *const plot = plotOf(view);
};

// The mesh the plot loaded, null before it loaded one.
struct LoadedMesh : velorinPlot3DViewPrivate
{
    static const Qwt3D::CellData *of(velorinPlot3DViewPrivate *plot)
    {
        return dynamic_cast<const Qwt3D::CellData *>(plot->*(&LoadedMesh::actualData_p));
    }
};
} // namespace

// The nodes made on another thread: node (i, j) at (x_i, y_j, z / unit),
// values flat within their precision as a plane, values beyond 1e10 in a
// power of ten; the vectors are the surface's own copies.
TEST(velorinPlot3DSurface, MeshHoldsTheGridInTheDrawingUnit)
{
    struct Case
    {
        const char *name;
        double a, b, c, unit;
        bool flat;
    };
    const Case cases[] = {
        {"bowl", 2.0, -1.0 / 3.0, 5.0, 1.0, false},
        {"huge", 1e12, 1e11, 3e13, 1e13, false},
        {"flat", 1e-12, 0.0, 100.0, 1.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bowl bowl(c.a, c.b, c.c);
        const std::unique_ptr<velorinPlot3DSurface> surface = preparedOnAThread(bowl);
        ASSERT_EQ(surface->x().count(), bowl.x.count());
        EXPECT_NE(&surface->z(), &bowl.z);
        EXPECT_DOUBLE_EQ(surface->unit(), c.unit);
        const long long nx = bowl.x.count(), ny = bowl.y.count();
        ASSERT_EQ(static_cast<long long>(surface->nodes().size()), nx * ny);
        double low = bowl.z.at(0), high = bowl.z.at(0);
        for (long long k = 0; k < bowl.z.count(); ++k) {
            low = std::min(low, bowl.z.at(k));
            high = std::max(high, bowl.z.at(k));
        }
        for (long long j = 0; j < ny; ++j)
            for (long long i = 0; i < nx; ++i) {
                const Qwt3D::Triple &node = surface->nodes()[static_cast<size_t>(nx * j + i)];
                EXPECT_EQ(node.x, bowl.x.at(i));
                EXPECT_EQ(node.y, bowl.y.at(j));
                const double z = c.flat ? (low + high) / 2.0 : bowl.z.at(nx * j + i);
                EXPECT_NEAR(node.z * c.unit, z, 1e-12 * std::fabs(z)) << i << ", " << j;
            }
    }
}

// A view given the prepared surface shows what it shows when given the
// vectors: the same picture, legend and texts. The windows are shown in
// turn, lest one cover the other.
TEST(velorinPlot3DSurface, PreparedSurfaceDrawsAsTheVectors)
{
    const Bowl bowl(2.0, -1.0 / 3.0, 5.0);
    const std::unique_ptr<velorinPlot3DSurface> surface = preparedOnAThread(bowl);
    struct Shown
    {
        QImage picture;
        QString content;
        double start = 0.0, stop = 0.0;
        QList<QList<velorinPlot3DTickPlanner::Text>> numbers;
        Qwt3D::TripleField nodes, normals;
        Qwt3D::CellField cells;
        Qwt3D::ParallelEpiped hull;
    };
    auto show = [&](bool prepared, Shown &shown) {
        ShownView view;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window, velorinWaitDeadlineMs));
        ASSERT_TRUE(view.plot->hasValidContext());
        if (prepared)
            view.view.setSurface(surface.get());
        else
            view.view.setData(&bowl.x, &bowl.y, &bowl.z);
        view.view.update();
        EXPECT_EQ(view.view.dataZ(), prepared ? &surface->z() : &bowl.z);
        shown.picture = view.plot->grabFrameBuffer(false);
        shown.content = view.view.content();
        view.view.legendLimits(shown.start, shown.stop);
        shown.numbers = view.plot->tickPlanner.numbers();
        const Qwt3D::CellData *mesh = LoadedMesh::of(view.plot);
        ASSERT_NE(mesh, nullptr);
        shown.nodes = mesh->nodes;
        shown.normals = mesh->normals;
        shown.cells = mesh->cells;
        shown.hull = view.plot->hull();
    };
    Shown vectors, prepared;
    show(false, vectors);
    show(true, prepared);

    EXPECT_EQ(prepared.content, vectors.content);
    EXPECT_EQ(prepared.start, vectors.start);
    EXPECT_EQ(prepared.stop, vectors.stop);
    EXPECT_EQ(prepared.numbers, vectors.numbers);
    // The mesh loaded is the plot's own to the last bit: the normals made
    // with the surface are those the plot makes when it loads the nodes.
    const auto same = [](const Qwt3D::Triple &a, const Qwt3D::Triple &b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    ASSERT_EQ(prepared.nodes.size(), size_t(bowl.z.count()));
    ASSERT_EQ(prepared.normals.size(), vectors.normals.size());
    ASSERT_EQ(prepared.nodes.size(), vectors.nodes.size());
    for (size_t k = 0; k < prepared.nodes.size(); ++k) {
        EXPECT_TRUE(same(prepared.nodes[k], vectors.nodes[k])) << "node " << k;
        EXPECT_TRUE(same(prepared.normals[k], vectors.normals[k])) << "normal " << k;
    }
    EXPECT_EQ(prepared.cells, vectors.cells);
    EXPECT_TRUE(same(prepared.hull.minVertex, vectors.hull.minVertex));
    EXPECT_TRUE(same(prepared.hull.maxVertex, vectors.hull.maxVertex));
    // Two views of the same data differ in a few pixels along edges: a
    // picture of other data differs in most of the surface's.
    ASSERT_FALSE(prepared.picture.isNull());
    ASSERT_EQ(prepared.picture.size(), vectors.picture.size());
    const QImage a = prepared.picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = vectors.picture.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    EXPECT_LT(differing, a.width() * a.height() / 100) << "pixels differ";
}

namespace
{
// A surface of nx x ny nodes over [0, 4] x [0, 3], its values f(i, j).
struct Sampled
{
    template <typename F>
    Sampled(const char *caseName, int nx, int ny, F f) : name(caseName)
    {
        for (int i = 0; i < nx; ++i)
            x << 4.0 * i / (nx - 1);
        for (int j = 0; j < ny; ++j)
            y << 3.0 * j / (ny - 1);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                z << f(i, j);
    }

    const char *name;
    jnxContainerVector<double> x, y, z;
};

// What a paint left: the picture and the current normal.
struct Painted
{
    QImage picture;
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// The picture paint gives once the box, fitted to the texts of the surface,
// stands still: then the plot paints the same picture again and again (at
// most eight paints).
QImage settledPicture(const std::function<QImage()> &paint)
{
    QImage settled;
    for (int round = 0; round < 8; ++round) {
        const QImage picture = paint();
        if (picture == settled)
            break;
        settled = picture;
    }
    return settled;
}
} // namespace

// The cells drawn from their arrays give the plot's own picture to the last
// pixel, for surfaces prepared with their colours and given as vectors alike: smooth, folded so
// that their backs show, rough, huge, flat, of one cell, unlit as the view
// shows them and lit, with a normal current that the first corner drawn
// takes; the paint leaves the normal current that the plot leaves.
TEST(velorinPlot3DSurface, CellArraysDrawThePlotsOwnPicture)
{
    // The rough surface's heights are drawn: any surface draws the same.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 draws(seed);
    const auto rough = [&draws](int, int) { return std::uniform_real_distribution<double>(0.0, 10.0)(draws); };
    std::vector<Sampled> cases;
    cases.emplace_back("bowl", 17, 12, [](int i, int j) { return 0.05 * (i - 6) * (i - 6) - 0.2 * j; });
    cases.emplace_back("folded", 9, 7, [](int i, int j) { return 3.0 * std::sin(2.5 * i) * std::cos(1.7 * j); });
    cases.emplace_back("one cell", 2, 2, [](int i, int j) { return i == j ? 1.0 : -2.0 * i + j; });
    cases.emplace_back("rough", 61, 43, rough);
    cases.emplace_back("huge", 7, 5, [](int i, int j) { return 1e14 * (1.0 + i * j) - 3e13 * j; });
    cases.emplace_back("flat", 5, 4, [](int, int) { return 2.5; });
    cases.emplace_back("steep corner", 3, 3, [](int i, int j) { return i + j == 4 ? 20.0 : 0.1 * i; });

    ShownView view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window, velorinWaitDeadlineMs));
    ASSERT_TRUE(view.plot->hasValidContext());
    // Prepared with their colours in the view's colour table.
    ASSERT_FALSE(view.view.colourTable().empty());
    std::vector<std::unique_ptr<velorinPlot3DSurface>> prepared;
    for (const Sampled &c : cases)
        prepared.emplace_back(new velorinPlot3DSurface(c.x, c.y, c.z, view.view.colourTable()));
    // Paints the surface shown, drawn from the arrays or by the plot, with
    // a normal current that differs from every normal of the surfaces.
    const auto paint = [&](bool fromArrays) {
        view.plot->drawingFromArrays = fromArrays;
        EXPECT_EQ(view.plot->drawsFromArrays(), fromArrays);
        view.plot->makeCurrent();
        glNormal3f(0.6f, -0.8f, 0.0f);
        view.view.update();
        Painted painted;
        painted.picture = view.plot->grabFrameBuffer(false).convertToFormat(QImage::Format_RGB32);
        view.plot->makeCurrent();
        glGetFloatv(GL_CURRENT_NORMAL, painted.normal);
        return painted;
    };
    // The view shows its surfaces unlit; lit by a light, the normals show.
    for (bool lit : {false, true}) {
        for (size_t k = 0; k < cases.size(); ++k)
            for (bool asPrepared : {true, false}) {
                SCOPED_TRACE(testing::Message() << cases[k].name << (asPrepared ? ", prepared" : ", vectors")
                                                << (lit ? ", lit" : ""));
                if (lit)
                    view.plot->illuminate(0);
                else
                    view.plot->blowout(0);
                if (asPrepared)
                    view.view.setSurface(prepared[k].get());
                else
                    view.view.setData(&cases[k].x, &cases[k].y, &cases[k].z);
                const QImage settled = settledPicture([&] { return paint(false).picture; });
                const Painted fromArrays = paint(true);
                const Painted byPlot = paint(false);
                ASSERT_EQ(byPlot.picture, settled) << "the box did not stand still";
                ASSERT_EQ(fromArrays.picture.size(), byPlot.picture.size());
                int differing = 0, coloured = 0;
                for (int y = 0; y < byPlot.picture.height(); ++y)
                    for (int x = 0; x < byPlot.picture.width(); ++x) {
                        const QRgb pixel = byPlot.picture.pixel(x, y);
                        differing += fromArrays.picture.pixel(x, y) != pixel ? 1 : 0;
                        coloured += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel) ? 1 : 0;
                    }
                EXPECT_EQ(differing, 0) << "pixels differ";
                EXPECT_GT(coloured, 50) << "no surface drawn";
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(fromArrays.normal[c], byPlot.normal[c]) << "normal " << c;
            }
    }
}

// The axes' own numbers and titles, all empty, left out of a box give the
// picture the plot draws with them, in a box and in a frame, on a light and on a dark
// background; the same axes are numbered and stay numbered after the paint.
TEST(velorinPlot3DSurface, AxesWithoutTheirEmptyTextsDrawThePlotsOwnPicture)
{
    ShownView view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window, velorinWaitDeadlineMs));
    ASSERT_TRUE(view.plot->hasValidContext());
    const Sampled folded("folded", 9, 7, [](int i, int j) { return 3.0 * std::sin(2.5 * i) * std::cos(1.7 * j); });
    view.view.setData(&folded.x, &folded.y, &folded.z);
    view.view.setTitle(QStringLiteral("Folded"));
    view.view.setAxisTitleX(QStringLiteral("x"));
    view.view.setAxisTitleZ(QStringLiteral("value"));
    struct Drawn
    {
        QImage picture;
        QList<QList<velorinPlot3DTickPlanner::Text>> numbers;
        std::vector<bool> numbered;
    };
    const auto paint = [&](bool withNumbers) {
        view.plot->drawingAxisTexts = withNumbers;
        view.view.update();
        Drawn drawn;
        drawn.picture = view.plot->grabFrameBuffer(false).convertToFormat(QImage::Format_RGB32);
        drawn.numbers = view.plot->tickPlanner.numbers();
        for (const Qwt3D::Axis &axis : view.plot->coordinates()->axes)
            drawn.numbered.push_back(axis.numbers());
        return drawn;
    };
    for (bool box : {true, false})
        for (const QColor &background : {QColor(Qt::white), QColor(20, 30, 90)}) {
            SCOPED_TRACE(testing::Message() << (box ? "box" : "frame") << ", background " << qPrintable(background.name()));
            view.view.setBoxVisible(box);
            view.view.setBackgroundColor(background);
            const QImage settled = settledPicture([&] { return paint(true).picture; });
            const Drawn without = paint(false);
            const Drawn with = paint(true);
            ASSERT_EQ(with.picture, settled) << "the box did not stand still";
            EXPECT_TRUE(without.picture == with.picture) << "pixels differ";
            EXPECT_EQ(without.numbers, with.numbers);
            EXPECT_FALSE(without.numbers.isEmpty());
            EXPECT_EQ(without.numbered, with.numbered);
            EXPECT_NE(std::count(with.numbered.begin(), with.numbered.end(), true), 0);
        }
}

// A table's colours spread over a z range are the plot's standard colours
// over the z range of its data, at and between the table's steps, beyond
// the range and over a range of no length.
TEST(velorinPlot3DSurface, TableColourIsThePlotsStandardColour)
{
    ShownView view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window, velorinWaitDeadlineMs));
    const Sampled bowl("bowl", 17, 12, [](int i, int j) { return 0.05 * (i - 6) * (i - 6) - 0.2 * j; });
    const Sampled flat("flat", 5, 4, [](int, int) { return 2.5; });
    const Sampled offset("offset", 6, 5, [](int i, int j) { return 1e3 + 0.37 * i * j; });
    for (const Sampled *c : {&bowl, &flat, &offset}) {
        SCOPED_TRACE(c->name);
        view.view.setData(&c->x, &c->y, &c->z);
        const Qwt3D::Color &standard = *view.plot->dataColor();
        const Qwt3D::ColorVector table = velorinPlot3DTableColour::tableOf(standard);
        ASSERT_EQ(table.size(), 100u);
        const double low = view.plot->hull().minVertex.z;
        const double high = view.plot->hull().maxVertex.z;
        const velorinPlot3DTableColour colour(table, low, high);
        const double span = high > low ? high - low : 1.0;
        std::vector<double> zs;
        for (int k = -300; k <= 1300; ++k)
            zs.push_back(low + span * k / 1000.0);
        // Each step of the table, and a hair on either side of it.
        for (int step = 0; step < 100; ++step) {
            const double at = low + (high - low) * step / 99.0;
            zs.insert(zs.end(), {at, std::nextafter(at, -1e300), std::nextafter(at, 1e300)});
        }
        for (double z : zs) {
            const Qwt3D::RGBA expected = standard(0.0, 0.0, z);
            const Qwt3D::RGBA actual = colour(0.0, 0.0, z);
            ASSERT_TRUE(expected.r == actual.r && expected.g == actual.g && expected.b == actual.b &&
                        expected.a == actual.a)
                << "z " << z;
        }
    }
    // Only the plot's own standard colours have a table to take.
    ASSERT_FALSE(velorinPlot3DTableColour::tableOf(*view.plot->dataColor()).empty());
    EXPECT_TRUE(velorinPlot3DTableColour::tableOf(velorinPlot3DTableColour({Qwt3D::RGBA()}, 0.0, 1.0)).empty());
}

// Colours the plot takes after a surface prepared with its colours was
// shown are drawn, as the plot draws them, and no longer the surface's.
TEST(velorinPlot3DSurface, ColoursTakenAfterAPreparedSurfaceAreDrawn)
{
    ShownView view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window, velorinWaitDeadlineMs));
    const Sampled bowl("bowl", 17, 12, [](int i, int j) { return 0.05 * (i - 6) * (i - 6) - 0.2 * j; });
    const velorinPlot3DSurface surface(bowl.x, bowl.y, bowl.z, view.view.colourTable());
    ASSERT_FALSE(surface.cornerColours().empty());
    view.view.setSurface(&surface);
    const auto paint = [&](bool fromArrays) {
        view.plot->drawingFromArrays = fromArrays;
        view.view.update();
        return view.plot->grabFrameBuffer(false).convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = settledPicture([&] { return paint(true); });
    Qwt3D::ColorVector reversed = surface.colourTable();
    std::reverse(reversed.begin(), reversed.end());
    // A standard colour of another table, then one of the surface's table again.
    auto *other = new Qwt3D::StandardColor(view.plot);
    other->setColorVector(reversed);
    view.plot->setDataColor(other);
    const QImage fromArrays = paint(true);
    EXPECT_TRUE(fromArrays == paint(false)) << "pixels differ from the plot's";
    EXPECT_FALSE(fromArrays == before) << "the surface's own colours drawn";
    auto *again = new Qwt3D::StandardColor(view.plot);
    again->setColorVector(surface.colourTable());
    view.plot->setDataColor(again);
    EXPECT_TRUE(paint(true) == before) << "the surface's colours not drawn again";
}
