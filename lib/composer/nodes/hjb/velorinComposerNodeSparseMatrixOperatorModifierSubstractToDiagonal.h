#pragma once

#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

// The value subtracted from the diagonal entry of every row, inserted where a row has none.
class velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal : public velorinComposerNodeSparseMatrixOperatorModifier
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
