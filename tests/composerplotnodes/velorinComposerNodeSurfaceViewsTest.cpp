#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"

#include <velorinComposerNodeChartView.h>
#include <velorinComposerNodeMultipleViews.h>
#include <velorinComposerNodePlot3DIsolines.h>
#include <velorinComposerNodePlot3DView.h>

#include <jnxAbstractViewFactory.h>
#include <velorinChartView.h>
#include <velorinMultipleViews.h>
#include <velorinPlot3DView.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <thread>

namespace {

void fill(jnxContainerVector<double> &v, const QVector<double> &values)
{
    v.clear();
    for (double value : values)
        v.append(value);
}

QVector<double> values(const jnxContainerVector<double> *v)
{
    QVector<double> result;
    for (long long i = 0; v && i < v->count(); ++i)
        result.append(v->at(i));
    return result;
}

// A surface view filed under a name; z = x on a 3 x 2 grid (a plane whose level lines are x = level).
class SurfaceNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        velorinPlot3DView::registered();
        view.reset(static_cast<velorinPlot3DView *>(
            jnxAbstractViewFactory::instance()->create("velorinPlot3DView", "surfaceNodeTest")));
        ASSERT_TRUE(view);
        fill(x.value, {0, 1, 2});
        fill(y.value, {0, 10});
        fill(z.value, {0, 1, 2, 0, 1, 2});
        link(node, 11, name);
    }
    void TearDown() override { jnxAbstractViewFactory::instance()->remove("surfaceNodeTest"); }

    std::unique_ptr<velorinPlot3DView> view;
    velorinComposerNodePlot3DView node;
    Source<QString> name{"surfaceNodeTest"};
    VectorSource<double> x, y, z;
};

TEST_F(SurfaceNodeTest, VectorsAreCopiedAndSizeChecked)
{
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    node.run();
    ASSERT_EQ(output<jnxAbstractView>(node), view.get());
    EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
    // The producer refilling its vector does not change what the view holds.
    fill(z.value, {9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
    MessageCapture capture;
    node.run();
    EXPECT_EQ(capture.messages(), QStringList{"vector z have a wrong size in SurfacePlot node! 6 7"});
    EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
}

TEST_F(SurfaceNodeTest, NonFiniteValuesAreReportedOnceAndNotDrawn)
{
    Source<QString> title("Value function");
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    link(node, 5, title);
    node.run();
    // The first value not finite named, with its place: z runs along x (3
    // columns) first, a row a value of y (0 and 10).
    const struct
    {
        QVector<double> z;
        QString told;
    } cases[] = {
        {{0, 1, std::nan(""), 0, HUGE_VAL, 2}, "2 of its 6 values are NaN or infinite, the first (nan) at column 2, row 0 (x = 2, y = 0)"},
        {{0, 1, 2, HUGE_VAL, std::nan(""), 2}, "2 of its 6 values are NaN or infinite, the first (inf) at column 0, row 1 (x = 0, y = 10)"},
        {{0, 1, 2, 0, -HUGE_VAL, 2}, "1 of its 6 values are NaN or infinite, the first (-inf) at column 1, row 1 (x = 1, y = 10)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        fill(z.value, c.z);
        MessageCapture capture;
        node.run();
        EXPECT_EQ(capture.messages(),
                  QStringList{"surface \"Value function\" not drawn: " + c.told + " in SurfacePlot node!"});
        EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
    }
    // Large finite values are drawn.
    fill(z.value, {0, 1e300, 2, 0, -1e300, 2});
    MessageCapture capture;
    node.run();
    EXPECT_TRUE(capture.messages().isEmpty());
    EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1e300, 2, 0, -1e300, 2}));
}

