/*
 * Keeps the state of an ask/tell minimisation in an OptimizerPrivate object and gives subclasses
 * the trace, matrix and printing helpers they share. A subclass passes its own derived state
 * object to the protected constructors, and d_ptr owns it from then on. The order of calls
 * matters: init clears the dimension and both output switches, so setStartPoint and the output
 * setters come after it, and ask and tell alternate after those. The vector and matrix helpers
 * take their size from the dimension that setStartPoint stores.
 */
#include "Optimizer.h"
#include "OptimizerPrivate.h"

#include <iostream>

Optimizer::Optimizer()
    : d_ptr(new OptimizerPrivate)
{
}

Optimizer::Optimizer(int nbObj, double tol, int maxIter)
    : Optimizer(*new OptimizerPrivate, nbObj, tol, maxIter)
{
}

Optimizer::Optimizer(OptimizerPrivate& dd)
    : d_ptr(&dd)
{
}

// Takes ownership of dd, which must come from new because d_ptr deletes it.
Optimizer::Optimizer(OptimizerPrivate& dd, int nbObj, double tol, int maxIter)
    : d_ptr(&dd)
{
    // Subclasses stop when the incremented iteration count equals the limit, so a limit of 0 would
    // never be met: the first count compared is 1.
    if (maxIter < 1) {
        std::cerr << "iteration limit below 1, set to 1" << std::endl;
        maxIter = 1;
    }
    d_ptr->nbObj = nbObj;
    d_ptr->tol = tol;
    d_ptr->maxIter = maxIter;
    // Must follow the assignment of nbObj, which sizes bestFit. This is the init of the state
    // object and not the virtual one, so a subclass's own init still has to be called.
    d_ptr->init();
}

// Copies the base part only, also when other is a subclass.
Optimizer::Optimizer(const Optimizer& other)
    : d_ptr(new OptimizerPrivate(*other.d_ptr))
{
}

// Assigns into the existing state object, so its address and dynamic type stay; the random stream
// and its seeded flag are copied too.
Optimizer& Optimizer::operator=(const Optimizer& other)
{
    *d_ptr = *other.d_ptr;
    return *this;
}

// Defaulted here, where OptimizerPrivate is a complete type, as unique_ptr needs to delete it. The
// virtual destructor of the state also destroys a subclass's part.
Optimizer::~Optimizer() = default;

OptimizerPrivate* Optimizer::d_func()
{
    return d_ptr.get();
}

const OptimizerPrivate* Optimizer::d_func() const
{
    return d_ptr.get();
}

void Optimizer::init()
{
    d_ptr->init();
}

std::vector<std::vector<double> > Optimizer::ask()
{
    return std::vector<std::vector<double> >();
}

void Optimizer::tell(std::vector<std::vector<double> >&, std::vector<std::vector<double> >&)
{
}

// The start point stands as the best point until a tell finds a value below bestFit. An empty one
// ends the run, and a later non-empty one does not resume it; only init sets optContinue again.
void Optimizer::setStartPoint(const std::vector<double>& x0)
{
    d_ptr->n = static_cast<int>(x0.size());
    d_ptr->bestVect = x0;
    if (x0.empty()) {
        std::cerr << "empty start point, optimisation stopped" << std::endl;
        d_ptr->optContinue = false;
    }
}

bool Optimizer::getOptContinue() const
{
    return d_ptr->optContinue;
}

int Optimizer::getEvalNumber() const
{
    return d_ptr->evalNumber;
}

double Optimizer::getTolerance() const
{
    return d_ptr->tol;
}

const std::vector<double>& Optimizer::getBestVect() const
{
    return d_ptr->bestVect;
}

// The flag makes OptimizerPrivate::normal draw from the stream. init leaves both alone, so a seed
// may be set before or after it.
void Optimizer::setSeed(std::uint64_t seed)
{
    d_ptr->seeded = true;
    d_ptr->stream.seed(seed);
}

void Optimizer::setOutputFiles(bool outputFiles)
{
    d_ptr->outputFiles = outputFiles;
}

void Optimizer::setOutputScreen(bool outputScreen)
{
    d_ptr->outputScreen = outputScreen;
}

