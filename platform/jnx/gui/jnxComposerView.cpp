/*
 * Turns the nested scopes of a composition scene into graphics items and keeps one node selected
 * among them. A rebuild empties the drawing, counts the items to come, lays out boxes from the
 * innermost scope outwards, and adds the edges last, since they run between port stubs whose
 * places must be final. Two tables, from scene node to box and to port stubs, link these passes
 * and also decide which nodes can be selected. A change in the scene marks the drawing stale; the
 * rebuild then goes through refresh(), which checks the selection against the new boxes.
 */
#include "jnxComposerView.h"
#include "jnxComposerViewOccupancy.h"

#include <jnxComposerNode.h>
#include <jnxComposerNodeComposite.h>
#include <jnxComposerNodeLeafProcess.h>
#include <jnxComposerNodeLeafView.h>
#include <jnxComposerNodeOperator.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneEdge.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>
#include <jnxLogger.h>
#include <jnxQuote.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Item data keys.
constexpr int KindKey = 0;
// The scene node's address, held as a quintptr. itemNode() casts it back, so it is good only while
// that node lives. Edge curves carry no such entry.
constexpr int NodeKey = 1;

// Document positions are spread by these factors: the document places nodes
// closer than their labelled boxes are wide.
constexpr qreal SpreadX = 1.5;
constexpr qreal SpreadY = 1.2;
constexpr qreal TitleHeight = 22;
constexpr qreal RowHeight = 15;
// The side of a port's square. It is centred on the box's edge, so half of it, 4 units, sticks
// out.
constexpr qreal Stub = 8;
constexpr qreal Padding = 12;
constexpr qreal Gap = 14;
constexpr qreal LabelWidth = 140;
constexpr qreal MaximumTitleWidth = 400;
// Document positions are taken within these bounds, and as 0 when they are
// not finite: beyond, a drawing could not be scrolled to.
constexpr qreal MaximumPosition = 1e6;

// The values count: portKey() adds them to an even number.
enum Side { In = 0, Out = 1 };

struct Port
{
    // The port's index on a leaf, its id on a composite. Edges name their ports by this number,
    // not by the row it is drawn in.
    int number;
    QString label;
};

int portKey(Side side, int number)
{
    // Interleaves the two sides so that one table per node holds both: input 3 gets key 6, output
    // 3 gets key 7.
    return number * 2 + side;
}

QList<Port> blockPorts(const QList<jnxComposerNodeComposite::Port> &ports)
{
    QList<Port> list;
    for (const jnxComposerNodeComposite::Port &port : ports)
        list.append({port.id, port.label});
    return list;
}

// Titles, labels and tips are measured and shown by their prefix of
// jnxQuotedLength characters: a document's text may be hundreds of
// megabytes long.
QString bounded(const QString &text)
{
    return jnxPrefix(text, jnxQuotedLength);
}

// text as it fits in width, measured on its bounded prefix.
QString elided(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    return metrics.elidedText(bounded(text), Qt::ElideRight, width);
}

// A box's tip: the node's type and its values, joined up to a bounded length
// (the values are never joined whole).
QString tip(const jnxComposerNode *node)
{
    const QStringList values = node->values();
    QString text = bounded(node->type());
    if (!values.isEmpty())
        text += QLatin1String(": ");
    // Stops once the text is past the limit. Each value is cut to one character more than the
    // limit, so the final bounded() still sees a text that is too long and shortens it.
    for (int i = 0; i < values.size() && text.size() <= jnxQuotedLength; ++i)
        text += (i ? QLatin1String(" ") : QLatin1String("")) + values[i].left(jnxQuotedLength + 1);
    return bounded(text);
}

