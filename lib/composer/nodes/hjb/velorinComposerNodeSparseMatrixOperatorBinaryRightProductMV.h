/*
 * Declares the node that adds a type, a title and a run() to the shared matrix-vector base.
 */
#pragma once

#include "velorinComposerNodeSparseMatrixOperatorBinaryProductMV.h"

// result = A v.
class velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV
    : public velorinComposerNodeSparseMatrixOperatorBinaryProductMV
{
public:
    QString type() const override;
    QString titleHint() const override;
    void run() override;
};
