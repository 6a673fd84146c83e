/*
 * Turns a grid into the row starts and column indices of a compressed-row matrix. run() estimates
 * the size in floating point and asks the memory budget, then lay() counts rows and entries
 * exactly, sizes the matrix and writes the columns row by row. lay() works on its arguments alone
 * and needs no node. The matrix is emitted only when both the budget check and lay() succeed.
 */
#include "velorinComposerNodeSparseMatrixBuilder.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>

#include <QVector>

#include <limits>

class velorinComposerNodeSparseMatrixBuilderPrivate
{
public:
    velorinSparseMatrix *matrix = nullptr;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterEmitter<velorinSparseMatrix> emitter;
};

velorinComposerNodeSparseMatrixBuilder::velorinComposerNodeSparseMatrixBuilder()
    : d(new velorinComposerNodeSparseMatrixBuilderPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->grid}, {&d->grid}, {&d->emitter});
}

velorinComposerNodeSparseMatrixBuilder::~velorinComposerNodeSparseMatrixBuilder()
{
    jnxComposerMemoryBudget::release(this);
    delete d->matrix;
    delete d;
}

QString velorinComposerNodeSparseMatrixBuilder::type() const
{
    return QStringLiteral("velorinSparseMatrixBuilder");
}

QString velorinComposerNodeSparseMatrixBuilder::titleHint() const
{
    return QStringLiteral("Sparse Matrix Builder");
}

QString velorinComposerNodeSparseMatrixBuilder::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"structured grid"}, QStringLiteral("input"));
}

QString velorinComposerNodeSparseMatrixBuilder::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"sparse matrix"}, QStringLiteral("output"));
}

bool velorinComposerNodeSparseMatrixBuilder::lay(const velorinStructuredGrid &grid, velorinSparseMatrix &matrix)
{
    // Point p couples with p -/+ stride[dim] unless it lies on the lower /
    // upper end of dimension dim: rows of 2 D + 1 entries, fewer at the ends.
    const int D = grid.numberOfDimensions();
    QVector<long long> points(D), strides(D, 1);
    long long N = 1;
    for (int dim = 0; dim < D; ++dim) {
        // A negative count is taken as 0, which makes N 0 and the pattern empty.
        points[dim] = qMax<long long>(grid.numberOfPoints(dim), 0);
        N *= points[dim];
        // The distance in point numbers between neighbours along dim: a grid of 3 x 4 x 2 points
        // has strides 1, 3 and 12.
        if (dim > 0)
            strides[dim] = strides[dim - 1] * points[dim - 1];
    }
    long long entries = N;
    // N / points[dim] lines run along dim, each with points[dim] - 1 neighbour pairs, stored once
    // in either direction. A 3 x 2 grid gives 6 + 2 * 2 * 2 + 2 * 3 * 1 = 20 entries. The test on
    // N keeps a count of 0 from being divided by.
    for (int dim = 0; dim < D && N > 0; ++dim)
        entries += 2 * (N / points[dim]) * (points[dim] - 1);
    // Row starts and columns are int arrays, so both counts must fit before the casts below.
    if (N > std::numeric_limits<int>::max() || entries > std::numeric_limits<int>::max())
        return false;
    // The loop below writes the row starts from index 1 on; starts[0] and the coefficients stay as
    // initialize() leaves them.
    matrix.initialize(int(N), int(entries));
    int *starts = matrix.pointerLineVector();
    int *columns = matrix.pointerColumnVector();
    QVector<long long> k(D, 0);
    int slot = 0;
    for (long long p = 0; p < N; ++p) {
        // Going down the dimensions before the diagonal and up after it puts each row's columns in
        // ascending order. Point 4 of a 3 x 3 grid gets 1, 3, 4, 5, 7.
        for (int dim = D - 1; dim >= 0; --dim)
            if (k[dim] > 0)
                columns[slot++] = int(p - strides[dim]);
        columns[slot++] = int(p);
        for (int dim = 0; dim < D; ++dim)
            if (k[dim] < points[dim] - 1)
                columns[slot++] = int(p + strides[dim]);
        // slot is now one past the last entry of row p, which is where row p + 1 begins.
        starts[p + 1] = slot;
        // The next point's multi-index, first dimension fastest.
        for (int dim = 0; dim < D && ++k[dim] == points[dim]; ++dim)
            k[dim] = 0;
    }
    return true;
}

void velorinComposerNodeSparseMatrixBuilder::run()
{
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    if (!velorinComposerNodeCommon::required(grid, velorinComposerNodeCommon::Notice,
                                             "no structured grid specified in SparseMatrixBuilder node"))
        return;

    // The size lay() makes, checked against the budget before it is made.
    const int D = grid->numberOfDimensions();
    QVector<long long> points(D);
    // Kept in double so that a huge grid gives a huge estimate instead of an integer overflow.
    double total = 1.0;
    for (int dim = 0; dim < D; ++dim) {
        points[dim] = grid->numberOfPoints(dim);
        total *= double(qMax(points[dim], 0LL));
    }
    double entries = total;
    for (int dim = 0; dim < D && total > 0.0; ++dim)
        entries += 2.0 * total / double(points[dim]) * double(points[dim] - 1);
    // One row start more than there are rows, plus a column index and a value per entry. The 3 x 2
    // grid takes 7 * 4 + 20 * 12 = 268 bytes with a 4-byte int and an 8-byte double.
    const double bytes = (total + 1.0) * sizeof(int) + entries * (sizeof(int) + sizeof(double));
    if (!velorinComposerNodeCommon::fits(this, *grid, bytes, "sparse matrix", "SparseMatrixBuilder"))
        return;
    if (!d->matrix)
        d->matrix = new velorinSparseMatrix;
    // The budget counts bytes, not the range of an int, so a grid can pass it and still be refused
    // here.
    if (!lay(*grid, *d->matrix)) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Error,
                                       "the grid's sparse matrix has more entries than it can count in "
                                       "SparseMatrixBuilder node");
        return;
    }
    d->emitter.setData(d->matrix);
}