// Adds the items the drawing of scope makes (see layoutScope()) and its nodes.
void countItems(const jnxComposerSceneNodeComposite *scope, qint64 &items, qint64 &nodes)
{
    // Two items per port: the stub and its label.
    const auto ports = [](const jnxComposerSceneNodeComposite *composite) {
        return 2 * qint64(composite->composite()->inputPorts().size() + composite->composite()->outputPorts().size());
    };
    // An edge is counted even when addEdges() later skips it because a stub is not found, so the
    // count may exceed what is drawn.
    items += scope->edges().size();
    for (const jnxComposerSceneNode *node : scope->nodes()) {
        ++nodes;
        if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
            items += 2;
            for (const jnxComposerSceneNodeComposite *block : loop->blocks()) {
                // The block's frame and caption. These counts must follow what the frame and box
                // methods create, or the limit in fits() no longer bounds the drawing.
                items += 2 + ports(block);
                countItems(block, items, nodes);
            }
        } else if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node)) {
            items += 2 + ports(composite);
            countItems(composite, items, nodes);
        } else if (const jnxComposerNode *wrapee = node->wrapee()) {
            // Box, caption and rule, then two items per port: a leaf with 2 receivers and 1
            // emitter makes 3 + 6 = 9 items.
            items += 3 + 2 * qint64(wrapee->receivers().size() + wrapee->emitters().size());
        } else {
            items += 3;
        }
    }
}

// A document coordinate in the drawing.
qreal spread(qreal coordinate, qreal factor)
{
    // Bounded before it is scaled: an x of 3e6 becomes 1e6, then 1.5e6 in the drawing. A NaN let
    // through would break the ordering that the sort in layoutScope() relies on.
    return (std::isfinite(coordinate) ? qBound(-MaximumPosition, coordinate, MaximumPosition) : 0) * factor;
}

const QColor EdgeColor(90, 90, 90);
const QColor SelectionColor(214, 60, 20);

// Box colours by what a node does.
QColor fill(const jnxComposerNode *node)
{
    // The type tests come first, so a process, view or operator without receivers keeps the colour
    // of its type. A null node fails every test and gets the last colour.
    if (dynamic_cast<const jnxComposerNodeLeafProcess *>(node))
        return QColor(196, 220, 246);
    if (dynamic_cast<const jnxComposerNodeLeafView *>(node))
        return QColor(250, 214, 170);
    if (dynamic_cast<const jnxComposerNodeOperator *>(node))
        return QColor(222, 208, 240);
    if (node && node->receivers().isEmpty())
        return QColor(252, 244, 186);
    return QColor(204, 236, 200);
}
} // namespace

// Holds the drawing and the tables that lead from scene nodes to their items. The layout methods
// call each other recursively, scope by scope, and fill the tables as they go; addEdges() and
// mark() then only look things up in them.
class jnxComposerViewPrivate
{
public:
    explicit jnxComposerViewPrivate(jnxComposerView *view);

    void build();
    // True when the drawing of the scene takes no more than a drawing may;
    // otherwise shows a note saying why, and logs it.
    bool fits();
    void drop();
    // The scene changed: rebuilds once control returns to the event loop
    // while the view is shown, else when it is next shown or asked.
    void invalidate();
    // Rebuilds now when the scene changed since the last build.
    void update();
    // title elided to what a box shows.
    QString shownTitle(const QString &title) const;
    // Items of the scope's nodes under parent, placed without overlap; their
    // bounding rectangle in parent coordinates (null for an empty scope).
    QRectF layoutScope(jnxComposerSceneNodeComposite *scope, QGraphicsItem *parent);
    QGraphicsRectItem *leafBox(jnxComposerSceneNode *node, QGraphicsItem *parent);
    QGraphicsRectItem *loopFrame(jnxComposerSceneNodeControl *loop, QGraphicsItem *parent);
    // A frame with the composite's nodes inside and room for its ports; its
    // ports are added by finishFrame() once its width is known.
    QGraphicsRectItem *compositeFrame(jnxComposerSceneNodeComposite *composite, QGraphicsItem *parent,
                                      jnxComposerView::ItemKind kind);
    void finishFrame(QGraphicsRectItem *frame, jnxComposerSceneNodeComposite *composite, qreal width);
    void addPorts(QGraphicsRectItem *box, const jnxComposerSceneNode *node, const QList<Port> &inputs,
                  const QList<Port> &outputs);
    void addEdges(jnxComposerSceneNodeComposite *scope, QGraphicsItem *scopeItem);
    QGraphicsItem *anchor(const jnxComposerSceneEdge::End &end, bool source) const;
    QGraphicsSimpleTextItem *text(const QString &text, const QFont &font, QGraphicsItem *parent) const;
    qreal labelWidth(const QList<Port> &ports) const;
    void mark(jnxComposerSceneNode *node, bool selected);

