// The composer host's view and compass: where they live, who deletes the
// compass, and a real HJB composition drawn legibly (with a screenshot kept
// in the build tree).
#include "velorinComposer.h"
#include "velorinWaitUntil.h"

#include "ComposerRunDocuments.h"

#include <jnxComposerCompass.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneEdge.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>
#include <jnxComposerView.h>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Scene nodes (blocks left out) and edges at any depth.
void count(jnxComposerSceneNodeComposite *scope, int &nodes, int &edges)
{
    // Adds to the caller's totals without resetting them, so both must start at zero. A loop
    // counts as one node before its blocks are entered: a loop with two blocks of three plain
    // nodes each adds seven.
    edges += scope->edges().size();
    for (jnxComposerSceneNode *node : scope->nodes()) {
        ++nodes;
        if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node))
            for (jnxComposerSceneNodeComposite *block : loop->blocks())
                count(block, nodes, edges);
    }
}

int itemsOfKind(QGraphicsScene *drawing, jnxComposerView::ItemKind kind)
{
    // items() lists nested items as well as top-level ones, so boxes inside a loop's blocks are
    // counted too. Each comparison adds 0 or 1.
    int n = 0;
    for (QGraphicsItem *item : drawing->items())
        n += jnxComposerView::itemKind(item) == kind;
    return n;
}

int colours(const QImage &image)
{
    // Looks at every second pixel of every second row, a quarter of the image. A colour found only
    // on skipped pixels is missed, so the result is a lower bound.
    QSet<QRgb> set;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            set.insert(image.pixel(x, y));
    return set.size();
}

bool shows(const QImage &image, const QColor &colour)
{
    // The match is exact, so a blended edge pixel does not count, but one pixel of pure fill is
    // enough. Unlike colours(), this skips no pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

QString artefact(const QString &name)
{
    // Without the variable the images go below the system's temporary folder. The result of mkpath
    // is not looked at here; a folder that cannot be made shows up when the caller's save fails.
    const QDir dir(qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/composerhost");
    dir.mkpath(".");
    return dir.filePath(name);
}
} // namespace

TEST(ComposerHostView, ViewFillsTheHostAndTheCompassFollowsIt)
{
    velorinComposer host;
    jnxComposerView *view = host.view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_EQ(view->composerScene(), host.scene());
    auto *layout = qobject_cast<QHBoxLayout *>(host.layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->indexOf(view), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->spacing(), 0);

    jnxComposerCompass *compass = host.compass();
    ASSERT_TRUE(compass);
    // Without a parent the compass is in no layout of the host, and whoever places it takes it
    // over.
    EXPECT_EQ(compass->parentWidget(), nullptr);
    EXPECT_EQ(compass->view(), view);
    EXPECT_EQ(compass->scene(), view->scene());

    // The shown view follows what is read, on return to the event loop, and
    // what is cleared.
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, velorinWaitDeadlineMs));
    ASSERT_TRUE(host.read(hjbDocument(HJBSettings())));
    // The window is already exposed, so this zero comes from drawing being put off, not from the
    // view being hidden.
    EXPECT_EQ(itemsOfKind(view->scene(), jnxComposerView::NodeItem), 0);
    QCoreApplication::processEvents();
    EXPECT_GT(itemsOfKind(view->scene(), jnxComposerView::NodeItem), 50);
    // No events are processed before the next count, so the items must be gone when clear()
    // returns.
    host.clear();
    EXPECT_EQ(itemsOfKind(view->scene(), jnxComposerView::NodeItem), 0);
}

TEST(ComposerHostView, TheHostDeletesItsCompassOnlyWhileNobodyHoldsIt)
{
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed in a column" : "never placed");
        std::unique_ptr<QWidget> column(new QWidget);
        auto host = std::make_unique<velorinComposer>();
        QPointer<jnxComposerCompass> compass = host->compass();
        // Adding the compass to the column's layout makes the column its parent, which is what
        // holding it means here.
        if (placed)
            (new QHBoxLayout(column.get()))->addWidget(compass);
        host.reset();
        // Never placed, the compass goes with the host; placed, it stays until the column is
        // deleted below.
        EXPECT_EQ(compass.isNull(), !placed);
        // A compass that outlived its view is inert.
        if (compass) {
            EXPECT_TRUE(compass->visibleRect().isNull());
        }
        column.reset();
        EXPECT_TRUE(compass.isNull());
    }
}

