#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeArrayScalarSetPrivate;

// "array_scalar_set": input 0 an array (container port), 1 an index, 2 a
// value; output 0 (container port) the same array with that entry set. A missing input or an index out of range
// logs at level 17 and leaves the output as it was.
class jnxComposerNodeArrayScalarSet : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeArrayScalarSet();
    ~jnxComposerNodeArrayScalarSet() override;

    QString type() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    jnxComposerNodeArrayScalarSetPrivate *d;
};
