/*
 * Holds what the matrix-vector product nodes share: two inputs, a result vector owned by the node
 * and the emitter that sends it out. A derived run() reads matrix() and vector(), fills result()
 * and calls emitResult(). Nothing is computed here, and checking for null inputs and matching
 * sizes is left to the derived class.
 */
#include "velorinComposerNodeSparseMatrixOperatorBinaryProductMV.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>

class velorinComposerNodeSparseMatrixOperatorBinaryProductMVPrivate
{
public:
    jnxContainerVector<double> *result = nullptr;
    jnxComposerTransmitterReceiver<velorinSparseMatrix> matrix;
    jnxComposerTransmitterReceiverVector<double> vector;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

velorinComposerNodeSparseMatrixOperatorBinaryProductMV::velorinComposerNodeSparseMatrixOperatorBinaryProductMV()
    : d(new velorinComposerNodeSparseMatrixOperatorBinaryProductMVPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->matrix, &d->vector}, {}, {&d->emitter});
}

velorinComposerNodeSparseMatrixOperatorBinaryProductMV::~velorinComposerNodeSparseMatrixOperatorBinaryProductMV()
{
    jnxComposerMemoryBudget::release(this);
    delete d->result;
    delete d;
}

QString velorinComposerNodeSparseMatrixOperatorBinaryProductMV::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"matrix"}, QStringLiteral("vector"));
}

QString velorinComposerNodeSparseMatrixOperatorBinaryProductMV::outputLabelHint(int) const
{
    return QStringLiteral("vector");
}

const velorinSparseMatrix *velorinComposerNodeSparseMatrixOperatorBinaryProductMV::matrix()
{
    return d->matrix.readOnlyData();
}

const jnxContainerVector<double> *velorinComposerNodeSparseMatrixOperatorBinaryProductMV::vector()
{
    return d->vector.readOnlyData();
}

jnxContainerVector<double> &velorinComposerNodeSparseMatrixOperatorBinaryProductMV::result()
{
    // The pointer is not replaced once set, so the reference handed out holds until the node is
    // destroyed.
    if (!d->result)
        d->result = new jnxContainerVector<double>;
    return *d->result;
}

void velorinComposerNodeSparseMatrixOperatorBinaryProductMV::emitResult()
{
    // Going through result() ensures there is a vector to emit, an empty one if nothing has filled
    // it yet.
    d->emitter.setData(&result());
}
