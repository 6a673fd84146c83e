/*
 * Plain state record behind Optimizer_ES_CMA, which reaches it through d_func() and holds no
 * fields of its own. Vectors and matrices start empty, and the scalars start at zero except hsig,
 * so the strategy parameters must be set before use.
 */
#ifndef VELORIN_OPTIMIZER_ES_CMAPRIVATE_H
#define VELORIN_OPTIMIZER_ES_CMAPRIVATE_H

#include "OptimizerPrivate.h"

class Optimizer_ES_CMAPrivate : public OptimizerPrivate
{
public:
    int lambda = 0;
    int mu = 0;
    std::vector<double> xmean;
    std::vector<std::vector<double> > C;
    std::vector<std::vector<double> > invsqrtC;
    std::vector<std::vector<double> > B;
    std::vector<double> D;
    std::vector<double> pc;
    double sigma0 = 0.0;
    double sigma = 0.0;
    std::vector<double> ps;
    std::vector<double> weights;
    double mueff = 0.0;
    double chiN = 0.0;
    int hsig = 1;
    double hsigBound = 0.0;
    int eigeneval = 0;
    double eigenGap = 0.0;
    double cc = 0.0;
    double cs = 0.0;
    double csDecay = 0.0;
    double c1 = 0.0;
    double cmu = 0.0;
    double damps = 0.0;
};

#endif // VELORIN_OPTIMIZER_ES_CMAPRIVATE_H
