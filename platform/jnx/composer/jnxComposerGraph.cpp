#include "jnxComposerGraph.h"

#include "jnxComposerNodeLeafView.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxLogger.h"

#include <QHash>
#include <QSet>

#include <algorithm>

class jnxComposerGraphPrivate
{
public:
    bool orderScope(jnxComposerSceneNodeComposite *scope);

    jnxComposerSceneNodeComposite *root = nullptr;
    QHash<jnxComposerSceneNodeComposite *, QList<jnxComposerSceneNode *>> orders;
    QHash<jnxComposerSceneNode *, QList<jnxComposerNodeLeafView *>> views;
};

namespace {
bool runsBefore(const jnxComposerSceneNode *a, const jnxComposerSceneNode *b)
{
    const bool aLoop = dynamic_cast<const jnxComposerSceneNodeControl *>(a) != nullptr;
    const bool bLoop = dynamic_cast<const jnxComposerSceneNodeControl *>(b) != nullptr;
    if (aLoop != bLoop)
        return !aLoop;
    return a->id() < b->id();
}
}

bool jnxComposerGraphPrivate::orderScope(jnxComposerSceneNodeComposite *scope)
{
    const QList<jnxComposerSceneNode *> children = scope->nodes();
    // The child of the scope that an edge end belongs to.
    QHash<jnxComposerSceneNode *, jnxComposerSceneNode *> owner;
    for (jnxComposerSceneNode *child : children) {
        owner.insert(child, child);
        if (auto *control = dynamic_cast<jnxComposerSceneNodeControl *>(child))
            for (jnxComposerSceneNodeComposite *block : control->blocks())
                owner.insert(block, child);
    }
    QHash<jnxComposerSceneNode *, QSet<jnxComposerSceneNode *>> successors;
    QHash<jnxComposerSceneNode *, int> inDegree;
    for (jnxComposerSceneNode *child : children)
        inDegree.insert(child, 0);
    for (jnxComposerSceneEdge *edge : scope->edges()) {
        jnxComposerSceneNode *from = owner.value(edge->source().node);
        jnxComposerSceneNode *to = owner.value(edge->destination().node);
        if (!from || !to || from == to || successors[from].contains(to))
            continue;
        successors[from].insert(to);
        ++inDegree[to];
        if (auto *view = dynamic_cast<jnxComposerNodeLeafView *>(from->wrapee()))
            views[to].append(view);
    }

    QList<jnxComposerSceneNode *> ready, order;
    for (jnxComposerSceneNode *child : children)
        if (inDegree.value(child) == 0)
            ready.append(child);
    while (!ready.isEmpty()) {
        auto first = std::min_element(ready.begin(), ready.end(), runsBefore);
        jnxComposerSceneNode *next = *first;
        ready.erase(first);
        order.append(next);
        for (jnxComposerSceneNode *successor : successors.value(next))
            if (--inDegree[successor] == 0)
                ready.append(successor);
    }

    bool acyclic = true;
    if (order.size() < children.size()) {
        acyclic = false;
        QList<jnxComposerSceneNode *> rest;
        for (jnxComposerSceneNode *child : children)
            if (!order.contains(child))
                rest.append(child);
        for (jnxComposerSceneEdge *edge : scope->edges()) {
            jnxComposerSceneNode *from = owner.value(edge->source().node);
            jnxComposerSceneNode *to = owner.value(edge->destination().node);
            if (from && to && from != to && rest.contains(from) && rest.contains(to)) {
                if (jnxLogger::instance()->level() <= 256)
                    jnxLogEngine(256).stream() << "Cycle in scope" << scope->title() << "through the edge from node"
                                               << edge->source().node->id() << "port" << edge->source().port
                                               << "to node" << edge->destination().node->id() << "port"
                                               << edge->destination().port;
                break;
            }
        }
        std::sort(rest.begin(), rest.end(), runsBefore);
        order.append(rest);
    }
    orders.insert(scope, order);

    for (jnxComposerSceneNode *child : children) {
        if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(child))
            acyclic = orderScope(composite) && acyclic;
        else if (auto *control = dynamic_cast<jnxComposerSceneNodeControl *>(child))
            for (jnxComposerSceneNodeComposite *block : control->blocks())
                acyclic = orderScope(block) && acyclic;
    }
    return acyclic;
}

jnxComposerGraph::jnxComposerGraph(QObject *parent) : QObject(parent), d(new jnxComposerGraphPrivate) {}

jnxComposerGraph::~jnxComposerGraph()
{
    delete d;
}

bool jnxComposerGraph::build(jnxComposerSceneNodeComposite *root)
{
    clear();
    d->root = root;
    const bool acyclic = root ? d->orderScope(root) : true;
    emit changed();
    return acyclic;
}

void jnxComposerGraph::clear()
{
    d->root = nullptr;
    d->orders.clear();
    d->views.clear();
    emit changed();
}

bool jnxComposerGraph::isBuilt() const
{
    return d->root != nullptr;
}

jnxComposerSceneNodeComposite *jnxComposerGraph::root() const
{
    return d->root;
}

QList<jnxComposerSceneNode *> jnxComposerGraph::order(jnxComposerSceneNodeComposite *scope) const
{
    return d->orders.value(scope);
}

QList<jnxComposerNodeLeafView *> jnxComposerGraph::viewSources(jnxComposerSceneNode *node) const
{
    return d->views.value(node);
}