// Takes the minimum of each objective separately, so bestFit may combine values from different
// points. fit needs at least nbObj entries.
void Optimizer::updateBestFit(const std::vector<double>& fit)
{
    for (int i = 0; i < d_ptr->nbObj; ++i) {
        if (d_ptr->bestFit[i] > fit[i])
            d_ptr->bestFit[i] = fit[i];
    }
}

// With append false the row starts the file afresh and is numbered 0, 0; otherwise it carries the
// current iteration and k. x needs at least n values.
void Optimizer::printDataBase(const std::vector<double>& x, double f, int k, bool append)
{
    std::vector<double> values(x.begin(), x.begin() + d_ptr->n);
    values.push_back(f);
    OptimizerPrivate::writeTraceRow("database.dat", "database.dat", append,
                                    append ? d_ptr->iteration : 0, append ? k : 0, values);
}

double Optimizer::scalar_product_vector(const std::vector<double>& u, const std::vector<double>& v) const
{
    double sum = 0.0;
    for (int i = 0; i < d_ptr->n; ++i)
        sum += u[i] * v[i];
    return sum;
}

std::vector<double> Optimizer::product_matrix_vector(const std::vector<std::vector<double> >& M,
                                                     const std::vector<double>& v) const
{
    std::vector<double> result(d_ptr->n);
    for (int i = 0; i < d_ptr->n; ++i)
        result[i] = scalar_product_vector(M[i], v);
    return result;
}

// The sums build up in place, which is why result starts at zero. The middle loop runs over k, so
// the innermost one walks along rows of B and result.
std::vector<std::vector<double> > Optimizer::product_matrix(const std::vector<std::vector<double> >& A,
                                                            const std::vector<std::vector<double> >& B) const
{
    std::vector<std::vector<double> > result = initialize_zeros_matrix();
    for (int i = 0; i < d_ptr->n; ++i)
        for (int k = 0; k < d_ptr->n; ++k)
            for (int j = 0; j < d_ptr->n; ++j)
                result[i][j] += A[i][k] * B[k][j];
    return result;
}

std::vector<std::vector<double> > Optimizer::transpose_matrix(const std::vector<std::vector<double> >& M) const
{
    std::vector<std::vector<double> > result = initialize_zeros_matrix();
    for (int i = 0; i < d_ptr->n; ++i)
        for (int j = 0; j < d_ptr->n; ++j)
            result[j][i] = M[i][j];
    return result;
}

std::vector<std::vector<double> > Optimizer::initialize_zeros_matrix() const
{
    return std::vector<std::vector<double> >(d_ptr->n, std::vector<double>(d_ptr->n, 0.0));
}

std::vector<std::vector<double> > Optimizer::initialize_Id_matrix() const
{
    std::vector<std::vector<double> > result = initialize_zeros_matrix();
    for (int i = 0; i < d_ptr->n; ++i)
        result[i][i] = 1.0;
    return result;
}

// The last value is printed apart from the loop so that no separator follows it; m = 0 leaves
// empty brackets.
void Optimizer::display_vector(const std::vector<double>& v, int m) const
{
    std::cout << "  ( ";
    for (int i = 0; i + 1 < m; ++i)
        std::cout << v[i] << " , ";
    if (m > 0)
        std::cout << v[m - 1];
    std::cout << " )" << std::endl;
}

void Optimizer::display_matrix_rows(const std::vector<std::vector<double> >& M, int rows, int cols) const
{
    for (int r = 0; r < rows; ++r) {
        std::cout << "  row  = " << r << " : ( ";
        for (int c = 0; c + 1 < cols; ++c)
            std::cout << M[r][c] << " , ";
        if (cols > 0)
            std::cout << M[r][cols - 1];
        std::cout << " )" << std::endl;
    }
}

void Optimizer::display_matrix_columns(const std::vector<std::vector<double> >& M, int rows, int cols) const
{
    for (int c = 0; c < cols; ++c) {
        std::cout << "  columns  = " << c << " : (";
        for (int r = 0; r + 1 < rows; ++r)
            std::cout << M[r][c] << ", ";
        if (rows > 0)
            std::cout << M[rows - 1][c];
        std::cout << ")" << std::endl;
    }
}