    jnxComposerView *view;
    QGraphicsScene *drawing;
    QPointer<jnxComposerScene> scene;
    // Either null or a node that had a box when it was selected; refresh() checks it again after
    // each rebuild by its address alone, without following the pointer.
    jnxComposerSceneNode *selected = nullptr;
    bool stale = false;
    // True while a rebuild waits in the event loop, so that a burst of changes leads to a single
    // one.
    bool queued = false;
    // The items in both tables belong to the drawing, so the tables must be emptied whenever it is
    // cleared.
    QHash<const jnxComposerSceneNode *, QGraphicsRectItem *> boxes;
    // Port stubs by portKey(), for each node drawn with ports.
    QHash<const jnxComposerSceneNode *, QHash<int, QGraphicsItem *>> ports;
    QFont titleFont;
    QFont portFont;
};

jnxComposerViewPrivate::jnxComposerViewPrivate(jnxComposerView *view)
    : view(view), drawing(new QGraphicsScene(view))
{
    // Both fonts are taken once, here; the widths measured with them decide the size of every box.
    titleFont = view->font();
    titleFont.setBold(true);
    portFont = view->font();
    portFont.setPointSizeF(portFont.pointSizeF() * 0.8);
    // Without an index, adding and clearing items needs no upkeep of a search tree; finding the
    // item under a point goes through the items instead.
    drawing->setItemIndexMethod(QGraphicsScene::NoIndex);
}

void jnxComposerViewPrivate::drop()
{
    // The tables go first: clear() deletes the items they point to.
    boxes.clear();
    ports.clear();
    drawing->clear();
    // Set by hand, because the rectangle a graphics scene works out for itself grows with its
    // items but never shrinks.
    drawing->setSceneRect(0, 0, 100, 100);
}

void jnxComposerViewPrivate::invalidate()
{
    stale = true;
    // A hidden view only stays marked stale; showEvent() or the next query catches up.
    if (queued || !view->isVisible())
        return;
    queued = true;
    QMetaObject::invokeMethod(
        view,
        [this] {
            // Reset before the rebuild, so that a change arriving during it can queue another.
            queued = false;
            update();
        },
        Qt::QueuedConnection);
}

void jnxComposerViewPrivate::update()
{
    // Goes through refresh() rather than build(), since new boxes have plain outlines and the
    // selection must be checked and marked again.
    if (stale)
        view->refresh();
}

QString jnxComposerViewPrivate::shownTitle(const QString &title) const
{
    return elided(title, QFontMetricsF(titleFont), MaximumTitleWidth);
}

bool jnxComposerViewPrivate::fits()
{
    qint64 items = 0, nodes = 0;
    countItems(scene->root(), items, nodes);
    // 134217728 bytes at 1536 each let 87381 items through; one more and only the note is shown.
    if (items * jnxComposerView::bytesPerItem <= jnxComposerView::maximumDrawingBytes)
        return true;
    const QString note = QStringLiteral("The composition is not drawn: its %1 nodes would make %2 items, about %3 MB, "
                                        "more than the %4 MB a drawing may take. It can be run and saved as it is.")
                             .arg(nodes)
                             .arg(items)
                             .arg(items * jnxComposerView::bytesPerItem >> 20)
                             .arg(jnxComposerView::maximumDrawingBytes >> 20);
    // build() has just emptied the drawing, so the note is its only item. The box table stays
    // empty too, so no node can be found or selected while the note is shown.
    drawing->addSimpleText(note, titleFont);
    jnxLogWarning(17, note);
    return false;
}

