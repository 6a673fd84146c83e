/*
 * Holds a square matrix in compressed row storage: the entries of a row lie side by side, and an
 * array of row starts tells where each row begins. A matrix is sized first, then given its pattern
 * of columns, then its values; setting a value whose entry is absent inserts it while free slots
 * last. Searches within a row are linear and do not need sorted columns. Sizes, patterns and
 * entries that do not fit are refused with a warning and leave the arrays as they were. The bulk
 * setters remember slots between calls to avoid the searches.
 */
#include "velorinSparseMatrix.h"

#include <jnxLogger.h>

#include <vector>

class velorinSparseMatrixPrivate : public jnxAbstractDataPrivate
{
public:
    // The back pointer q goes to the base class; a matrix not yet initialized has no rows and
    // empty arrays.
    explicit velorinSparseMatrixPrivate(velorinSparseMatrix *q = nullptr) : jnxAbstractDataPrivate(q) {}
    velorinSparseMatrixPrivate(const velorinSparseMatrixPrivate &other) = default;

    bool inside(int line, int column) const;
    // The slot of entry (line, column), appended at the end of its row when
    // absent (the values move along when moveValues, the new slot's value is
    // then 0.0); -1, with a warning, when refused.
    int entrySlot(int line, int column, bool moveValues);
    // Copies the fields below only; the base class's part is left to the caller.
    void copyState(const velorinSparseMatrixPrivate &other);

    // Number of rows and also of columns.
    int n = 0;
    // Slots allocated in values and columns, not the entries in use: those number rowStarts[n]
    // once the pattern is complete.
    int nnz = 0;
    jnxContainerVector<double> values;
    // n + 1 entries: row i takes the slots from rowStarts[i] up to, not including, rowStarts[i +
    // 1].
    jnxContainerVector<int> rowStarts;
    // Column of the value in the same slot; within a row in order of insertion, not necessarily
    // increasing.
    jnxContainerVector<int> columns;
};

namespace {

void warn(const char *text)
{
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << text;
}

void warnEntry(const char *text, int line, int column)
{
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << text << "line" << line << "column" << column;
}

void warnOutside(int line, int column)
{
    warnEntry("Sparse matrix entry outside the matrix, nothing is done:", line, column);
}

// Whether the count columns hold no column twice; an increasing row is
// told at once.
bool distinctColumns(const int *row, int count)
{
    // The entries before k are increasing and so distinct; only those from k on are compared with
    // all before them. For {1, 4, 2} k stops at 2, and the column 2 is compared with 1 and 4. A
    // row of no or one entry is distinct.
    int k = 1;
    while (k < count && row[k - 1] < row[k])
        ++k;
    for (; k < count; ++k)
        for (int other = 0; other < k; ++other)
            if (row[other] == row[k])
                return false;
    return true;
}

} // namespace

bool velorinSparseMatrixPrivate::inside(int line, int column) const
{
    // With n = 0 nothing is inside, which also keeps callers from reading the row starts of a
    // matrix not yet initialized.
    return line >= 0 && line < n && column >= 0 && column < n;
}

int velorinSparseMatrixPrivate::entrySlot(int line, int column, bool moveValues)
{
    if (!inside(line, column)) {
        warnOutside(line, column);
        return -1;
    }
    int *starts = rowStarts.array();
    int *cols = columns.array();
    for (int k = starts[line]; k < starts[line + 1]; ++k)
        if (cols[k] == column)
            return k;

    // The new slot is the end of the row. With starts {0, 2, 3}, an entry added to row 0 goes to
    // slot 2, the entry there moves to slot 3, and the starts become {0, 3, 4}.
    const int pos = starts[line + 1];
    const int used = starts[n];
    // While rows are still being laid out one by one, starts[n] may be 0 and so less than pos; the
    // larger of both tells whether a slot is free.
    if (qMax(used, pos) >= nnz) {
        warnEntry("No free slot left in sparse matrix, nothing is done:", line, column);
        return -1;
    }
    double *vals = moveValues ? values.array() : nullptr;
    // Runs from the last used slot down, so that no entry is overwritten before it has moved.
    for (int j = used; j > pos; --j) {
        cols[j] = cols[j - 1];
        if (vals)
            vals[j] = vals[j - 1];
    }
    cols[pos] = column;
    // A free slot may hold a leftover, as the scalar operators write all nnz slots;
    // addCoefficient() counts on finding 0 here.
    if (vals)
        vals[pos] = 0.0;
    for (int i = line + 1; i <= n; ++i)
        ++starts[i];
    return pos;
}

