#pragma once

#include <QObject>

#include <functional>

class jnxComposerFactory;
class jnxComposerGraph;
class jnxComposerMachine;
class jnxComposerNode;
class jnxComposerScenePrivate;
class jnxComposerSceneNode;
class jnxComposerSceneNodeComposite;
class jnxComposerStack;

// The editable composition: a tree of scene nodes under root(), with the
// factory that creates nodes, the graph that evaluates them, the undo stack
// and the machine. The scene owns its nodes, not its collaborators. It is a
// plain model: a graphics view draws it through the scene node accessors.
//
// Retention: clear() asks the retention hook about every leaf node it is
// about to delete. A node for which the hook answers true is unlinked from
// the composition and handed over to the hook's owner, who deletes it later
// (a host keeps the nodes whose plot items are still shown).
class jnxComposerScene : public QObject
{
    Q_OBJECT

public:
    explicit jnxComposerScene(QObject *parent = nullptr);
    ~jnxComposerScene() override;

    void setFactory(jnxComposerFactory *factory);
    jnxComposerFactory *factory() const;
    void setMachine(jnxComposerMachine *machine);
    jnxComposerMachine *machine() const;
    void setStack(jnxComposerStack *stack);
    jnxComposerStack *stack() const;
    void setGraph(jnxComposerGraph *graph);
    jnxComposerGraph *graph() const;

    typedef std::function<bool(jnxComposerNode *)> RetentionHook;
    void setRetentionHook(const RetentionHook &hook);

    jnxComposerSceneNodeComposite *root() const;
    // Whether the node lies in the scene, at any depth (loop blocks included).
    bool contains(const jnxComposerSceneNode *node) const;
    // Deletes every node and edge (the graph forgets them first), except the
    // nodes the retention hook takes over.
    void clear();
    // Every file node takes the content of its view anew
    // (jnxComposerNodeFile::recapture()).
    void recaptureFiles();

    bool isModified() const;
    void setModified(bool modified);

signals:
    void modified(bool modified);
    // Emitted by clear() before any node is deleted.
    void aboutToClear();

private:
    jnxComposerScenePrivate *d;
};
