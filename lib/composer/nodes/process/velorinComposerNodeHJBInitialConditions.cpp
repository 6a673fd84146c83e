/*
 * Fills a value-function vector with its initial condition. The vector is supplied by an upstream
 * node, written by the process and then emitted, so nodes linked after this one receive it filled.
 * The grid and the vector are mandatory, while the data input is passed on only when present.
 * run() sets everything before update() and emits after it.
 */
#include "velorinComposerNodeHJBInitialConditions.h"

#include "velorinComposerNodeCommon.h"

#include <velorinHJBAbstractInitialConditions.h>

class velorinComposerNodeHJBInitialConditionsPrivate
{
public:
    // Null until a run obtains a process; the destructor of the node deletes it.
    velorinHJBAbstractInitialConditions *process = nullptr;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiverVector<double> valueFunction;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterEmitterVector<double> emitter;
};

velorinComposerNodeHJBInitialConditions::velorinComposerNodeHJBInitialConditions()
    : d(new velorinComposerNodeHJBInitialConditionsPrivate)
{
    // Input order as in inputLabelHint(): grid, vector, data.
    velorinComposerNodeCommon::attach(this, {&d->grid, &d->valueFunction, &d->data}, {&d->valueFunction},
                                      {&d->emitter});
}

velorinComposerNodeHJBInitialConditions::~velorinComposerNodeHJBInitialConditions()
{
    // Done first because the pointer is lost once d is deleted.
    delete d->process;
    delete d;
}

QString velorinComposerNodeHJBInitialConditions::type() const
{
    return QStringLiteral("velorinHJBAbstractInitialConditions");
}

QString velorinComposerNodeHJBInitialConditions::titleHint() const
{
    return QStringLiteral("HJB Initial Conditions");
}

QString velorinComposerNodeHJBInitialConditions::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Grid", "Value Function Approximation", "Data"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeHJBInitialConditions::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Value Function Approximation"}, QStringLiteral("output"));
}

void velorinComposerNodeHJBInitialConditions::run()
{
    velorinHJBAbstractInitialConditions *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in HJBInitialConditions node, abort"))
        return;
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    // data() gives a writable pointer, which the process needs to fill the vector; the grid is
    // only read and comes from readOnlyData().
    jnxContainerVector<double> *valueFunction = d->valueFunction.data();
    if (!grid || !valueFunction) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "No input specified. Nothing is done.");
        return;
    }

    process->setStructuredGrid(grid);
    // The upstream vector itself, filled by the process.
    process->setValueFunctionApproximation(valueFunction);
    // Data is left out of the check above, so its absence neither stops the run nor logs a
    // message.
    if (const velorinData *data = d->data.readOnlyData())
        process->setData(data);

    process->update();

    // Emitting before update() would offer the vector without its initial values.
    d->emitter.setData(process->valueFunctionApproximation());
}