void velorinSparseMatrixPrivate::copyState(const velorinSparseMatrixPrivate &other)
{
    n = other.n;
    nnz = other.nnz;
    values = other.values;
    rowStarts = other.rowStarts;
    columns = other.columns;
}

velorinSparseMatrix::velorinSparseMatrix() : jnxAbstractData(*new velorinSparseMatrixPrivate(this), nullptr) {}

velorinSparseMatrix::velorinSparseMatrix(const velorinSparseMatrix &other)
    : jnxAbstractData(*new velorinSparseMatrixPrivate(*other.d_func()), other)
{
}

velorinSparseMatrix::~velorinSparseMatrix() = default;

velorinSparseMatrix *velorinSparseMatrix::clone() const
{
    return new velorinSparseMatrix(*this);
}

void velorinSparseMatrix::copy(const jnxAbstractObject &other)
{
    // Runs before the type check: when other turns out not to be a matrix of this identifier, the
    // base class's part has been copied and the arrays are kept.
    jnxAbstractData::copy(other);
    if (&other == this)
        return;
    const velorinSparseMatrix *matrix = qobject_cast<const velorinSparseMatrix *>(&other);
    if (matrix && other.identifier() == identifier())
        d_func()->copyState(*matrix->d_func());
    else
        warn("Other is not of same type than this, slicing is occuring.");
}

bool velorinSparseMatrix::isEqual(const jnxAbstractObject &other) const
{
    if (&other == this)
        return true;
    const velorinSparseMatrix *matrix = qobject_cast<const velorinSparseMatrix *>(&other);
    if (!matrix || other.identifier() != identifier())
        return false;
    const velorinSparseMatrixPrivate *d = d_func();
    const velorinSparseMatrixPrivate *o = matrix->d_func();
    // Compares the storage, not the mathematical matrix: the same entries with another number of
    // slots, or in another order within a row, are unequal.
    if (d->n != o->n || d->nnz != o->nnz || d->values != o->values || d->rowStarts != o->rowStarts
        || d->columns != o->columns)
        return false;
    return jnxAbstractObject::isEqual(other);
}

QString velorinSparseMatrix::identifier() const
{
    return "velorinSparseMatrix";
}

velorinSparseMatrix &velorinSparseMatrix::operator=(const velorinSparseMatrix &other)
{
    copy(other);
    return *this;
}

bool velorinSparseMatrix::operator==(const velorinSparseMatrix &other) const
{
    return isEqual(other);
}

void velorinSparseMatrix::initialize(int n, int nnz)
{
    // Both may be 0. Otherwise the old contents are dropped, and every row starts out empty with
    // nnz free slots to share.
    if (n < 0 || nnz < 0) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Invalid sparse matrix size, nothing is done:" << n << nnz;
        return;
    }
    JNX_D(velorinSparseMatrix);
    d->n = n;
    d->nnz = nnz;
    d->values = jnxContainerVector<double>(nnz, 0.0);
    d->rowStarts = jnxContainerVector<int>(n + 1, 0);
    d->columns = jnxContainerVector<int>(nnz, 0);
}

int velorinSparseMatrix::lineNumber() const
{
    return d_func()->n;
}

int velorinSparseMatrix::nonZeroCoefficientsNumber() const
{
    return d_func()->nnz;
}

void velorinSparseMatrix::setNonZeroCoefficientLineByLine(const QVector<qlonglong> &counts,
                                                          const QVector<qlonglong> &columns)
{
    JNX_D(velorinSparseMatrix);
    const int first = d->rowStarts.isEmpty() ? 0 : d->rowStarts.at(0);
    // The whole pattern is checked before anything is written, so a refused one leaves the old
    // pattern intact. Counts beyond the first n are ignored.
    bool fits = counts.size() >= d->n;
    qlonglong total = first;
    for (int i = 0; fits && i < d->n; ++i) {
        fits = counts.at(i) >= 0;
        total += counts.at(i);
    }
    // Once the total is known to be at most nnz, the narrowing to int below loses nothing.
    fits = fits && total <= d->nnz && total - first <= columns.size();
    for (qlonglong j = 0; fits && j < total - first; ++j)
        fits = columns.at(int(j)) >= 0 && columns.at(int(j)) < d->n;
    if (!fits) {
        warn("Sparse matrix pattern does not fit the matrix, nothing is done");
        return;
    }

    int *starts = d->rowStarts.array();
    int *cols = d->columns.array();
    int start = first;
    int j = 0;
    // Counts {2, 1} with columns {0, 1, 1} give starts {0, 2, 3}: row 0 holds columns 0 and 1, row
    // 1 holds column 1. The values are not touched.
    for (int i = 1; i <= d->n; ++i) {
        const int end = start + int(counts.at(i - 1));
        starts[i] = end;
        for (; start < end; ++start, ++j)
            cols[j] = int(columns.at(j));
    }
}

