/*
 * Holds the tree of scene nodes under one root scope and pointers to the collaborators that work
 * on it. Work on the whole tree first flattens it with collectScopes() and then walks the nodes of
 * each scope in the list. clear() depends on its order: listeners are told, the graph lets go,
 * retained nodes are unlinked and taken out, and only then does the root delete the rest.
 */
#include "jnxComposerScene.h"

#include "jnxComposerGraph.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerSceneNodeLeaf.h"
#include "jnxComposerTransmitter.h"

#include <QPointer>
#include <QSet>

class jnxComposerScenePrivate
{
public:
    jnxComposerFactory *factory = nullptr;
    jnxComposerMachine *machine = nullptr;
    jnxComposerStack *stack = nullptr;
    // Becomes null when the graph is destroyed first, so clear() and the destructor test it before
    // use.
    QPointer<jnxComposerGraph> graph;
    jnxComposerSceneNodeComposite *root = nullptr;
    bool modified = false;
    jnxComposerScene::RetentionHook retention;
};

namespace {
// Every scope under scope (itself included): composites and loop blocks.
void collectScopes(jnxComposerSceneNodeComposite *scope, QList<jnxComposerSceneNodeComposite *> &scopes)
{
    // A scope precedes the scopes inside it. A loop is not a scope itself: it appears among its
    // parent's nodes, and only its blocks are listed.
    scopes.append(scope);
    for (jnxComposerSceneNode *node : scope->nodes()) {
        if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(node))
            collectScopes(composite, scopes);
        else if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node))
            for (jnxComposerSceneNodeComposite *block : loop->blocks())
                collectScopes(block, scopes);
    }
}

// Takes the leaf nodes the hook retains out of the scene, unlinked.
void retain(jnxComposerSceneNodeComposite *root, const jnxComposerScene::RetentionHook &hook)
{
    QList<jnxComposerSceneNodeComposite *> scopes;
    collectScopes(root, scopes);
    // The hook is asked about the leaves of all scopes before any link is cut, so it sees the
    // composition still whole.
    QList<jnxComposerSceneNode *> kept;
    for (jnxComposerSceneNodeComposite *scope : qAsConst(scopes))
        for (jnxComposerSceneNode *node : scope->nodes())
            if (dynamic_cast<jnxComposerSceneNodeLeaf *>(node) && node->wrapee() && hook(node->wrapee()))
                kept.append(node);
    if (kept.isEmpty())
        return;
    // Keyed by wrapee because a transmitter leads back to its composer node, not to the scene
    // node.
    QSet<jnxComposerNode *> nodes;
    for (jnxComposerSceneNode *node : qAsConst(kept))
        nodes.insert(node->wrapee());
    for (jnxComposerSceneNodeComposite *scope : qAsConst(scopes))
        for (jnxComposerSceneEdge *edge : scope->edges()) {
            jnxComposerTransmitter *source = edge->source().transmitter;
            jnxComposerTransmitter *destination = edge->destination().transmitter;
            // One retained end is enough. With A retained in A -> B -> C, the link A -> B is cut
            // here, while B -> C is left to the root's clear().
            if (nodes.contains(source->parentNode()) || nodes.contains(destination->parentNode()))
                destination->disconnect(source);
        }
    // Nothing here keeps the pointer, so the hook's owner must have stored the one it was passed.
    // The scene node stays in its scope and goes with the root's clear().
    for (jnxComposerSceneNode *node : qAsConst(kept))
        node->takeWrapee();
}
}

jnxComposerScene::jnxComposerScene(QObject *parent) : QObject(parent), d(new jnxComposerScenePrivate)
{
    // The root lasts as long as the scene: clear() empties it without replacing it, so a pointer
    // from root() stays valid across clears.
    d->root = new jnxComposerSceneNodeComposite(new jnxComposerNodeComposite);
    d->root->setTitle(QStringLiteral("root"));
}

jnxComposerScene::~jnxComposerScene()
{
    // The graph lets go of the nodes before they are deleted. Unlike clear(), destruction emits no
    // aboutToClear() and does not ask the retention hook.
    if (d->graph)
        d->graph->clear();
    delete d->root;
    delete d;
}

void jnxComposerScene::setFactory(jnxComposerFactory *factory)
{
    d->factory = factory;
}

jnxComposerFactory *jnxComposerScene::factory() const
{
    return d->factory;
}

void jnxComposerScene::setMachine(jnxComposerMachine *machine)
{
    d->machine = machine;
}

jnxComposerMachine *jnxComposerScene::machine() const
{
    return d->machine;
}

void jnxComposerScene::setStack(jnxComposerStack *stack)
{
    d->stack = stack;
}

jnxComposerStack *jnxComposerScene::stack() const
{
    return d->stack;
}

void jnxComposerScene::setGraph(jnxComposerGraph *graph)
{
    d->graph = graph;
}

jnxComposerGraph *jnxComposerScene::graph() const
{
    return d->graph;
}

jnxComposerSceneNodeComposite *jnxComposerScene::root() const
{
    return d->root;
}

bool jnxComposerScene::contains(const jnxComposerSceneNode *node) const
{
    if (!node)
        return false;
    QList<jnxComposerSceneNodeComposite *> scopes;
    collectScopes(d->root, scopes);
    // The root and loop blocks count as contained too, being scopes. The const_cast only matches
    // the list's element type; the node is not changed.
    for (jnxComposerSceneNodeComposite *scope : qAsConst(scopes))
        if (scope == node || scope->nodes().contains(const_cast<jnxComposerSceneNode *>(node)))
            return true;
    return false;
}

void jnxComposerScene::setRetentionHook(const RetentionHook &hook)
{
    d->retention = hook;
}

void jnxComposerScene::clear()
{
    emit aboutToClear();
    if (d->graph)
        d->graph->clear();
    // Has to run before the root is cleared, which would delete the retained nodes with the
    // others. An empty hook retains nothing.
    if (d->retention)
        retain(d->root, d->retention);
    d->root->clear();
    setModified(false);
}

void jnxComposerScene::recaptureFiles()
{
    QList<jnxComposerSceneNodeComposite *> scopes;
    collectScopes(d->root, scopes);
    for (jnxComposerSceneNodeComposite *scope : qAsConst(scopes))
        for (jnxComposerSceneNode *node : scope->nodes())
            if (auto *file = dynamic_cast<jnxComposerNodeFile *>(node->wrapee()))
                file->recapture();
}

bool jnxComposerScene::isModified() const
{
    return d->modified;
}

void jnxComposerScene::setModified(bool modified)
{
    d->modified = modified;
    // Emitted on each call, even when the flag does not change. The parameter hides the signal of
    // the same name, hence this->.
    emit this->modified(modified);
}
