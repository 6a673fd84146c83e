#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeControlPrivate;

// Builds the producer's control laws over a power array, a utility and a
// tax owned upstream.
class velorinComposerNodeControl : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeControl();
    ~velorinComposerNodeControl() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeControlPrivate *d;
};