void velorinSparseMatrix::setNonZeroCoefficientByBlockLineByLine(int line, int column, int count)
{
    JNX_D(velorinSparseMatrix);
    // A count of 0 still needs a column inside the matrix; it closes the row without adding
    // entries.
    if (count < 0 || !d->inside(line, column) || !d->inside(line, column + qMax(count, 1) - 1)) {
        warnOutside(line, column);
        return;
    }
    int *starts = d->rowStarts.array();
    int *cols = d->columns.array();
    // Rows have to be given in increasing order with none left out: only the start of the next row
    // is written, and nothing is moved to make room. After two entries in row 0, starts[1] is 2
    // and row 1 begins there. A block whose first column is already stored in the row is ignored
    // whole.
    int pos = starts[line];
    for (int k = starts[line]; k < starts[line + 1]; ++k, ++pos)
        if (cols[k] == column)
            return;
    if (pos + count > d->nnz) {
        warnEntry("No free slot left in sparse matrix, nothing is done:", line, column);
        return;
    }
    for (int b = 0; b < count; ++b)
        cols[pos + b] = column + b;
    starts[line + 1] = pos + count;
}

void velorinSparseMatrix::setNonZeroCoefficient(int line, int column)
{
    // Moves columns but not values, so the pattern has to be laid out before values are set;
    // otherwise the values of later entries would no longer match their columns.
    d_func()->entrySlot(line, column, false);
}

int velorinSparseMatrix::lineId(int i) const
{
    // i may be n, which gives the end of the last row.
    return d_func()->rowStarts.at(i);
}

int velorinSparseMatrix::columnId(int k) const
{
    return d_func()->columns.at(k);
}

double velorinSparseMatrix::coefficient(int k) const
{
    return d_func()->values.at(k);
}

const jnxContainerVector<double> &velorinSparseMatrix::coefficients() const
{
    return d_func()->values;
}

void velorinSparseMatrix::setCoefficients(const jnxContainerVector<double> &c)
{
    JNX_D(velorinSparseMatrix);
    // The coefficients are taken in the order of the slots, free ones included; those beyond nnz
    // are ignored.
    if (c.count() < d->nnz) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Too few coefficients for sparse matrix, nothing is done:" << c.count()
                                      << "for" << d->nnz;
        return;
    }
    double *vals = d->values.array();
    for (int k = 0; k < d->nnz; ++k)
        vals[k] = c[k];
}

void velorinSparseMatrix::setCoefficient(double value, int line, int column)
{
    JNX_D(velorinSparseMatrix);
    // An absent entry is inserted, which moves the entries after it: slots read earlier may then
    // be out of date.
    const int k = d->entrySlot(line, column, true);
    if (k >= 0)
        d->values[k] = value;
}

