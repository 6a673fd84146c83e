#ifndef VELORIN_OPTIMIZER_ES_H
#define VELORIN_OPTIMIZER_ES_H

#include "Optimizer.h"

class Optimizer_ESPrivate;

// Self-adaptive (mu, lambda) evolution strategy: each individual mutates its
// own step size; the mu best are recombined, point and step alike.
class Optimizer_ES : public Optimizer
{
public:
    Optimizer_ES(double sigma0, double tol, int maxIter, int lambda);
    Optimizer_ES(const Optimizer_ES& other);
    Optimizer_ES& operator=(const Optimizer_ES& other);
    ~Optimizer_ES() override;

    void init() override;
    std::vector<std::vector<double> > ask() override;
    void tell(std::vector<std::vector<double> >& population,
              std::vector<std::vector<double> >& fitness) override;
    void setStartPoint(const std::vector<double>& x0) override;

protected:
    Optimizer_ESPrivate* d_func();
    const Optimizer_ESPrivate* d_func() const;
};

#endif // VELORIN_OPTIMIZER_ES_H
