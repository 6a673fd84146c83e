#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeArrayScalarPrivate;

// "array_scalar": output 0 (a container port) an array of reals. The array
// is the one linked to input 0 (a container port taken by reference and
// changed in place) or else the node's own; input 1 resizes it (new entries
// 0) and input 2 sets every entry to its value. A size that is not a whole
// number from 0 to jnxComposerScalar::maximumSize is refused with a level-17
// message, and the output is left as it was; so is a size whose values the
// run's memory budget (jnxComposerMemoryBudget) cannot hold.
class jnxComposerNodeArrayScalar : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeArrayScalar();
    ~jnxComposerNodeArrayScalar() override;

    QString type() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    jnxComposerNodeArrayScalarPrivate *d;
};
