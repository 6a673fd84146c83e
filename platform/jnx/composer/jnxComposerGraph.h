#pragma once

#include <QList>
#include <QObject>

class jnxComposerGraphPrivate;
class jnxComposerNodeLeafView;
class jnxComposerSceneNode;
class jnxComposerSceneNodeComposite;

// The evaluation graph of a scene: for every scope (root, composite, loop
// block) the order in which its child nodes run. A node runs after every
// node of its scope that feeds it (an edge that enters or leaves a loop's
// block counts for the loop node); among ready nodes, plain nodes before
// loops, then by increasing id. A cycle is reported at level 256 naming one
// of its edges; its nodes then run last, by id. changed() is emitted whenever
// the graph is built or cleared: the nodes it ordered may be gone.
class jnxComposerGraph : public QObject
{
    Q_OBJECT

public:
    explicit jnxComposerGraph(QObject *parent = nullptr);
    ~jnxComposerGraph() override;

    // Orders every scope under root; false when a scope holds a cycle.
    bool build(jnxComposerSceneNodeComposite *root);
    void clear();

    jnxComposerSceneNodeComposite *root() const;
    QList<jnxComposerSceneNode *> order(jnxComposerSceneNodeComposite *scope) const;
    // The view nodes of the same scope whose outputs node consumes.
    QList<jnxComposerNodeLeafView *> viewSources(jnxComposerSceneNode *node) const;

signals:
    void changed();

private:
    jnxComposerGraphPrivate *d;
};
