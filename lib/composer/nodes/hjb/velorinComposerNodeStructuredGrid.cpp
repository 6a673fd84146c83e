/*
 * Reads a grid and a dimension index and emits what the grid knows of that dimension. The run
 * checks both inputs first, then sets the four emitters together, so a refused input sets none of
 * them. The emitters are given addresses rather than values: one points into the private object,
 * the other three to what the grid returns by reference.
 */
#include "velorinComposerNodeStructuredGrid.h"

#include "velorinComposerNodeCommon.h"

class velorinComposerNodeStructuredGridPrivate
{
public:
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiver<long long> dimension;
    jnxComposerTransmitterEmitter<long long> numberOfDimensions;
    jnxComposerTransmitterEmitter<QString> name;
    jnxComposerTransmitterEmitter<long long> numberOfPoints;
    jnxComposerTransmitterEmitterVector<double> coordinates;
    // The dimension count last emitted.
    long long dimensions = 0;
};

velorinComposerNodeStructuredGrid::velorinComposerNodeStructuredGrid() : d(new velorinComposerNodeStructuredGridPrivate)
{
    // The order of both lists has to match the label lists below: grid then dimension for the
    // inputs, and count, name, points, coordinates for the outputs.
    velorinComposerNodeCommon::attach(this, {&d->grid, &d->dimension}, {},
                                      {&d->numberOfDimensions, &d->name, &d->numberOfPoints, &d->coordinates});
}

velorinComposerNodeStructuredGrid::~velorinComposerNodeStructuredGrid()
{
    delete d;
}

bool velorinComposerNodeStructuredGrid::isAbstractData() const
{
    return false;
}

QString velorinComposerNodeStructuredGrid::abstractDataType() const
{
    return QStringLiteral("velorinStructuredGrid");
}

QString velorinComposerNodeStructuredGrid::type() const
{
    return QStringLiteral("velorinStructuredGrid");
}

QString velorinComposerNodeStructuredGrid::titleHint() const
{
    return QStringLiteral("Structured grid");
}

QString velorinComposerNodeStructuredGrid::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Structured grid", "dimension index"},
                                            jnxComposerNodeLeafData::inputLabelHint(port));
}

QString velorinComposerNodeStructuredGrid::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Number of dimensions", "Name", "Number of points", "Coordinates"},
                                            jnxComposerNodeLeafData::outputLabelHint(port));
}

void velorinComposerNodeStructuredGrid::run()
{
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    const long long *dimension = d->dimension.readOnlyData();
    // The node logs nothing; a dimension outside the grid emits nothing.
    if (!grid || !dimension || *dimension < 0 || *dimension >= grid->numberOfDimensions())
        return;
    // Narrowed only after the range check, since a large index could otherwise wrap to a valid
    // one: 4294967296 would become 0.
    const int dim = int(*dimension);
    // Kept in a member because the emitter receives its address, and a local would be gone once
    // run returns.
    d->dimensions = grid->numberOfDimensions();
    d->numberOfDimensions.setData(&d->dimensions);
    d->name.setData(&grid->dimensionName(dim));
    d->numberOfPoints.setData(&grid->numberOfPoints(dim));
    d->coordinates.setData(&grid->coordinates(dim));
}
