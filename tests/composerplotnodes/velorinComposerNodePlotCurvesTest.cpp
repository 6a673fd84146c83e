#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"
#include "velorinBudgetFiller.h"

#include <jnxComposerMemoryBudget.h>
#include <jnxComposerNodeFile.h>
#include <velorinComposerNodePlotCurves.h>
#include <velorinComposerNodePlotSupport.h>
#include <velorinPlotCurveSamples.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <iostream>
#include <limits>
#include <numeric>

namespace {

typedef QVector<QPointF> Points;

Points points(const velorinPlotCurve *curve)
{
    Points result;
    for (int i = 0; i < curve->dataSize(); ++i)
        result.append(QPointF(curve->sampleX(i), curve->sampleY(i)));
    return result;
}

// A Curves node run once on a text: a file name or curves written inline,
// given as a string or, when ASCII, as the content a file node keeps as its
// bytes (as a document read gives it).
struct CurvesOfText
{
    enum Given { AsString, AsFileContent };

    explicit CurvesOfText(const QString &text, Given given = AsString) : file(text)
    {
        if (given == AsFileContent) {
            fileNode.setContent(text.toLatin1());
            link(node, 0, fileNode, 0);
            fileNode.run();
        } else {
            link(node, 0, file);
        }
        node.run();
    }
    velorinPlotCurves *curves() { return output<velorinPlotCurves>(node); }

    velorinComposerNodePlotCurves node;
    Source<QString> file;
    jnxComposerNodeFile fileNode;
};

class CurvesNodeTest : public ::testing::Test
{
protected:
    velorinPlotCurves *curves() { return output<velorinPlotCurves>(node); }

    // Links x and y, runs once and returns the curve drawn: (0, 1), (1, 2).
    const velorinPlotCurve *firstCurveDrawn()
    {
        x.value = {0, 1};
        y.value = {1, 2};
        link(node, 1, x);
        link(node, 2, y);
        node.run();
        return curves() ? curves()->first() : nullptr;
    }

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
    const velorinPlotCurve *curve = firstCurveDrawn();
    ASSERT_TRUE(curve);
    y.value = {3, 4};
    node.requestStop();
    node.run();
    EXPECT_EQ(points(curve), (Points{{0, 1}, {1, 2}}));
    node.clearStopRequest();
    node.run();
    EXPECT_EQ(points(curve), (Points{{0, 3}, {1, 4}}));
}

// A stop asked for from another thread while a long curve is planned ends
// the run, the curve as it was: none is drawn before the GUI thread turns to
// its events, which it does only once the stop is asked for.
TEST_F(CurvesNodeTest, AStopFromAnotherThreadEndsTheRunOfALongCurve)
{
    const velorinPlotCurve *curve = firstCurveDrawn();
    ASSERT_TRUE(curve);
    x.value.resize(1 << 22);
    std::iota(x.value.begin(), x.value.end(), 0.0);
    y.value = x.value;
    std::future<void> run = std::async(std::launch::async, [this] { node.run(); });
    node.requestStop();
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(points(curve), (Points{{0, 1}, {1, 2}}));
    node.clearStopRequest();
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
        CurvesOfText read(c.text);
        velorinPlotCurves *list = read.curves();
        ASSERT_EQ(list != nullptr, c.ok) << c.name;
        if (!list)
            continue;
        ASSERT_EQ(list->size(), c.curves.size()) << c.name;
        for (int k = 0; k < list->size(); ++k)
            EXPECT_EQ(points(list->at(k)), c.curves.at(k)) << c.name << " curve " << k;
    }
}

