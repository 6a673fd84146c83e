/*
 * Fills a result vector owned by the node in one of three loops, picked by whether the scalar is
 * zero and whether a matrix is present. run() first checks that vector, scalar and source are
 * there, then that the sizes agree; when either check fails, the last result is sent out again
 * through keepResult(). A refused memory reservation returns without that. The sparse product is
 * summed inside the row loop, so no intermediate vector for A v is needed.
 */
#include "velorinComposerNodeHJBVectorBuilderRHS.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>

class velorinComposerNodeHJBVectorBuilderRHSPrivate
{
public:
    // Re-emits the last result, if any, on a run that computes nothing.
    void keepResult()
    {
        // result stays null until a run has passed the checks and the reservation; before that,
        // nothing is emitted.
        if (result)
            emitter.setData(result);
    }

    jnxContainerVector<double> *result = nullptr;
    jnxComposerTransmitterReceiver<velorinSparseMatrix> matrix;
    jnxComposerTransmitterReceiverVector<double> vector;
    jnxComposerTransmitterReceiver<double> scalar;
    jnxComposerTransmitterReceiverVector<double> source;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

velorinComposerNodeHJBVectorBuilderRHS::velorinComposerNodeHJBVectorBuilderRHS()
    : d(new velorinComposerNodeHJBVectorBuilderRHSPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->matrix, &d->vector, &d->scalar, &d->source},
                                      {&d->matrix, &d->vector, &d->source}, {&d->emitter});
}

velorinComposerNodeHJBVectorBuilderRHS::~velorinComposerNodeHJBVectorBuilderRHS()
{
    jnxComposerMemoryBudget::release(this);
    delete d->result;
    delete d;
}

QString velorinComposerNodeHJBVectorBuilderRHS::type() const
{
    return QStringLiteral("velorinHJBVectorBuilderRHS");
}

QString velorinComposerNodeHJBVectorBuilderRHS::titleHint() const
{
    return QStringLiteral("HJB Vector Builder RHS");
}

QString velorinComposerNodeHJBVectorBuilderRHS::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Sparse Matrix", "Vector", "Scalar", "Vector F"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeHJBVectorBuilderRHS::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Vector"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBVectorBuilderRHS::run()
{
    const jnxContainerVector<double> *v = d->vector.data();
    const double *scalar = d->scalar.data();
    // The matrix is the one optional input and is not tested here. The source is required even
    // when the scalar is 0, although its values are then not used.
    if (!v || !scalar || !d->source.readOnlyData()) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "No input specified in HJB Vector Builder RHS node. Nothing is done.");
        d->keepResult();
        return;
    }
    const double s = *scalar;
    const long long n = v->count();
    // With s equal to 0 both pointers stay null: the size tests below do not apply to them, and an
    // infinite entry in F or A cannot put 0 * infinity, a NaN, into the result.
    const jnxContainerVector<double> *f = s == 0.0 ? nullptr : d->source.readOnlyData();
    // The raw arrays need the matrix itself (by reference, never a copy).
    const velorinSparseMatrix *a = s == 0.0 ? nullptr : d->matrix.data();
    // The source may be longer than v, its surplus being ignored, but the matrix must have exactly
    // n rows. For n = 100 a source of 120 values passes and one of 99 does not.
    if ((f && f->count() < n) || (a && a->lineNumber() != n)) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "Vector or matrix sizes differ in HJB Vector Builder RHS node. Nothing is done.");
        d->keepResult();
        return;
    }

    if (!velorinComposerNodeCommon::reserve(this, double(n) * sizeof(double), "vector", "HJB Vector Builder RHS"))
        return;
    if (!d->result)
        d->result = new jnxContainerVector<double>(n, 0.0);
    else if (d->result->count() != n)
        d->result->resize(n);
    // Only there for the toArray() calls; the loops are bounded by n and never read it.
    long long count = 0;
    const double *vs = v->toArray(count);
    double *out = d->result->array();
    if (!f) {
        for (long long i = 0; i < n; ++i)
            out[i] = vs[i];
    } else if (!a) {
        const double *fs = f->toArray(count);
        for (long long i = 0; i < n; ++i)
            out[i] = vs[i] + fs[i] * s;
    } else {
        const double *fs = f->toArray(count);
        const int *ia = a->pointerLineVector();
        const int *ja = a->pointerColumnVector();
        const double *values = a->pointerCoefficientVector();
        for (long long i = 0; i < n; ++i) {
            double sum = 0.0;
            // Row i holds the slots ia[i] up to ia[i + 1] - 1, so a row without entries leaves sum
            // at 0.
            for (int k = ia[i]; k < ia[i + 1]; ++k)
                sum += vs[ja[k]] * values[k];
            // With v(i) = 2, F(i) = 1, s = 0.5 and a row holding -2 and 1 at columns where v is 2
            // and 6, sum is 2 and the result 2 + (1 + 2) * 0.5 = 3.5.
            out[i] = vs[i] + (fs[i] + sum) * s;
        }
    }
    d->emitter.setData(d->result);
}
