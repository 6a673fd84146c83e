/*
 * Turns an optimizer type into a new object with its step, tolerance and iteration limit.
 */
#include "OptimizerFactory.h"
#include "Optimizer_ES.h"
#include "Optimizer_ES_CMA.h"

#include <iostream>

Optimizer* OptimizerFactory::optimizerCreate(Optimizer::Type type, const double& tol, const int& maxIter,
                                             const double& step, const int& populationSize)
{
    switch (type) {
    case Optimizer::ES:
        return new Optimizer_ES(step, tol, maxIter, populationSize);
    case Optimizer::ES_CMA:
        // The population size is not passed on: this class derives it from the dimension.
        return new Optimizer_ES_CMA(step, tol, maxIter);
    }
    std::cerr << "this type of optimizer is not taken accoun" << std::endl;
    return nullptr;
}