void jnxComposerViewPrivate::build()
{
    drop();
    // Cleared even when there is no scene, or each later query would rebuild again.
    stale = false;
    if (!scene)
        return;
    const bool drawn = fits();
    if (drawn) {
        // Must be complete, nested scopes included, before the edges are made: they read the final
        // places of the stubs.
        layoutScope(scene->root(), nullptr);
        addEdges(scene->root(), nullptr);
    }
    // An empty composition keeps the small rectangle from drop(); the note gets a fitted one
    // although it has no box.
    if (!drawn || !boxes.isEmpty())
        drawing->setSceneRect(drawing->itemsBoundingRect().adjusted(-Padding * 3, -Padding * 3, Padding * 3, Padding * 3));
    // New items wait in a list for their polish until control returns to
    // the event loop; each one deleted before that is looked up in it.
    QCoreApplication::sendPostedEvents(drawing, QEvent::MetaCall);
}

QGraphicsSimpleTextItem *jnxComposerViewPrivate::text(const QString &text, const QFont &font, QGraphicsItem *parent) const
{
    // The text is laid out once, in its font.
    auto *item = new QGraphicsSimpleTextItem(parent);
    item->setFont(font);
    item->setText(text);
    return item;
}

qreal jnxComposerViewPrivate::labelWidth(const QList<Port> &list) const
{
    const QFontMetricsF metrics(portFont);
    qreal width = 0;
    // Measures the labels as addPorts() will show them, elided, so one long label cannot widen a
    // box without limit.
    for (const Port &port : list)
        width = qMax(width, metrics.horizontalAdvance(elided(port.label, metrics, LabelWidth)));
    return width;
}

QRectF jnxComposerViewPrivate::layoutScope(jnxComposerSceneNodeComposite *scope, QGraphicsItem *parent)
{
    struct Placed
    {
        QGraphicsRectItem *item;
        QPointF wanted;
    };
    QList<Placed> items;
    // Each item is built with its whole content first, because its size must be known before it
    // can be placed among its neighbours.
    for (jnxComposerSceneNode *node : scope->nodes()) {
        QGraphicsRectItem *item = nullptr;
        if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node)) {
            item = loopFrame(loop, parent);
        } else if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
            item = compositeFrame(composite, parent, jnxComposerView::NodeItem);
            finishFrame(item, composite, item->rect().width());
        } else {
            item = leafBox(node, parent);
        }
        // An item with a parent is already in the drawing through it; a top-level one has to be
        // added.
        if (!parent)
            drawing->addItem(item);
        items.append({item, QPointF(spread(node->position().x(), SpreadX), spread(node->position().y(), SpreadY))});
    }
    // Top to bottom, left to right: a box goes below every box already placed
    // that it meets in x and that reaches below its wanted top.
    std::stable_sort(items.begin(), items.end(), [](const Placed &a, const Placed &b) {
        // On equal tops the left box goes first, and the stable sort keeps document order for
        // boxes wanted at the very same place, so the same document gives the same layout.
        return a.wanted.y() < b.wanted.y() || (a.wanted.y() == b.wanted.y() && a.wanted.x() < b.wanted.x());
    });
    // A box spans [x, x + width) and keeps Gap free around it.
    std::vector<qreal> edges;
    edges.reserve(size_t(items.size()) * 4);
    for (const Placed &p : qAsConst(items)) {
        const qreal left = p.wanted.x(), right = left + p.item->rect().width();
        // The two inner edges serve the question put to freeTop(), the two outer ones the span
        // passed to add(). All that is used below must be listed here, as the occupancy works only
        // with the edges it was given.
        edges.insert(edges.end(), {left - Gap, left, right, right + Gap});
    }
    jnxComposerViewOccupancy occupancy(std::move(edges));
    QRectF bounds;
    for (const Placed &p : qAsConst(items)) {
        QRectF rect(p.wanted, p.item->rect().size());
        const qreal left = p.wanted.x(), right = left + p.item->rect().width();
        // Only the top moves, never x. A box at (0, 0), 100 wide and 41 high, takes [-14, 114)
        // down to 55; a box wanted at (110, 20) meets that span and drops to 55, while one at x =
        // 114 stays where it is.
        rect.moveTop(occupancy.freeTop(left, right, rect.top()));
        p.item->setPos(rect.topLeft());
        // The gap is added on the left, right and bottom of the placed box only; the next box is
        // asked about with its bare width, so the gap is not counted twice.
        occupancy.add(left - Gap, right + Gap, rect.bottom() + Gap);
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    }
    return bounds;
}