TEST_F(SurfaceNodeTest, InlineTextRoundTripAndTimeGate)
{
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    node.run();
    const QString text = view->content();

    velorinComposerNodePlot3DView fromText;
    Source<QString> file(text), other("surfaceNodeTest");
    Source<long long> time(-1);
    link(fromText, 0, file);
    link(fromText, 11, other);
    link(fromText, 10, time);
    fill(z.value, {5, 5, 5, 5, 5, 5});
    node.run();
    fromText.run();
    EXPECT_EQ(output<jnxAbstractView>(fromText), nullptr);
    time.value = 0;
    fromText.run();
    EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));

    MessageCapture capture;
    file.value = "1\n3\n0\n1\n";
    fromText.run();
    EXPECT_EQ(capture.messages(), QStringList{"malformed surface text in SurfacePlot node!"});
}

// A surface of values far below the fixed decimals of earlier versions (a
// value function near 1e-75, subnormal and negative zero ones) comes back
// from its text bit for bit; the text of an earlier version reads as it did.
TEST_F(SurfaceNodeTest, TinyValuesComeBackFromTheTextBitForBit)
{
    const QVector<QVector<double>> surfaces{
        {1e-75, 2.5e-75, -3.75e-76, 1e-300, std::numeric_limits<double>::denorm_min(), -0.0},
        {1.0 / 3.0, -2.0 / 3.0, 1e300, 123456789.123456789, 0.1, 5e-310},
    };
    const auto bits = [](const QVector<double> &values) {
        QVector<quint64> result;
        for (double value : values) {
            quint64 b;
            std::memcpy(&b, &value, sizeof b);
            result.append(b);
        }
        return result;
    };
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    for (const QVector<double> &surface : surfaces) {
        fill(z.value, surface);
        node.run();
        const QString text = view->content();
        fill(z.value, {7, 7, 7, 7, 7, 7});
        node.run();

        velorinComposerNodePlot3DView fromText;
        Source<QString> file(text), other("surfaceNodeTest");
        link(fromText, 0, file);
        link(fromText, 11, other);
        MessageCapture capture;
        fromText.run();
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
        EXPECT_EQ(bits(values(view->dataZ())), bits(surface)) << text.toStdString();
        EXPECT_EQ(values(view->dataX()), (QVector<double>{0, 1, 2}));
    }

    velorinComposerNodePlot3DView earlier;
    Source<QString> file(QStringLiteral("1\n3\n0.000000000000\n1.000000000000\n2.000000000000\n\n2\n"
                                        "0.000000000000\n10.000000000000\r\n6\n0.333333333333\n-2.5\n1.23457e+06\n"
                                        " 4\n+5\n0.000000000000\n")),
        other("surfaceNodeTest");
    link(earlier, 0, file);
    link(earlier, 11, other);
    earlier.run();
    EXPECT_EQ(values(view->dataY()), (QVector<double>{0, 10}));
    EXPECT_EQ(values(view->dataZ()), (QVector<double>{0.333333333333, -2.5, 1.23457e+06, 4, 5, 0}));
}

// Evaluated on another thread, as the host evaluates, a time step refreshed
// while the view has not yet drawn the last surface handed to it passes
// undrawn and does not wait for the window; the surface of the last such step
// is shown when the node goes, unless a later step was drawn or the node was
// asked to stop.
TEST_F(SurfaceNodeTest, StepsWhileTheViewDrawsPassUndrawnAndTheLastIsShownAtTheEnd)
{
    auto stepNode = std::make_unique<velorinComposerNodePlot3DView>();
    Source<long long> time(0);
    link(*stepNode, 2, x);
    link(*stepNode, 3, y);
    link(*stepNode, 4, z);
    link(*stepNode, 10, time);
    link(*stepNode, 11, name);
    // One step of the evaluation; the window then takes only the node's own
    // turn (as the evaluator waits for it), not the view's queued redraw.
    const auto step = [&](long long t, const QVector<double> &surface) {
        time.value = t;
        fill(z.value, surface);
        std::thread evaluation([&stepNode] { stepNode->run(); });
        evaluation.join();
        const bool waits = stepNode->queuesRun();
        QCoreApplication::sendPostedEvents(stepNode.get());
        return waits;
    };
    const QVector<double> first{0, 1, 2, 0, 1, 2}, second{3, 4, 5, 3, 4, 5}, third{6, 7, 8, 6, 7, 8},
        fourth{9, 9, 8, 9, 9, 8};
    EXPECT_TRUE(step(0, first));
    EXPECT_EQ(values(view->dataZ()), first);
    EXPECT_FALSE(step(1, second)) << "the step waited for the window";
    EXPECT_EQ(values(view->dataZ()), first);
    // The window has drawn: the next step is drawn, and the one kept goes.
    QCoreApplication::processEvents();
    EXPECT_TRUE(step(2, third));
    EXPECT_EQ(values(view->dataZ()), third);
    EXPECT_FALSE(step(3, fourth));
    EXPECT_EQ(values(view->dataZ()), third);
    stepNode.reset();
    EXPECT_EQ(values(view->dataZ()), fourth);
    QCoreApplication::processEvents();

    // Asked to stop (the run was cancelled), the node shows nothing it held back.
    stepNode = std::make_unique<velorinComposerNodePlot3DView>();
    link(*stepNode, 2, x);
    link(*stepNode, 3, y);
    link(*stepNode, 4, z);
    link(*stepNode, 10, time);
    link(*stepNode, 11, name);
    EXPECT_TRUE(step(0, first));
    EXPECT_FALSE(step(1, second));
    stepNode->requestStop();
    stepNode.reset();
    EXPECT_EQ(values(view->dataZ()), first);
    QCoreApplication::processEvents();
}

