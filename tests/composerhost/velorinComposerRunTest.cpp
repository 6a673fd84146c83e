// Whole runs through the composer host with the real plug-ins: documents read
// with read(), evaluated by run() on the thread pool.
#include "velorinComposer.h"
#include "velorinRunTarget.h"

#include "ComposerRunDocuments.h"
#include "MessageCapture.h"
#include "jnxComposerTestDocuments.h"
#include "velorinPluginTestSuite.h"

#include <velorinComposerPortTypes.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>
#include <velorinValueFunctionFile.h>
#include <velorinWallClock.h>

#include <jnxComposerNodeComposite.h>
#include <jnxComposerNodeControl.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>
#include <jnxComposerTransmitter.h>
#include <jnxComposerTransmitterEmitter.h>
#include <jnxAbstractViewFactory.h>

#include <RandomStuff.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
jnxComposerSceneNode *find(jnxComposerSceneNodeComposite *scope, const QString &title)
{
    for (jnxComposerSceneNode *node : scope->nodes()) {
        if (node->title() == title)
            return node;
        if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node))
            for (jnxComposerSceneNodeComposite *block : loop->blocks())
                if (jnxComposerSceneNode *found = find(block, title))
                    return found;
    }
    return nullptr;
}

// The value a node's output port holds, null when none.
template <typename T>
T *output(jnxComposerSceneNode *node, int port)
{
    auto *emitter = node ? dynamic_cast<jnxComposerTransmitterEmitter<T> *>(node->wrapee()->emitters().value(port)) : nullptr;
    return emitter ? emitter->data() : nullptr;
}

class Run : public velorinPluginTestSuite
{
protected:
    jnxComposerSceneNode *node(const QString &title) const { return find(host.scene()->root(), title); }

    // Runs the composition to its end, the GUI thread serving the nodes.
    void run() { serveUntilEnd(host.run()); }

    // Serves the GUI thread until the run has ended.
    static void serveUntilEnd(const QFuture<void> &future)
    {
        QDeadlineTimer deadline(120000);
        while (!future.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(future.isFinished());
        QCoreApplication::processEvents();
    }

    // Waits for the end of the run while the GUI thread serves no event, a
    // failure when the run waits for that thread; then, whatever came of
    // it, serves the GUI thread until the run has ended.
    static void endWithoutTheGuiThread(const QFuture<void> &future)
    {
        QDeadlineTimer deadline(120000);
        while (!future.isFinished() && !deadline.hasExpired())
            QThread::msleep(1);
        EXPECT_TRUE(future.isFinished()) << "the run waits for the GUI thread";
        serveUntilEnd(future);
    }

    QTemporaryDir directory;
    velorinComposer host;
};
} // namespace

TEST_F(Run, SpotSimulationDrawsOnePointAnHourOfThePeriod)
{
    const QDateTime start = velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0));
    MessageCapture capture(1);
    ASSERT_TRUE(host.read(spotSimulationDocument(start, 48, 60.0))) << capture.messages().join('\n').toStdString();
    randomStuff::set_seed(5);
    run();

    const velorinPlotCurves *curves = output<velorinPlotCurves>(node("spotCurves"), 0);
    ASSERT_TRUE(curves) << capture.messages().join('\n').toStdString();
    ASSERT_EQ(curves->size(), 1);
    const velorinPlotCurve *curve = curves->first();
    ASSERT_EQ(curve->dataSize(), 49u);
    // Seconds since the epoch of the period's start, hour by hour.
    const double first = double(velorinWallClock::dateTime(start.date(), start.time()).toSecsSinceEpoch());
    for (int i = 0; i < 49; ++i) {
        EXPECT_DOUBLE_EQ(curve->sampleX(i), first + 3600.0 * i) << i;
        EXPECT_TRUE(std::isfinite(curve->sampleY(i)) && curve->sampleY(i) > 0) << i;
    }
    EXPECT_EQ(curve->sampleY(0), 60.0);
    EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
}

