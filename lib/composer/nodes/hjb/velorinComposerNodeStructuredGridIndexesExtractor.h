/*
 * Declares a leaf node that takes a list and a position and emits the multi-index found there. Its
 * receivers, emitter and stored vector sit behind d, which the destructor frees.
 */
#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeStructuredGridIndexesExtractorPrivate;

// A copy of one multi-index of a list.
class velorinComposerNodeStructuredGridIndexesExtractor : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeStructuredGridIndexesExtractor();
    ~velorinComposerNodeStructuredGridIndexesExtractor() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeStructuredGridIndexesExtractorPrivate *d;
};
