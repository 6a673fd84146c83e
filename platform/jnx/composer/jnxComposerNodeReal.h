#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeRealPrivate;

// Data node "real": its value element read as a double in the C locale (other text gives 0), emitted on output 0.
class jnxComposerNodeReal : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeReal();
    ~jnxComposerNodeReal() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    double value() const;

private:
    jnxComposerNodeRealPrivate *d;
};