QGraphicsRectItem *jnxComposerViewPrivate::leafBox(jnxComposerSceneNode *node, QGraphicsItem *parent)
{
    jnxComposerNode *wrapee = node->wrapee();
    QList<Port> inputs, outputs;
    // A node without a wrapee is still drawn, with its own title but no ports and no tip.
    if (wrapee) {
        for (int i = 0; i < wrapee->receivers().size(); ++i)
            inputs.append({i, wrapee->inputLabelHint(i)});
        for (int i = 0; i < wrapee->emitters().size(); ++i)
            outputs.append({i, wrapee->outputLabelHint(i)});
    }
    const QString title = shownTitle(node->title().isEmpty() && wrapee ? wrapee->titleHint() : node->title());
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    // Wide enough for the title and for both label columns side by side: labels of 60 and 50 need
    // 60 + 50 + 16 + 12 = 138.
    const qreal width = qMax(qMax(titleWidth + 2 * Padding, 80.0),
                             labelWidth(inputs) + labelWidth(outputs) + 2 * Stub + Padding);
    // Inputs and outputs share rows, so the longer list counts: 2 inputs and 3 outputs give 22 +
    // 45 + 4 = 71.
    const qreal height = TitleHeight + qMax(inputs.size(), outputs.size()) * RowHeight + 4;

    auto *box = new QGraphicsRectItem(0, 0, width, height, parent);
    box->setData(KindKey, jnxComposerView::NodeItem);
    box->setData(NodeKey, QVariant::fromValue(quintptr(node)));
    box->setBrush(fill(wrapee));
    box->setPen(QPen(Qt::black, 1));
    if (wrapee)
        box->setToolTip(tip(wrapee));
    QGraphicsSimpleTextItem *caption = text(title, titleFont, box);
    caption->setPos((width - titleWidth) / 2, (TitleHeight - caption->boundingRect().height()) / 2);
    auto *rule = new QGraphicsLineItem(0, TitleHeight - 2, width, TitleHeight - 2, box);
    rule->setPen(QPen(QColor(0, 0, 0, 60), 1));
    boxes.insert(node, box);
    addPorts(box, node, inputs, outputs);
    return box;
}

void jnxComposerViewPrivate::addPorts(QGraphicsRectItem *box, const jnxComposerSceneNode *node,
                                      const QList<Port> &inputs, const QList<Port> &outputs)
{
    const QFontMetricsF metrics(portFont);
    const qreal width = box->rect().width();
    // Creates the node's entry even when it has no ports. The reference stays valid because
    // nothing else is inserted into the outer table during the loop.
    QHash<int, QGraphicsItem *> &anchors = ports[node];
    for (const Side side : {In, Out}) {
        const QList<Port> &list = side == In ? inputs : outputs;
        for (int row = 0; row < list.size(); ++row) {
            const qreal y = TitleHeight + row * RowHeight;
            auto *stub = new QGraphicsRectItem(0, 0, Stub, Stub, box);
            // Half over the edge: x is -4 for an input and width - 4 for an output, so the box's
            // width must be final by now.
            stub->setPos(side == In ? -Stub / 2 : width - Stub / 2, y + (RowHeight - Stub) / 2);
            stub->setBrush(side == In ? QColor(70, 110, 190) : QColor(60, 150, 80));
            stub->setPen(QPen(Qt::black, 0.5));
            stub->setData(KindKey, jnxComposerView::PortItem);
            stub->setData(NodeKey, QVariant::fromValue(quintptr(node)));
            stub->setToolTip(bounded(list[row].label));
            // Stored under the port's number, which anchor() looks up, not under its row.
            anchors.insert(portKey(side, list[row].number), stub);
            const QString label = elided(list[row].label, metrics, LabelWidth);
            QGraphicsSimpleTextItem *caption = text(label, portFont, box);
            const qreal labelHeight = caption->boundingRect().height();
            const qreal x = side == In ? Stub / 2 + 3 : width - Stub / 2 - 3 - caption->boundingRect().width();
            caption->setPos(x, y + (RowHeight - labelHeight) / 2);
        }
    }
}

