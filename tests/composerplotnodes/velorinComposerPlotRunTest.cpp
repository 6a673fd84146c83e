#include "MessageCapture.h"

#include <velorinComposerNodePlot3DView.h>
#include <velorinComposerNodePlotCurves.h>
#include <velorinComposerNodePlotView.h>

#include <jnxAbstractViewFactory.h>
#include <jnxContainerVector.h>
#include <jnxComposerEvaluator.h>
#include <jnxComposerFactory.h>
#include <jnxComposerGraph.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <velorinPlot3DView.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <QtConcurrent>

#include <qwt_plot.h>
#include <qwt_plot_item.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The plot node kinds on top of the framework's own.
class PlotFactory : public jnxComposerFactory
{
public:
    jnxComposerNode *create(const QString &type) const override
    {
        if (type == QLatin1String("velorinPlotCurves"))
            return new velorinComposerNodePlotCurves;
        if (type == QLatin1String("velorinPlotView"))
            return new velorinComposerNodePlotView;
        if (type == QLatin1String("velorinPlot3DView"))
            return new velorinComposerNodePlot3DView;
        return jnxComposerFactory::create(type);
    }
};

QString leaf(unsigned id, const QString &type, const QString &value = QString())
{
    QString text = QStringLiteral("<node x=\"0\" y=\"0\" type=\"%1\" title=\"n%2\" id=\"%2\">").arg(type).arg(id);
    if (!value.isNull())
        text += QStringLiteral("<value>%1</value>").arg(value);
    return text + QStringLiteral("</node>");
}

QString edge(unsigned source, int sourcePort, unsigned destination, int destinationPort)
{
    return QStringLiteral("<edge> <source node=\"%1\" type=\"output\" id=\"%2\"/> <destination node=\"%3\" "
                          "type=\"input\" id=\"%4\"/> </edge>")
        .arg(source).arg(sourcePort).arg(destination).arg(destinationPort);
}

void write(const QString &fileName, const QString &content)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QTextStream(&file) << content;
}

QVector<double> values(const jnxContainerVector<double> *v)
{
    QVector<double> result;
    for (long long i = 0; v && i < v->count(); ++i)
        result.append(v->at(i));
    return result;
}

QVector<double> samplesY(const velorinPlotCurve *curve)
{
    QVector<double> result;
    for (int i = 0; i < curve->dataSize(); ++i)
        result.append(curve->sampleY(i));
    return result;
}

