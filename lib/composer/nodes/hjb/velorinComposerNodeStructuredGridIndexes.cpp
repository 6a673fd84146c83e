/*
 * Lists the multi-indexes of a chosen part of a grid and emits the list with its length. The run
 * turns the kind text into an index type, checks the plane asked for, estimates the memory the
 * list needs and only then builds it. The list and its count belong to the node, are made on the
 * first run that gets that far and are refilled afterwards, so the emitted addresses stay the same
 * from run to run.
 */
#include "velorinComposerNodeStructuredGridIndexes.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>

class velorinComposerNodeStructuredGridIndexesPrivate
{
public:
    // Made together with count and freed in the destructor; both stay null until a run passes its
    // checks.
    jnxContainerVector<QVector<long long> > *indexes = nullptr;
    long long *count = nullptr;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiver<QString> kind;
    jnxComposerTransmitterReceiver<long long> dimension;
    jnxComposerTransmitterReceiver<long long> value;
    jnxComposerTransmitterEmitterVector<QVector<long long> > indexesEmitter;
    jnxComposerTransmitterEmitter<long long> countEmitter;
};

velorinComposerNodeStructuredGridIndexes::velorinComposerNodeStructuredGridIndexes()
    : d(new velorinComposerNodeStructuredGridIndexesPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->grid, &d->kind, &d->dimension, &d->value}, {},
                                      {&d->indexesEmitter, &d->countEmitter});
}

velorinComposerNodeStructuredGridIndexes::~velorinComposerNodeStructuredGridIndexes()
{
    jnxComposerMemoryBudget::release(this);
    delete d->indexes;
    delete d->count;
    delete d;
}

QString velorinComposerNodeStructuredGridIndexes::type() const
{
    return QStringLiteral("velorinStructuredGridIndexes");
}

QString velorinComposerNodeStructuredGridIndexes::titleHint() const
{
    return QStringLiteral("Structured Grid Indexes");
}

QString velorinComposerNodeStructuredGridIndexes::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"structured grid", "type (Inside, All boundaries or Boundary)", "index", "value"}, QStringLiteral("input"));
}

QString velorinComposerNodeStructuredGridIndexes::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"all vectors of indexes", "size"}, QStringLiteral("output"));
}

void velorinComposerNodeStructuredGridIndexes::run()
{
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    if (!velorinComposerNodeCommon::required(grid, velorinComposerNodeCommon::Warning,
                                             "no grid specified in structured grid indexes node"))
        return;
    const QString kind = velorinComposerNodeCommon::value(d->kind, QStringLiteral("Inside"));
    // Any text that matches none of the three names below keeps this type and so lists all points.
    // The comparison is exact, so "inside" in lower case does that too.
    velorinStructuredGrid::IndexesType type = velorinStructuredGrid::AllIndexes;
    long long dimension = -1;
    long long value = -1;
    if (kind == QLatin1String("Inside")) {
        type = velorinStructuredGrid::InsideIndexes;
    } else if (kind == QLatin1String("All boundaries")) {
        type = velorinStructuredGrid::AllBoundariesIndexes;
    } else if (kind == QLatin1String("Boundary")) {
        type = velorinStructuredGrid::BoundaryIndexes;
        // Without a dimension index the checks are skipped and both numbers go to the grid as -1.
        if (const long long *index = d->dimension.readOnlyData()) {
            dimension = *index;
            // The default of -1 is refused below, so once a dimension is given a value is needed
            // as well.
            value = velorinComposerNodeCommon::value(d->value, -1LL);
            if (dimension < 0 || dimension >= grid->numberOfDimensions()) {
                velorinComposerNodeCommon::log(velorinComposerNodeCommon::Error,
                                               "dimension outside the grid in structured grid indexes node");
                return;
            }
            // The dimension was checked just before, so asking the grid for its point count is
            // valid here. With 20 points, the values 0 to 19 pass.
            if (value < 0 || value >= grid->numberOfPoints(int(dimension))) {
                velorinComposerNodeCommon::log(velorinComposerNodeCommon::Error,
                                               "index outside the grid in structured grid indexes node");
                return;
            }
        }
    }

    // At most every point (a plane of them for one boundary), each index a
    // vector of its own.
    double count = 1.0;
    // On a 10 by 20 by 30 grid, choosing dimension 1 leaves 10 * 30 = 300 indexes; with dimension
    // at -1 no factor is skipped and the count is 6000. The product is kept as a double because it
    // could outgrow an integer.
    for (int dim = 0; dim < grid->numberOfDimensions(); ++dim)
        if (dim != dimension)
            count *= double(qMax(grid->numberOfPoints(dim), 0LL));
    const double bytes = count * (sizeof(QVector<long long>) + sizeof(QArrayData) +
                                  grid->numberOfDimensions() * sizeof(long long));
    if (!velorinComposerNodeCommon::fits(this, *grid, bytes, "index list", "structured grid indexes"))
        return;

    // Testing the list alone is enough, as the count is allocated in the same step.
    if (!d->indexes) {
        d->indexes = new jnxContainerVector<QVector<long long> >;
        d->count = new long long(0);
    }
    // Emptied before the new list is built, so that old and new entries need not be held side by
    // side.
    d->indexes->clear();
    *d->indexes = grid->indexes(type, int(dimension), value);
    *d->count = d->indexes->count();
    d->indexesEmitter.setData(d->indexes);
    d->countEmitter.setData(d->count);
}
