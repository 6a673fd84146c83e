/*
 * Holds the child nodes and edges of one scope and deletes them with it. Children enter through
 * addNode(), which also sets their parent, or in bulk through takeChildren().
 */
#include "jnxComposerSceneNodeComposite.h"

#include "jnxComposerNodeComposite.h"
#include "jnxComposerSceneEdge.h"

class jnxComposerSceneNodeCompositePrivate
{
public:
    QList<jnxComposerSceneNode *> nodes;
    QList<jnxComposerSceneEdge *> edges;
    QSizeF size;
    int blockId = 0;
};

jnxComposerSceneNodeComposite::jnxComposerSceneNodeComposite(jnxComposerNodeComposite *wrapee)
    : jnxComposerSceneNode(wrapee), d(new jnxComposerSceneNodeCompositePrivate)
{
}

jnxComposerSceneNodeComposite::~jnxComposerSceneNodeComposite()
{
    // Runs before the base destructor, so the children and their wrapped nodes go before the
    // composite this scope wraps.
    clear();
    delete d;
}

jnxComposerNodeComposite *jnxComposerSceneNodeComposite::composite() const
{
    return static_cast<jnxComposerNodeComposite *>(wrapee());
}

QList<jnxComposerSceneNode *> jnxComposerSceneNodeComposite::nodes() const
{
    return d->nodes;
}

void jnxComposerSceneNodeComposite::addNode(jnxComposerSceneNode *node)
{
    // Leaves any former scope's list unchanged; a node listed in two scopes would be deleted
    // twice.
    node->setParent(this);
    d->nodes.append(node);
}

QList<jnxComposerSceneEdge *> jnxComposerSceneNodeComposite::edges() const
{
    return d->edges;
}

void jnxComposerSceneNodeComposite::addEdge(jnxComposerSceneEdge *edge)
{
    d->edges.append(edge);
}

void jnxComposerSceneNodeComposite::clear()
{
    // Edges hold plain pointers to nodes and transmitters, so they go while those still exist.
    qDeleteAll(d->edges);
    d->edges.clear();
    qDeleteAll(d->nodes);
    d->nodes.clear();
}

void jnxComposerSceneNodeComposite::takeChildren(jnxComposerSceneNodeComposite &other)
{
    // Goes through addNode() so that each node's parent becomes this scope; edges carry no parent
    // and are appended as they are.
    for (jnxComposerSceneNode *node : qAsConst(other.d->nodes))
        addNode(node);
    d->edges.append(other.d->edges);
    // Emptied without deleting, since this scope now owns the items; other must therefore be a
    // different scope.
    other.d->nodes.clear();
    other.d->edges.clear();
}

QSizeF jnxComposerSceneNodeComposite::size() const
{
    return d->size;
}

void jnxComposerSceneNodeComposite::setSize(const QSizeF &size)
{
    d->size = size;
}

int jnxComposerSceneNodeComposite::blockId() const
{
    return d->blockId;
}

void jnxComposerSceneNodeComposite::setBlockId(int blockId)
{
    d->blockId = blockId;
}
