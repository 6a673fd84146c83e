/*
 * Keeps one vector, owned by the node, sizes it to the grid's point count and zeroes it on each
 * run that has a grid and passes the budget check. A run without a grid emits the vector as it
 * stands; a refused budget ends the run before the emit.
 */
#include "velorinComposerNodeHJBVectorBuilder.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>

class velorinComposerNodeHJBVectorBuilderPrivate
{
public:
    jnxContainerVector<double> *vector = nullptr;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

velorinComposerNodeHJBVectorBuilder::velorinComposerNodeHJBVectorBuilder()
    : d(new velorinComposerNodeHJBVectorBuilderPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->grid}, {}, {&d->emitter});
}

velorinComposerNodeHJBVectorBuilder::~velorinComposerNodeHJBVectorBuilder()
{
    jnxComposerMemoryBudget::release(this);
    delete d->vector;
    delete d;
}

QString velorinComposerNodeHJBVectorBuilder::type() const
{
    return QStringLiteral("velorinHJBVectorBuilder");
}

QString velorinComposerNodeHJBVectorBuilder::titleHint() const
{
    return QStringLiteral("HJB Vector Builder");
}

QString velorinComposerNodeHJBVectorBuilder::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Grid"}, QStringLiteral("input"));
}

QString velorinComposerNodeHJBVectorBuilder::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Vector"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBVectorBuilder::run()
{
    // Created before the grid is looked at, so the emit at the end has a vector even when no grid
    // came: an empty one if no run has sized it yet.
    if (!d->vector)
        d->vector = new jnxContainerVector<double>;
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    if (velorinComposerNodeCommon::required(grid, velorinComposerNodeCommon::Notice,
                                            "No input specified. Nothing is done.")) {
        const long long n = grid->totalNumberOfPoints();
        // n is converted to double before the multiplication, so the byte count cannot wrap around
        // as an integer.
        if (!velorinComposerNodeCommon::fits(this, *grid, double(n) * sizeof(double), "vector", "HJB Vector Builder"))
            return;
        if (d->vector->count() != n)
            d->vector->resize(n);
        // Needed even when the size has not changed, since the reused vector would otherwise keep
        // its old contents.
        d->vector->fill(0.0);
    }
    d->emitter.setData(d->vector);
}
