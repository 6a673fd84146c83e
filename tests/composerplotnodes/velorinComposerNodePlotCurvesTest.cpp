#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"
#include "velorinBudgetFiller.h"

#include <jnxComposerMemoryBudget.h>
#include <velorinComposerNodePlotCurves.h>
#include <velorinPlotCurveSamples.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <limits>

namespace {

typedef QVector<QPointF> Points;

Points points(const velorinPlotCurve *curve)
{
    Points result;
    for (int i = 0; i < curve->dataSize(); ++i)
        result.append(QPointF(curve->sampleX(i), curve->sampleY(i)));
    return result;
}

class CurvesNodeTest : public ::testing::Test
{
protected:
    velorinPlotCurves *curves() { return output<velorinPlotCurves>(node); }

    velorinComposerNodePlotCurves node;
    Source<QString> file;
    Source<QVector<double> > x, y;
    Source<QVectorDoubleList> xList, yList;
    Source<QStringList> titles, colors;
    Source<double> xMaximum;
};

TEST_F(CurvesNodeTest, IdentityAndLabels)
{
    EXPECT_EQ(node.type(), "velorinPlotCurves");
    EXPECT_EQ(node.titleHint(), "Curves");
    EXPECT_EQ(node.outputLabelHint(0), "Curves");
    const QStringList labels = {"File", "Vector x", "Vector y", "Vector x list", "Vector y list", "Titles list",
                                "Colors list", "x minimum", "x maximum", "y minimum", "y maximum"};
    ASSERT_EQ(node.receivers().size(), labels.size());
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(node.inputLabelHint(i), labels.at(i));
}

TEST_F(CurvesNodeTest, SinglePairGivesOneBlueCurveWithAllPoints)
{
    x.value = {0, 1, 2};
    y.value = {5, -1, 3};
    link(node, 1, x);
    link(node, 2, y);
    node.run();
    ASSERT_TRUE(curves());
    ASSERT_EQ(curves()->size(), 1);
    const velorinPlotCurve *curve = curves()->first();
    EXPECT_EQ(curve->title(), "Curve1");
    EXPECT_EQ(curve->color(), QColor("#0000ff"));
    EXPECT_EQ(points(curve), (Points{{0, 5}, {1, -1}, {2, 3}}));
    EXPECT_EQ(curve->intervalAxisX(), QwtInterval(0, 2));
    EXPECT_EQ(curve->intervalAxisY(), QwtInterval(-1, 5));
}

// Pairing and padding: the first vector of the shorter side is used again.
TEST_F(CurvesNodeTest, PairingAndPadding)
{
    struct Case
    {
        QVectorDoubleList xs, ys;
        bool singleX;
        QList<double> firstX, firstY;
    };
    const QList<Case> cases = {
        {{{0, 1}}, {{1, 2}, {3, 4}, {5, 6}}, true, {0, 0, 0}, {1, 3, 5}},
        {{{0, 1}, {7, 8}}, {{1, 2}, {3, 4}, {5, 6}}, false, {0, 7, 0}, {1, 3, 5}},
        {{{0, 1}, {7, 8}, {9, 10}}, {{1, 2}}, false, {0, 7, 9}, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        velorinComposerNodePlotCurves curvesNode;
        Source<QVector<double> > single;
        Source<QVectorDoubleList> xs, ys;
        xs.value = c.xs;
        ys.value = c.ys;
        if (c.singleX) {
            single.value = c.xs.first();
            link(curvesNode, 1, single);
        } else {
            link(curvesNode, 3, xs);
        }
        link(curvesNode, 4, ys);
        curvesNode.run();
        velorinPlotCurves *list = output<velorinPlotCurves>(curvesNode);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), c.firstX.size());
        for (int k = 0; k < list->size(); ++k) {
            EXPECT_EQ(list->at(k)->sampleX(0), c.firstX.at(k)) << k;
            EXPECT_EQ(list->at(k)->sampleY(0), c.firstY.at(k)) << k;
            EXPECT_EQ(list->at(k)->title(), QString("Curve%1").arg(k + 1));
        }
    }
}

// Each failing input logs its message and emits nothing.
TEST(CurvesNodeFailures, MessagesAndNoOutput)
{
    struct Case
    {
        const char *name;
        QVector<double> x, y;
        bool linkY;
        QStringList titles;
        QString message;
    };
    const QList<Case> cases = {
        {"no y", {1}, {}, false, {}, "no vector y speficied in Curves node!"},
        {"sizes", {1, 2, 3, 4}, {1, 2, 3, 4, 5}, true, {},
         "size of vectors x and y are different in Curves node (size x = 4, size y = 5)!"},
        {"titles", {1}, {2}, true, {"a", "b"}, "Wrong number of titles in Curves node!"},
    };
    for (const Case &c : cases) {
        MessageCapture capture;
        velorinComposerNodePlotCurves node;
        Source<QVector<double> > x(c.x), y(c.y);
        Source<QStringList> titles(c.titles);
        link(node, 1, x);
        if (c.linkY)
            link(node, 2, y);
        if (!c.titles.isEmpty())
            link(node, 5, titles);
        node.run();
        EXPECT_EQ(output<velorinPlotCurves>(node), nullptr) << c.name;
        EXPECT_TRUE(capture.messages().join('\n').contains(c.message)) << c.name << ": "
                                                                        << capture.messages().join('|').toStdString();
    }
    MessageCapture capture;
    velorinComposerNodePlotCurves node;
    node.run();
    EXPECT_TRUE(capture.messages().join('\n').contains("no vector x speficied in Curves node!"));
}