// Samples of a long curves text outside the bounds of the ports, or not
// finite, are left out wherever they stand, those kept in their order; the
// curve's intervals are those of the samples kept (a short curve follows,
// all of it kept). Runs of the node one after the other, each on a text of
// its own.
TEST(CurvesTextData, LongCurvesKeepTheSamplesWithinTheBounds)
{
    struct Case
    {
        const char *name;
        bool notFinite;
        bool bounded;
    };
    const QList<Case> cases = {
        {"all finite", false, false},
        {"some not finite", true, false},
        {"bounded by the ports", true, true},
        {"all finite again", false, false},
    };
    const int count = 3 * (1 << 14) + 123;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double yLow = -0.5, xHigh = count - 999.5;
    velorinComposerNodePlotCurves node;
    Source<QString> file;
    Source<double> yMinimum(yLow), xMaximum(xHigh);
    link(node, 0, file);
    for (int run = 0; run < cases.size(); ++run) {
        const Case &c = cases.at(run);
        if (c.bounded) {
            link(node, 8, xMaximum);
            link(node, 9, yMinimum);
        } else if (run > 0 && cases.at(run - 1).bounded) {
            unlink(node, 8, xMaximum.emitter);
            unlink(node, 9, yMinimum.emitter);
        }
        file.value = QString::number(count) + "\n";
        Points expected;
        for (int j = 0; j < count; ++j) {
            // Not finite at some, below yLow at others, else in (0, 9).
            double y = double((j + run) % 9) + 0.25;
            if (c.notFinite && j % 13 == 5)
                y = j % 2 ? inf : nan;
            else if (j % 17 == run)
                y = -1.0 - j % 3;
            file.value += QString::number(j) + ' ' + QString::number(y) + '\n';
            if (std::isfinite(y) && (!c.bounded || (y >= yLow && j <= xHigh)))
                expected.append(QPointF(j, y));
        }
        file.value += "3\n-5 101\n-4 100\n-3 102\n";
        node.run();
        const velorinPlotCurves *curves = output<velorinPlotCurves>(node);
        ASSERT_TRUE(curves) << c.name;
        ASSERT_EQ(curves->size(), 2) << c.name;
        const velorinPlotCurve *curve = curves->first();
        ASSERT_EQ(points(curve), expected) << c.name;
        EXPECT_EQ(curve->intervalAxisX(), QwtInterval(expected.first().x(), expected.last().x())) << c.name;
        EXPECT_EQ(curve->intervalAxisY(), QwtInterval(c.bounded ? 0.25 : -3.0, 8.25)) << c.name;
        const velorinPlotCurve *shortCurve = curves->last();
        EXPECT_EQ(points(shortCurve), (Points{{-5, 101}, {-4, 100}, {-3, 102}})) << c.name;
        EXPECT_EQ(shortCurve->intervalAxisX(), QwtInterval(-5, -3)) << c.name;
        EXPECT_EQ(shortCurve->intervalAxisY(), QwtInterval(100, 102)) << c.name;
    }
}

// Curves text beside given vectors: its x and y pair with them as given
// vectors of their own would, the shorter side padded by its first.
TEST(CurvesTextData, TextBesideGivenVectorsPairsAsVectors)
{
    velorinComposerNodePlotCurves node;
    Source<QString> file(QStringLiteral("2\n0 1\n1 2\n2\n5 6\n7 8\n"));
    Source<QVector<double> > y(QVector<double>{30, 40});
    link(node, 0, file);
    link(node, 2, y);
    node.run();
    const velorinPlotCurves *curves = output<velorinPlotCurves>(node);
    ASSERT_TRUE(curves);
    // x: the text's two, then its first again; y: the given one, then the text's two.
    ASSERT_EQ(curves->size(), 3);
    EXPECT_EQ(points(curves->at(0)), (Points{{0, 30}, {1, 40}}));
    EXPECT_EQ(points(curves->at(1)), (Points{{5, 1}, {7, 2}}));
    EXPECT_EQ(points(curves->at(2)), (Points{{0, 6}, {1, 8}}));
}

