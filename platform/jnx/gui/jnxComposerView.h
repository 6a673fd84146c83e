#pragma once

#include <QGraphicsView>

class jnxComposerScene;
class jnxComposerSceneNode;
class jnxComposerViewPrivate;

// Draws a composition scene into a graphics scene of its own: a box per node
// with its title and its port stubs (inputs on the left, outputs on the
// right, labelled), a curve per edge from the port it leaves to the port it
// feeds, and loops as frames holding their blocks, each block a frame with
// its ports on its sides and its own nodes inside. Nodes keep the places the
// document gives them, within a million units either way (a place that is
// not finite is taken as 0); within a scope, taken top to bottom, a box goes
// below the boxes placed before it that it meets in x and that reach below
// its place, and frames grow to hold what they contain: the layout's cost
// depends on the number of nodes, not on where they lie. Titles, port
// labels and tips are made from a bounded prefix of their text, long ones
// elided. The drawing follows the scene's changes: rebuilt once control returns to
// the event loop while the view is shown, else when it is next shown or
// asked for a node's item or selection; it is dropped at once when the scene
// is cleared or goes.
//
// What the drawing takes is counted before any of it is made: each item
// (box, frame, title, rule, port stub, port label, edge curve) at
// bytesPerItem, about what one takes with its text laid out (1.2 kB
// measured, and some 60 microseconds to make, draw and free on a loaded
// machine). A composition whose drawing would take more than
// maximumDrawingBytes (some 87 000 items: 17 000 plain nodes) is not drawn:
// the view shows a note saying why, also logged as a warning. The drawing
// adds no more than that to what a document costs on the Composer page.
//
// A click on a node's box, or on a loop's title bar, selects that node; a
// click elsewhere clears the selection. Dragging the background scrolls.
class jnxComposerView : public QGraphicsView
{
    Q_OBJECT

public:
    // What a drawn item stands for (itemKind()).
    enum ItemKind { NoItem = 0, NodeItem, LoopItem, BlockItem, PortItem, EdgeItem };

    static constexpr qint64 bytesPerItem = 1536;
    static constexpr qint64 maximumDrawingBytes = qint64(128) << 20;

    explicit jnxComposerView(QWidget *parent = nullptr);
    ~jnxComposerView() override;

    // Shows scene (null shows nothing); the view does not own it.
    void setScene(jnxComposerScene *scene);
    jnxComposerScene *composerScene() const;

    jnxComposerSceneNode *selectedNode() const;
    // The box or loop frame of node, null when it is not drawn.
    QGraphicsItem *nodeItem(const jnxComposerSceneNode *node) const;

    static ItemKind itemKind(const QGraphicsItem *item);
    // The scene node a box, loop frame, block frame or port stands for.
    static jnxComposerSceneNode *itemNode(const QGraphicsItem *item);

public slots:
    // Redraws the whole scene; the selection stays while its node exists.
    void refresh();
    // Selects node (null clears); emits nodeSelected() when it changes.
    void setSelectedNode(jnxComposerSceneNode *node);

signals:
    void nodeSelected(jnxComposerSceneNode *node);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    jnxComposerViewPrivate *d;
};
