/*
 * Changes a matrix received from upstream in place: modify() fetches the matrix and the value,
 * calls the function a derived class passes in and emits the same pointer. The node owns no
 * matrix, so its destructor frees only the private data.
 */
#include "velorinComposerNodeSparseMatrixOperatorModifier.h"

#include "velorinComposerNodeCommon.h"

class velorinComposerNodeSparseMatrixOperatorModifierPrivate
{
public:
    jnxComposerTransmitterReceiver<velorinSparseMatrix> matrix;
    jnxComposerTransmitterReceiver<double> value;
    jnxComposerTransmitterEmitter<velorinSparseMatrix> emitter;
};

velorinComposerNodeSparseMatrixOperatorModifier::velorinComposerNodeSparseMatrixOperatorModifier()
    : d(new velorinComposerNodeSparseMatrixOperatorModifierPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->matrix, &d->value}, {&d->matrix}, {&d->emitter});
}

velorinComposerNodeSparseMatrixOperatorModifier::~velorinComposerNodeSparseMatrixOperatorModifier()
{
    delete d;
}

QString velorinComposerNodeSparseMatrixOperatorModifier::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"matrix"}, QStringLiteral("value"));
}

QString velorinComposerNodeSparseMatrixOperatorModifier::outputLabelHint(int) const
{
    return QStringLiteral("matrix");
}

void velorinComposerNodeSparseMatrixOperatorModifier::modify(void (*effect)(velorinSparseMatrix &, double))
{
    // Fetched with data() because effect needs a matrix it can write to. Effects add up over runs:
    // one that adds a value of 1 has added 2 after two runs, unless the matrix is rebuilt in
    // between.
    velorinSparseMatrix *matrix = d->matrix.data();
    const double *value = d->value.readOnlyData();
    if (!matrix || !value) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning, "Inputs not specified. Nothing is done");
        return;
    }
    effect(*matrix, *value);
    d->emitter.setData(matrix);
}