// What the node builds from its inputs, the curves' samples and the vectors
// it reads from curves text, is reserved in the run's budget while the node
// lives, once: the points of a curves text are the samples' own storage.
// Beyond the budget the node fails, says so and emits nothing.
TEST(CurvesNodeBudget, SamplesAndVectorsReadAreReserved)
{
    const int count = 100000;
    QString text = QString::number(count) + QLatin1Char('\n');
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 2\n").arg(i);
    const qint64 before = jnxComposerMemoryBudget::held();
    for (const bool inline_ : {false, true}) {
        {
            velorinComposerNodePlotCurves node;
            Source<QVector<double> > x(QVector<double>(count, 1.0)), y(QVector<double>(count, 2.0));
            Source<QString> file(text);
            if (inline_) {
                link(node, 0, file);
            } else {
                link(node, 1, x);
                link(node, 2, y);
            }
            node.run();
            ASSERT_TRUE(output<velorinPlotCurves>(node)) << inline_;
            EXPECT_GE(jnxComposerMemoryBudget::held() - before, qint64(count) * qint64(sizeof(QPointF))) << inline_;
            EXPECT_EQ(jnxComposerMemoryBudget::held() - before, velorinPlotCurveSamples::bytes(count)) << inline_;
        }
        EXPECT_EQ(jnxComposerMemoryBudget::held(), before) << inline_;
    }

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

// The bits of a value: -0 and 0 differ, a NaN equals the same NaN.
quint64 bits(double value)
{
    quint64 b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// A number as curves texts may hold it, in one of many forms: fixed and
// shortest and exponent notation of any precision, signed, with leading
// zeros, without a digit before or after the point, upper-case exponent,
// subnormal and huge values, and now and then a word toDouble may take.
QString numberForm(QRandomGenerator &random)
{
    static const char *const words[] = {"inf", "-inf", "+inf", "nan", "INF", "NaN", "0", "-0", "+0"};
    const int kind = random.bounded(12);
    if (kind == 0)
        return QString::fromLatin1(words[random.bounded(int(sizeof words / sizeof *words))]);
    double value = 0.0;
    if (kind == 1) {
        const quint64 raw = random.generate64();
        std::memcpy(&value, &raw, sizeof value);
        if (!std::isfinite(value))
            value = 1.0;
    } else {
        value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-12, 13));
    }
    QString text;
    switch (random.bounded(5)) {
    case 0: text = QString::number(value, 'f', 12); break;
    case 1: text = QString::number(value, 'g', 6); break;
    case 2: text = QString::number(value, 'g', random.bounded(1, 18)); break;
    case 3: text = QString::number(value, 'e', random.bounded(0, 21)); break;
    default: text = QString::number(value, 'g', QLocale::FloatingPointShortest); break;
    }
    const int sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    switch (random.bounded(6)) {
    case 0:
        if (sign == 0)
            text.prepend(QLatin1Char('+'));
        break;
    case 1: text.insert(sign, QStringLiteral("00")); break;
    case 2:
        if (text.midRef(sign, 2) == QLatin1String("0."))
            text.remove(sign, 1);
        break;
    case 3: text.replace(QLatin1Char('e'), QLatin1Char('E')); break;
    default: break;
    }
    return text;
}