QGraphicsRectItem *jnxComposerViewPrivate::compositeFrame(jnxComposerSceneNodeComposite *composite,
                                                         QGraphicsItem *parent, jnxComposerView::ItemKind kind)
{
    auto *frame = new QGraphicsRectItem(parent);
    frame->setData(KindKey, kind);
    frame->setData(NodeKey, QVariant::fromValue(quintptr(composite)));
    frame->setBrush(QColor(255, 255, 255, 170));
    frame->setPen(QPen(QColor(110, 110, 110), 1, Qt::DashLine));
    boxes.insert(composite, frame);
    QGraphicsSimpleTextItem *caption = text(shownTitle(composite->title()), titleFont, frame);

    const QList<Port> inputs = blockPorts(composite->composite()->inputPorts());
    const QList<Port> outputs = blockPorts(composite->composite()->outputPorts());
    // The side margins leave room for the port labels, which finishFrame() adds later; without
    // inputs the left one is just the padding.
    const qreal left = (inputs.isEmpty() ? 0 : labelWidth(inputs) + Stub) + Padding;
    const qreal right = (outputs.isEmpty() ? 0 : labelWidth(outputs) + Stub) + Padding;
    caption->setPos(left, (TitleHeight - caption->boundingRect().height()) / 2);

    const QRectF content = layoutScope(composite, frame);
    if (!content.isNull()) {
        // Moves the content's top left corner to (left, 28). Content starting at (-30, 50) with a
        // left margin of 12 is shifted by (42, -22).
        const QPointF shift(left - content.left(), TitleHeight + Padding / 2 - content.top());
        // At this point the frame's direct children are the caption and the nodes' items; nested
        // items move along with their parents. Ports added earlier would be shifted away from the
        // frame's edge.
        for (QGraphicsItem *child : frame->childItems())
            if (child != caption)
                child->moveBy(shift.x(), shift.y());
    }
    const qreal width = qMax(left + content.width() + right, left + caption->boundingRect().width() + right);
    // Tall enough for the nodes and, if there are more ports than the nodes leave room for, for
    // the port rows.
    const qreal height = qMax(TitleHeight + content.height() + Padding,
                              TitleHeight + qMax(inputs.size(), outputs.size()) * RowHeight + Padding / 2);
    frame->setRect(0, 0, qMax(width, 120.0), height);
    return frame;
}

void jnxComposerViewPrivate::finishFrame(QGraphicsRectItem *frame, jnxComposerSceneNodeComposite *composite, qreal width)
{
    // Widens the frame before adding the ports, since the outputs are placed from its right edge.
    frame->setRect(0, 0, width, frame->rect().height());
    addPorts(frame, composite, blockPorts(composite->composite()->inputPorts()),
             blockPorts(composite->composite()->outputPorts()));
}

QGraphicsRectItem *jnxComposerViewPrivate::loopFrame(jnxComposerSceneNodeControl *loop, QGraphicsItem *parent)
{
    auto *frame = new QGraphicsRectItem(parent);
    frame->setData(KindKey, jnxComposerView::LoopItem);
    frame->setData(NodeKey, QVariant::fromValue(quintptr(loop)));
    frame->setBrush(QColor(226, 232, 240, 200));
    frame->setPen(QPen(QColor(60, 70, 90), 1.5));
    if (loop->wrapee())
        frame->setToolTip(bounded(loop->wrapee()->type()));
    boxes.insert(loop, frame);
    QGraphicsSimpleTextItem *caption = text(shownTitle(loop->title()), titleFont, frame);
    caption->setPos(Padding, (TitleHeight - caption->boundingRect().height()) / 2);

    QList<QGraphicsRectItem *> blocks;
    qreal y = TitleHeight;
    qreal width = caption->boundingRect().width();
    // Blocks are stacked downwards. Their ports wait for the second loop, when the widest block is
    // known and all can be given its width.
    for (jnxComposerSceneNodeComposite *block : loop->blocks()) {
        QGraphicsRectItem *item = compositeFrame(block, frame, jnxComposerView::BlockItem);
        item->setPos(Padding, y);
        y += item->rect().height() + Gap;
        width = qMax(width, item->rect().width());
        blocks.append(item);
    }
    for (int b = 0; b < blocks.size(); ++b)
        finishFrame(blocks[b], loop->blocks()[b], width);
    // The gap after the last block is replaced by padding: blocks of 60 and 80 bring y to 22 + 74
    // + 94 = 190, and the frame is 188 high.
    frame->setRect(0, 0, width + 2 * Padding, y - Gap + Padding);
    return frame;
}

