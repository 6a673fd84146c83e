/*
 * Declares a node that scales a sparse matrix, overriding just its identifier, its title and its
 * run.
 */
#pragma once

#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

// Every stored value times the value.
class velorinComposerNodeSparseMatrixOperatorModifierAllMult : public velorinComposerNodeSparseMatrixOperatorModifier
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
