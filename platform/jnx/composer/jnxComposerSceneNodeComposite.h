#pragma once

#include "jnxComposerSceneNode.h"

#include <QList>
#include <QSizeF>

class jnxComposerNodeComposite;
class jnxComposerSceneEdge;
class jnxComposerSceneNodeCompositePrivate;

// A scope: the scene's root, a block of a loop, or a remote composite. It
// owns its child scene nodes (in document order) and the edges stated in it.
// Blocks also keep their size and block number.
class jnxComposerSceneNodeComposite : public jnxComposerSceneNode
{
public:
    explicit jnxComposerSceneNodeComposite(jnxComposerNodeComposite *wrapee);
    ~jnxComposerSceneNodeComposite() override;

    jnxComposerNodeComposite *composite() const;

    QList<jnxComposerSceneNode *> nodes() const;
    void addNode(jnxComposerSceneNode *node);
    QList<jnxComposerSceneEdge *> edges() const;
    void addEdge(jnxComposerSceneEdge *edge);
    // Deletes the edges, then the child nodes.
    void clear();
    // Moves the child nodes and edges of other, as they are, after this
    // scope's own; other is left empty.
    void takeChildren(jnxComposerSceneNodeComposite &other);

    QSizeF size() const;
    void setSize(const QSizeF &size);
    int blockId() const;
    void setBlockId(int blockId);

private:
    jnxComposerSceneNodeCompositePrivate *d;
};