QGraphicsItem *jnxComposerViewPrivate::anchor(const jnxComposerSceneEdge::End &end, bool source) const
{
    Side side = source ? Out : In;
    if (dynamic_cast<const jnxComposerSceneNodeComposite *>(end.node)) {
        // A block's input port is a source inside the block; its output port
        // a destination inside it and a source after the loop.
        side = end.type == QLatin1String("input") ? In : Out;
    }
    // Null when the node was not drawn or has no such port.
    return ports.value(end.node).value(portKey(side, end.port));
}

void jnxComposerViewPrivate::addEdges(jnxComposerSceneNodeComposite *scope, QGraphicsItem *scopeItem)
{
    for (jnxComposerSceneEdge *edge : scope->edges()) {
        QGraphicsItem *from = anchor(edge->source(), true);
        QGraphicsItem *to = anchor(edge->destination(), false);
        // An edge with an end that has no stub is left out rather than drawn to nowhere.
        if (!from || !to)
            continue;
        QPointF a = from->sceneBoundingRect().center();
        QPointF b = to->sceneBoundingRect().center();
        // The stubs may sit at different depths, so both ends are taken in scene coordinates and
        // then brought into those of the frame that will own the curve.
        if (scopeItem) {
            a = scopeItem->mapFromScene(a);
            b = scopeItem->mapFromScene(b);
        }
        // The control points lie level with the ends, so a curve leaves rightwards and arrives
        // from the left. Ends 200 apart in x give a reach of 100; ends 20 apart still get 40,
        // which keeps the bend visible.
        const qreal reach = qMax(40.0, qAbs(b.x() - a.x()) / 2);
        QPainterPath path(a);
        path.cubicTo(a + QPointF(reach, 0), b - QPointF(reach, 0), b);
        auto *item = new QGraphicsPathItem(path, scopeItem);
        if (!scopeItem)
            drawing->addItem(item);
        item->setPen(QPen(EdgeColor, 1.3));
        // Puts the curve behind the boxes beside it; as a child it is still drawn over its own
        // frame.
        item->setZValue(-1);
        item->setData(KindKey, jnxComposerView::EdgeItem);
    }
    for (jnxComposerSceneNode *node : scope->nodes()) {
        if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node)) {
            for (jnxComposerSceneNodeComposite *block : loop->blocks())
                addEdges(block, boxes.value(block));
        } else if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
            addEdges(composite, boxes.value(composite));
        }
    }
}

void jnxComposerViewPrivate::mark(jnxComposerSceneNode *node, bool selected)
{
    // A null node, or one without a box, is not in the table, so callers may pass the selection
    // without checking it.
    QGraphicsRectItem *item = boxes.value(node);
    if (!item)
        return;
    if (selected) {
        item->setPen(QPen(SelectionColor, 3));
        // Lifts the box above its neighbours so that they do not cover the thick outline.
        item->setZValue(1);
    } else if (jnxComposerView::itemKind(item) == jnxComposerView::LoopItem) {
        item->setPen(QPen(QColor(60, 70, 90), 1.5));
        item->setZValue(0);
    } else {
        item->setPen(QPen(Qt::black, 1));
        item->setZValue(0);
    }
}

jnxComposerView::jnxComposerView(QWidget *parent) : QGraphicsView(parent), d(new jnxComposerViewPrivate(this))
{
    QGraphicsView::setScene(d->drawing);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    d->drop();
}