// An empty curve (a plant that never produced) is a result: kept, with no
// points, beside the others, whose bounds alone make the intervals.
TEST_F(CurvesNodeTest, EmptyCurveIsKept)
{
    xList.value = {{0, 1}, {}, {2, 3}};
    yList.value = {{5, 6}, {}, {7, 8}};
    link(node, 3, xList);
    link(node, 4, yList);
    node.run();
    ASSERT_TRUE(curves());
    ASSERT_EQ(curves()->size(), 3);
    EXPECT_EQ(points(curves()->at(0)), (Points{{0, 5}, {1, 6}}));
    EXPECT_EQ(curves()->at(1)->dataSize(), 0);
    EXPECT_EQ(points(curves()->at(2)), (Points{{2, 7}, {3, 8}}));
    EXPECT_EQ(curves()->at(2)->intervalAxisY(), QwtInterval(7, 8));

    velorinComposerNodePlotCurves alone;
    Source<QVector<double> > none;
    link(alone, 1, none);
    link(alone, 2, none);
    alone.run();
    velorinPlotCurves *list = output<velorinPlotCurves>(alone);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first()->dataSize(), 0);
}

TEST_F(CurvesNodeTest, BoundsFromPortsAndNonFinitePoints)
{
    const double inf = std::numeric_limits<double>::infinity();
    x.value = {0, 1, 2, 3};
    y.value = {1, inf, 4, 9};
    xMaximum.value = 2.5;
    link(node, 1, x);
    link(node, 2, y);
    link(node, 8, xMaximum);
    node.run();
    ASSERT_TRUE(curves());
    const velorinPlotCurve *curve = curves()->first();
    EXPECT_EQ(points(curve), (Points{{0, 1}, {2, 4}}));
    EXPECT_EQ(curve->intervalAxisX(), QwtInterval(0, 2));
    EXPECT_EQ(curve->intervalAxisY(), QwtInterval(1, 4));

    // All points outside: no points, interval [x minimum, x maximum] by [0, 0].
    Source<double> xMinimum(10.0), xMax(20.0);
    unlink(node, 8, xMaximum.emitter);
    link(node, 7, xMinimum);
    link(node, 8, xMax);
    node.run();
    curve = curves()->first();
    EXPECT_EQ(curve->dataSize(), 0);
    EXPECT_EQ(curve->intervalAxisX(), QwtInterval(10, 20));
    EXPECT_EQ(curve->intervalAxisY(), QwtInterval(0, 0));
}

TEST_F(CurvesNodeTest, TitlesColorsAndPanelCycle)
{
    xList.value = {{0, 1}};
    yList.value = {{0, 1}, {2, 3}};
    titles.value = QStringList{"\"A\"", "B"};
    colors.value = QStringList{"#ff0000", "#00ff00"};
    link(node, 3, xList);
    link(node, 4, yList);
    link(node, 5, titles);
    link(node, 6, colors);
    node.run();
    ASSERT_TRUE(curves());
    EXPECT_EQ(curves()->at(0)->title(), "A");
    EXPECT_EQ(curves()->at(1)->title(), "B");
    EXPECT_EQ(curves()->at(0)->color(), QColor("#ff0000"));
    EXPECT_EQ(curves()->at(1)->color(), QColor("#00ff00"));

    velorinComposerNodePlotCurves sixteen;
    Source<QVectorDoubleList> ys;
    for (int k = 0; k < 16; ++k)
        ys.value.append({double(k)});
    Source<QVector<double> > single(QVector<double>{0.0});
    link(sixteen, 1, single);
    link(sixteen, 4, ys);
    sixteen.run();
    velorinPlotCurves *list = output<velorinPlotCurves>(sixteen);
    ASSERT_EQ(list->size(), 16);
    EXPECT_EQ(list->at(14)->color(), QColor("#000000"));
    EXPECT_EQ(list->at(15)->color(), QColor("#0000ff"));
}

TEST_F(CurvesNodeTest, RerunKeepsObjectsAndDeletesSurplus)
{
    x.value = {0, 1};
    yList.value = {{1, 2}, {3, 4}, {5, 6}};
    link(node, 1, x);
    link(node, 4, yList);
    node.run();
    node.run();
    ASSERT_EQ(curves()->size(), 3);
    const velorinPlotCurves first = *curves();
    QPointer<velorinPlotCurve> third(first.at(2));
    yList.value.removeLast();
    node.run();
    ASSERT_EQ(curves()->size(), 2);
    EXPECT_EQ(curves()->at(0), first.at(0));
    EXPECT_EQ(curves()->at(1), first.at(1));
    EXPECT_TRUE(third.isNull());
}