// A surface view that counts the redraws asked of it.
class CountingSurfaceView : public velorinPlot3DView
{
public:
    void update() override { ++redraws; }
    int redraws = 0;
};

// A redraw the node queued to its view is dropped once the node is asked to
// stop (the window turns to the run's end), also when the stop comes as the
// node's next run starts; the next run draws again.
TEST_F(SurfaceNodeTest, ARedrawQueuedBeforeAStopIsDropped)
{
    jnxAbstractViewFactory::instance()->registerViewType(
        "countingSurfaceView", []() -> jnxAbstractView * { return new CountingSurfaceView; }, "velorinPlot3DView");
    std::unique_ptr<CountingSurfaceView> counting(static_cast<CountingSurfaceView *>(
        jnxAbstractViewFactory::instance()->create("countingSurfaceView", "countingSurface")));
    ASSERT_TRUE(counting);
    velorinComposerNodePlot3DView surfaceNode;
    Source<QString> countingName{"countingSurface"};
    link(surfaceNode, 2, x);
    link(surfaceNode, 3, y);
    link(surfaceNode, 4, z);
    link(surfaceNode, 11, countingName);
    enum Stop { None, AfterTheRun, AsTheNextRunStarts };
    const auto runOnItsThread = [&surfaceNode] {
        std::thread evaluation([&surfaceNode] { surfaceNode.run(); });
        evaluation.join();
    };
    for (const Stop stop : {None, AfterTheRun, None, AsTheNextRunStarts, None}) {
        SCOPED_TRACE(int(stop));
        const int before = counting->redraws;
        // As the evaluator runs it: the request cleared, the run on its
        // thread, then its turn on the window's, which queues the redraw.
        surfaceNode.clearStopRequest();
        runOnItsThread();
        QCoreApplication::sendPostedEvents(&surfaceNode);
        EXPECT_EQ(values(counting->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
        if (stop != None)
            surfaceNode.requestStop();
        // The next step's run, its request cleared before the stop came.
        if (stop == AsTheNextRunStarts)
            runOnItsThread();
        QCoreApplication::processEvents();
        EXPECT_EQ(counting->redraws, before + (stop == None ? 1 : 0));
    }
    jnxAbstractViewFactory::instance()->remove("countingSurface");
}

// Asked to stop, the node builds no surface: run on the evaluation thread, it
// ends without output and the view keeps what it showed, for vectors and for
// the inline text form; the text form's read itself stops partway.
TEST_F(SurfaceNodeTest, AStoppedRunBuildsNoSurface)
{
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    node.run();
    ASSERT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));

    // A 201 x 201 surface as inline text: a count line, then a value a line.
    QString text = QStringLiteral("1\n");
    for (const int count : {201, 201, 201 * 201}) {
        text += QString::number(count) + QLatin1Char('\n');
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("7\n");
    }
    velorinComposerNodePlot3DView fromVectors, fromText;
    link(fromVectors, 2, x);
    link(fromVectors, 3, y);
    link(fromVectors, 4, z);
    link(fromVectors, 11, name);
    Source<QString> file(text);
    link(fromText, 0, file);
    link(fromText, 11, name);
    velorinComposerNodePlot3DView *const nodes[] = {&fromVectors, &fromText};
    for (velorinComposerNodePlot3DView *stopped : nodes) {
        SCOPED_TRACE(stopped == &fromVectors ? "vectors" : "inline text");
        fill(z.value, {5, 5, 5, 5, 5, 5});
        stopped->requestStop();
        MessageCapture capture;
        auto evaluation = std::async(std::launch::async, [stopped] { stopped->run(); });
        ASSERT_EQ(evaluation.wait_for(std::chrono::minutes(2)), std::future_status::ready);
        QCoreApplication::processEvents();
        EXPECT_EQ(output<jnxAbstractView>(*stopped), nullptr);
        EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
    }
    EXPECT_FALSE(fromText.readContent(text));

    // The stop withdrawn, the next run draws.
    fromText.clearStopRequest();
    fromText.run();
    QCoreApplication::processEvents();
    EXPECT_EQ(values(view->dataZ()).size(), 201 * 201);
}

