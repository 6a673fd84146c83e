/*
 * Keeps what the document says about a placed node in a private object, next to the node it wraps.
 * The setters only store their value and notify nobody.
 */
#include "jnxComposerSceneNode.h"

#include "jnxComposerNode.h"

class jnxComposerSceneNodePrivate
{
public:
    jnxComposerNode *wrapee = nullptr;
    QString title;
    unsigned int id = 0;
    QPointF position;
    jnxComposerSceneNodeComposite *parent = nullptr;
};

jnxComposerSceneNode::jnxComposerSceneNode(jnxComposerNode *wrapee) : d(new jnxComposerSceneNodePrivate)
{
    d->wrapee = wrapee;
}

jnxComposerSceneNode::~jnxComposerSceneNode()
{
    // Deletes nothing after takeWrapee(), which leaves null here; otherwise the wrapped node goes
    // with its scene node.
    delete d->wrapee;
    delete d;
}

jnxComposerNode *jnxComposerSceneNode::wrapee() const
{
    return d->wrapee;
}

jnxComposerNode *jnxComposerSceneNode::takeWrapee()
{
    jnxComposerNode *wrapee = d->wrapee;
    d->wrapee = nullptr;
    return wrapee;
}

QString jnxComposerSceneNode::title() const
{
    return d->title;
}

void jnxComposerSceneNode::setTitle(const QString &title)
{
    d->title = title;
}

unsigned int jnxComposerSceneNode::id() const
{
    return d->id;
}

void jnxComposerSceneNode::setId(unsigned int id)
{
    d->id = id;
}

QPointF jnxComposerSceneNode::position() const
{
    return d->position;
}

void jnxComposerSceneNode::setPosition(const QPointF &position)
{
    d->position = position;
}

jnxComposerSceneNodeComposite *jnxComposerSceneNode::parent() const
{
    return d->parent;
}

void jnxComposerSceneNode::setParent(jnxComposerSceneNodeComposite *parent)
{
    // Records the pointer only: the node is not added to the parent's list, which is why addNode()
    // of the composite calls this itself.
    d->parent = parent;
}
