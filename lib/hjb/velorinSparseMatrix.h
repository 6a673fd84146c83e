#pragma once

#include "jnxContainerVector.h"

#include <jnxAbstractData.h>

#include <QDebug>
#include <QVector>

class velorinSparseMatrixPrivate;

// Square compressed-sparse-row matrix with a fixed capacity of entry slots.
// Row i's entries are the slots k with lineId(i) <= k < lineId(i + 1), in the
// order they were added; lineId(n) is the number of slots in use.
//
// The index arrays are 0-based, except between startAtOneArrays() and
// startAtZeroArrays(), when only the raw-array accessors may be used.
//
// An insertion needing a slot beyond the capacity, or a row or column outside
// the matrix, is refused with a warning and leaves the matrix unchanged. The
// read accessors (lineId, columnId, coefficient) do not check their index.
class velorinSparseMatrix : public jnxAbstractData
{
    Q_OBJECT

public:
    velorinSparseMatrix();
    velorinSparseMatrix(const velorinSparseMatrix &other);
    ~velorinSparseMatrix() override;

    velorinSparseMatrix *clone() const override;
    // Copies everything when other is a sparse matrix, else the framework part only.
    void copy(const jnxAbstractObject &other) override;
    bool isEqual(const jnxAbstractObject &other) const override;
    QString identifier() const override;

    velorinSparseMatrix &operator=(const velorinSparseMatrix &other);
    bool operator==(const velorinSparseMatrix &other) const;

    // n rows, nnz zero entry slots, n + 1 zero row starts.
    void initialize(int n, int nnz);
    int lineNumber() const;
    // The capacity, not the number of slots in use.
    int nonZeroCoefficientsNumber() const;

    // The whole pattern: counts[i] entries in row i, their columns in order.
    void setNonZeroCoefficientLineByLine(const QVector<qlonglong> &counts, const QVector<qlonglong> &columns);
    // Appends columns column .. column + count - 1 to the row being built
    // (rows are built in increasing order); nothing when column is already there.
    void setNonZeroCoefficientByBlockLineByLine(int line, int column, int count);
    // Adds (line, column) to the pattern when absent; values stay in place.
    void setNonZeroCoefficient(int line, int column);

    int lineId(int i) const;
    int columnId(int k) const;
    double coefficient(int k) const;
    const jnxContainerVector<double> &coefficients() const;
    // Slot k gets c[k] for every slot; c holds at least nnz values.
    void setCoefficients(const jnxContainerVector<double> &c);
    void setCoefficient(double value, int line, int column);
    // Fill path of a known pattern: row `line` gets values[c] in column
    // columns[c], c = 0 .. count - 1, exactly as the calls
    // setCoefficient(values[c], line, columns[c]) in that order would set it.
    // guesses[c] is the slot where the caller expects column c, counted from
    // the row's first slot (any guess will do at first); wrong guesses are
    // looked up and corrected, so rows of one layout written one after
    // another are filled without a search. A row that does not store exactly
    // the given distinct columns takes the setCoefficient() path.
    void setLineCoefficients(int line, int count, const int *columns, const double *values, int *guesses);
    // The same for rows of one stencil: row lines[r], r = 0 .. rows - 1, gets
    // values[count r + c] in column lines[r] + offsets[c], exactly as
    // setLineCoefficients() would set the rows one after another.
    void setStencilLines(int rows, const int *lines, int count, const int *offsets, const double *values,
                         int *guesses);
    void addCoefficient(double value, int line, int column);
    // Adds value to entry (i, i) of every row; a row without one gets it at
    // its end, and the capacity grows when no slot is free (the one insertion
    // that is never refused).
    void addCoefficientDiagonal(double value);
    // Row entries 0.0, the stored diagonal 1.0 (none is inserted).
    void setLineToIdentity(int line);
    void setZeroAllCoefficients();

    velorinSparseMatrix &operator+=(const double &s);
    velorinSparseMatrix &operator-=(const double &s);
    velorinSparseMatrix &operator*=(const double &s);
    // Division by 0.0 is refused with a warning.
    velorinSparseMatrix &operator/=(const double &s);

    // y = A x; y is resized to n when needed, x holds at least n values.
    void productVector(const jnxContainerVector<double> &x, jnxContainerVector<double> &y) const;

    double *pointerCoefficientVector();
    int *pointerColumnVector();
    int *pointerLineVector();
    // Read-only views of the same arrays: storage shared with a copy stays shared.
    const double *pointerCoefficientVector() const;
    const int *pointerColumnVector() const;
    const int *pointerLineVector() const;
    void startAtOneArrays();
    void startAtZeroArrays();

private:
    JNX_DECLARE_PRIVATE(velorinSparseMatrix)
};

// Dense dump of the rows, one line each.
QDebug operator<<(QDebug debug, velorinSparseMatrix &matrix);
QDebug operator<<(QDebug debug, velorinSparseMatrix *matrix);
