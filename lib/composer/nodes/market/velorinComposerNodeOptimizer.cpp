/*
 * Turns a type code and four numeric settings into an optimizer made by the factory. The node owns
 * the result and discards it on the next run that has a type, so a pointer from an earlier run
 * must not be used after that. Without a type the run stops early and leaves the former optimizer
 * and the emitter as they were.
 */
#include "velorinComposerNodeOptimizer.h"

#include "velorinComposerNodeCommon.h"

#include <OptimizerFactory.h>

class velorinComposerNodeOptimizerPrivate
{
public:
    Optimizer *optimizer = nullptr;
    jnxComposerTransmitterReceiver<long long> optimizerType;
    jnxComposerTransmitterReceiver<double> tolerance;
    jnxComposerTransmitterReceiver<long long> maximumIterations;
    jnxComposerTransmitterReceiver<double> step;
    jnxComposerTransmitterReceiver<long long> populationSize;
    jnxComposerTransmitterEmitter<Optimizer> emitter;
};

velorinComposerNodeOptimizer::velorinComposerNodeOptimizer() : d(new velorinComposerNodeOptimizerPrivate)
{
    // The receivers stand in the order of the labels in inputLabelHint, so a port added or moved
    // here needs the same change there.
    velorinComposerNodeCommon::attach(
        this, {&d->optimizerType, &d->tolerance, &d->maximumIterations, &d->step, &d->populationSize}, {},
        {&d->emitter});
}

velorinComposerNodeOptimizer::~velorinComposerNodeOptimizer()
{
    delete d->optimizer;
    delete d;
}

QString velorinComposerNodeOptimizer::type() const
{
    return QStringLiteral("velorinOptimizer");
}

QString velorinComposerNodeOptimizer::titleHint() const
{
    return QStringLiteral("Optimizer");
}

QString velorinComposerNodeOptimizer::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"Type", "Tolerance", "Maximum number of iterations",
                                             "Step in the optimized domain", "Population size"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeOptimizer::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Optimizer"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeOptimizer::run()
{
    const long long *optimizerType = d->optimizerType.readOnlyData();
    if (!velorinComposerNodeCommon::required(optimizerType, velorinComposerNodeCommon::Notice,
                                             "no type in Optimizer node, abort"))
        return;
    const int code = int(*optimizerType);
    // Inputs without a value fall back to a tolerance of 1e-6, 2000 iterations, a step of 10 and a
    // population of 30. The LL suffixes give the integer defaults the receivers' own type before
    // the cast to int.
    const double tolerance = velorinComposerNodeCommon::value(d->tolerance, 1e-6);
    const int maximumIterations = int(velorinComposerNodeCommon::value(d->maximumIterations, 2000LL));
    const double step = velorinComposerNodeCommon::value(d->step, 10.0);
    const int populationSize = int(velorinComposerNodeCommon::value(d->populationSize, 30LL));

    // Rebuilt on every run; a type the factory does not know leaves none.
    delete d->optimizer;
    // Nulled at once, so that an unknown code emits null and neither the next delete nor the
    // destructor meets a freed pointer.
    d->optimizer = nullptr;
    // Tested before the cast to Optimizer::Type, so only these two codes reach the factory.
    if (code == Optimizer::ES || code == Optimizer::ES_CMA)
        d->optimizer = OptimizerFactory::optimizerCreate(Optimizer::Type(code), tolerance, maximumIterations, step,
                                                         populationSize);
    else
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "unknown type in Optimizer node, abort");
    d->emitter.setData(d->optimizer);
}