// A composer host as the composer tab uses it: a document of a curves file
// feeding the tab's plot and three value files feeding its surface, both
// views found by name, evaluated on a worker thread while this thread spins
// its event loop; clear() hands the nodes owning what the views draw (the
// curves and the surface's copied data) over to the host, which deletes them
// once the views show newer data. Every curve shown is
// tracked until destroyed.
class ComposerPlotRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        velorinPlotView::registered();
        velorinPlot3DView::registered();
        jnxAbstractViewFactory *views = jnxAbstractViewFactory::instance();
        plot.reset(static_cast<velorinPlotView *>(views->create("velorinPlotView", "plotRunPlot")));
        surface.reset(static_cast<velorinPlot3DView *>(views->create("velorinPlot3DView", "plotRunSurface")));
        ASSERT_TRUE(plot && surface);
        plot->widget()->resize(400, 300);
        plot->widget()->show();
        surface->widget()->resize(400, 300);
        surface->widget()->show();

        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        evaluator.setGraph(&graph);
        scene.setRetentionHook([this](jnxComposerNode *node) {
            if (!dynamic_cast<velorinComposerNodePlotCurves *>(node)
                && !dynamic_cast<velorinComposerNodePlot3DView *>(node))
                return false;
            retained << node;
            return true;
        });
    }

    void TearDown() override
    {
        scene.clear();
        release();
        EXPECT_TRUE(live.isEmpty()) << live.size() << " curves left alive";
        jnxAbstractViewFactory::instance()->remove("plotRunPlot");
        jnxAbstractViewFactory::instance()->remove("plotRunSurface");
    }

    QString path(const QString &name) const { return QDir(directory.path()).filePath(name); }

    // Writes the data files (curves y = a x and y = b x on x = 0, 1, 2; a
    // 3 x 2 surface z = c x) and reads the composition.
    void load(double a, double b, double c)
    {
        write(path("curves.txt"), QStringLiteral("x a b\n0 0 0\n1 %1 %2\n2 %3 %4\n").arg(a).arg(b).arg(2 * a).arg(2 * b));
        write(path("x.txt"), "3\n0\n1\n2\n");
        write(path("y.txt"), "2\n0\n10\n");
        write(path("z.txt"), QStringLiteral("6\n0\n%1\n%2\n0\n%1\n%2\n").arg(c).arg(2 * c));
        const QString document = leaf(1, "string", path("curves.txt")) + leaf(2, "velorinPlotCurves")
            + leaf(3, "string", "plotRunPlot") + leaf(4, "string", "Run") + leaf(5, "velorinPlotView")
            + leaf(6, "string", path("x.txt")) + leaf(7, "string", path("y.txt")) + leaf(8, "string", path("z.txt"))
            + leaf(9, "array_scalar_reader") + leaf(10, "array_scalar_reader") + leaf(11, "array_scalar_reader")
            + leaf(12, "string", "plotRunSurface") + leaf(13, "velorinPlot3DView")
            + edge(1, 0, 2, 0) + edge(2, 0, 5, 4) + edge(3, 0, 5, 5) + edge(4, 0, 5, 0)
            + edge(6, 0, 9, 0) + edge(7, 0, 10, 0) + edge(8, 0, 11, 0)
            + edge(9, 0, 13, 2) + edge(10, 0, 13, 3) + edge(11, 0, 13, 4) + edge(12, 0, 13, 11);
        ASSERT_TRUE(reader.readString(QStringLiteral("<!DOCTYPE jnx><jnx>") + document + QStringLiteral("</jnx>")));
    }

    // Evaluates on a worker thread; this thread handles the view runs meanwhile.
    void run()
    {
        MessageCapture capture;
        QFuture<bool> future = QtConcurrent::run([this] { return evaluator.run(); });
        QDeadlineTimer deadline(120000);
        while (!future.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!future.isFinished()) {
            ADD_FAILURE() << "the evaluation did not end";
            evaluator.stop();
            future.waitForFinished();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(future.result());
        EXPECT_EQ(capture.messages(), QStringList());
        track();
    }

    // Every curve the plot shows is counted until it is destroyed.
    void track()
    {
        for (velorinPlotCurve *curve : plot->plotCurveList()) {
            if (live.contains(curve))
                continue;
            live.insert(curve);
            QObject::connect(curve, &QObject::destroyed, [this, curve] { live.remove(curve); });
        }
    }

    // Deletes the nodes the host took over on clear().
    void release()
    {
        qDeleteAll(retained);
        retained.clear();
    }

    // The curves shown, each attached to the plot widget, as their y samples.
    QList<QVector<double> > shown() const
    {
        QList<QVector<double> > result;
        for (velorinPlotCurve *curve : plot->plotCurveList()) {
            EXPECT_TRUE(live.contains(curve));
            EXPECT_EQ(static_cast<QWidget *>(curve->plotItem()->plot()), plot->widget());
            result << samplesY(curve);
        }
        return result;
    }

    void expectDrawn(const QString &name)
    {
        QCoreApplication::processEvents();
        const QImage image = plot->widget()->grab().toImage();
        image.save(QStringLiteral("%1/%2.png").arg(QCoreApplication::applicationDirPath(), name));
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; ++y)
            for (int x = 0; x < image.width() && !varied; ++x)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name.toStdString() << " is blank";
        // What is drawn is what a fresh replot draws: no item left over.
        static_cast<QwtPlot *>(plot->widget())->replot();
        EXPECT_EQ(plot->widget()->grab().toImage(), image) << name.toStdString() << " is stale";
    }

    QTemporaryDir directory;
    std::unique_ptr<velorinPlotView> plot;
    std::unique_ptr<velorinPlot3DView> surface;
    PlotFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerEvaluator evaluator;
    QList<jnxComposerNode *> retained;
    QSet<velorinPlotCurve *> live;
};

TEST_F(ComposerPlotRun, CurvesOutliveTheClearedHostAndTheNextRunReplacesThem)
{
    load(1, 2, 1);
    run();
    const QList<QVector<double> > first = {{0, 1, 2}, {0, 2, 4}};
    EXPECT_EQ(shown(), first);
    EXPECT_EQ(plot->title(), "Run");
    EXPECT_EQ(values(surface->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(values(surface->dataX()), (QVector<double>{0, 1, 2}));
    expectDrawn("plotRunFirst");

    // Cleared host: the curves and surface nodes are handed over, the plot
    // keeps drawing their curves and the surface their copy of the data.
    scene.clear();
    EXPECT_EQ(retained.size(), 2);
    EXPECT_EQ(shown(), first);
    EXPECT_EQ(values(surface->dataZ()), (QVector<double>{0, 1, 2, 0, 1, 2}));
    expectDrawn("plotRunCleared");
    QList<QPointer<velorinPlotCurve> > old;
    for (velorinPlotCurve *curve : plot->plotCurveList())
        old << curve;

    // The second run adds its own curves beside them (the plot is named, so
    // not cleared by the node); once the host deletes the nodes of the first
    // run, their curves are gone and the plot shows only the new ones.
    load(3, 5, 4);
    run();
    EXPECT_EQ(plot->plotCurveList().size(), 4);
    EXPECT_EQ(live.size(), 4);
    EXPECT_EQ(values(surface->dataZ()), (QVector<double>{0, 4, 8, 0, 4, 8}));
    scene.clear();
    ASSERT_EQ(retained.size(), 4);
    delete retained.takeFirst();
    delete retained.takeFirst();
    EXPECT_EQ(values(surface->dataZ()), (QVector<double>{0, 4, 8, 0, 4, 8}));
    for (const QPointer<velorinPlotCurve> &curve : old)
        EXPECT_TRUE(curve.isNull());
    const QList<QVector<double> > second = {{0, 3, 6}, {0, 5, 10}};
    EXPECT_EQ(shown(), second);
    EXPECT_EQ(live.size(), 2);
    expectDrawn("plotRunSecond");
}

} // namespace
