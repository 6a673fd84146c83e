// The composer view and its compass as a user meets them: a composition read
// into a scene is drawn with a box per node, a curve per edge between port
// stubs and loops as frames holding their blocks; clicks select nodes; the
// compass recentres the view.
#include "jnxComposerCompass.h"
#include "jnxComposerView.h"
#include "jnxComposerViewOccupancy.h"
#include "velorinWaitUntil.h"

#include "jnxComposerTestDocuments.h"

#include <jnxLogger.h>
#include <jnxQuote.h>

#include <jnxComposerFactory.h>
#include <jnxComposerGraph.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <random>
#include <vector>

namespace {
// "start" and "max" share a place; the loop counts from start to max and
// "product" multiplies its result by max. Edges: four at root, three in the
// Conditional, two in the Body.
QString countingDocument()
{
    const QString condition = docLeaf(8, "lower", "lt", {}, "350", "40") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    const QString body = docLeaf(9, "next", "incr", {}, "350", "250") + docEdge(3, 0, 9, 0, "input", "input")
        + docEdge(9, 0, 3, 0, "output", "output");
    return docWrap(docLeaf(1, "start", "integer", {"0"}, "0", "100") + docLeaf(2, "max", "integer", {"3"}, "0", "100")
                   + docWhile(5, "count", {"Iteration", "Max*"}, {"Iteration"}, {"Iteration"}, condition, body, 800,
                              500, "250", "0")
                   + docLeaf(11, "product", "mult", {}, "1200", "100") + docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1)
                   + docEdge(3, 0, 11, 0) + docEdge(2, 0, 11, 1));
}

class ComposerView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The spies on nodeSelected record the node.
        qRegisterMetaType<jnxComposerSceneNode *>();
        scene.setFactory(&factory);
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        view.setScene(&scene);
        view.resize(400, 300);
        ASSERT_TRUE(reader.readString(countingDocument()));
        // Hidden, the view draws nothing until it is shown.
        ASSERT_TRUE(items(jnxComposerView::NodeItem).isEmpty());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, velorinWaitDeadlineMs));
    }

    QList<QGraphicsItem *> items(jnxComposerView::ItemKind kind) const
    {
        QList<QGraphicsItem *> list;
        for (QGraphicsItem *item : view.scene()->items())
            if (jnxComposerView::itemKind(item) == kind)
                list << item;
        return list;
    }
    // The scene node titled title, at any depth.
    jnxComposerSceneNode *find(const QString &title, jnxComposerSceneNodeComposite *scope = nullptr) const
    {
        for (jnxComposerSceneNode *node : (scope ? scope : scene.root())->nodes()) {
            if (node->title() == title)
                return node;
            if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node)) {
                for (jnxComposerSceneNodeComposite *block : loop->blocks())
                    if (jnxComposerSceneNode *found = block->title() == title ? block : find(title, block))
                        return found;
            } else if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
                if (jnxComposerSceneNode *found = find(title, composite))
                    return found;
            }
        }
        return nullptr;
    }
    QRectF box(const QString &title) const
    {
        QGraphicsItem *item = view.nodeItem(find(title));
        return item ? item->sceneBoundingRect() : QRectF();
    }
    QStringList texts(QGraphicsItem *item) const
    {
        QStringList list;
        for (QGraphicsItem *child : item->childItems())
            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(child))
                list << text->text();
        return list;
    }
    // A left click on the view at the drawing point, brought into sight first.
    void click(const QPointF &point)
    {
        view.centerOn(point);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(point));
    }

    jnxComposerFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerView view;
};
} // namespace

