#ifndef VELORIN_OPTIMIZERPRIVATE_H
#define VELORIN_OPTIMIZERPRIVATE_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// State of Optimizer; the private classes of the subclasses derive from it.
class OptimizerPrivate
{
public:
    virtual ~OptimizerPrivate() = default;

    // Resets the run state (Optimizer::init).
    void init();

    // Writes one tab-separated trace row: two integers, then the reals in
    // scientific notation. The file is written whole (jnxWholeFile), an
    // appended row after the rows the process last wrote to it (none when it
    // wrote none), what lies under its name never read. A file that cannot
    // be written gives a message on the error stream and no row.
    static void writeTraceRow(const std::string& fileName, const std::string& problemName, bool append,
                              int first, int second, const std::vector<double>& values);

    // One row of "optimisation.dat": with append false the start row (0, 0,
    // x, tail) into a truncated file, else the progress row (iteration,
    // totalEvaluations, x, tail) appended.
    void writeOptimisationRow(bool append, const std::vector<double>& x, const std::vector<double>& tail) const;

    // Selection sort of the first count rows on fitness column 0, ascending,
    // keeping the first of equal values; population rows (and the entries of
    // companion when given) follow their fitness rows.
    static void sortByFitness(std::vector<std::vector<double> >& population,
                              std::vector<std::vector<double> >& fitness, int count,
                              std::vector<double>* companion);

    // True when the tables handed to tell are those of the last ask: count
    // rows each, points of n values and fitness rows of nbObj values.
    // Otherwise writes a message and ends the run.
    bool acceptTables(const std::vector<std::vector<double> >& population,
                      const std::vector<std::vector<double> >& fitness, int count);

    // One standard normal draw (Box-Muller): from the optimizer's own
    // stream once seeded (Optimizer::setSeed), else from the process-wide
    // rand() (normalrand).
    double normal() const;

    int n = 0;
    int nbObj = 0;
    int evalNumber = 0;
    int iteration = 0;
    double tol = 0.0;
    int maxIter = 0;
    bool optContinue = true;
    bool outputFiles = false;
    bool outputScreen = false;
    std::vector<double> bestVect;
    std::vector<double> bestFit;
    int totalEvaluations = 0;
    bool seeded = false;
    mutable std::mt19937_64 stream;
};

#endif // VELORIN_OPTIMIZERPRIVATE_H
