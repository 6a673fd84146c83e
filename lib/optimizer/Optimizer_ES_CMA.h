#ifndef VELORIN_OPTIMIZER_ES_CMA_H
#define VELORIN_OPTIMIZER_ES_CMA_H

#include "Optimizer.h"

class Optimizer_ES_CMAPrivate;

// Covariance matrix adaptation evolution strategy with weighted recombination,
// cumulative step-size adaptation and rank-one and rank-mu covariance updates.
// Every strategy parameter follows from the dimension of the start point.
class Optimizer_ES_CMA : public Optimizer
{
public:
    Optimizer_ES_CMA(double sigma0, double tol, int maxIter);
    Optimizer_ES_CMA(const Optimizer_ES_CMA& other);
    Optimizer_ES_CMA& operator=(const Optimizer_ES_CMA& other);
    ~Optimizer_ES_CMA() override;

    void init() override;
    std::vector<std::vector<double> > ask() override;
    void tell(std::vector<std::vector<double> >& population,
              std::vector<std::vector<double> >& fitness) override;
    void setStartPoint(const std::vector<double>& x0) override;

    void sort_population(std::vector<std::vector<double> >& population,
                         std::vector<std::vector<double> >& fitness);
    std::vector<std::vector<double> > rank_mu_update_matrix(const std::vector<std::vector<double> >& population,
                                                            const std::vector<double>& xold) const;
    std::vector<double> normalrandVect() const;

    void printDataBase_ES_CMA(const std::vector<std::vector<double> >& population,
                              const std::vector<std::vector<double> >& fitness);
    void printDataOpt(bool append);

    // Console check of the eigen-decomposition of C against the matrix M.
    void display_test_DSYEV(const std::vector<std::vector<double> >& M) const;

protected:
    Optimizer_ES_CMAPrivate* d_func();
    const Optimizer_ES_CMAPrivate* d_func() const;
};

#endif // VELORIN_OPTIMIZER_ES_CMA_H
