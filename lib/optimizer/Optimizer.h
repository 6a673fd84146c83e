#ifndef VELORIN_OPTIMIZER_H
#define VELORIN_OPTIMIZER_H

#include <cstdint>
#include <memory>
#include <vector>

class OptimizerPrivate;

// Derivative-free minimiser with an ask/tell interface. The caller asks for a
// population, evaluates its objective at every point and tells the results;
// the optimizer keeps the best point seen and says when to stop.
// The base class itself searches nothing: its ask returns an empty population.
class Optimizer
{
public:
    enum Type { ES = 0, ES_CMA = 1 };

    Optimizer();
    Optimizer(int nbObj, double tol, int maxIter);
    Optimizer(const Optimizer& other);
    Optimizer& operator=(const Optimizer& other);
    virtual ~Optimizer();

    virtual void init();
    virtual std::vector<std::vector<double> > ask();
    virtual void tell(std::vector<std::vector<double> >& population,
                      std::vector<std::vector<double> >& fitness);
    virtual void setStartPoint(const std::vector<double>& x0);

    bool getOptContinue() const;
    int getEvalNumber() const;
    double getTolerance() const;
    const std::vector<double>& getBestVect() const;

    // Draws from now on come from the optimizer's own stream started at
    // seed, whatever else draws in the program: the same seed, start and
    // objective give the same search. Without it the process-wide rand()
    // is drawn from.
    void setSeed(std::uint64_t seed);

    void setOutputFiles(bool outputFiles);
    void setOutputScreen(bool outputScreen);

    void updateBestFit(const std::vector<double>& fit);
    void printDataBase(const std::vector<double>& x, double f, int k, bool append);

    // Matrices are n x n, stored as vectors of rows.
    double scalar_product_vector(const std::vector<double>& u, const std::vector<double>& v) const;
    std::vector<double> product_matrix_vector(const std::vector<std::vector<double> >& M,
                                              const std::vector<double>& v) const;
    std::vector<std::vector<double> > product_matrix(const std::vector<std::vector<double> >& A,
                                                     const std::vector<std::vector<double> >& B) const;
    std::vector<std::vector<double> > transpose_matrix(const std::vector<std::vector<double> >& M) const;
    std::vector<std::vector<double> > initialize_zeros_matrix() const;
    std::vector<std::vector<double> > initialize_Id_matrix() const;

    void display_vector(const std::vector<double>& v, int m) const;
    void display_matrix_rows(const std::vector<std::vector<double> >& M, int rows, int cols) const;
    void display_matrix_columns(const std::vector<std::vector<double> >& M, int rows, int cols) const;

protected:
    explicit Optimizer(OptimizerPrivate& dd);
    Optimizer(OptimizerPrivate& dd, int nbObj, double tol, int maxIter);

    OptimizerPrivate* d_func();
    const OptimizerPrivate* d_func() const;

    std::unique_ptr<OptimizerPrivate> d_ptr;
};

#endif // VELORIN_OPTIMIZER_H
