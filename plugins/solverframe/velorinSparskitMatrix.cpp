#include "velorinSparskitMatrix.h"

#include "velorinSparseMatrix.h"

#include <cstring>
#include <vector>

extern "C" {
void amux_(int *n, double *x, double *y, double *a, int *ja, int *ia);
void ilu0_(int *n, double *a, int *ja, int *ia, double *alu, int *jlu, int *ju, int *iw, int *ierr);
void lusol_(int *n, double *y, double *x, double *alu, int *jlu, int *ju);
}

class velorinSparskitMatrixPrivate
{
public:
    int n = 0;
    // Every row holds its diagonal and no column twice, as ILU(0) needs.
    bool factorable = false;
    // The matrix's own values, or sortedValues; products read scaledValues
    // when a scale is given.
    double *values = nullptr;
    const double *scale = nullptr;
    std::vector<int> rowStarts;
    std::vector<int> columns;
    std::vector<double> sortedValues;
    std::vector<double> scaledValues;
    // The rows, columns and values of the last matrix of rows taken, counted
    // by version, which changes whenever they do; unchanged tells whether
    // the matrix taken is that one again.
    std::vector<int> keptRowStarts;
    std::vector<int> keptColumns;
    std::vector<double> keptValues;
    unsigned long long version = 0;
    bool unchanged = false;
    // ILU(0) of the unscaled matrix in SPARSKIT's modified sparse rows, the
    // diagonal inverted, computed from the matrix of factoredVersion
    // (factored tells whether it succeeded); scaledFactors are those of
    // W^-1 A W.
    std::vector<double> factors;
    std::vector<int> factorColumns;
    std::vector<int> diagonals;
    std::vector<int> work;
    unsigned long long factoredVersion = 0;
    bool factored = false;
    std::vector<double> scaledFactors;
};

namespace {
// Sorts the entries first .. end - 1 of a row by column, values alongside.
void sortRow(int *columns, double *values, int first, int end)
{
    for (int k = first + 1; k < end; ++k) {
        const int column = columns[k];
        const double value = values[k];
        int j = k;
        for (; j > first && columns[j - 1] > column; --j) {
            columns[j] = columns[j - 1];
            values[j] = values[j - 1];
        }
        columns[j] = column;
        values[j] = value;
    }
}
} // namespace

velorinSparskitMatrix::velorinSparskitMatrix() : d(new velorinSparskitMatrixPrivate) {}

velorinSparskitMatrix::~velorinSparskitMatrix()
{
    delete d;
}

void velorinSparskitMatrix::setMatrix(const velorinSparseMatrix &a, const double *scale)
{
    const int n = a.lineNumber();
    d->n = n;
    d->factorable = false;
    d->unchanged = false;
    d->scale = scale;
    if (n == 0)
        return;
    const int *starts = a.pointerLineVector();
    const int *columns = a.pointerColumnVector();
    const double *values = a.pointerCoefficientVector();
    const int end = starts[n];
    d->rowStarts.resize(size_t(n) + 1);
    d->columns.resize(size_t(end));
    int *rowStarts = d->rowStarts.data();
    int *oneBased = d->columns.data();
    bool ordered = true;
    bool diagonals = true;
    for (int i = 0; i < n; ++i) {
        rowStarts[i] = starts[i] + 1;
        bool diagonal = false;
        for (int k = starts[i]; k < starts[i + 1]; ++k) {
            oneBased[k] = columns[k] + 1;
            diagonal = diagonal || columns[k] == i;
            ordered = ordered && (k == starts[i] || columns[k] > columns[k - 1]);
        }
        diagonals = diagonals && diagonal;
    }
    rowStarts[n] = end + 1;

    d->factorable = diagonals;
    if (ordered) {
        // SPARSKIT only reads the values.
        d->values = const_cast<double *>(values);
    } else {
        d->sortedValues.assign(values, values + end);
        d->values = d->sortedValues.data();
        for (int i = 0; i < n; ++i) {
            sortRow(oneBased, d->values, starts[i], starts[i + 1]);
            for (int k = starts[i] + 1; k < starts[i + 1]; ++k)
                d->factorable = d->factorable && oneBased[k] != oneBased[k - 1];
        }
    }
    d->unchanged = d->keptRowStarts == d->rowStarts && d->keptColumns == d->columns
                   && d->keptValues.size() == size_t(end)
                   && std::memcmp(d->values, d->keptValues.data(), size_t(end) * sizeof(double)) == 0;
    if (!d->unchanged) {
        d->keptRowStarts = d->rowStarts;
        d->keptColumns = d->columns;
        d->keptValues.assign(d->values, d->values + end);
        ++d->version;
    }
    if (scale) {
        d->scaledValues.resize(size_t(end));
        for (int i = 0; i < n; ++i)
            for (int k = starts[i]; k < starts[i + 1]; ++k)
                d->scaledValues[size_t(k)] = d->values[k] * (scale[oneBased[k] - 1] / scale[i]);
    }
}

bool velorinSparskitMatrix::unchanged() const
{
    return d->unchanged;
}

void velorinSparskitMatrix::multiply(double *x, double *y) const
{
    amux_(&d->n, x, y, d->scale ? d->scaledValues.data() : d->values, d->columns.data(), d->rowStarts.data());
}

bool velorinSparskitMatrix::factor()
{
    if (!d->factorable)
        return false;
    // The factors of the previous matrix serve as long as rows, columns and values are the same.
    if (d->factoredVersion != d->version) {
        // The diagonal first, then the other entries: as many slots as the rows hold, plus one.
        const size_t size = size_t(d->rowStarts[d->n]) - 1;
        d->factors.resize(size + 1);
        d->factorColumns.resize(size + 1);
        d->diagonals.resize(size_t(d->n));
        d->work.resize(size_t(d->n));
        int error = 0;
        ilu0_(&d->n, d->values, d->columns.data(), d->rowStarts.data(), d->factors.data(), d->factorColumns.data(),
              d->diagonals.data(), d->work.data(), &error);
        d->factored = error == 0;
        d->factoredVersion = d->version;
    }
    d->factorable = d->factored;
    if (d->factorable && d->scale) {
        // The factors of W^-1 A W: W^-1 L W and W^-1 U W, the diagonal as it is.
        d->scaledFactors = d->factors;
        const int *starts = d->factorColumns.data();
        for (int i = 0; i < d->n; ++i)
            for (int k = starts[i] - 1; k < starts[i + 1] - 1; ++k)
                d->scaledFactors[size_t(k)] *= d->scale[starts[k] - 1] / d->scale[i];
    }
    return d->factorable;
}

void velorinSparskitMatrix::solve(double *x, double *y) const
{
    lusol_(&d->n, x, y, d->scale ? d->scaledFactors.data() : d->factors.data(), d->factorColumns.data(),
           d->diagonals.data());
}