TEST_F(ComposerView, DrawsEveryNodeEdgeAndLoopBlock)
{
    EXPECT_EQ(items(jnxComposerView::NodeItem).size(), 5);
    EXPECT_EQ(items(jnxComposerView::LoopItem).size(), 1);
    EXPECT_EQ(items(jnxComposerView::BlockItem).size(), 2);
    EXPECT_EQ(items(jnxComposerView::EdgeItem).size(), 9);

    // Boxes carry their titles; block frames their port labels.
    for (const QString title : {"start", "max", "product", "lower", "next"}) {
        QGraphicsItem *item = view.nodeItem(find(title));
        ASSERT_TRUE(item) << title.toStdString();
        EXPECT_EQ(jnxComposerView::itemNode(item), find(title));
        EXPECT_TRUE(texts(item).contains(title)) << title.toStdString();
    }
    EXPECT_TRUE(texts(view.nodeItem(find("count"))).contains("count"));
    const QStringList conditionLabels = texts(view.nodeItem(find("Conditional")));
    EXPECT_TRUE(conditionLabels.contains("Iteration") && conditionLabels.contains("Max*")) << conditionLabels.join(',').toStdString();
    // "product" has two labelled inputs and one output.
    int inputs = 0, outputs = 0;
    const QRectF product = box("product");
    for (QGraphicsItem *child : view.nodeItem(find("product"))->childItems())
        if (jnxComposerView::itemKind(child) == jnxComposerView::PortItem)
            ++(child->sceneBoundingRect().center().x() < product.center().x() ? inputs : outputs);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 1);

    // Nested nodes lie in their block, blocks in their loop, Conditional above Body.
    const QRectF loop = box("count"), condition = box("Conditional"), body = box("Body");
    EXPECT_TRUE(loop.contains(condition) && loop.contains(body));
    EXPECT_LE(condition.bottom(), body.top());
    EXPECT_TRUE(condition.contains(box("lower")));
    EXPECT_TRUE(body.contains(box("next")));
    // Document order kept from left to right; boxes that share a place do not overlap.
    EXPECT_LT(box("start").right(), loop.left());
    EXPECT_LT(loop.right(), product.left());
    EXPECT_FALSE(box("start").intersects(box("max")));

    // Every edge runs from a port stub to a port stub.
    QList<QRectF> stubs;
    for (QGraphicsItem *stub : items(jnxComposerView::PortItem))
        stubs << stub->sceneBoundingRect();
    auto onStub = [&stubs](const QPointF &p) {
        return std::any_of(stubs.begin(), stubs.end(), [&p](const QRectF &r) { return r.contains(p); });
    };
    for (QGraphicsItem *item : items(jnxComposerView::EdgeItem)) {
        const QPainterPath path = static_cast<QGraphicsPathItem *>(item)->path();
        EXPECT_TRUE(onStub(item->mapToScene(path.pointAtPercent(0))));
        EXPECT_TRUE(onStub(item->mapToScene(path.pointAtPercent(1))));
    }
    // The loop's result leaves the Body's right side for the product's first input.
    bool exit = false;
    for (QGraphicsItem *item : items(jnxComposerView::EdgeItem)) {
        const QPainterPath path = static_cast<QGraphicsPathItem *>(item)->path();
        const QPointF from = item->mapToScene(path.pointAtPercent(0)), to = item->mapToScene(path.pointAtPercent(1));
        exit = exit || (qAbs(from.x() - body.right()) < 1 && qAbs(to.x() - product.left()) < 1);
    }
    EXPECT_TRUE(exit);
}

TEST_F(ComposerView, FollowsClearAndReadAndDropsAVanishedSelection)
{
    jnxComposerSceneNode *product = find("product");
    view.setSelectedNode(product);
    ASSERT_EQ(view.selectedNode(), product);
    QSignalSpy selected(&view, &jnxComposerView::nodeSelected);

    scene.clear();
    EXPECT_TRUE(items(jnxComposerView::NodeItem).isEmpty());
    EXPECT_TRUE(items(jnxComposerView::EdgeItem).isEmpty());
    EXPECT_EQ(view.selectedNode(), nullptr);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<jnxComposerSceneNode *>(), nullptr);

    ASSERT_TRUE(reader.readString(countingDocument()));
    // Shown, the view draws what was read on return to the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(items(jnxComposerView::NodeItem).size(), 5);
    EXPECT_EQ(items(jnxComposerView::EdgeItem).size(), 9);
    EXPECT_EQ(selected.count(), 1);

    // The drawing does not outlive its scene.
    {
        jnxComposerScene other;
        other.setFactory(&factory);
        view.setScene(&other);
        jnxComposerReader second;
        second.setFactory(&factory);
        second.setScene(&other);
        ASSERT_TRUE(second.readString(countingDocument()));
        view.setSelectedNode(view.composerScene()->root()->nodes().first());
        ASSERT_NE(view.selectedNode(), nullptr);
    }
    EXPECT_EQ(view.composerScene(), nullptr);
    EXPECT_EQ(view.selectedNode(), nullptr);
    EXPECT_TRUE(view.scene()->items().isEmpty());
}

