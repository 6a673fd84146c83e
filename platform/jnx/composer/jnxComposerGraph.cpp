/*
 * Works out, for a root scope and the scopes nested in it, the sequence in which each scope's
 * children run, so that a node comes after those feeding it. Building does the whole computation
 * at once and stores the results; the accessors then merely look them up, so a later change of the
 * scene shows only after another build. The same pass records which view nodes feed each child,
 * which the evaluator waits for before running it. A cycle doesn't prevent an order: it is logged
 * and makes the build return false.
 */
#include "jnxComposerGraph.h"

#include "jnxComposerNodeLeafView.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxLogger.h"
#include "jnxQuote.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>
#include <vector>

class jnxComposerGraphPrivate
{
public:
    bool orderScope(jnxComposerSceneNodeComposite *scope);

    // The pointers here and in the hashes below are borrowed: nothing in this class deletes scene
    // nodes, so clear() has to come before they go away.
    jnxComposerSceneNodeComposite *root = nullptr;
    QHash<jnxComposerSceneNodeComposite *, QList<jnxComposerSceneNode *>> orders;
    QHash<jnxComposerSceneNode *, QList<jnxComposerNodeLeafView *>> views;
};

namespace {
// Where a node stands among the ready nodes of its scope: plain nodes before
// loops, then by increasing id.
using OrderKey = std::pair<bool, unsigned int>;

// False sorts before true, so a plain node with id 5 precedes a loop with id 2.
OrderKey orderKey(const jnxComposerSceneNode *node)
{
    return {dynamic_cast<const jnxComposerSceneNodeControl *>(node) != nullptr, node->id()};
}
}

bool jnxComposerGraphPrivate::orderScope(jnxComposerSceneNodeComposite *scope)
{
    const QList<jnxComposerSceneNode *> children = scope->nodes();
    // The child of the scope that an edge end belongs to.
    QHash<jnxComposerSceneNode *, jnxComposerSceneNode *> owner;
    for (jnxComposerSceneNode *child : children) {
        owner.insert(child, child);
        // An edge may end at a block of a loop rather than at the loop; mapping blocks to their
        // loop makes such an edge order the loop as a whole.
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
        // Skips edges with an end outside this scope, edges within one child (between two blocks
        // of a loop, say) and repeated pairs. Counting a pair twice would leave the target's
        // in-degree at 1 after its source ran, and it would pass for part of a cycle.
        if (!from || !to || from == to || successors[from].contains(to))
            continue;
        successors[from].insert(to);
        ++inDegree[to];
        if (auto *view = dynamic_cast<jnxComposerNodeLeafView *>(from->wrapee()))
            views[to].append(view);
    }

    // The ready nodes, the next to run on top: by key, then (equal keys) in
    // the order they became ready.
    using Ready = std::tuple<OrderKey, qint64, jnxComposerSceneNode *>;
    // std::greater puts the smallest entry on top. The serial number is unique, so comparison
    // never gets as far as the pointers and the order doesn't depend on addresses.
    std::priority_queue<Ready, std::vector<Ready>, std::greater<Ready>> ready;
    qint64 readied = 0;
    for (jnxComposerSceneNode *child : children)
        if (inDegree.value(child) == 0)
            ready.emplace(orderKey(child), readied++, child);
    QList<jnxComposerSceneNode *> order;
    order.reserve(children.size());
    // A ready loop waits for the plain nodes that are ready and those they release: with loop 1,
    // node 2 and an edge from 2 to 3, the order is 2, 3, 1.
    while (!ready.empty()) {
        jnxComposerSceneNode *next = std::get<2>(ready.top());
        ready.pop();
        order.append(next);
        for (jnxComposerSceneNode *successor : successors.value(next))
            if (--inDegree[successor] == 0)
                ready.emplace(orderKey(successor), readied++, successor);
    }

    bool acyclic = true;
    // Children left over never reached in-degree 0: they lie on a cycle or are fed from one.
    if (order.size() < children.size()) {
        acyclic = false;
        const QSet<jnxComposerSceneNode *> ordered(order.begin(), order.end());
        QSet<jnxComposerSceneNode *> cyclic;
        std::vector<std::pair<OrderKey, jnxComposerSceneNode *>> rest;
        for (jnxComposerSceneNode *child : children) {
            if (!ordered.contains(child)) {
                cyclic.insert(child);
                rest.emplace_back(orderKey(child), child);
            }
        }
        for (jnxComposerSceneEdge *edge : scope->edges()) {
            jnxComposerSceneNode *from = owner.value(edge->source().node);
            jnxComposerSceneNode *to = owner.value(edge->destination().node);
            if (from && to && from != to && cyclic.contains(from) && cyclic.contains(to)) {
                if (jnxLogger::instance()->level() <= 256)
                    jnxLogEngine(256).stream() << "Cycle in scope" << jnxQuoted(scope->title()) << "through the edge from node"
                                               << edge->source().node->id() << "port" << edge->source().port
                                               << "to node" << edge->destination().node->id() << "port"
                                               << edge->destination().port;
                // One edge is enough to report, so a scope logs at most one cycle message.
                break;
            }
        }
        std::stable_sort(rest.begin(), rest.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // Appends the leftovers by key, so that every child still has a place in the order.
        for (const auto &node : rest)
            order.append(node.second);
    }
    orders.insert(scope, order);

    // Each nested scope gets its own entry. The recursive call stands before && so that a cycle
    // already found doesn't skip the ordering of the remaining scopes.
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
    // Emits changed() with the graph empty, which stops an attached evaluator before the new
    // orders are filled in; the second signal below announces the finished graph. A null root
    // leaves the graph empty and counts as acyclic.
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

jnxComposerSceneNodeComposite *jnxComposerGraph::root() const
{
    return d->root;
}

// A scope that wasn't part of the last build gives an empty list, which the evaluator treats as a
// scope with nothing to run.
QList<jnxComposerSceneNode *> jnxComposerGraph::order(jnxComposerSceneNodeComposite *scope) const
{
    return d->orders.value(scope);
}

// Lists only direct sources within the node's own scope, each once however many edges join the
// two.
QList<jnxComposerNodeLeafView *> jnxComposerGraph::viewSources(jnxComposerSceneNode *node) const
{
    return d->views.value(node);
}
