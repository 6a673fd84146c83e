#pragma once

#include <QMetaType>
#include <QPointF>
#include <QString>

class jnxComposerNode;
class jnxComposerSceneNodeComposite;
class jnxComposerSceneNodePrivate;

// An item of the editable composition: a node as the document places it
// (title, id, position) around the node it wraps. The scene node owns its
// wrapee. Scene nodes hold no widget state; a graphics view draws them from
// title(), position(), and the wrapee's ports and label hints.
class jnxComposerSceneNode
{
public:
    virtual ~jnxComposerSceneNode();

    jnxComposerSceneNode(const jnxComposerSceneNode &) = delete;
    jnxComposerSceneNode &operator=(const jnxComposerSceneNode &) = delete;

    jnxComposerNode *wrapee() const;
    // Hands the wrapee over to the caller: the scene node no longer deletes it.
    jnxComposerNode *takeWrapee();

    QString title() const;
    void setTitle(const QString &title);
    unsigned int id() const;
    void setId(unsigned int id);
    QPointF position() const;
    void setPosition(const QPointF &position);
    // The composite whose nodes() hold this node (a block for nodes in loops).
    jnxComposerSceneNodeComposite *parent() const;
    void setParent(jnxComposerSceneNodeComposite *parent);

protected:
    explicit jnxComposerSceneNode(jnxComposerNode *wrapee);

private:
    jnxComposerSceneNodePrivate *d;
};

// Scene nodes travel in signals (a view's selection).
Q_DECLARE_METATYPE(jnxComposerSceneNode *)
