/*
 * Answers how far down a range of x is already taken, using a segment tree over the stretches
 * between sorted edges. Adding a span raises maxima on the way down the tree, and a query collects
 * them the same way, so both take logarithmic time. Spans are only added, never removed.
 */
#include "jnxComposerViewOccupancy.h"

#include <algorithm>
#include <limits>

namespace {
// Loses to any real bottom in a maximum, so free stretches leave the wanted top unchanged.
constexpr qreal Nothing = -std::numeric_limits<qreal>::infinity();
}

jnxComposerViewOccupancy::jnxComposerViewOccupancy(std::vector<qreal> edges) : edges(std::move(edges))
{
    std::sort(this->edges.begin(), this->edges.end());
    this->edges.erase(std::unique(this->edges.begin(), this->edges.end()), this->edges.end());
    // Node 1 is the root and node n has children 2n and 2n + 1; four slots per edge are enough for
    // that numbering.
    const size_t nodes = 4 * std::max<size_t>(this->edges.size(), 1);
    below.assign(nodes, Nothing);
    whole.assign(nodes, Nothing);
}

void jnxComposerViewOccupancy::stretches(qreal left, qreal right, int &first, int &last) const
{
    // With edges 0, 10, 20 and 30, the span [10, 30) gives first 1 and last 3: stretches 1 and 2.
    first = int(std::lower_bound(edges.begin(), edges.end(), left) - edges.begin());
    last = int(std::lower_bound(edges.begin(), edges.end(), right) - edges.begin());
}

qreal jnxComposerViewOccupancy::freeTop(qreal left, qreal right, qreal top) const
{
    int first, last;
    stretches(left, right, first, last);
    const int count = int(edges.size()) - 1;
    if (first >= last || count < 1)
        return top;
    return std::max(top, lowest(1, 0, count, first, last));
}

void jnxComposerViewOccupancy::add(qreal left, qreal right, qreal bottom)
{
    int first, last;
    stretches(left, right, first, last);
    const int count = int(edges.size()) - 1;
    if (first < last && count >= 1)
        raise(1, 0, count, first, last, bottom);
}

// Tree node node covers the stretches [from, to); [first, last) meets it.
qreal jnxComposerViewOccupancy::lowest(int node, int from, int to, int first, int last) const
{
    if (first <= from && to <= last)
        return below[size_t(node)];
    const int middle = from + (to - from) / 2;
    // raise() stops at a fully covered node without telling its children, so a query passing
    // through must include that value.
    qreal result = whole[size_t(node)];
    if (first < middle)
        result = std::max(result, lowest(2 * node, from, middle, first, last));
    if (middle < last)
        result = std::max(result, lowest(2 * node + 1, middle, to, first, last));
    return result;
}

void jnxComposerViewOccupancy::raise(int node, int from, int to, int first, int last, qreal bottom)
{
    below[size_t(node)] = std::max(below[size_t(node)], bottom);
    if (first <= from && to <= last) {
        whole[size_t(node)] = std::max(whole[size_t(node)], bottom);
        return;
    }
    const int middle = from + (to - from) / 2;
    if (first < middle)
        raise(2 * node, from, middle, first, last, bottom);
    if (middle < last)
        raise(2 * node + 1, middle, to, first, last, bottom);
}