jnxComposerView::~jnxComposerView()
{
    // The drawing is not deleted with it: it is a child object of the view and goes when the view
    // does.
    delete d;
}

void jnxComposerView::setScene(jnxComposerScene *scene)
{
    if (d->scene == scene)
        return;
    if (d->scene)
        disconnect(d->scene, nullptr, this, nullptr);
    // Done while the old boxes still exist, and before the scene is replaced, so listeners let go
    // of the old node first.
    setSelectedNode(nullptr);
    d->scene = scene;
    if (scene) {
        connect(scene, &jnxComposerScene::modified, this, [this] { d->invalidate(); });
        // Nothing drawn may outlive the nodes it stands for.
        connect(scene, &jnxComposerScene::aboutToClear, this, [this] {
            // Deselects before dropping, as mark() needs the box. Passing null triggers no
            // rebuild, which would draw nodes that are about to go.
            setSelectedNode(nullptr);
            d->drop();
        });
        connect(scene, &QObject::destroyed, this, [this] {
            d->scene = nullptr;
            d->boxes.clear();
            d->ports.clear();
            d->drawing->clear();
            // Cleared directly, as the boxes are gone and there is nothing left to unmark;
            // listeners are still told.
            if (d->selected) {
                d->selected = nullptr;
                emit nodeSelected(nullptr);
            }
        });
    }
    refresh();
}

jnxComposerScene *jnxComposerView::composerScene() const
{
    return d->scene;
}

jnxComposerSceneNode *jnxComposerView::selectedNode() const
{
    return d->selected;
}

QGraphicsItem *jnxComposerView::nodeItem(const jnxComposerSceneNode *node) const
{
    // May rebuild the drawing, and so emit nodeSelected(), even though this method is const. Items
    // returned earlier are deleted by such a rebuild.
    d->update();
    return d->boxes.value(node);
}

jnxComposerView::ItemKind jnxComposerView::itemKind(const QGraphicsItem *item)
{
    // An item without this data, such as a caption or rule, reads as 0, which is NoItem.
    return item ? ItemKind(item->data(KindKey).toInt()) : NoItem;
}

jnxComposerSceneNode *jnxComposerView::itemNode(const QGraphicsItem *item)
{
    return item ? reinterpret_cast<jnxComposerSceneNode *>(item->data(NodeKey).value<quintptr>()) : nullptr;
}

void jnxComposerView::refresh()
{
    d->build();
    // Also drops the selection when the composition has become too large to draw, since no box
    // exists then.
    if (d->selected && !d->boxes.contains(d->selected)) {
        d->selected = nullptr;
        emit nodeSelected(nullptr);
    }
    d->mark(d->selected, true);
}

void jnxComposerView::setSelectedNode(jnxComposerSceneNode *node)
{
    // Selecting needs current boxes for the check below; clearing does not, and must work while
    // the scene is being emptied.
    if (node)
        d->update();
    // A node without a box is treated as null, so asking for one clears the current selection.
    if (node && !d->boxes.contains(node))
        node = nullptr;
    if (node == d->selected)
        return;
    d->mark(d->selected, false);
    d->selected = node;
    d->mark(node, true);
    emit nodeSelected(node);
}

void jnxComposerView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    d->update();
}

void jnxComposerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        jnxComposerSceneNode *node = nullptr;
        // Climbs from the topmost item under the pointer, so a click on a caption, rule or port
        // counts for the box that holds it.
        for (QGraphicsItem *item = itemAt(event->pos()); item; item = item->parentItem()) {
            const ItemKind kind = itemKind(item);
            if (kind == NodeItem || kind == LoopItem) {
                node = itemNode(item);
                break;
            }
            // Stops before the climb reaches the loop: a click on a block's background, ports or
            // edges clears the selection instead of selecting the loop.
            if (kind == BlockItem)
                break;
        }
        setSelectedNode(node);
    }
    // Passed on in any case, so the same press can start dragging the drawing.
    QGraphicsView::mousePressEvent(event);
}
