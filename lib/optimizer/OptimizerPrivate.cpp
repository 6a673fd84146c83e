/*
 * Holds what the optimizers have in common: resetting a run, drawing normal numbers, sorting a
 * generation, checking told tables and writing trace rows. The trace rows of all optimizers in the
 * process go through one locked table of file contents, while the other state belongs to one
 * optimizer.
 */
#include "OptimizerPrivate.h"
#include "normalrand.h"

#include <jnxWholeFile.h>
#include <jnxWriteTarget.h>

#include <QHash>
#include <QMutex>

#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

// Leaves bestVect, tol, maxIter and the random stream as they are. Only a fitness below 1e15 can
// replace the initial best value.
void OptimizerPrivate::init()
{
    n = 0;
    optContinue = true;
    iteration = 0;
    totalEvaluations = 0;
    bestFit.assign(nbObj, 1e15);
    outputFiles = false;
    outputScreen = false;
}

double OptimizerPrivate::normal() const
{
    if (!seeded)
        return normalrand();
    // Uniforms in (0, 1] and [0, 1) from the top 53 bits of a draw.
    const double scale = 1.0 / 9007199254740992.0;
    // Adding 1 keeps u1 above zero, so its logarithm is finite. The smallest value, 2^-53, limits
    // a draw to about 8.57 in size; the largest is exactly 1 and gives zero.
    const double u1 = ((stream() >> 11) + 1.0) * scale;
    const double u2 = (stream() >> 11) * scale;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

void OptimizerPrivate::writeTraceRow(const std::string& fileName, const std::string& problemName, bool append,
                                     int first, int second, const std::vector<double>& values)
{
    std::ostringstream row;
    row << first << '\t' << second;
    row.setf(std::ios::scientific, std::ios::floatfield);
    row.precision(14);
    for (double value : values)
        row << '\t' << value;
    row << '\n';
    // The file is written whole by the program's rule for every file it
    // writes (nothing through a link put under its name); an appended row
    // goes after the rows the process wrote there, never read back by name.
    const QString name = QString::fromLocal8Bit(fileName.c_str());
    // The lock covers reading the old rows, saving and storing the new ones, so two optimizers
    // appending at once cannot lose a row.
    static QMutex guard;
    static QHash<QString, QByteArray> written;
    const QMutexLocker locked(&guard);
    const QString key = jnxWriteTarget::absolute(name);
    const QByteArray bytes = (append ? written.value(key) : QByteArray()) + QByteArray::fromStdString(row.str());
    // The table changes only after a successful save, so a failed row is also absent from later
    // appends.
    if (jnxWholeFile::save(name, bytes, nullptr))
        written.insert(key, bytes);
    else
        std::cerr << "Problem with file " << problemName << std::endl;
}

void OptimizerPrivate::writeOptimisationRow(bool append, const std::vector<double>& x,
                                            const std::vector<double>& tail) const
{
    std::vector<double> values(x.begin(), x.begin() + n);
    values.insert(values.end(), tail.begin(), tail.end());
    writeTraceRow("optimisation.dat", "optimization.dat", append,
                  append ? iteration : 0, append ? totalEvaluations : 0, values);
}

// Each pass moves the smallest remaining value to place i. Fitness 3, 1, 2 becomes 1, 3, 2 and
// then 1, 2, 3.
void OptimizerPrivate::sortByFitness(std::vector<std::vector<double> >& population,
                                     std::vector<std::vector<double> >& fitness, int count,
                                     std::vector<double>* companion)
{
    for (int i = 0; i + 1 < count; ++i) {
        int k = i;
        for (int j = i + 1; j < count; ++j) {
            if (fitness[k][0] > fitness[j][0])
                k = j;
        }
        if (k == i)
            continue;
        std::swap(fitness[i], fitness[k]);
        std::swap(population[i], population[k]);
        if (companion)
            std::swap((*companion)[i], (*companion)[k]);
    }
}

bool OptimizerPrivate::acceptTables(const std::vector<std::vector<double> >& population,
                                    const std::vector<std::vector<double> >& fitness, int count)
{
    bool match = static_cast<int>(population.size()) == count && static_cast<int>(fitness.size()) == count;
    // Testing match in the loop condition keeps the row lookups from running when a table has too
    // few rows.
    for (int k = 0; match && k < count; ++k)
        match = static_cast<int>(population[k].size()) == n && static_cast<int>(fitness[k].size()) >= nbObj;
    if (!match) {
        std::cerr << "population or fitness table does not match the last ask, optimisation stopped" << std::endl;
        optContinue = false;
    }
    return match;
}
