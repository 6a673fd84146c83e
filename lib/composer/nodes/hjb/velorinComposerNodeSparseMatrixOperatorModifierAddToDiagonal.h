#pragma once

#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

// The value added to the diagonal entry of every row, inserted where a row has none.
class velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal : public velorinComposerNodeSparseMatrixOperatorModifier
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
