/*
 * Holds the sizes, mean point and step sizes that Optimizer_ES carries between generations.
 */
#ifndef VELORIN_OPTIMIZER_ESPRIVATE_H
#define VELORIN_OPTIMIZER_ESPRIVATE_H

#include "OptimizerPrivate.h"

class Optimizer_ESPrivate : public OptimizerPrivate
{
public:
    int lambda = 0;
    int mu = 0;
    double sigma0 = 0.0;
    std::vector<double> xmean;
    double sigma = 0.0;
    double tau = 0.0;
    // Entry i is the step size of population row i.
    std::vector<double> sigmas;
};

#endif // VELORIN_OPTIMIZER_ESPRIVATE_H