void velorinSparseMatrix::setLineCoefficients(int line, int count, const int *columns, const double *values,
                                              int *guesses)
{
    JNX_D(velorinSparseMatrix);
    // guesses holds, for each given column, the slot within the row where it was last found, and
    // is updated here; any starting content will do, as a wrong guess only costs a search. Entries
    // of the row that are not among the given columns keep their values. At most 64 columns fit
    // the bit set of found slots.
    if (line >= 0 && line < d->n && count > 0 && count <= 64) {
        // The pattern is only read: shared index arrays stay shared.
        const velorinSparseMatrixPrivate &state = *d;
        long long size = 0;
        const int *starts = state.rowStarts.toArray(size);
        const int first = starts[line];
        // The direct path needs the row to store exactly the given columns,
        // each once: every column found, in distinct slots covering the row,
        // and no column stored twice. Each is then in the slot that
        // setCoefficient() would find.
        if (starts[line + 1] - first == count) {
            const int *row = state.columns.toArray(size) + first;
            bool direct = true;
            quint64 found = 0;
            for (int k = 0; direct && k < count; ++k) {
                int slot = guesses[k];
                // The unsigned comparison rejects negative guesses too, before row[slot] is read.
                if (unsigned(slot) >= unsigned(count) || row[slot] != columns[k]) {
                    slot = 0;
                    while (slot < count && row[slot] != columns[k])
                        ++slot;
                    direct = slot < count;
                    // When the column is absent this stores count, which the range test rejects at
                    // the next call.
                    guesses[k] = slot;
                }
                // One bit per slot. The mask keeps the shift defined when the search ended at 64.
                found |= quint64(1) << (slot & 63);
            }
            // With the slots covering the row, the given columns repeat one
            // exactly when the row does.
            if (direct && found == (count == 64 ? ~quint64(0) : (quint64(1) << count) - 1)
                && distinctColumns(row, count)) {
                double *vals = d->values.array() + first;
                for (int k = 0; k < count; ++k)
                    vals[guesses[k]] = values[k];
                return;
            }
        }
    }
    // The slow path inserts absent columns and warns of refused ones one at a time, so the others
    // are still set; of a column given twice the last value stays.
    for (int k = 0; k < count; ++k)
        setCoefficient(values[k], line, columns[k]);
}

void velorinSparseMatrix::setStencilLines(int rows, const int *lines, int count, const int *offsets,
                                          const double *values, int *guesses)
{
    JNX_D(velorinSparseMatrix);
    int fixed[64];
    std::vector<int> grown(count > 64 ? size_t(count) : 0);
    int *columns = count > 64 ? grown.data() : fixed;
    // With distinct offsets, a row of count entries that stores each given
    // column holds them in distinct slots covering it: the direct path of
    // setLineCoefficients() needs no further check.
    const bool direct = count > 0 && count <= 64 && distinctColumns(offsets, count);
    const velorinSparseMatrixPrivate &state = *d;
    long long size = 0;
    const int *starts = state.rowStarts.toArray(size);
    const int *cols = state.columns.toArray(size);
    double *vals = direct && rows > 0 ? d->values.array() : nullptr;
    for (int r = 0; r < rows; ++r, values += count) {
        const int line = lines[r];
        if (direct && line >= 0 && line < d->n && starts[line + 1] - starts[line] == count) {
            const int *row = cols + starts[line];
            int k = 0;
            // All guesses are verified before a value is written, so a mismatch leaves the row
            // untouched for the general path.
            while (k < count && unsigned(guesses[k]) < unsigned(count) && row[guesses[k]] == line + offsets[k])
                ++k;
            if (k == count) {
                double *rowValues = vals + starts[line];
                for (k = 0; k < count; ++k)
                    rowValues[guesses[k]] = values[k];
                continue;
            }
        }
        for (int k = 0; k < count; ++k)
            columns[k] = line + offsets[k];
        // Also corrects the guesses, from which the next rows of the same layout profit.
        setLineCoefficients(line, count, columns, values, guesses);
        // The row may have taken new entries: the arrays may have moved.
        starts = state.rowStarts.toArray(size);
        cols = state.columns.toArray(size);
        vals = direct ? d->values.array() : nullptr;
    }
}

void velorinSparseMatrix::addCoefficient(double value, int line, int column)
{
    JNX_D(velorinSparseMatrix);
    const int k = d->entrySlot(line, column, true);
    // An absent entry has just been inserted with 0, so the sum is then the value itself.
    if (k >= 0)
        d->values[k] = d->values.at(k) + value;
}

