#include "velorinComposerNodeSparseMatrixBuilder.h"

#include "velorinComposerNodeCommon.h"

#include <set>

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

void velorinComposerNodeSparseMatrixBuilder::run()
{
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    if (!velorinComposerNodeCommon::required(grid, velorinComposerNodeCommon::Notice,
                                             "no structured grid specified in SparseMatrixBuilder node"))
        return;
    if (!d->matrix)
        d->matrix = new velorinSparseMatrix;

    const int D = grid->numberOfDimensions();
    // Entry p of the list is the point of linear index p.
    const jnxContainerVector<QVector<long long> > points =
        grid->indexes(velorinStructuredGrid::AllIndexes, -1, -1);
    const long long N = points.count();
    QVector<long long> counts(int(N), 0);
    QVector<long long> columns;
    columns.reserve(int(N * (2 * D + 1)));
    std::set<long long> row;
    for (long long p = 0; p < N; ++p) {
        QVector<long long> k = points.at(p);
        row.clear();
        row.insert(grid->pointId(k));
        for (int dim = 0; dim < D; ++dim) {
            const long long own = k.at(dim);
            if (own > 0) {
                k[dim] = own - 1;
                row.insert(grid->pointId(k));
            }
            if (own < grid->numberOfPoints(dim) - 1) {
                k[dim] = own + 1;
                row.insert(grid->pointId(k));
            }
            k[dim] = own;
        }
        counts[int(p)] = static_cast<long long>(row.size());
        for (long long column : row)
            columns.append(column);
    }
    d->matrix->initialize(int(N), columns.count());
    d->matrix->setNonZeroCoefficientLineByLine(counts, columns);
    d->emitter.setData(d->matrix);
}
