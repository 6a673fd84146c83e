#ifndef VELORIN_OPTIMIZERFACTORY_H
#define VELORIN_OPTIMIZERFACTORY_H

#include "Optimizer.h"

class OptimizerFactory
{
public:
    // A new optimizer of the given type, owned by the caller; null for a type
    // it does not know. The population size is used by the ES only.
    static Optimizer* optimizerCreate(Optimizer::Type type, const double& tol, const int& maxIter,
                                      const double& step, const int& populationSize);
};

#endif // VELORIN_OPTIMIZERFACTORY_H
