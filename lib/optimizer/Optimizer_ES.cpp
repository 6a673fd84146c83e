/*
 * Runs an evolution strategy in which step sizes evolve with the points. ask scatters lambda
 * points around xmean, each with its own step size drawn around sigma; tell sorts them by fitness
 * and averages the best mu into the next xmean and sigma. The entries of sigmas tie the two
 * together, so each tell must follow the ask whose points it rates. init sets the first sigma and
 * setStartPoint the mean and tau, in that order, before the first ask.
 */
#include "Optimizer_ES.h"
#include "Optimizer_ESPrivate.h"

#include <cmath>
#include <iostream>

namespace {

// At least 2 individuals give mu = lambda / 2 of at least 1, and tell divides by mu.
int checkedPopulationSize(int lambda)
{
    if (lambda < 2) {
        std::cerr << "population size below 2, set to 2" << std::endl;
        return 2;
    }
    return lambda;
}

} // namespace

Optimizer_ES::Optimizer_ES(double sigma0, double tol, int maxIter, int lambda)
    : Optimizer(*new Optimizer_ESPrivate, 1, tol, maxIter)
{
    Optimizer_ESPrivate* d = d_func();
    d->lambda = checkedPopulationSize(lambda);
    d->mu = d->lambda / 2;
    d->sigma0 = sigma0;
}

// Copies the full derived state, which the casts in d_func rely on.
Optimizer_ES::Optimizer_ES(const Optimizer_ES& other)
    : Optimizer(*new Optimizer_ESPrivate(*other.d_func()))
{
}

Optimizer_ES& Optimizer_ES::operator=(const Optimizer_ES& other)
{
    *d_func() = *other.d_func();
    return *this;
}

Optimizer_ES::~Optimizer_ES() = default;

Optimizer_ESPrivate* Optimizer_ES::d_func()
{
    return static_cast<Optimizer_ESPrivate*>(d_ptr.get());
}

const Optimizer_ESPrivate* Optimizer_ES::d_func() const
{
    return static_cast<const Optimizer_ESPrivate*>(d_ptr.get());
}

void Optimizer_ES::init()
{
    // Runs first because it resets the dimension; the start point has to be set again afterwards.
    Optimizer::init();
    Optimizer_ESPrivate* d = d_func();
    d->sigma = d->sigma0 / 3.0;
    d->sigmas.resize(d->lambda);
}

void Optimizer_ES::setStartPoint(const std::vector<double>& x0)
{
    Optimizer::setStartPoint(x0);
    Optimizer_ESPrivate* d = d_func();
    d->xmean = x0;
    // Spread of the logarithm of the step factors: 0.5 for n = 2, smaller in higher dimensions.
    // The test avoids a division by zero for an empty start point.
    d->tau = d->n > 0 ? 1.0 / std::sqrt(2.0 * d->n) : 0.0;
}

std::vector<std::vector<double> > Optimizer_ES::ask()
{
    Optimizer_ESPrivate* d = d_func();
    if (d->outputScreen)
        std::cout << " ES ask procedure" << std::endl;

    std::vector<std::vector<double> > population(d->lambda, std::vector<double>(d->n));
    d->sigmas.resize(d->lambda);
    for (int i = 0; i < d->lambda; ++i) {
        if (d->outputScreen)
            std::cout << "individual " << i << std::endl;
        // The exponential keeps a positive step positive, and makes doubling as likely as halving.
        // With tau = 0.5, a draw of 1 multiplies sigma by about 1.65.
        d->sigmas[i] = d->sigma * std::exp(d->tau * d->normal());
        if (d->outputScreen)
            std::cout << " mutation " << d->sigmas[i] << std::endl;
        for (int j = 0; j < d->n; ++j) {
            population[i][j] = d->xmean[j] + d->sigmas[i] * d->normal();
            if (d->outputScreen)
                std::cout << population[i][j] << std::endl;
        }
    }
    d->evalNumber = d->lambda;
    d->totalEvaluations += d->lambda;
    return population;
}

void Optimizer_ES::tell(std::vector<std::vector<double> >& population,
                        std::vector<std::vector<double> >& fitness)
{
    Optimizer_ESPrivate* d = d_func();
    if (d->outputScreen)
        std::cout << " ES tell procedure " << std::endl;
    if (!d->acceptTables(population, fitness, d->lambda))
        return;

    // Written before the sort, so that k in each row is still the individual's index from ask.
    if (d->outputFiles) {
        if (d->iteration == 0) {
            printDataBase(d->xmean, d->bestFit[0], 0, false);
            d->writeOptimisationRow(false, d->xmean, {d->sigma, d->bestFit[0]});
        }
        for (int k = 0; k < d->lambda; ++k)
            printDataBase(population[k], fitness[k][0], k, true);
    }

    // Reorders the caller's tables too. The step sizes move along, so sigmas[k] still belongs to
    // population[k] in the averages below.
    OptimizerPrivate::sortByFitness(population, fitness, d->lambda, &d->sigmas);

    // Intermediate recombination of the mu best, point and step size.
    for (int j = 0; j < d->n; ++j) {
        double sum = 0.0;
        for (int k = 0; k < d->mu; ++k)
            sum += population[k][j];
        d->xmean[j] = sum / d->mu;
    }
    double sigmaSum = 0.0;
    for (int k = 0; k < d->mu; ++k)
        sigmaSum += d->sigmas[k];
    d->sigma = sigmaSum / d->mu;

    // The mean may move to a worse place from one generation to the next, so the best point is
    // kept apart from it.
    if (d->bestFit[0] > fitness[0][0]) {
        d->bestVect = population[0];
        d->bestFit[0] = fitness[0][0];
    }
    ++d->iteration;

    // Ends the run once the averaged step falls below the tolerance or the iteration limit is
    // reached.
    if (d->tol > d->sigma || d->iteration == d->maxIter)
        d->optContinue = false;

    if (d->outputFiles)
        d->writeOptimisationRow(true, d->bestVect, {d->sigma, d->bestFit[0]});
}