// QString::toDouble and the curves' conversion agree on every text: which
// they accept and, to the bit, the value they give, whether they accept it or
// not. Edge forms, then numbers in many forms, then short texts of the
// characters numbers are made of.
TEST(CurvesTextNumbers, ConvertAsQStringToDouble)
{
    const QStringList edges = {
        "", " ", "0", "-0", "+0", "00", "0.", ".0", ".", "-.", "+.", "-.5", "+.5", ".5", "5.", "-5.", "1e5", "1E5",
        "1e+5", "1e-5", "1e", "1e+", "1e-", "e5", ".e5", "1.e5", "1.5e5", "+-1", "-+1", "--1", "++1", "1-", "1+",
        " 1", "1 ", "\t1", "1\t", "1\r", "\n1", "1\n", QString::fromUtf8("\u00a01"), QString::fromUtf8("1\u00a0"),
        QString::fromUtf8("\u22121"), QString::fromUtf8("\uff11"), QString::fromUtf8("\u0663"), QString::fromUtf8("\u0131"),
        QString::fromUtf8("1\u0130"), "1,5", "1,000",
        "1.000,5", "0x10", "1e400", "-1e400", "1e-400", "-1e-400", "0e400", "0e-400", "0.0e-999999", "0e99999999999",
        "1e99999999999", "1e-99999999999", "1e-324", "5e-324", "4.9e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "2.2250738585072011e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "9007199254740993", "9007199254740993.0000000000000001",
        "0.1", "0.30000000000000004", "123456789012345678901234567890", "0.000000000000000000000000000000000000000001",
        "1234567890123456789012345678901234567890", "12345678901234567890123456789012345678901",
        "inf", "+inf", "-inf", "INF", "Inf", "infinity", "nan", "NaN", "-nan", "+nan", "nan(1)", "1e5x", "x",
        "1..2", "1.2.3", "1e5.5", "1e5e5", "007", "-007.50", "1_000", "1 2", "0.000000000000", "50.000000000000",
    };
    int differences = 0;
    auto check = [&differences](const QString &text) {
        bool expectedOk = false, ok = false;
        const double expected = text.toDouble(&expectedOk);
        const double value = velorinComposerNodePlotSupport::toDouble(QStringRef(&text), &ok);
        if (ok != expectedOk || bits(value) != bits(expected)) {
            if (++differences <= 20)
                ADD_FAILURE() << "\"" << text.toStdString() << "\": " << value << (ok ? " accepted" : " refused")
                              << ", toDouble " << expected << (expectedOk ? " accepted" : " refused");
        }
    };
    for (const QString &text : edges)
        check(text);
    // Inside a longer text too: the reference starts elsewhere than its string.
    const QString line = QStringLiteral("  -12.5e-3  7 ");
    bool ok = false;
    EXPECT_EQ(bits(velorinComposerNodePlotSupport::toDouble(line.midRef(2, 8), &ok)), bits(-12.5e-3));
    EXPECT_TRUE(ok);

    const quint32 seed = QRandomGenerator::global()->generate();
    std::cout << "seed " << seed << std::endl;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    for (int i = 0; i < 200000; ++i)
        check(numberForm(random));
    // Long digit strings with exponents about the ends of the range: rounding.
    for (int i = 0; i < 100000; ++i) {
        QString digits;
        for (int n = random.bounded(1, 26); n > 0; --n)
            digits += QLatin1Char(char('0' + random.bounded(10)));
        if (random.bounded(2))
            digits.insert(random.bounded(digits.size() + 1), QLatin1Char('.'));
        check(digits + QStringLiteral("e%1").arg(random.bounded(-345, 330)));
    }
    const char alphabet[] = "0123456789+-.eE \t,xinaf";
    for (int i = 0; i < 200000; ++i) {
        QString text;
        for (int n = random.bounded(1, 9); n > 0; --n)
            text += QLatin1Char(alphabet[random.bounded(int(sizeof alphabet) - 1)]);
        check(text);
    }
    EXPECT_EQ(differences, 0);
}

// A sample line of a curves text: fields numbers in the forms above between
// runs of blanks, now and then more fields after them (when extra) or a
// carriage return at its end.
QString sampleLine(QRandomGenerator &random, int fields, bool extra)
{
    auto blanks = [&random](int least) { return QString(random.bounded(least, least + 3), QLatin1Char(' ')); };
    QString line = blanks(0);
    for (int f = 0; f < fields; ++f)
        line += numberForm(random) + blanks(1);
    for (int more = extra && random.bounded(3) == 0 ? random.bounded(1, 3) : 0; more > 0; --more)
        line += numberForm(random) + blanks(1);
    if (random.bounded(8) == 0)
        line += QLatin1Char('\r');
    return line;
}

// The points of a curve as the node drew them from curves text: its samples
// with a value that is not finite left out.
Points finitePoints(const QVector<double> &x, const QVector<double> &y)
{
    Points result;
    for (int i = 0; i < x.size(); ++i)
        if (std::isfinite(x.at(i)) && std::isfinite(y.at(i)))
            result.append(QPointF(x.at(i), y.at(i)));
    return result;
}

