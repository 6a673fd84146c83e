#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeIntegerPrivate;

// Data node "integer": its value element read as a 64-bit integer (a real text is truncated, other text gives 0), emitted on output 0.
class jnxComposerNodeInteger : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeInteger();
    ~jnxComposerNodeInteger() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    long long value() const;

private:
    jnxComposerNodeIntegerPrivate *d;
};
