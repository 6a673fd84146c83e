/*
 * Searches by sampling from a normal distribution whose mean, step size and covariance adapt to
 * the better points. ask draws points from the mean xmean, the scale sigma and the factors B and D
 * of the covariance C; tell ranks them, moves the mean, updates the two evolution paths, then C
 * and sigma, and from time to time factors C again with LAPACK. init sets sigma and setStartPoint
 * derives everything that depends on the dimension, so both must run, in that order, before the
 * first ask. Between factorisations B, D and invsqrtC describe a slightly older C.
 */
#include "Optimizer_ES_CMA.h"
#include "Optimizer_ES_CMAPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <utility>

// LAPACK symmetric eigen-decomposition (Fortran interface, hidden string lengths last).
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info,
                       std::size_t jobzLength, std::size_t uploLength);

namespace {

typedef std::vector<std::vector<double> > Matrix;

// LAPACK expects columns stored one after another: for n = 3, element (1, 2) goes to index 2 * 3 +
// 1 = 7. The index is widened before multiplying so that it does not overflow an int.
std::vector<double> matrix_to_column_major(const Matrix& matrix, int n)
{
    std::vector<double> array(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            array[static_cast<std::size_t>(j) * n + i] = matrix[i][j];
    return array;
}

void column_major_to_matrix(const std::vector<double>& array, int n, Matrix& matrix)
{
    matrix.assign(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            matrix[i][j] = array[static_cast<std::size_t>(j) * n + i];
}

// Orders the pairs by ascending absolute eigenvalue; eigenvectors are columns.
void sort_eigen_pairs(std::vector<double>& eigenvalues, Matrix& eigenvectors, int n)
{
    // Bubble sort, for which n passes are enough. Whole columns are swapped with their values, so
    // column k remains the eigenvector of eigenvalue k.
    for (int pass = 0; pass < n; ++pass) {
        for (int k = 0; k + 1 < n; ++k) {
            if (std::fabs(eigenvalues[k]) > std::fabs(eigenvalues[k + 1])) {
                std::swap(eigenvalues[k], eigenvalues[k + 1]);
                for (int i = 0; i < n; ++i)
                    std::swap(eigenvectors[i][k], eigenvectors[i][k + 1]);
            }
        }
    }
}

bool isFiniteMatrix(const Matrix& matrix)
{
    for (const std::vector<double>& row : matrix)
        for (double value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// Decomposes the symmetric matrix; true when LAPACK succeeded and every
// eigenvalue is finite and positive, as those of a covariance must be.
bool eigen_decomposition(const Matrix& matrix, int n, std::vector<double>& eigenvalues, Matrix& eigenvectors)
{
    if (!isFiniteMatrix(matrix))
        return false;
    std::vector<double> array = matrix_to_column_major(matrix, n);
    std::vector<double> values(n);
    // The smallest workspace dsyev accepts for n of 1 or more.
    const int lwork = 3 * n - 1;
    std::vector<double> work(std::max(lwork, 1));
    int info = 0;
    // "V" asks for eigenvectors, which overwrite array; "U" makes it read the upper triangle only,
    // so rounding differences between the two halves of the matrix have no effect.
    dsyev_("V", "U", &n, array.data(), &n, values.data(), work.data(), &lwork, &info, 1, 1);
    if (info != 0)
        return false;
    // tell takes square roots of these values and divides by them, so zero or less cannot be used.
    // The outputs are assigned only after this test and stay untouched on failure.
    for (double value : values)
        if (!std::isfinite(value) || value <= 0.0)
            return false;
    eigenvalues = values;
    column_major_to_matrix(array, n, eigenvectors);
    sort_eigen_pairs(eigenvalues, eigenvectors, n);
    return true;
}

} // namespace

// Leaves sigma at zero until init is called, and the population size until setStartPoint knows the
// dimension.
Optimizer_ES_CMA::Optimizer_ES_CMA(double sigma0, double tol, int maxIter)
    : Optimizer(*new Optimizer_ES_CMAPrivate, 1, tol, maxIter)
{
    d_func()->sigma0 = sigma0;
}

Optimizer_ES_CMA::Optimizer_ES_CMA(const Optimizer_ES_CMA& other)
    : Optimizer(*new Optimizer_ES_CMAPrivate(*other.d_func()))
{
}

Optimizer_ES_CMA& Optimizer_ES_CMA::operator=(const Optimizer_ES_CMA& other)
{
    *d_func() = *other.d_func();
    return *this;
}

Optimizer_ES_CMA::~Optimizer_ES_CMA() = default;

Optimizer_ES_CMAPrivate* Optimizer_ES_CMA::d_func()
{
    return static_cast<Optimizer_ES_CMAPrivate*>(d_ptr.get());
}

const Optimizer_ES_CMAPrivate* Optimizer_ES_CMA::d_func() const
{
    return static_cast<const Optimizer_ES_CMAPrivate*>(d_ptr.get());
}

void Optimizer_ES_CMA::init()
{
    Optimizer::init();
    d_func()->sigma = 0.5 * d_func()->sigma0;
}

void Optimizer_ES_CMA::setStartPoint(const std::vector<double>& x0)
{
    Optimizer::setStartPoint(x0);
    Optimizer_ES_CMAPrivate* d = d_func();
    const int n = d->n;
    if (n == 0)
        return;

    // The population grows slowly with the dimension: n = 1 gives 4 points and 2 parents, n = 10
    // gives 10 points and 5 parents.
    d->lambda = 4 + static_cast<int>(3.0 * std::log(static_cast<double>(n)));
    d->mu = d->lambda / 2;

    std::vector<double> w(d->mu);
    double sum = 0.0;
    double sumSquares = 0.0;
    for (int i = 0; i < d->mu; ++i) {
        // Weights fall with rank and stay positive, since i + 1 is at most mu. For mu = 2 the raw
        // values 0.916 and 0.223 become 0.804 and 0.196 once divided by their sum.
        w[i] = std::log(d->mu + 0.5) - std::log(i + 1.0);
        sum += w[i];
        sumSquares += w[i] * w[i];
    }
    d->weights.resize(d->mu);
    for (int i = 0; i < d->mu; ++i)
        d->weights[i] = w[i] / sum;
    // Effective number of parents: mu if the weights were equal, 1 if one parent had all the
    // weight. About 1.46 for the two weights 0.804 and 0.196.
    d->mueff = sum * sum / sumSquares;

    d->cc = (d->mueff / n + 4.0) / (2.0 * d->mueff / n + n + 4.0);
    d->cs = (d->mueff + 2.0) / (n + d->mueff + 5.0);
    d->c1 = 2.0 / ((n + 1.3) * (n + 1.3) + d->mueff);
    // Never negative, because the bracket equals (mueff - 1)^2 / mueff.
    d->cmu = 2.0 * (d->mueff - 2.0 + 1.0 / d->mueff) / ((n + 2.0) * (n + 2.0) + d->mueff);
    d->damps = d->cs + 1.0 + 2.0 * std::max(0.0, std::sqrt((d->mueff - 1.0) / (n + 1.0)) - 1.0);

    // Approximates the mean length of a standard normal vector, about 1.254 for n = 2. tell
    // compares the length of ps with it.
    d->chiN = std::sqrt(static_cast<double>(n)) * (1.0 - 1.0 / (4.0 * n) + 1.0 / (21.0 * n * n));
    // Holds (1 - cs) to the power 2g during the g-th tell, which multiplies it on for the next
    // one.
    d->csDecay = (1.0 - d->cs) * (1.0 - d->cs);
    d->hsigBound = d->chiN * (1.4 + 2.0 / (n + 1.0));
    // Evaluations that must pass between factorisations of C, which are costly in high dimensions.
    // For n = 10 it is about 2.8, less than one generation of 10, so each tell factors.
    d->eigenGap = d->lambda / ((d->c1 + d->cmu) * 10.0 * n);
    d->eigeneval = 0;

    // The identity matrices and unit D agree with each other, so the first generation spreads
    // equally in all directions.
    d->invsqrtC = initialize_Id_matrix();
    d->C = initialize_Id_matrix();
    d->B = initialize_Id_matrix();
    d->D.assign(n, 1.0);
    d->pc.assign(n, 0.0);
    d->ps.assign(n, 0.0);
    d->xmean = x0;
}

std::vector<double> Optimizer_ES_CMA::normalrandVect() const
{
    const Optimizer_ES_CMAPrivate* d = d_func();
    std::vector<double> z(d->n);
    for (double& value : z)
        value = d->normal();
    return z;
}

std::vector<std::vector<double> > Optimizer_ES_CMA::ask()
{
    Optimizer_ES_CMAPrivate* d = d_func();
    std::vector<std::vector<double> > population(d->lambda);
    for (int k = 0; k < d->lambda; ++k) {
        std::vector<double> z = normalrandVect();
        // Scaling by D and then rotating by B gives y the covariance B D^2 B^T, which is C as last
        // factored.
        for (int i = 0; i < d->n; ++i)
            z[i] *= d->D[i];
        const std::vector<double> y = product_matrix_vector(d->B, z);
        population[k].resize(d->n);
        for (int i = 0; i < d->n; ++i)
            population[k][i] = d->xmean[i] + d->sigma * y[i];
    }
    d->evalNumber = d->lambda;
    d->totalEvaluations += d->lambda;
    return population;
}

void Optimizer_ES_CMA::sort_population(std::vector<std::vector<double> >& population,
                                       std::vector<std::vector<double> >& fitness)
{
    // No companion is passed, as all points share one sigma.
    OptimizerPrivate::sortByFitness(population, fitness, d_func()->lambda, nullptr);
}

// Weighted sum of the outer products of the best mu steps. Needs the sorted population and the
// sigma it was drawn with, so tell calls it before changing sigma.
std::vector<std::vector<double> > Optimizer_ES_CMA::rank_mu_update_matrix(
    const std::vector<std::vector<double> >& population, const std::vector<double>& xold) const
{
    const Optimizer_ES_CMAPrivate* d = d_func();
    std::vector<std::vector<double> > R = initialize_zeros_matrix();
    std::vector<double> step(d->n);
    for (int k = 0; k < d->mu; ++k) {
        for (int i = 0; i < d->n; ++i)
            step[i] = (population[k][i] - xold[i]) / d->sigma;
        for (int i = 0; i < d->n; ++i)
            for (int j = 0; j < d->n; ++j)
                R[i][j] += d->weights[k] * step[i] * step[j];
    }
    return R;
}

void Optimizer_ES_CMA::tell(std::vector<std::vector<double> >& population,
                            std::vector<std::vector<double> >& fitness)
{
    Optimizer_ES_CMAPrivate* d = d_func();
    if (!d->acceptTables(population, fitness, d->lambda))
        return;
    const int n = d->n;

    // Comes before the sort and the updates: the first rows show the start mean, and k keeps the
    // order of ask.
    if (d->outputFiles) {
        if (d->iteration == 0) {
            printDataOpt(false);
            printDataBase(d->xmean, d->bestFit[0], 0, false);
        }
        printDataBase_ES_CMA(population, fitness);
    }

    sort_population(population, fitness);

    // Weighted recombination and the mean's step in units of sigma.
    const std::vector<double> xold = d->xmean;
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) {
        double mean = 0.0;
        for (int k = 0; k < d->mu; ++k)
            mean += d->weights[k] * population[k][i];
        d->xmean[i] = mean;
        // Uses the sigma of the last ask, which is why sigma is updated only further down.
        y[i] = (mean - xold[i]) / d->sigma;
    }

    // Evolution paths.
    const std::vector<double> z = product_matrix_vector(d->invsqrtC, y);
    // Since (1 - cs)^2 + cs (2 - cs) = 1, this factor keeps the spread of ps steady when selection
    // is random.
    const double psFactor = std::sqrt(d->mueff * d->cs * (2.0 - d->cs));
    for (int i = 0; i < n; ++i)
        d->ps[i] = (1.0 - d->cs) * d->ps[i] + psFactor * z[i];
    const double psNorm = std::sqrt(scalar_product_vector(d->ps, d->ps));
    // Becomes 0 when ps is unusually long, and pc then only decays, which keeps C from stretching
    // too fast. The root corrects for ps having started at zero.
    d->hsig = psNorm / std::sqrt(1.0 - d->csDecay) < d->hsigBound ? 1 : 0;
    const double pcFactor = d->hsig * std::sqrt(d->mueff * d->cc * (2.0 - d->cc));
    for (int i = 0; i < n; ++i)
        d->pc[i] = (1.0 - d->cc) * d->pc[i] + pcFactor * y[i];

    // Covariance: rank-one and rank-mu updates.
    const std::vector<std::vector<double> > R = rank_mu_update_matrix(population, xold);
    // With hsig at 0 the last term makes up for the spread that pc did not receive; with hsig at 1
    // it vanishes.
    const double keep = 1.0 - d->c1 - d->cmu + d->c1 * (1 - d->hsig) * d->cc * (2.0 - d->cc);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d->C[i][j] = keep * d->C[i][j] + d->c1 * d->pc[i] * d->pc[j] + d->cmu * R[i][j];

    // A path longer than chiN means successive steps agree, so sigma grows; a shorter one shrinks
    // it.
    d->sigma *= std::exp((d->cs / d->damps) * (psNorm / d->chiN - 1.0));

    bool decompositionFailed = false;
    // Evaluations including this generation, whose iteration has not been counted yet.
    const int counteval = d->lambda * (d->iteration + 1);
    if (counteval - d->eigeneval > d->eigenGap) {
        d->eigeneval = counteval;
        std::vector<double> eigenvalues;
        std::vector<std::vector<double> > eigenvectors;
        if (eigen_decomposition(d->C, n, eigenvalues, eigenvectors)) {
            d->B = eigenvectors;
            for (int i = 0; i < n; ++i)
                d->D[i] = std::sqrt(eigenvalues[i]);
            // Dividing column j of B by D[j] and multiplying by the transpose of B gives B D^-1
            // B^T, the inverse square root of C that turns y into z. On failure the previous
            // factors stay in place.
            std::vector<std::vector<double> > scaled = d->B;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    scaled[i][j] /= d->D[j];
            d->invsqrtC = product_matrix(scaled, transpose_matrix(d->B));
        } else {
            std::cerr << "eigen-decomposition of the covariance matrix failed, optimisation stopped"
                      << std::endl;
            decompositionFailed = true;
        }
    }

    d->csDecay *= (1.0 - d->cs) * (1.0 - d->cs);

    if (d->bestFit[0] > fitness[0][0]) {
        d->bestVect = population[0];
        d->bestFit[0] = fitness[0][0];
    }
    ++d->iteration;

    // D is in ascending order, so the ratio compares the longest axis with the shortest; 1e7 here
    // is a condition number of 1e14 for C, close to the limit of double precision.
    if (decompositionFailed || d->iteration == d->maxIter || d->D[n - 1] / d->D[0] > 1e7)
        d->optContinue = false;

    if (d->outputFiles)
        printDataOpt(true);
}

void Optimizer_ES_CMA::printDataBase_ES_CMA(const std::vector<std::vector<double> >& population,
                                            const std::vector<std::vector<double> >& fitness)
{
    for (int k = 0; k < d_func()->lambda; ++k)
        printDataBase(population[k], fitness[k][0], k, true);
}

// The start row shows the mean and later rows the best point. tell has already raised the
// iteration by then, so the first appended row is numbered 1.
void Optimizer_ES_CMA::printDataOpt(bool append)
{
    const Optimizer_ES_CMAPrivate* d = d_func();
    d->writeOptimisationRow(append, append ? d->bestVect : d->xmean, {d->bestFit[0]});
}

// Prints the last stored factors without computing new ones. The values shown are D, the square
// roots of the eigenvalues, and the product with M is the identity when M is the transpose of B.
void Optimizer_ES_CMA::display_test_DSYEV(const std::vector<std::vector<double> >& M) const
{
    const Optimizer_ES_CMAPrivate* d = d_func();
    std::cout << " C : " << std::endl;
    display_matrix_rows(d->C, d->n, d->n);
    std::cout << "Eigenvalue : ";
    display_vector(d->D, d->n);
    std::cout << "Eigenvector : " << std::endl;
    display_matrix_rows(d->B, d->n, d->n);
    std::cout << " Id : " << std::endl;
    display_matrix_rows(product_matrix(d->B, M), d->n, d->n);
    std::cout << " BDBt : " << std::endl;
}
