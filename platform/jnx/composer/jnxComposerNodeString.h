#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeStringPrivate;

// Data node "string": its value element as text, emitted on output 0.
class jnxComposerNodeString : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeString();
    ~jnxComposerNodeString() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    QString value() const;

private:
    jnxComposerNodeStringPrivate *d;
};