void velorinSparseMatrix::addCoefficientDiagonal(double value)
{
    JNX_D(velorinSparseMatrix);
    // Adds to the stored diagonals and counts the rows without one; the
    // pattern is only read, shared index arrays stay shared.
    const velorinSparseMatrixPrivate &state = *d;
    long long size = 0;
    const int *readStarts = state.rowStarts.toArray(size);
    const int *readColumns = state.columns.toArray(size);
    double *vals = d->values.array();
    const int n = d->n;
    int missing = 0;
    for (int i = 0; i < n; ++i) {
        const int end = readStarts[i + 1];
        int k = readStarts[i];
        // Only the first stored diagonal of a row receives the value.
        while (k < end && readColumns[k] != i)
            ++k;
        if (k < end)
            vals[k] = vals[k] + value;
        else
            ++missing;
    }
    if (missing == 0)
        return;

    int *starts = d->rowStarts.array();
    int *cols = d->columns.array();
    // Each missing diagonal goes to the end of its row: the rows move up by
    // the number of insertions before them, last row first; the storage
    // grows when the free slots do not suffice.
    const int used = starts[d->n];
    // Unlike the setters of single entries, this raises nnz instead of refusing; pointers taken
    // before have to be fetched again, as is done here.
    if (used + missing > d->nnz) {
        d->nnz = used + missing;
        d->values.resize(d->nnz);
        d->columns.resize(d->nnz);
        cols = d->columns.array();
        vals = d->values.array();
    }
    // shift is the number of diagonals still to be inserted in row i and the rows before it. With
    // starts {0, 1, 2} and columns {1, 1}, row 0 lacks its diagonal: row 1 moves from slot 1 to 2,
    // the diagonal of row 0 takes slot 1, and the result is starts {0, 2, 3} with columns {1, 0,
    // 1}.
    int shift = missing;
    for (int i = d->n - 1; i >= 0; --i) {
        const int begin = starts[i];
        const int end = starts[i + 1];
        bool stored = false;
        for (int k = begin; k < end && !stored; ++k)
            stored = cols[k] == i;
        // Going from the last row, starts[i] and starts[i + 1] are still the old bounds when read;
        // the new end is written only afterwards.
        starts[i + 1] = end + shift;
        if (!stored) {
            // Lowered before the slot is filled: the row's own entries move by the insertions
            // before this row alone, and the diagonal follows them.
            --shift;
            cols[end + shift] = i;
            vals[end + shift] = value;
        }
        // Backwards, because source and target overlap. Once shift is 0 the remaining rows stay in
        // place.
        for (int k = end - 1; k >= begin && shift > 0; --k) {
            cols[k + shift] = cols[k];
            vals[k + shift] = vals[k];
        }
    }
}

void velorinSparseMatrix::setLineToIdentity(int line)
{
    JNX_D(velorinSparseMatrix);
    if (!d->inside(line, line)) {
        warnOutside(line, line);
        return;
    }
    const int *starts = d->rowStarts.array();
    const int *cols = d->columns.array();
    double *vals = d->values.array();
    // The pattern is kept: the other entries stay stored as zeros. The diagonal has to be stored
    // already, since none is inserted here.
    for (int k = starts[line]; k < starts[line + 1]; ++k)
        vals[k] = cols[k] == line ? 1.0 : 0.0;
}

void velorinSparseMatrix::setZeroAllCoefficients()
{
    // The pattern stays, so the matrix can be filled again without inserting entries.
    d_func()->values.fill(0.0);
}

velorinSparseMatrix &velorinSparseMatrix::operator+=(const double &s)
{
    JNX_D(velorinSparseMatrix);
    double *vals = d->values.array();
    // Acts on the stored slots only, free ones included; an entry not stored stays zero.
    for (int k = 0; k < d->nnz; ++k)
        vals[k] = s + vals[k];
    return *this;
}

velorinSparseMatrix &velorinSparseMatrix::operator-=(const double &s)
{
    JNX_D(velorinSparseMatrix);
    double *vals = d->values.array();
    for (int k = 0; k < d->nnz; ++k)
        vals[k] = vals[k] - s;
    return *this;
}

velorinSparseMatrix &velorinSparseMatrix::operator*=(const double &s)
{
    JNX_D(velorinSparseMatrix);
    double *vals = d->values.array();
    const int nnz = d->nnz;
    // s may refer to one of the stored values; the copy keeps the factor fixed while the loop
    // overwrites them.
    const double scale = s;
    for (int k = 0; k < nnz; ++k)
        vals[k] = scale * vals[k];
    return *this;
}

velorinSparseMatrix &velorinSparseMatrix::operator/=(const double &s)
{
    // Only an exact zero is refused, and the values are then kept.
    if (s == 0.0) {
        warn("Divide values of sparse matrix by a null value");
        return *this;
    }
    JNX_D(velorinSparseMatrix);
    double *vals = d->values.array();
    for (int k = 0; k < d->nnz; ++k)
        vals[k] = vals[k] / s;
    return *this;
}

