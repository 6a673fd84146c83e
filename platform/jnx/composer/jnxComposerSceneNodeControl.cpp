/*
 * Keeps a loop's blocks and the layout values of its header and footer. Each block is listed here
 * as a scene item, while its wrapped composite is also appended to the wrapped loop.
 */
#include "jnxComposerSceneNodeControl.h"

#include "jnxComposerNodeControl.h"
#include "jnxComposerSceneNodeComposite.h"

class jnxComposerSceneNodeControlPrivate
{
public:
    QList<jnxComposerSceneNodeComposite *> blocks;
    QSizeF size;
    unsigned int headerId = 0;
    unsigned int footerId = 0;
    double footerY = 0.0;
};

jnxComposerSceneNodeControl::jnxComposerSceneNodeControl(jnxComposerNodeControl *wrapee)
    : jnxComposerSceneNode(wrapee), d(new jnxComposerSceneNodeControlPrivate)
{
}

jnxComposerSceneNodeControl::~jnxComposerSceneNodeControl()
{
    // Every block is emptied before the first one is deleted, so no child outlives another block's
    // removal. The base destructor deletes the wrapped loop last.
    for (jnxComposerSceneNodeComposite *block : qAsConst(d->blocks))
        block->clear();
    qDeleteAll(d->blocks);
    delete d;
}

jnxComposerNodeControl *jnxComposerSceneNodeControl::control() const
{
    // The cast holds because the constructor accepts only this node type. After takeWrapee() the
    // result is null.
    return static_cast<jnxComposerNodeControl *>(wrapee());
}

QList<jnxComposerSceneNodeComposite *> jnxComposerSceneNodeControl::blocks() const
{
    return d->blocks;
}

void jnxComposerSceneNodeControl::addBlock(jnxComposerSceneNodeComposite *block)
{
    d->blocks.append(block);
    // Needs the wrapped loop, so blocks must be added before takeWrapee() is called. The block's
    // parent() is not set here.
    control()->appendBlock(block->composite());
}

QSizeF jnxComposerSceneNodeControl::size() const
{
    return d->size;
}

void jnxComposerSceneNodeControl::setSize(const QSizeF &size)
{
    d->size = size;
}

unsigned int jnxComposerSceneNodeControl::headerId() const
{
    return d->headerId;
}

void jnxComposerSceneNodeControl::setHeaderId(unsigned int id)
{
    d->headerId = id;
}

unsigned int jnxComposerSceneNodeControl::footerId() const
{
    return d->footerId;
}

void jnxComposerSceneNodeControl::setFooterId(unsigned int id)
{
    d->footerId = id;
}

double jnxComposerSceneNodeControl::footerY() const
{
    return d->footerY;
}

void jnxComposerSceneNodeControl::setFooterY(double y)
{
    d->footerY = y;
}