void expectSameBits(const velorinPlotCurve *curve, const Points &expected, int k)
{
    ASSERT_EQ(curve->dataSize(), expected.size()) << "curve " << k;
    for (int i = 0; i < expected.size(); ++i)
        if (bits(curve->sampleX(i)) != bits(expected.at(i).x()) || bits(curve->sampleY(i)) != bits(expected.at(i).y())) {
            ADD_FAILURE() << "curve " << k << " sample " << i << ": " << curve->sampleX(i) << " " << curve->sampleY(i)
                          << " instead of " << expected.at(i).x() << " " << expected.at(i).y();
            return;
        }
    if (expected.isEmpty())
        return;
    // Its intervals are the extremes of its samples.
    const auto byX = std::minmax_element(expected.begin(), expected.end(),
                                         [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const auto byY = std::minmax_element(expected.begin(), expected.end(),
                                         [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    EXPECT_EQ(curve->intervalAxisX(), QwtInterval(byX.first->x(), byX.second->x())) << "curve " << k;
    EXPECT_EQ(curve->intervalAxisY(), QwtInterval(byY.first->y(), byY.second->y())) << "curve " << k;
}

// Random curves texts, inline and as files, read by the node: its curves
// hold to the bit the samples the text gives when its lines are split at
// blanks and each field converted by QString::toDouble.
TEST(CurvesTextData, SamplesEqualThoseOfSplitAndToDouble)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    std::cout << "seed " << seed << std::endl;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    for (int draw = 0; draw < 10; ++draw) {
        // Inline: a count line, then as many sample lines, empty lines between
        // them now and then; in the first draw, a curve of samples enough to
        // be converted in pieces side by side.
        QString content;
        QList<Points> expected;
        for (int k = random.bounded(1, 4); k > 0; --k) {
            const int count = random.bounded(2000) + (draw == 0 && k == 1 ? 50000 : 0);
            content += QString::number(count) + QLatin1Char('\n');
            QVector<double> x, y;
            for (int j = 0; j < count; ++j) {
                // A line of a number whose few digits round it past the
                // largest double (no sample) is drawn again.
                QString line;
                double xj = 0, yj = 0;
                for (bool okX = false, okY = false; !okX || !okY;) {
                    line = sampleLine(random, 2, true);
                    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    xj = parts.at(0).toDouble(&okX);
                    yj = parts.at(1).toDouble(&okY);
                }
                // In the first draw, now and then a line longer than the
                // pieces the lines are counted in, and runs of empty lines.
                if (draw == 0 && random.bounded(5000) == 0)
                    line += QString(random.bounded(60000, 200000), QLatin1Char(' '));
                content += line + QLatin1Char('\n');
                if (random.bounded(50) == 0)
                    content += QString(draw == 0 ? random.bounded(1, 40) : 1, QLatin1Char('\n'));
                x.append(xj);
                y.append(yj);
            }
            expected.append(finitePoints(x, y));
        }
        // The last line's line feed is left out now and then.
        if (random.bounded(2) == 0)
            while (content.endsWith(QLatin1Char('\n')))
                content.chop(1);
        for (const CurvesOfText::Given given : {CurvesOfText::AsString, CurvesOfText::AsFileContent}) {
            CurvesOfText read(content, given);
            velorinPlotCurves *list = read.curves();
            ASSERT_TRUE(list) << "draw " << draw << " given " << given;
            ASSERT_EQ(list->size(), expected.size());
            for (int k = 0; k < list->size(); ++k)
                expectSameBits(list->at(k), expected.at(k), k);
        }

        // A file: a title line, then a block of lines of x and two y (the
        // first sets how many), any field that is no number taken as
        // toDouble gives it.
        QString text = QStringLiteral("x y1 y2\n");
        QVector<double> x, y1, y2;
        for (int j = random.bounded(1, 2000); j > 0; --j) {
            const QString line = random.bounded(100) == 0 ? QStringLiteral("1 x%1 ,5").arg(j) : sampleLine(random, 3, false);
            text += line + QLatin1Char('\n');
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            x.append(parts.at(0).toDouble());
            y1.append(parts.at(1).toDouble());
            y2.append(parts.at(2).toDouble());
        }
        QFile out(dir.filePath(QStringLiteral("curves%1.txt").arg(draw)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toLatin1());
        out.close();
        velorinComposerNodePlotCurves node;
        Source<QString> file(out.fileName());
        link(node, 0, file);
        node.run();
        velorinPlotCurves *list = output<velorinPlotCurves>(node);
        ASSERT_TRUE(list) << "file of draw " << draw;
        ASSERT_EQ(list->size(), 2);
        expectSameBits(list->at(0), finitePoints(x, y1), 0);
        expectSameBits(list->at(1), finitePoints(x, y2), 1);
    }
}

// Curves text refused, each with the line and the reason it names.
TEST(CurvesTextData, RefusedTextsNameTheLineAndWhy)
{
    const QString start = QStringLiteral("malformed curves text in Curves node! ");
    struct Case
    {
        QString text;
        QString message;
    };
    QList<Case> cases = {
        {"2\n1 2\n3 x\n", "Line 3 of the curves, \"3 x\": \"x\" is no number."},
        {"1\nx 2\n", "Line 2 of the curves, \"x 2\": \"x\" is no number."},
        {"1\n1  y 3\n", "Line 2 of the curves, \"1  y 3\": \"y\" is no number."},
        {"1\nz w\n", "Line 2 of the curves, \"z w\": \"z\" is no number."},
        {"1\n1e400 2\n", "Line 2 of the curves, \"1e400 2\": \"1e400\" is no number."},
        {"1\n1 -1e-400\n", "Line 2 of the curves, \"1 -1e-400\": \"-1e-400\" is no number."},
        {"1\n1,5 2\n", "Line 2 of the curves, \"1,5 2\": \"1,5\" is no number."},
        {"1\n1\t2\n", "Line 2 of the curves, \"1\t2\": no sample \"x y\"."},
        {"1\n   7    \n", "Line 2 of the curves, \"7\": no sample \"x y\"."},
        {"1\n    \n", "Line 2 of the curves, \"\": no sample \"x y\"."},
        {"abc\n", "Line 1 of the curves, \"abc\": \"abc\" is no sample count."},
        {"\n -1 \n", "Line 2 of the curves, \"-1\": \"-1\" is no sample count."},
        {"3\n1 2\n", "Line 1 of the curves, \"3\": 3 samples announced, more than the lines that follow hold."},
        {"2\n1 2\n\n\n\n", "Line 5 of the curves, \"\": 2 samples announced, 1 lines follow."},
    };
    // Curves of samples enough to be converted in pieces side by side: the
    // first line that cannot be read is named, wherever the others lie.
    const auto many = [](int count, int lines, QMap<int, QString> odd) {
        QString text = QString::number(count) + QLatin1Char('\n');
        for (int j = 0; j < lines; ++j)
            text += odd.value(j, QStringLiteral("%1 0.5").arg(j)) + QLatin1Char('\n');
        return text;
    };
    cases.append({many(60000, 60000, {{50000, "x 1"}, {20000, "1 y"}, {45000, "2"}}),
                  "Line 20002 of the curves, \"1 y\": \"y\" is no number."});
    cases.append({many(60000, 60000, {{59999, "1 y"}}), "Line 60001 of the curves, \"1 y\": \"y\" is no number."});
    cases.append({many(60000, 59000, {{33000, "3"}}), "Line 33002 of the curves, \"3\": no sample \"x y\"."});
    cases.append({many(60000, 59000, {}), "Line 59001 of the curves, \"58999 0.5\": 60000 samples announced, 59000 "
                                          "lines follow."});
    cases.append({many(60000, 59000, {}) + "\n\n\n", "Line 59004 of the curves, \"\": 60000 samples announced, 59000 "
                                                    "lines follow."});
    cases.append({many(60000, 60000, {{30000, ""}, {30001, ""}, {45000, "1 y"}}),
                  "Line 45002 of the curves, \"1 y\": \"y\" is no number."});
    cases.append({many(60000, 60000, {{30000, ""}}), "Line 60001 of the curves, \"59999 0.5\": 60000 samples "
                                                     "announced, 59999 lines follow."});
    // Given as a string, a count is bound by the UTF-16 units that follow
    // (four per sample), not by their bytes in UTF-8.
    const QString wide = QString(4, QChar(0x20ac));
    cases.append({"3\n1 2\n" + wide, "Line 1 of the curves, \"3\": 3 samples announced, more than the lines that "
                                      "follow hold."});
    cases.append({"2\n1 2\n" + wide, "Line 3 of the curves, \"" + wide + "\": no sample \"x y\"."});
    for (const Case &c : cases) {
        for (const CurvesOfText::Given given : {CurvesOfText::AsString, CurvesOfText::AsFileContent}) {
            if (given == CurvesOfText::AsFileContent && c.text.toLatin1() != c.text.toUtf8())
                continue;
            MessageCapture capture;
            CurvesOfText read(c.text, given);
            EXPECT_EQ(read.curves(), nullptr) << c.text.left(200).toStdString();
            EXPECT_TRUE(capture.messages().contains(start + c.message))
                << c.text.left(200).toStdString() << " given " << given << ": "
                << capture.messages().join('|').toStdString();
        }
    }
}

} // namespace