// The file form: a header count is refused when the file cannot hold that
// many values; the view keeps what it showed.
TEST_F(SurfaceNodeTest, FileCountsBeyondTheFileAreRefused)
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return out.fileName();
    };
    Source<QString> file(write("plane.srf", "surface\nx 3\n0 1 2\ny 2\n0 10\nz 6\n0 1 2 0 1 2\n"));
    link(node, 0, file);
    node.run();
    ASSERT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));

    for (const QByteArray &text : {QByteArray("surface\nx 100000000000\n"), QByteArray("surface\nx 2\n0 1\ny 100\n0\n")}) {
        SCOPED_TRACE(text.toStdString());
        file.value = write("counts.srf", text);
        MessageCapture capture;
        node.run();
        EXPECT_EQ(capture.messages(), QStringList{"surface file counts more values than it holds in SurfacePlot node!"});
        EXPECT_EQ(values(view->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
    }
}

TEST_F(SurfaceNodeTest, IsolinesOfAPlane)
{
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    node.run();
    velorinComposerNodePlot3DIsolines isolines;
    EXPECT_EQ(isolines.type(), "velorinPlot3DIsolines");
    EXPECT_EQ(isolines.titleHint(), "Surface Plot Isolines");
    VectorSource<double> levels;
    fill(levels.value, {0.5, 1.5});
    link(isolines, 0, node, 0);
    link(isolines, 3, levels);
    isolines.run();
    QVectorDoubleList *xs = output<QVectorDoubleList>(isolines, 0);
    QVectorDoubleList *ys = output<QVectorDoubleList>(isolines, 1);
    QStringList *legends = output<QStringList>(isolines, 2);
    ASSERT_TRUE(xs && ys && legends);
    EXPECT_EQ(*legends, (QStringList{"Value function = 0.5", "Value function = 1.5"}));
    ASSERT_EQ(xs->size(), 2);
    for (int i = 0; i < 2; ++i)
        for (double xv : xs->at(i))
            EXPECT_NEAR(xv, 0.5 + i, 1e-12);

    // Cut axis 1 (spot) with x index 0 and y index 2; a level of ten million in exponent form.
    Source<long long> a(0), b(2);
    link(isolines, 1, a);
    link(isolines, 2, b);
    fill(levels.value, {1e7});
    isolines.run();
    EXPECT_EQ(output<QStringList>(isolines, 2), legends);
    for (const QString &legend : *legends)
        EXPECT_EQ(legend, "Spot = 1e+07");
    fill(levels.value, {});
    isolines.run();
    EXPECT_TRUE(legends->isEmpty());
    EXPECT_TRUE(xs->isEmpty());
}

// Values at which the surface has no level line, on the axis they are read
// on, end the node with a message that names them and the surface's range
// on that axis; one value with a line is enough for a result.
TEST_F(SurfaceNodeTest, IsolinesOutsideTheSurfaceSayWhereLinesLie)
{
    link(node, 2, x);
    link(node, 3, y);
    link(node, 4, z);
    node.run();
    const struct
    {
        long long first, second;
        QVector<double> levels;
        const char *message; // none when lines are found
    } cases[] = {
        {0, 1, {5}, "No isoline lies at Value function = 5: the surface's Value function ranges from 0 to 2."},
        {0, 1, {-1, 30}, "No isoline lies at Value function = -1, 30: the surface's Value function ranges from 0 to 2."},
        {0, 2, {30}, "No isoline lies at Spot = 30: the surface's Spot ranges from 0 to 10."},
        {1, 2, {-0.5}, "No isoline lies at Emission = -0.5: the surface's Emission ranges from 0 to 2."},
        {0, 1, {7, 1.5}, nullptr},
        {0, 2, {4}, nullptr},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.message ? test.message : "lines");
        velorinComposerNodePlot3DIsolines isolines;
        VectorSource<double> levels;
        fill(levels.value, test.levels);
        Source<long long> first(test.first), second(test.second);
        link(isolines, 0, node, 0);
        link(isolines, 1, first);
        link(isolines, 2, second);
        link(isolines, 3, levels);
        MessageCapture capture;
        isolines.run();
        if (test.message) {
            EXPECT_EQ(capture.messages(), QStringList{test.message});
        } else {
            EXPECT_TRUE(capture.messages().isEmpty());
            QVectorDoubleList *xs = output<QVectorDoubleList>(isolines, 0);
            ASSERT_TRUE(xs);
            EXPECT_FALSE(xs->isEmpty());
        }
    }
}