// The policy loop runs at least once a time step, then while its stop
// criterion is not below the tolerance and fewer passes than the limit ran:
// a tolerance of 0 makes it run to the limit, a huge one stops it after one
// pass, a small one after the passes the solution needs.
TEST_F(Run, HJBWritesASlicePerTimeStepWithThePolicyPassesTheToleranceAsks)
{
    const struct
    {
        const char *tolerance;
        int limit;
        int fewest, most; // passes of the last time step
    } cases[] = {{"1e9", 10, 1, 1}, {"0", 3, 3, 3}, {"1e-8", 30, 2, 29}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tolerance);
        HJBSettings settings;
        settings.tolerance = c.tolerance;
        settings.policyIterations = c.limit;
        settings.valueFunctionFile = directory.filePath(QStringLiteral("value%1.vf").arg(c.limit));
        MessageCapture capture(256);
        ASSERT_TRUE(host.read(hjbDocument(settings))) << capture.messages().join('\n').toStdString();

        // The policy loop's final Iteration and StopCriterium, read after it.
        auto *policy = dynamic_cast<jnxComposerSceneNodeControl *>(node("WhileIteLowNumbOfPolicyIteration"));
        ASSERT_TRUE(policy);
        jnxComposerNodeComposite *body = policy->blocks().at(1)->composite();
        jnxComposerTransmitter *passes = policy->control()->exitPort(body, 0);
        jnxComposerTransmitter *criterion = policy->control()->exitPort(body, 1);
        ASSERT_TRUE(passes && criterion);
        // Both writers, before the time loop and in it, name the one file:
        // the run is given it, and puts it in place once it completes.
        const QList<velorinRunTarget> files = host.filesToWrite();
        ASSERT_EQ(files.size(), 1);
        ASSERT_EQ(files.first().landing(), settings.valueFunctionFile);
        ASSERT_TRUE(host.allowWrites(files));
        run();
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
        QStringList given, replaced;
        host.endWrites(true, &given, &replaced);
        EXPECT_EQ(replaced, given);

        const long long *steps = output<long long>(node("hjbTimeStepCalculation"), 1);
        ASSERT_TRUE(steps);
        EXPECT_GE(*steps, 1);
        EXPECT_LE(*steps, settings.maximumTimeSteps);

        // Header, the initial slice and one slice per time step, nothing more.
        velorinValueFunctionFile file;
        ASSERT_TRUE(file.readHeader(settings.valueFunctionFile));
        EXPECT_EQ(file.nx(), 11);
        EXPECT_EQ(file.ny(), 11);
        EXPECT_EQ(file.numberOfSlices(), *steps + 1);
        for (int k = 0; k < 11; ++k) {
            EXPECT_NEAR(file.xCoordinates().at(k), 0.2 * k, 1e-12);
            EXPECT_NEAR(file.yCoordinates().at(k), 10 + 3.0 * k, 1e-12);
        }
        jnxContainerVector<double> first, last;
        ASSERT_TRUE(file.readSlice(0, first));
        ASSERT_TRUE(file.readSlice(file.numberOfSlices() - 1, last));
        for (int i = 0; i < 121; ++i)
            ASSERT_TRUE(std::isfinite(first.at(i)) && std::isfinite(last.at(i))) << i;
        EXPECT_NE(first, last);

        const long long *ran = jnxComposerFromVariant<long long>(passes->variant());
        ASSERT_TRUE(ran) << passes->variant().typeName();
        EXPECT_GE(*ran, c.fewest);
        EXPECT_LE(*ran, c.most);
        const double *change = jnxComposerFromVariant<double>(criterion->variant());
        ASSERT_TRUE(change) << criterion->variant().typeName();
        if (*ran < c.limit)
            EXPECT_LT(*change, std::stod(c.tolerance));
        else
            EXPECT_GE(*change, std::stod(c.tolerance));
        host.clear();
    }
}

