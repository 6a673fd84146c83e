#pragma once

#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

// The value added to every stored value.
class velorinComposerNodeSparseMatrixOperatorModifierAllAdd : public velorinComposerNodeSparseMatrixOperatorModifier
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
