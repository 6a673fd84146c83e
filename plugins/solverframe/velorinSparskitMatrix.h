#pragma once

class velorinSparseMatrix;
class velorinSparskitMatrixPrivate;

// A system matrix as SPARSKIT's routines take it (compressed sparse rows,
// 1-based, each row by increasing column) and its ILU(0) factors. The
// velorinSparseMatrix itself is only read, so storage it shares with a copy
// stays shared; the index copies, a sorted copy of the values where a row is
// not in column order, the scaled values and the factors live in storage kept
// from one solve to the next, with a copy of the rows last taken. The factors
// are computed again only when rows, columns or values differ from those last
// factored.
class velorinSparskitMatrix
{
public:
    velorinSparskitMatrix();
    ~velorinSparskitMatrix();

    // Takes the rows of a (copies of its index arrays; its values themselves
    // when every row is in column order). a must stay unchanged while this
    // object is used. With a scale W of n entries, which must outlive the
    // use, the matrix taken is W^-1 A W, its ILU(0) factors W^-1 L W and
    // W^-1 U W from those of A: powers of two scale both without rounding.
    void setMatrix(const velorinSparseMatrix &a, const double *scale = nullptr);
    // True when the rows, columns and values taken by the last setMatrix()
    // are those of the matrix of rows taken before it (the scale aside).
    bool unchanged() const;
    // y = A x, n values each.
    void multiply(double *x, double *y) const;
    // The ILU(0) factors L U of A: false, leaving no factors, when a row has
    // no diagonal entry or a column twice, or a pivot is zero.
    bool factor();
    // y = (L U)^-1 x, n values each; only after factor() returned true.
    void solve(double *x, double *y) const;

private:
    velorinSparskitMatrix(const velorinSparskitMatrix &) = delete;
    velorinSparskitMatrix &operator=(const velorinSparskitMatrix &) = delete;

    velorinSparskitMatrixPrivate *d;
};
