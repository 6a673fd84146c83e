#pragma once

#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

// Every stored value divided by the value (refused for 0.0).
class velorinComposerNodeSparseMatrixOperatorModifierAllDivide : public velorinComposerNodeSparseMatrixOperatorModifier
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