TEST(ChartAndMultipleViewsNodes, StringValuesWinAndViewsAppend)
{
    velorinChartView::registered();
    velorinMultipleViews::registered();
    std::unique_ptr<jnxAbstractView> chart(jnxAbstractViewFactory::instance()->create("velorinChartView", "chartNode"));
    std::unique_ptr<jnxAbstractView> multiple(
        jnxAbstractViewFactory::instance()->create("velorinMultipleViews", "multipleNode"));
    velorinComposerNodeChartView chartNode;
    EXPECT_EQ(chartNode.type(), "velorinChartView");
    EXPECT_EQ(chartNode.titleHint(), "Chart view");
    Source<QString> chartName("chartNode"), multipleName("multipleNode");
    Source<QVector<double> > numbers(QVector<double>{1, 2});
    Source<QStringList> strings(QStringList{"3", "4", "5"});
    link(chartNode, 3, numbers);
    link(chartNode, 4, strings);
    link(chartNode, 5, chartName);
    chartNode.run();
    auto *chartView = static_cast<velorinChartView *>(chart.get());
    EXPECT_EQ(chartView->data(), (QVector<double>{3, 4, 5}));
    EXPECT_EQ(output<jnxAbstractView>(chartNode), chart.get());

    velorinComposerNodeChartView lost;
    Source<QString> nobody("nobodyHasThisName");
    link(lost, 3, numbers);
    link(lost, 5, nobody);
    lost.run();

    velorinComposerNodeMultipleViews multipleNode;
    EXPECT_EQ(multipleNode.type(), "velorinMultipleViews");
    EXPECT_EQ(multipleNode.titleHint(), "Multiple views");
    link(multipleNode, 1, chartNode, 0);
    link(multipleNode, 1, lost, 0);
    link(multipleNode, 2, multipleName);
    multipleNode.run();
    multipleNode.run();
    auto *container = static_cast<velorinMultipleViews *>(multiple.get());
    EXPECT_EQ(container->views(), (QList<jnxAbstractView *>{chart.get(), chart.get()}));
    jnxAbstractViewFactory::instance()->remove("chartNode");
    jnxAbstractViewFactory::instance()->remove("multipleNode");
}

} // namespace