// A plot keeps the curves of a cleared composition; once the plot lets them
// go, the next clear deletes them.
TEST_F(Run, PlotKeepsTheCurvesOfAClearedCompositionUntilItDropsThem)
{
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("velorinPlotView", "keptPlot"));
    auto *plot = qobject_cast<velorinPlotView *>(view.get());
    ASSERT_TRUE(plot);
    const QString document = docWrap(docLeaf(0, "text", "string", {"3\n0 1\n1 2\n2 4\n"})
                                     + docLeaf(1, "curves", "velorinPlotCurves") + docLeaf(2, "name", "string", {"keptPlot"})
                                     + docLeaf(3, "plot", "velorinPlotView") + docEdge(0, 0, 1, 0) + docEdge(1, 0, 3, 4)
                                     + docEdge(2, 0, 3, 5));
    MessageCapture capture(1);
    ASSERT_TRUE(host.read(document)) << capture.messages().join('\n').toStdString();
    run();
    ASSERT_EQ(plot->plotCurveList().size(), 1) << capture.messages().join('\n').toStdString();
    QPointer<velorinPlotCurve> curve = plot->plotCurveList().first();

    host.clear();
    ASSERT_FALSE(curve.isNull());
    EXPECT_EQ(plot->plotCurveList().size(), 1);
    EXPECT_EQ(curve->dataSize(), 3);

    plot->clear();
    host.clear();
    EXPECT_TRUE(curve.isNull());
    jnxAbstractViewFactory::instance()->remove("keptPlot");
}

// Cancel as the window does it: a stop, then a wait for the end of the run
// while the GUI thread serves no event. Plot nodes waiting for the GUI thread
// then give up instead of holding the run, whatever moment the stop comes.
TEST_F(Run, PlotNodesLetACancelledRunEndWhileTheGuiThreadWaits)
{
    const QDateTime start = velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0));
    const struct
    {
        QString document, plot;
    } compositions[] = {{spotHistogramDocument(start, 48, 60.0), "spotHistogram"},
                        {spotSimulationDocument(start, 48, 60.0), "spotCurves"}};
    for (const auto &composition : compositions) {
        for (int after : {0, 2, 10, 50, 200}) {
            SCOPED_TRACE(composition.plot.toStdString() + " stopped after " + std::to_string(after) + " ms");
            ASSERT_TRUE(host.read(composition.document));
            QFuture<void> future = host.run();
            QThread::msleep(after);
            host.stop();
            ASSERT_NO_FATAL_FAILURE(endWithoutTheGuiThread(future));
            jnxComposerSceneNode *plot = node(composition.plot);
            ASSERT_TRUE(plot);
            EXPECT_FALSE(output<velorinPlotHistogram>(plot, 0) || output<velorinPlotCurves>(plot, 0))
                << "drawn while the GUI thread waited";
            host.clear();
        }
    }
}

// A surface node on a time step that its time condition lets pass undrawn
// (a Time below 0) has nothing to show: the run goes on without a turn of
// the GUI thread, as it does on most steps of an HJB run. With a time of 0
// the node is handed to the GUI thread, and the run ends once it is served.
TEST_F(Run, SurfaceNodeWithNothingToShowLetsTheRunGoOnWithoutTheGuiThread)
{
    const QString undrawn = docWrap(docLeaf(0, "time", "integer", {"-1"}) + docLeaf(1, "surface", "velorinPlot3DView")
                                    + docEdge(0, 0, 1, 10));
    MessageCapture capture(17);
    ASSERT_TRUE(host.read(undrawn)) << capture.messages().join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutTheGuiThread(host.run()));
    // It ran nothing on the GUI thread, where it would say it has no view.
    EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join('\n').toStdString();
    host.clear();

    // Time 0: handed over, it logs on the GUI thread that it has no view.
    const QString drawn = docWrap(docLeaf(0, "time", "integer", {"0"}) + docLeaf(1, "surface", "velorinPlot3DView")
                                  + docEdge(0, 0, 1, 10));
    ASSERT_TRUE(host.read(drawn));
    run();
    EXPECT_EQ(capture.messages().filter("no implementation specified in SurfacePlotView node").size(), 1)
        << capture.messages().join('\n').toStdString();
}