// A title of megabytes is shown elided, in a box of ordinary width.
TEST_F(ComposerView, ElidesALongTitle)
{
    const QString title(2000000, QLatin1Char('T'));
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, title, "real", {"1"}))));
    QCoreApplication::processEvents();
    QGraphicsItem *item = view.nodeItem(find(title));
    ASSERT_TRUE(item);
    EXPECT_LT(item->boundingRect().width(), 1000);
    const QStringList shown = texts(item).filter(QRegExp("^T"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_LT(shown.first().size(), 1000);
    EXPECT_TRUE(shown.first().endsWith(QChar(0x2026)));
}

TEST_F(ComposerView, AClickSelectsTheNodeUnderTheMouse)
{
    QSignalSpy selected(&view, &jnxComposerView::nodeSelected);
    const QRectF loop = box("count");
    const struct
    {
        const char *what;
        QPointF point;
        const char *expected; // null: nothing selected
    } cases[] = {
        {"a root node's box", box("product").center(), "product"},
        {"a node in the Body", box("next").center(), "next"},
        {"an input stub of a box", QPointF(box("lower").left() + 1, box("lower").top() + 30), "lower"},
        {"a loop's title bar", QPointF(loop.center().x(), loop.top() + 8), "count"},
        {"a block's background", QPointF(box("Body").right() - 30, box("Body").bottom() - 5), nullptr},
        {"a node again", box("start").center(), "start"},
        {"the empty background", QPointF(loop.center().x(), loop.bottom() + 25), nullptr},
    };
    int emitted = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        jnxComposerSceneNode *expected = c.expected ? find(c.expected) : nullptr;
        click(c.point);
        EXPECT_EQ(view.selectedNode(), expected);
        ASSERT_EQ(selected.count(), ++emitted);
        EXPECT_EQ(selected.last().at(0).value<jnxComposerSceneNode *>(), expected);
    }
    // Clicking the selected node again changes nothing.
    click(box("start").center());
    click(box("start").center());
    EXPECT_EQ(selected.count(), emitted + 1);
}

