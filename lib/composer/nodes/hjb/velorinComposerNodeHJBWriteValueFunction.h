#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBWriteValueFunctionPrivate;

// Writes the value function of one time step to the value-function file:
// with Time 0 (or unlinked) the file starts anew with its header, every other
// run appends a slice. The header's slice count, Maximum time + 1, is a
// 32-bit number: a larger one writes nothing, with a message.
class velorinComposerNodeHJBWriteValueFunction : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBWriteValueFunction();
    ~velorinComposerNodeHJBWriteValueFunction() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBWriteValueFunctionPrivate *d;
};
