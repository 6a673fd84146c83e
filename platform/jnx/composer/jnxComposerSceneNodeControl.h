#pragma once

#include "jnxComposerSceneNode.h"

#include <QList>
#include <QSizeF>

class jnxComposerNodeControl;
class jnxComposerSceneNodeComposite;
class jnxComposerSceneNodeControlPrivate;

// Scene item of a loop: its blocks (owned, in document order), its size and
// the ids and footer position that the document gives its header and footer.
class jnxComposerSceneNodeControl : public jnxComposerSceneNode
{
public:
    explicit jnxComposerSceneNodeControl(jnxComposerNodeControl *wrapee);
    ~jnxComposerSceneNodeControl() override;

    jnxComposerNodeControl *control() const;

    QList<jnxComposerSceneNodeComposite *> blocks() const;
    // Adds a block and hands its composite to the loop.
    void addBlock(jnxComposerSceneNodeComposite *block);

    QSizeF size() const;
    void setSize(const QSizeF &size);
    unsigned int headerId() const;
    void setHeaderId(unsigned int id);
    unsigned int footerId() const;
    void setFooterId(unsigned int id);
    double footerY() const;
    void setFooterY(double y);

private:
    jnxComposerSceneNodeControlPrivate *d;
};
