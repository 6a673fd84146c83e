#pragma once

#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

// The value subtracted from every stored value.
class velorinComposerNodeSparseMatrixOperatorModifierAllSubstract : public velorinComposerNodeSparseMatrixOperatorModifier
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