TEST_F(CurvesNodeTest, AStopRequestLeavesTheCurvesAsTheyWere)
{
    x.value = {0, 1};
    y.value = {1, 2};
    link(node, 1, x);
    link(node, 2, y);
    node.run();
    ASSERT_TRUE(curves());
    const velorinPlotCurve *curve = curves()->first();
    y.value = {3, 4};
    node.requestStop();
    node.run();
    EXPECT_EQ(points(curve), (Points{{0, 1}, {1, 2}}));
    node.clearStopRequest();
    node.run();
    EXPECT_EQ(points(curve), (Points{{0, 3}, {1, 4}}));
}

// The curves text data: file form and inline form, with malformed texts refused.
TEST(CurvesTextData, FileAndInlineForms)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    struct Case
    {
        const char *name;
        QString text;
        bool ok;
        QList<Points> curves;
    };
    const QList<Case> cases = {
        {"one block", write("a.txt", "x y1 y2\n0 1 10\n1 2 20\n\n"), true,
         {{{0, 1}, {1, 2}}, {{0, 10}, {1, 20}}}},
        {"two blocks", write("b.txt", "x y1 y2\n0 1 10\n1 2 20\n\nx y\n5 7\n"), true,
         {{{0, 1}, {1, 2}}, {{0, 10}, {1, 20}}, {{5, 7}}}},
        {"two empty lines", write("c.txt", "x y\n0 1\n\n\n"), false, {}},
        {"short later line", write("d.txt", "x y1 y2\n0 1 10\n1 2\n"), false, {}},
        {"inline", "2\n0.000000000000 1\n0.500000000000 2.5\n", true, {{{0, 1}, {0.5, 2.5}}}},
        {"inline two", "1\n1 2\n2\n3 4\n5 6\n", true, {{{1, 2}}, {{3, 4}, {5, 6}}}},
        {"inline empty", "0\n", true, {{}}},
        {"inline empty between", "1\n1 2\n0\n1\n3 4\n", true, {{{1, 2}}, {}, {{3, 4}}}},
        {"one line", "no-such-file-anywhere", false, {}},
        {"count too large", "3\n1 2\n", false, {}},
        {"point without y", "1\n1\n", false, {}},
    };
    for (const Case &c : cases) {
        MessageCapture capture;
        velorinComposerNodePlotCurves node;
        Source<QString> file(c.text);
        link(node, 0, file);
        node.run();
        velorinPlotCurves *list = output<velorinPlotCurves>(node);
        ASSERT_EQ(list != nullptr, c.ok) << c.name;
        if (!list)
            continue;
        ASSERT_EQ(list->size(), c.curves.size()) << c.name;
        for (int k = 0; k < list->size(); ++k)
            EXPECT_EQ(points(list->at(k)), c.curves.at(k)) << c.name << " curve " << k;
    }
}

// What the node builds from its inputs, the curves' samples and the vectors
// it reads from curves text, is reserved in the run's budget while the node
// lives; beyond the budget the node fails, says so and emits nothing.
TEST(CurvesNodeBudget, SamplesAndVectorsReadAreReserved)
{
    const int count = 100000;
    const qint64 before = jnxComposerMemoryBudget::held();
    {
        velorinComposerNodePlotCurves node;
        Source<QVector<double> > x(QVector<double>(count, 1.0)), y(QVector<double>(count, 2.0));
        link(node, 1, x);
        link(node, 2, y);
        node.run();
        ASSERT_TRUE(output<velorinPlotCurves>(node));
        EXPECT_GE(jnxComposerMemoryBudget::held() - before, qint64(count) * qint64(sizeof(QPointF)));
        EXPECT_EQ(jnxComposerMemoryBudget::held() - before, velorinPlotCurveSamples::bytes(count));
    }
    EXPECT_EQ(jnxComposerMemoryBudget::held(), before);

    QString text = QString::number(count) + QLatin1Char('\n');
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 2\n").arg(i);
    struct Case
    {
        const char *name;
        bool inline_;
        const char *message;
    };
    const Case cases[] = {
        {"vectors", false, "The samples of Curves node would need"},
        {"curves text", true, "The vectors read of Curves node would need"},
    };
    for (const Case &c : cases) {
        const velorinBudgetFiller filler(count * qint64(sizeof(double)));
        ASSERT_TRUE(filler.reserved());
        MessageCapture capture;
        velorinComposerNodePlotCurves node;
        Source<QVector<double> > x(QVector<double>(count, 1.0)), y(QVector<double>(count, 2.0));
        Source<QString> file(text);
        if (c.inline_) {
            link(node, 0, file);
        } else {
            link(node, 1, x);
            link(node, 2, y);
        }
        node.run();
        EXPECT_EQ(output<velorinPlotCurves>(node), nullptr) << c.name;
        EXPECT_TRUE(capture.messages().join('\n').contains(c.message))
            << c.name << ": " << capture.messages().join('|').toStdString();
    }
}

} // namespace