TEST(ComposerCompass, ShowsTheVisiblePartAndRecentresTheViewOnAClick)
{
    jnxComposerFactory factory;
    jnxComposerScene scene;
    jnxComposerReader reader;
    reader.setFactory(&factory);
    reader.setScene(&scene);
    jnxComposerView view;
    view.setScene(&scene);
    ASSERT_TRUE(reader.readString(countingDocument()));
    jnxComposerCompass compass;
    compass.setView(&view);
    EXPECT_EQ(compass.view(), &view);
    EXPECT_EQ(compass.scene(), view.scene());
    view.resize(260, 200);
    compass.resize(240, 160);
    view.show();
    compass.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, velorinWaitDeadlineMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&compass, velorinWaitDeadlineMs));

    // The whole drawing fits in the compass.
    const QRectF drawing = view.scene()->sceneRect();
    const QRect shown = compass.mapFromScene(drawing).boundingRect();
    EXPECT_TRUE(compass.viewport()->rect().adjusted(-2, -2, 2, 2).contains(shown));
    EXPECT_GT(shown.width(), compass.viewport()->width() - 4);

    // A click centres the view on the point; a drag follows the mouse.
    jnxComposerSceneNode *loop = scene.root()->nodes().at(2);
    ASSERT_EQ(loop->title(), "count");
    const QRectF frame = view.nodeItem(loop)->sceneBoundingRect();
    const QPointF targets[] = {frame.center(), QPointF(frame.left() + frame.width() / 3, frame.center().y())};
    QTest::mouseClick(compass.viewport(), Qt::LeftButton, {}, compass.mapFromScene(targets[0]));
    const qreal tolerance = 2 / compass.transform().m11();
    EXPECT_NEAR(compass.visibleRect().center().x(), targets[0].x(), tolerance);
    EXPECT_NEAR(compass.visibleRect().center().y(), targets[0].y(), tolerance);
    EXPECT_EQ(compass.visibleRect(), view.mapToScene(view.viewport()->rect()).boundingRect());

    QMouseEvent press(QEvent::MouseButtonPress, compass.mapFromScene(targets[0]), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(compass.viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, compass.mapFromScene(targets[1]), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(compass.viewport(), &move);
    EXPECT_NEAR(compass.visibleRect().center().x(), targets[1].x(), tolerance);

    // A compass outliving its view shows nothing and does not crash.
    compass.setView(nullptr);
    EXPECT_TRUE(compass.visibleRect().isNull());
}

// Tips and labels show a bounded part of what the document holds: a value of
// megabytes, a list of many values, a port label of megabytes.
TEST_F(ComposerView, TipsAndLabelsShowABoundedPrefix)
{
    const QString value(4000000, QLatin1Char('v'));
    const QString label(4000000, QLatin1Char('p'));
    // U+1F600 as a surrogate pair across the cut of the tip "string: …".
    const QString pairAtTheCut =
        QString(jnxQuotedLength - 10, QLatin1Char('v')) + QString::fromUcs4(U"\U0001F600") + QString(50, 'v');
    QStringList items;
    for (int k = 0; k < 100000; ++k)
        items << QString::number(k);
    ASSERT_TRUE(reader.readString(docWrap(
        docLeaf(1, "text", "string", {value}) + docLeaf(2, "list", "stringList", items, "300")
        + docLeaf(3, "short", "integer", {"7"}, "600")
        + docLeaf(4, "pair", "string", {pairAtTheCut}, "900")
        + docWhile(7, "loop", {"c"}, {label}, {"o"}, QString(), docEdge(5, 0, 5, 0, "input", "output"), 800, 500, "0",
                   "400"))));
    QCoreApplication::processEvents();

    const QString text = view.nodeItem(find("text"))->toolTip();
    EXPECT_TRUE(text.startsWith("string: vvvv")) << text.left(40).toStdString();
    EXPECT_LE(text.size(), 1000);
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    const QString list = view.nodeItem(find("list"))->toolTip();
    EXPECT_TRUE(list.startsWith("stringList: 0 1 2 3")) << list.left(40).toStdString();
    EXPECT_LE(list.size(), 1000);
    EXPECT_TRUE(list.endsWith(QChar(0x2026)));
    // A short value is shown whole; a cut never leaves half a pair.
    EXPECT_EQ(view.nodeItem(find("short"))->toolTip(), "integer: 7");
    EXPECT_EQ(view.nodeItem(find("pair"))->toolTip(),
              "string: " + QString(jnxQuotedLength - 10, QLatin1Char('v')) + QChar(0x2026));

    QGraphicsItem *body = view.nodeItem(find("Body"));
    ASSERT_TRUE(body);
    EXPECT_LT(body->boundingRect().width(), 2000);
    const QStringList labels = texts(body).filter(QRegExp("^p"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_LT(labels.first().size(), 1000);
    EXPECT_TRUE(labels.first().endsWith(QChar(0x2026)));
    QStringList stubTips;
    for (QGraphicsItem *child : body->childItems())
        if (jnxComposerView::itemKind(child) == jnxComposerView::PortItem)
            stubTips << child->toolTip();
    ASSERT_EQ(stubTips.filter(QRegExp("^pppp")).size(), 1);
    EXPECT_LE(stubTips.filter(QRegExp("^pppp")).first().size(), 1000);
}

// Where nodes lie costs the layout nothing: nodes a billion units apart in a
// composite are drawn at the bounds of the drawing, nodes at positions that
// are not finite at the document's origin.
TEST_F(ComposerView, NodesFarApartOrNowhereAreDrawnWithinBounds)
{
    QString inside;
    unsigned id = 2;
    for (const char *x : {"-1e9", "1e9", "1e300", "inf", "-inf", "nan"})
        inside += docLeaf(id++, QStringLiteral("at %1").arg(x), "integer", {"1"}, x, x);
    ASSERT_TRUE(reader.readString(docWrap(QStringLiteral("<node x=\"0\" y=\"0\" type=\"remote\" title=\"wide\" id=\"1\">")
                                          + inside + QStringLiteral("</node>")
                                          + docLeaf(id, "below", "integer", {"1"}, "0", "300"))));
    QCoreApplication::processEvents();
    const QRectF wide = box("wide");
    ASSERT_FALSE(wide.isEmpty());
    EXPECT_TRUE(std::isfinite(wide.width()) && std::isfinite(wide.height()));
    // Spread by 1.5, a million units either way.
    EXPECT_GT(wide.width(), 2.9e6);
    EXPECT_LT(wide.width(), 3.1e6);
    for (const char *x : {"-1e9", "1e9", "1e300", "inf", "-inf", "nan"}) {
        const QRectF node = box(QStringLiteral("at %1").arg(x));
        EXPECT_TRUE(wide.contains(node)) << x;
    }
    EXPECT_NEAR(box("at -1e9").left(), wide.left(), 100);
    EXPECT_NEAR(box("at 1e9").right(), wide.right(), 100);
    for (const char *x : {"inf", "-inf", "nan"})
        EXPECT_NEAR(box(QStringLiteral("at %1").arg(x)).left() - wide.left(), 1.5e6, 100) << x;
    // Boxes of a scope meet no other.
    const QStringList titles{"at -1e9", "at 1e9", "at 1e300", "at inf", "at -inf", "at nan"};
    for (const QString &a : titles)
        for (const QString &b : titles)
            if (a < b) {
                EXPECT_FALSE(box(a).intersects(box(b))) << a.toStdString() << " " << b.toStdString();
            }
    EXPECT_FALSE(view.scene()->sceneRect().isEmpty());
}

// The drawing's items are counted before any is made: a composition is drawn
// up to what a drawing may take, and beyond is not drawn at all, a note
// saying why (also logged).
TEST_F(ComposerView, DrawsUpToWhatADrawingMayTakeAndSaysWhyNotBeyond)
{
    const qint64 maximumItems = jnxComposerView::maximumDrawingBytes / jnxComposerView::bytesPerItem;
    // The loop, its blocks and ports, the boxes and the edges, as drawn; six
    // nodes, blocks left out.
    const int counting = view.scene()->items().size();
    // Each integer node adds five: box, title, rule, port stub and label.
    const int integers = int(maximumItems - counting) / 5;
    const auto withIntegers = [](int count) {
        QString nodes;
        for (int k = 0; k < count; ++k)
            nodes += docLeaf(100 + k, QStringLiteral("i%1").arg(k), "integer", {"1"}, "2000", QString::number(k));
        return countingDocument().replace("</jnx>", nodes + "</jnx>");
    };
    QStringList logged;
    const int key = jnxLogger::instance()->subscribe([&logged](int, const QString &message) { logged << message; });

    ASSERT_TRUE(reader.readString(withIntegers(integers)));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.scene()->items().size(), counting + 5 * integers);
    EXPECT_TRUE(view.nodeItem(find("count")));
    EXPECT_TRUE(view.nodeItem(find(QStringLiteral("i%1").arg(integers - 1))));
    EXPECT_EQ(logged, QStringList());

    ASSERT_TRUE(reader.readString(withIntegers(integers + 1)));
    QCoreApplication::processEvents();
    jnxLogger::instance()->unsubscribe(key);
    EXPECT_FALSE(view.nodeItem(find("count")));
    const QList<QGraphicsItem *> shown = view.scene()->items();
    ASSERT_EQ(shown.size(), 1);
    auto *note = dynamic_cast<QGraphicsSimpleTextItem *>(shown.first());
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("The composition is not drawn: its %1 nodes would make %2 items")
                                            .arg(integers + 1 + 6)
                                            .arg(counting + 5 * (integers + 1))))
        << note->text().toStdString();
    EXPECT_EQ(logged, QStringList(note->text()));
    // A click on the note selects nothing.
    click(note->sceneBoundingRect().center());
    EXPECT_EQ(view.selectedNode(), nullptr);
}

