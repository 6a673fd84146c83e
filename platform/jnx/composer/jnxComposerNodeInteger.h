#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeIntegerPrivate;

// Data node "integer": its value element read as a 64-bit integer (a real
// text is truncated, an empty value gives 0), emitted on output 0. Other
// text, and reals that are not finite or lie beyond the 64-bit range, are
// refused: value() gives 0 and clears ok, run() logs at level 17 and leaves
// the output as it was.
class jnxComposerNodeInteger : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeInteger();
    ~jnxComposerNodeInteger() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    long long value(bool *ok = nullptr) const;

private:
    jnxComposerNodeIntegerPrivate *d;
};
