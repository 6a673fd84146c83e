#pragma once

#include <QtGlobal>

#include <vector>

// The space taken by the boxes of a scope as they are placed, top to bottom:
// per stretch of x, the lowest bottom of the spans added over it. A box is
// placed below every span added that it meets in x. The stretches are those
// between the edges given at the start (every left and right that will be
// asked about or added), held in a tree of maxima: its size and the cost of
// each call depend on the number of edges, not on where they lie.
class jnxComposerViewOccupancy
{
public:
    explicit jnxComposerViewOccupancy(std::vector<qreal> edges);

    // The top nearest below top at which a box over [left, right) meets no
    // span added.
    qreal freeTop(qreal left, qreal right, qreal top) const;
    // [left, right) is taken down to bottom.
    void add(qreal left, qreal right, qreal bottom);

private:
    // The stretches of [left, right): from first to the one before last.
    void stretches(qreal left, qreal right, int &first, int &last) const;
    qreal lowest(int node, int from, int to, int first, int last) const;
    void raise(int node, int from, int to, int first, int last, qreal bottom);

    std::vector<qreal> edges;
    // Per tree node, the lowest bottom over its stretches, and the bottom
    // added over all of them at once.
    std::vector<qreal> below;
    std::vector<qreal> whole;
};