// The tree of maxima against a plain list of the spans added: a box goes
// below the lowest bottom of the spans it meets in x (half-open: spans that
// only touch it do not count), at its wanted top when it meets none.
TEST(ComposerViewOccupancy, PlacesAsAListOfTheSpansAddedDoes)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> position(-60, 60), width(1, 30), height(1, 20);
    for (int round = 0; round < 50; ++round) {
        struct Box
        {
            qreal left, right, top, height;
        };
        std::vector<Box> boxes;
        std::vector<qreal> edges;
        for (int k = 0; k < 40; ++k) {
            const qreal left = position(random), right = left + width(random);
            boxes.push_back({left, right, qreal(position(random)), qreal(height(random))});
            // Added with a margin of 2, asked about without.
            edges.insert(edges.end(), {left - 2, left, right, right + 2});
        }
        jnxComposerViewOccupancy occupancy(edges);
        struct Span
        {
            qreal left, right, bottom;
        };
        std::vector<Span> added;
        for (const Box &box : boxes) {
            qreal expected = box.top;
            for (const Span &span : added)
                if (span.left < box.right && box.left < span.right)
                    expected = std::max(expected, span.bottom);
            const qreal top = occupancy.freeTop(box.left, box.right, box.top);
            ASSERT_EQ(top, expected) << "round " << round;
            occupancy.add(box.left - 2, box.right + 2, top + box.height + 2);
            added.push_back({box.left - 2, box.right + 2, top + box.height + 2});
        }
    }
}
