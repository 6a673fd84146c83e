/*
 * Hands on an emptied grid. The run takes the grid at its input if there is one, and otherwise
 * falls back on a grid made through the data factory and kept for later runs. Either way the grid
 * is cleared and its own address emitted, so what the received grid held is lost.
 */
#include "velorinComposerNodeStructuredGridReset.h"

#include "velorinComposerNodeCommon.h"

#include <jnxAbstractDataFactory.h>

class velorinComposerNodeStructuredGridResetPrivate
{
public:
    // The node's own grid, made when its input is unlinked.
    velorinStructuredGrid *grid = nullptr;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> input;
    jnxComposerTransmitterEmitter<velorinStructuredGrid> emitter;
};

velorinComposerNodeStructuredGridReset::velorinComposerNodeStructuredGridReset()
    : d(new velorinComposerNodeStructuredGridResetPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->input}, {}, {&d->emitter});
}

velorinComposerNodeStructuredGridReset::~velorinComposerNodeStructuredGridReset()
{
    // Only the node's own grid is freed here; a received one is never stored in this member and
    // stays with its owner.
    delete d->grid;
    delete d;
}

QString velorinComposerNodeStructuredGridReset::type() const
{
    return QStringLiteral("velorinStructuredGridReset");
}

QString velorinComposerNodeStructuredGridReset::titleHint() const
{
    return QStringLiteral("StructuredGridReset");
}

QString velorinComposerNodeStructuredGridReset::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Structured Grid"}, QStringLiteral("input"));
}

QString velorinComposerNodeStructuredGridReset::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Structured Grid"}, QStringLiteral("output"));
}

void velorinComposerNodeStructuredGridReset::run()
{
    velorinStructuredGrid *grid = d->input.data();
    // The fallback is created once. If that fails the member stays null, so the next run without
    // an input tries again.
    if (!grid) {
        if (!d->grid)
            d->grid = velorinComposerNodeCommon::as<velorinStructuredGrid>(
                jnxAbstractDataFactory::instance()->create(QStringLiteral("velorinStructuredGrid")));
        if (!velorinComposerNodeCommon::required(d->grid, velorinComposerNodeCommon::Error,
                                                 "Unable to create velorinStructuredGrid."))
            return;
        grid = d->grid;
    }
    grid->clear();
    d->emitter.setData(grid);
}