void velorinSparseMatrix::productVector(const jnxContainerVector<double> &x, jnxContainerVector<double> &y) const
{
    const velorinSparseMatrixPrivate *d = d_func();
    // x may be longer than n; the rest is ignored. y is resized to n, but has to be another vector
    // than x, as its elements are written while later rows still read x.
    if (x.count() < d->n) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Vector too short for sparse matrix product, nothing is done:" << x.count()
                                      << "for" << d->n;
        return;
    }
    if (y.count() != d->n)
        y.resize(d->n);
    long long count = 0;
    const double *xs = x.toArray(count);
    const double *vals = d->values.toArray(count);
    const int *starts = d->rowStarts.toArray(count);
    const int *cols = d->columns.toArray(count);
    double *ys = y.array();
    for (int i = 0; i < d->n; ++i) {
        double sum = 0.0;
        // Column indices are taken as counted from 0. A column stored twice in a row contributes
        // twice.
        for (int k = starts[i]; k < starts[i + 1]; ++k)
            sum = sum + xs[cols[k]] * vals[k];
        ys[i] = sum;
    }
}

double *velorinSparseMatrix::pointerCoefficientVector()
{
    // The pointer leads into the matrix's own storage and is good only until the arrays are
    // replaced or resized, as by initialize() or addCoefficientDiagonal().
    return d_func()->values.array();
}

int *velorinSparseMatrix::pointerColumnVector()
{
    return d_func()->columns.array();
}

int *velorinSparseMatrix::pointerLineVector()
{
    return d_func()->rowStarts.array();
}

const double *velorinSparseMatrix::pointerCoefficientVector() const
{
    long long count = 0;
    // Reads without asking for writable storage, so arrays shared with a copy can stay shared.
    return d_func()->values.toArray(count);
}

const int *velorinSparseMatrix::pointerColumnVector() const
{
    long long count = 0;
    return d_func()->columns.toArray(count);
}

const int *velorinSparseMatrix::pointerLineVector() const
{
    long long count = 0;
    return d_func()->rowStarts.toArray(count);
}

void velorinSparseMatrix::startAtOneArrays()
{
    JNX_D(velorinSparseMatrix);
    // Shifts to indices counted from 1, as Fortran-style solvers expect: starts {0, 2, 3} become
    // {1, 3, 4}. Each call shifts again, so it must be paired with startAtZeroArrays() before
    // entries are set or a product is taken.
    int *cols = d->columns.array();
    for (int k = 0; k < d->nnz; ++k)
        ++cols[k];
    int *starts = d->rowStarts.array();
    for (int i = 0; i < d->rowStarts.count(); ++i)
        ++starts[i];
}

void velorinSparseMatrix::startAtZeroArrays()
{
    JNX_D(velorinSparseMatrix);
    // Undoes one startAtOneArrays() exactly, as it covers the same slots, free ones included.
    int *starts = d->rowStarts.array();
    for (int i = 0; i < d->rowStarts.count(); ++i)
        --starts[i];
    int *cols = d->columns.array();
    for (int k = 0; k < d->nnz; ++k)
        --cols[k];
}

QDebug operator<<(QDebug debug, velorinSparseMatrix &matrix)
{
    QDebugStateSaver saver(debug);
    const int n = matrix.lineNumber();
    debug.noquote().nospace() << QString("velorinSparseMatrix: (%1, %2)").arg(n).arg(matrix.nonZeroCoefficientsNumber());
    for (int i = 0; i < n; ++i) {
        QString line;
        int c = 0;
        // Writes the row out in full: with n = 4, entries in columns 0 and 2 print as a value, 0,
        // a value, 0. The positions line up only where the row's columns increase, as entries are
        // taken in storage order.
        for (int k = matrix.lineId(i); k < matrix.lineId(i + 1); ++k) {
            for (; c < matrix.columnId(k); ++c)
                line += "0 ";
            line += QString::number(matrix.coefficient(k), 'g', 6) + " ";
            ++c;
        }
        for (; c < n; ++c)
            line += "0 ";
        debug << "\n" << QString("line %1 => %2").arg(i + 1).arg(line);
    }
    return debug;
}

QDebug operator<<(QDebug debug, velorinSparseMatrix *matrix)
{
    return debug << *matrix;
}