// Every box and loop of the HJB composition is drawn, every edge a curve, no
// two boxes of one scope overlap, and the screenshot shows the graph.
TEST(ComposerHostView, AnHJBCompositionIsDrawnLegibly)
{
    velorinComposer host;
    HJBSettings settings;
    settings.valueFunctionFile = "value.vf";
    ASSERT_TRUE(host.read(hjbDocument(settings)));
    // Hidden, the view draws when it is shown.
    EXPECT_EQ(itemsOfKind(host.view()->scene(), jnxComposerView::NodeItem), 0);
    host.resize(1600, 1000);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, velorinWaitDeadlineMs));
    int nodes = 0, edges = 0;
    count(host.scene()->root(), nodes, edges);
    // A floor on the count, so that the equalities below cannot pass on an empty composition.
    ASSERT_GE(nodes, 90);
    QGraphicsScene *drawing = host.view()->scene();
    // The model counts a loop as a node, while the drawing gives it a kind of its own, so both
    // kinds are summed: 90 nodes with 2 loops means 88 plain boxes.
    EXPECT_EQ(itemsOfKind(drawing, jnxComposerView::NodeItem) + itemsOfKind(drawing, jnxComposerView::LoopItem), nodes);
    EXPECT_EQ(itemsOfKind(drawing, jnxComposerView::LoopItem), 2);
    EXPECT_EQ(itemsOfKind(drawing, jnxComposerView::BlockItem), 4);
    EXPECT_EQ(itemsOfKind(drawing, jnxComposerView::EdgeItem), edges);

    // Siblings never overlap: children of the drawing and of every block.
    QList<QList<QGraphicsItem *>> scopes = {{}};
    // The first list takes the boxes without a parent, and each block adds a list of its direct
    // children. A loop is thus never compared with its own contents, which lie inside it.
    for (QGraphicsItem *item : drawing->items()) {
        const jnxComposerView::ItemKind kind = jnxComposerView::itemKind(item);
        if ((kind == jnxComposerView::NodeItem || kind == jnxComposerView::LoopItem) && !item->parentItem())
            scopes.first() << item;
        if (kind == jnxComposerView::BlockItem) {
            QList<QGraphicsItem *> children;
            for (QGraphicsItem *child : item->childItems())
                if (jnxComposerView::itemKind(child) == jnxComposerView::NodeItem
                    || jnxComposerView::itemKind(child) == jnxComposerView::LoopItem)
                    children << child;
            scopes << children;
        }
    }
    // Starting b after a meets each pair once: four boxes give six comparisons. Scene coordinates
    // make the rectangles comparable, and ones that merely touch do not intersect.
    for (const QList<QGraphicsItem *> &scope : qAsConst(scopes))
        for (int a = 0; a < scope.size(); ++a)
            for (int b = a + 1; b < scope.size(); ++b)
                EXPECT_FALSE(scope[a]->sceneBoundingRect().intersects(scope[b]->sceneBoundingRect()))
                    << jnxComposerView::itemNode(scope[a])->title().toStdString() << " and "
                    << jnxComposerView::itemNode(scope[b])->title().toStdString();

    // What the user sees, centred on the time-step loop, and the whole drawing.
    jnxComposerSceneNode *loop = nullptr;
    for (jnxComposerSceneNode *node : host.scene()->root()->nodes())
        if (node->title() == "WhileIteLowNumbOfTimeStep")
            loop = node;
    ASSERT_TRUE(loop);
    // The offset moves the centre right and down from the loop's corner, so the view shows the
    // loop's beginning and not its middle.
    host.view()->centerOn(host.view()->nodeItem(loop)->sceneBoundingRect().topLeft() + QPointF(600, 400));
    QTest::qWait(50);
    const QImage shown = host.view()->viewport()->grab().toImage();
    ASSERT_TRUE(shown.save(artefact("composer-view.png")));
    const QRectF all = drawing->sceneRect();
    // Half size in each direction: a 3000 by 2000 drawing becomes 1500 by 1000. A new QImage holds
    // undefined pixels, hence the white fill before painting.
    QImage whole(all.size().toSize() / 2, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved and read.
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing->render(&painter, QRectF(whole.rect()), all);
    }
    ASSERT_TRUE(whole.save(artefact("composer-view-whole.png")));

    // The cast gives both pointers one type, which the braced list needs.
    for (const QImage *image : {&shown, const_cast<const QImage *>(&whole)}) {
        EXPECT_GT(colours(*image), 20);
        // Process boxes (blue), data boxes (yellow) and operator boxes (violet).
        for (const QColor &fill : {QColor(196, 220, 246), QColor(252, 244, 186), QColor(222, 208, 240)})
            EXPECT_TRUE(shows(*image, fill)) << fill.name().toStdString();
    }
}
