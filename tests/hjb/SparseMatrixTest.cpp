/*
 * Checks velorinSparseMatrix, which keeps its rows compressed: row starts point into a column
 * array and a coefficient array that run in parallel. A matrix is first initialized with its size
 * and capacity, then given its pattern, then its coefficients. The helpers read the three arrays
 * back, so tests compare the exact storage layout and not just the matrix it stands for. Products
 * are checked against dense tables, and the fast fill methods against the same work done by
 * setCoefficient. Refused calls are recognized by the number of messages a MessageCapture
 * collects.
 */
#include "velorinSparseMatrix.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <QVector>

#include <memory>
#include <vector>

namespace {

// Reads one entry more than there are rows: the last is the end of the last row, so the difference
// of two neighbours is a row's length. {0, 2, 3, 5} means rows of 2, 1 and 2 coefficients.
std::vector<int> rowStarts(const velorinSparseMatrix &m)
{
    std::vector<int> out;
    for (int i = 0; i <= m.lineNumber(); ++i)
        out.push_back(m.lineId(i));
    return out;
}

// Covers the whole storage, free slots after the last row included; the tests expect column 0 in
// those. nonZeroCoefficientsNumber() is thus the capacity, which can exceed lineId(lineNumber()).
std::vector<int> columns(const velorinSparseMatrix &m)
{
    std::vector<int> out;
    for (int k = 0; k < m.nonZeroCoefficientsNumber(); ++k)
        out.push_back(m.columnId(k));
    return out;
}

std::vector<double> values(const velorinSparseMatrix &m)
{
    return jnxContainerVectorToStdVector(m.coefficients());
}

// 3 x 3 pattern with the columns [0 1], [1] and [0 2] in its rows.
void sample(velorinSparseMatrix &m, int capacity)
{
    // The first list holds the row lengths, the second the columns row after row, so the second
    // must have 2 + 1 + 2 = 5 entries. Capacity 5 then leaves no free slot, capacity 6 leaves one.
    m.initialize(3, capacity);
    m.setNonZeroCoefficientLineByLine({2, 1, 2}, {0, 1, 1, 0, 2});
}

// One change to the sample matrix and the exact storage it must leave. The name becomes part of
// the test name, so it must be unique and made of letters, digits or underscores.
struct LayoutCase {
    const char *name;
    int capacity;
    void (*apply)(velorinSparseMatrix &);
    std::vector<int> rowStarts;
    std::vector<int> columns;
    std::vector<double> values;
    int warnings;
};

class SparseMatrixLayout : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(SparseMatrixLayout, Result)
{
    const LayoutCase &c = GetParam();
    velorinSparseMatrix m;
    sample(m, c.capacity);
    // Starts after sample(), so that only messages caused by the change are counted.
    MessageCapture capture;
    c.apply(m);
    EXPECT_EQ(rowStarts(m), c.rowStarts);
    EXPECT_EQ(columns(m), c.columns);
    EXPECT_EQ(values(m), c.values);
    EXPECT_EQ(MessageCapture::messages().count(), c.warnings) << qPrintable(MessageCapture::messages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SparseMatrixLayout,
    ::testing::Values(
        LayoutCase{"lineByLine", 5, [](velorinSparseMatrix &) {}, {0, 2, 3, 5}, {0, 1, 1, 0, 2}, {0, 0, 0, 0, 0}, 0},
        LayoutCase{"setThenAdd", 5,
                   [](velorinSparseMatrix &m) {
                       // Setting replaces and adding accumulates: 4 + 1.5 = 5.5 in slot 2, the
                       // only slot of row 1.
                       m.setCoefficient(4.0, 1, 1);
                       m.addCoefficient(1.5, 1, 1);
                   },
                   {0, 2, 3, 5}, {0, 1, 1, 0, 2}, {0, 0, 5.5, 0, 0}, 0},
        LayoutCase{"addDiagonal", 5, [](velorinSparseMatrix &m) { m.addCoefficientDiagonal(1.0); }, {0, 2, 3, 5},
                   {0, 1, 1, 0, 2}, {1, 0, 1, 0, 1}, 0},
        // Rows without a diagonal get one at their end: in the free slots,
        // else in storage grown to fit.
        LayoutCase{"addDiagonalIntoFreeSlot", 8,
                   [](velorinSparseMatrix &m) {
                       // Initializing again discards the sample pattern. Only row 1 lacks its
                       // diagonal: the new entry goes to slot 3, which moves row 2 to slot 4,
                       // where 7 + 2 gives 9. Five of the eight slots are then in use.
                       m.initialize(3, 8);
                       m.setNonZeroCoefficientLineByLine({2, 1, 1}, {0, 1, 0, 2});
                       m.setCoefficient(5.0, 0, 1);
                       m.setCoefficient(6.0, 1, 0);
                       m.setCoefficient(7.0, 2, 2);
                       m.addCoefficientDiagonal(2.0);
                   },
                   {0, 2, 4, 5}, {0, 1, 0, 1, 2, 0, 0, 0}, {2, 5, 6, 2, 9, 0, 0, 0}, 0},
        LayoutCase{"addDiagonalGrowsStorage", 5,
                   [](velorinSparseMatrix &m) {
                       // All three diagonals are missing and one slot is free, so 4 + 3 = 7 slots
                       // are needed and the storage grows to exactly that. Columns within a row
                       // end up unsorted, as 1, 2, 0 in row 0.
                       m.initialize(3, 5);
                       m.setNonZeroCoefficientLineByLine({2, 1, 1}, {1, 2, 0, 1});
                       m.setCoefficient(1.0, 0, 1);
                       m.setCoefficient(2.0, 0, 2);
                       m.setCoefficient(3.0, 1, 0);
                       m.setCoefficient(4.0, 2, 1);
                       m.addCoefficientDiagonal(-1.0);
                   },
                   {0, 3, 5, 7}, {1, 2, 0, 0, 1, 1, 2}, {1, 2, -1, 3, -1, 4, -1}, 0},
        LayoutCase{"insertAtRowEnd", 6,
                   [](velorinSparseMatrix &m) {
                       // The first two entries exist and are written in place. The third does not:
                       // it takes the end of row 0, and the later rows move one slot with their
                       // values, the 3 from slot 2 to 3 and the 2 from slot 3 to 4.
                       m.setCoefficient(2.0, 2, 0);
                       m.setCoefficient(3.0, 1, 1);
                       m.setCoefficient(7.0, 0, 2);
                   },
                   {0, 3, 4, 6}, {0, 1, 2, 1, 0, 2}, {0, 0, 7, 3, 2, 0}, 0},
        LayoutCase{"patternInsertKeepsValues", 6,
                   [](velorinSparseMatrix &m) {
                       // Inserting into the pattern moves the columns but leaves the values in
                       // their slots. The 9 written for (2, 2) stays in slot 4, which belongs to
                       // (2, 0) afterwards, so a pattern has to be complete before its
                       // coefficients are written. The second insertion names a stored column and
                       // changes nothing.
                       m.setCoefficient(9.0, 2, 2);
                       m.setNonZeroCoefficient(0, 2);
                       m.setNonZeroCoefficient(0, 1);
                   },
                   {0, 3, 4, 6}, {0, 1, 2, 1, 0, 2}, {0, 0, 0, 0, 9, 0}, 0},
        LayoutCase{"identityRows", 5,
                   [](velorinSparseMatrix &m) {
                       // The first five values give rows 1 2, 3 and 4 5. Row 0 becomes all zero,
                       // row 2 becomes 0 1, and row 1 keeps its 3.
                       m.initialize(3, 5);
                       m.setNonZeroCoefficientLineByLine({2, 1, 2}, {1, 2, 1, 0, 2});
                       jnxContainerVector<double> c;
                       c << 1 << 2 << 3 << 4 << 5 << 6; // one more than needed
                       m.setCoefficients(c);
                       m.setLineToIdentity(0); // no stored diagonal: nothing inserted
                       m.setLineToIdentity(2);
                   },
                   {0, 2, 3, 5}, {1, 2, 1, 0, 2}, {0, 0, 3, 0, 1}, 0},
        LayoutCase{"scalarOperators", 5,
                   [](velorinSparseMatrix &m) {
                       // The operators work on the stored coefficients only: 0 + 4 = 4, times 2 is
                       // 8, minus 2 is 6, divided by 3 is 2. The division by zero leaves the
                       // values alone and accounts for the one message.
                       m += 4.0;
                       m *= 2.0;
                       m -= 2.0;
                       m /= 3.0;
                       m /= 0.0;
                   },
                   {0, 2, 3, 5}, {0, 1, 1, 0, 2}, {2, 2, 2, 2, 2}, 1},
        LayoutCase{"noFreeSlotRefused", 5,
                   [](velorinSparseMatrix &m) {
                       // None of these three entries is stored and the storage is full. Unlike
                       // addCoefficientDiagonal, these calls do not grow it: each logs one message
                       // and changes nothing.
                       m.setCoefficient(7.0, 0, 2);
                       m.addCoefficient(7.0, 1, 0);
                       m.setNonZeroCoefficient(1, 2);
                   },
                   {0, 2, 3, 5}, {0, 1, 1, 0, 2}, {0, 0, 0, 0, 0}, 3},
        LayoutCase{"outsideRefused", 6,
                   [](velorinSparseMatrix &m) {
                       // Eight calls, eight messages, no change. The less obvious ones come last:
                       // the block of two columns from 2 would reach column 3, five values are too
                       // few for six slots, and a pattern of 2 + 2 + 3 = 7 entries exceeds the
                       // capacity of 6.
                       m.setCoefficient(1.0, 3, 0);
                       m.setCoefficient(1.0, 0, -1);
                       m.addCoefficient(1.0, -1, 0);
                       m.setNonZeroCoefficient(0, 3);
                       m.setLineToIdentity(3);
                       m.setNonZeroCoefficientByBlockLineByLine(0, 2, 2);
                       m.setCoefficients(jnxContainerVector<double>(5, 1.0));
                       m.setNonZeroCoefficientLineByLine({2, 2, 3}, {0, 1, 0, 1, 0, 1, 2});
                   },
                   {0, 2, 3, 5}, {0, 1, 1, 0, 2, 0}, {0, 0, 0, 0, 0, 0}, 8}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(SparseMatrix, AddDiagonalMatchesDenseMatrix)
{
    // Rows 0, 2 and 5 store no diagonal; no free slot.
    const double dense[6][6] = {{0, 1, 0, 0, 0, 2},  {3, 4, 0, 0, 0, 0}, {0, 5, 0, 6, 0, 0},
                                {0, 0, 7, 8, 9, 0},  {0, 0, 0, 1, 2, 3}, {4, 0, 0, 0, 5, 0}};
    velorinSparseMatrix m;
    m.initialize(6, 14);
    // The columns are unsorted on purpose, as 5, 1 in row 0. The fourteen entries fill the
    // capacity, so the three missing diagonals force the storage to grow from 14 to 17.
    m.setNonZeroCoefficientLineByLine({2, 2, 2, 3, 3, 2}, {5, 1, 1, 0, 3, 1, 4, 2, 3, 5, 3, 4, 0, 4});
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            if (dense[i][j] != 0.0)
                m.setCoefficient(dense[i][j], i, j);
    m.addCoefficientDiagonal(0.5);
    m.addCoefficientDiagonal(0.25); // every diagonal is stored now: no growth
    EXPECT_EQ(m.nonZeroCoefficientsNumber(), 17);
    EXPECT_EQ(m.lineId(6), 17);

    jnxContainerVector<double> x;
    x << 1.0 << -2.0 << 0.5 << 3.0 << -1.5 << 2.0;
    jnxContainerVector<double> y;
    m.productVector(x, y);
    for (int i = 0; i < 6; ++i) {
        // The dense table lacks the added diagonal, so 0.5 + 0.25 = 0.75 times x(i) is put in
        // here. For row 0 this gives 0.75 - 2 + 4 = 2.75.
        double expected = 0.75 * x.at(i);
        for (int j = 0; j < 6; ++j)
            expected += dense[i][j] * x.at(j);
        // Stored columns may be summed in another order than this loop uses, so the comparison
        // allows for rounding.
        EXPECT_DOUBLE_EQ(y.at(i), expected) << i;
    }
}

TEST(SparseMatrix, BlockBuilder)
{
    velorinSparseMatrix m;
    m.initialize(3, 7);
    MessageCapture capture;
    // The arguments are the row, its first column and the number of consecutive columns. The
    // blocks of 2, 3 and 2 entries use up the capacity of 7.
    m.setNonZeroCoefficientByBlockLineByLine(0, 0, 2);
    m.setNonZeroCoefficientByBlockLineByLine(1, 0, 3);
    m.setNonZeroCoefficientByBlockLineByLine(2, 1, 2);
    // Repeats a block that is already stored, after a later row has been built: nothing changes
    // and no message is logged.
    m.setNonZeroCoefficientByBlockLineByLine(1, 0, 3);
    EXPECT_EQ(rowStarts(m), std::vector<int>({0, 2, 5, 7}));
    EXPECT_EQ(columns(m), std::vector<int>({0, 1, 0, 1, 2, 1, 2}));
    m.setNonZeroCoefficientByBlockLineByLine(2, 0, 1); // no slot left
    EXPECT_EQ(rowStarts(m), std::vector<int>({0, 2, 5, 7}));
    EXPECT_EQ(MessageCapture::messages().count(), 1);
}

TEST(SparseMatrix, OneBasedSwitchRestoresIndexes)
{
    velorinSparseMatrix m;
    sample(m, 6); // one free slot
    // Both index arrays are raised by one, including the column of the free slot, which goes from
    // 0 to 1. The way back lowers the same entries, so the free slot returns to 0 as well. In
    // between, the arrays are read through the raw pointers.
    m.startAtOneArrays();
    const int *starts = m.pointerLineVector();
    const int *cols = m.pointerColumnVector();
    EXPECT_EQ(std::vector<int>(starts, starts + 4), std::vector<int>({1, 3, 4, 6}));
    EXPECT_EQ(std::vector<int>(cols, cols + 6), std::vector<int>({1, 2, 2, 1, 3, 1}));
    m.startAtZeroArrays();
    EXPECT_EQ(rowStarts(m), std::vector<int>({0, 2, 3, 5}));
    EXPECT_EQ(columns(m), std::vector<int>({0, 1, 1, 0, 2, 0}));
}

TEST(SparseMatrix, ProductAgainstDenseMatrix)
{
    // A random-looking 4 x 4 matrix with unsorted columns in row 1.
    const double dense[4][4] = {{2, 0, -1, 0}, {0.5, 3, 0, 4}, {0, 0, 0, 0}, {1, 0, 0, -2}};
    velorinSparseMatrix m;
    m.initialize(4, 7);
    // Row 2 stores nothing, so its start equals its end and its product must be 0. Row 1 keeps its
    // columns as 3, 0, 1.
    m.setNonZeroCoefficientLineByLine({2, 3, 0, 2}, {0, 2, 3, 0, 1, 0, 3});
    // Writes just the nonzero entries, which the pattern already holds, so no call has to insert
    // one.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (dense[i][j] != 0.0)
                m.setCoefficient(dense[i][j], i, j);
    jnxContainerVector<double> x;
    x << 1.0 << -2.0 << 0.25 << 3.0;
    jnxContainerVector<double> y; // sized by the product
    m.productVector(x, y);
    ASSERT_EQ(y.count(), 4);
    for (int i = 0; i < 4; ++i) {
        // For row 1 the sum is 0.5 - 6 + 12 = 6.5.
        double expected = 0.0;
        for (int j = 0; j < 4; ++j)
            expected += dense[i][j] * x.at(j);
        EXPECT_DOUBLE_EQ(y.at(i), expected) << i;
    }

    MessageCapture capture;
    // Three values do not match the four columns, which is reported with one message.
    jnxContainerVector<double> shortX(3, 1.0);
    m.productVector(shortX, y);
    EXPECT_EQ(MessageCapture::messages().count(), 1);
}

TEST(SparseMatrix, CopiesAreIndependentAndEqual)
{
    velorinSparseMatrix m;
    sample(m, 5);
    m.setCoefficient(1.0, 0, 0);
    m.setObjectName("A");
    const velorinSparseMatrix copy(m);
    std::unique_ptr<velorinSparseMatrix> cloned(m.clone());
    velorinSparseMatrix assigned;
    assigned = m;
    // The copy constructor, clone() and the assignment must behave alike. The unique_ptr owns the
    // clone; the array merely points to the three.
    const velorinSparseMatrix *copies[] = {&copy, cloned.get(), &assigned};
    for (const velorinSparseMatrix *c : copies) {
        EXPECT_TRUE(c->isEqual(m));
        EXPECT_TRUE(*c == m);
    }
    // Changes the source after the copies were made: they must keep 1. coefficient(0) reads slot 0
    // of the storage, which is entry (0, 0) in the sample pattern.
    m.setCoefficient(2.0, 0, 0);
    EXPECT_EQ(copy.coefficient(0), 1.0);
    EXPECT_EQ(assigned.coefficient(0), 1.0);
    EXPECT_FALSE(copy == m);
    EXPECT_TRUE(m == m);
    EXPECT_EQ(m.identifier(), "velorinSparseMatrix");

    // Copying from another kind of object keeps the content and warns.
    MessageCapture capture;
    jnxAbstractData other;
    other.setObjectName("B");
    // Only the object name can be taken from an object that is no matrix; the coefficients stay,
    // and the two are not equal.
    assigned.copy(other);
    EXPECT_EQ(assigned.objectName(), "B");
    EXPECT_EQ(assigned.coefficient(0), 1.0);
    EXPECT_FALSE(assigned.isEqual(other));
    EXPECT_EQ(MessageCapture::messages(), QStringList("Other is not of same type than this, slicing is occuring."));
}

TEST(SparseMatrix, DebugDump)
{
    velorinSparseMatrix m;
    m.initialize(3, 3);
    m.setNonZeroCoefficientLineByLine({2, 0, 1}, {0, 2, 1});
    m.setCoefficient(1.0, 0, 0);
    m.setCoefficient(2.5, 0, 2);
    m.setCoefficient(-3.0, 2, 1);
    QString text;
    // The temporary QDebug ends with this statement, so its output is complete in text before the
    // comparison.
    QDebug(&text) << &m;
    // QDebug may add its usual separator after the dump.
    const QString expected("velorinSparseMatrix: (3, 3)\nline 1 => 1 0 2.5 \nline 2 => 0 0 0 \nline 3 => 0 -3 0 ");
    EXPECT_TRUE(text.startsWith(expected)) << qPrintable(text);
    EXPECT_EQ(text.trimmed(), expected.trimmed());
}

// The fill path of a known pattern against the setCoefficient() calls it
// stands for, on rows it can fill directly (whatever the guesses) and on
// rows it must hand over: a missing column (inserted), an extra stored
// entry, a column given twice, a column stored twice, a row outside the
// matrix.
TEST(SparseMatrix, LineFillMatchesSetCoefficientCalls)
{
    // The counts and the pattern build the matrix, the rest are the arguments of the call. A guess
    // is the place within the row where a column is looked for first: in a row stored as 2, 0, 1
    // the columns 0, 1, 2 sit at places 1, 2, 0. A wrong guess, even 7 in a row of three, must not
    // change the result.
    struct Case {
        const char *name;
        QVector<qlonglong> counts;
        QVector<qlonglong> pattern;
        int line;
        std::vector<int> columns;
        std::vector<int> guesses;
        int warnings;
    };
    const Case cases[] = {
        {"permuted row, right guesses", {1, 3, 1}, {0, 2, 0, 1, 2}, 1, {0, 1, 2}, {1, 2, 0}, 0},
        {"permuted row, wrong guesses", {1, 3, 1}, {0, 2, 0, 1, 2}, 1, {0, 1, 2}, {0, 0, 7}, 0},
        {"missing column", {1, 2, 1}, {0, 2, 0, 2}, 1, {0, 1, 2}, {0, 1, 2}, 0},
        {"extra stored entry", {1, 3, 1}, {0, 1, 2, 0, 2}, 1, {2, 0}, {0, 1}, 0},
        {"column given twice", {1, 2, 1}, {0, 1, 2, 2}, 1, {2, 2}, {1, 0}, 0},
        {"column stored twice", {1, 3, 1}, {0, 2, 2, 0, 2}, 1, {2, 0, 2}, {1, 2, 0}, 0},
        {"row outside", {1, 1, 1}, {0, 1, 2}, 3, {0}, {0}, 1},
    };
    for (const Case &c : cases) {
        velorinSparseMatrix filled, expected;
        for (velorinSparseMatrix *m : {&filled, &expected}) {
            // Capacity 8 leaves at least three free slots, so the missing column can be inserted.
            m->initialize(3, 8);
            m->setNonZeroCoefficientLineByLine(c.counts, c.pattern);
        }
        std::vector<double> given;
        // The values 1.5, 2.5, 3.5 differ, so one that lands in the wrong column shows up.
        for (size_t k = 0; k < c.columns.size(); ++k)
            given.push_back(1.5 + k);
        // The method writes to the guesses, so the constant case hands over a copy.
        std::vector<int> guesses = c.guesses;
        {
            MessageCapture capture;
            filled.setLineCoefficients(c.line, int(c.columns.size()), c.columns.data(), given.data(),
                                       guesses.data());
            EXPECT_EQ(MessageCapture::messages().count(), c.warnings) << c.name;
        }
        {
            // Keeps the messages of the reference calls out of the test output; they are not
            // counted.
            MessageCapture capture;
            for (size_t k = 0; k < c.columns.size(); ++k)
                expected.setCoefficient(given[k], c.line, c.columns[k]);
        }
        // Comparing the three arrays also fixes where an inserted column goes, not only its value.
        EXPECT_EQ(rowStarts(filled), rowStarts(expected)) << c.name;
        EXPECT_EQ(columns(filled), columns(expected)) << c.name;
        EXPECT_EQ(values(filled), values(expected)) << c.name;
    }

    // Rows of one layout: the guesses left by the first row serve the next.
    velorinSparseMatrix m;
    m.initialize(2, 4);
    // Row 0 stores its columns as 1, 0 and row 1 as 0, 1.
    m.setNonZeroCoefficientLineByLine({2, 2}, {1, 0, 0, 1});
    int guesses[2] = {0, 1};
    const int first[2] = {0, 1}, second[2] = {1, 0};
    const double a[2] = {4.0, 5.0}, b[2] = {6.0, 7.0};
    // Columns 0 and 1 are found at places 1 and 0 of row 0, and the guesses are corrected to that.
    m.setLineCoefficients(0, 2, first, a, guesses);
    EXPECT_EQ(guesses[0], 1);
    EXPECT_EQ(guesses[1], 0);
    // Row 1 is given columns 1 and 0, which also sit at places 1 and 0, so the guesses fit at
    // once. Its values 6 and 7 are therefore stored as 7, 6.
    m.setLineCoefficients(1, 2, second, b, guesses);
    EXPECT_EQ(values(m), std::vector<double>({5.0, 4.0, 7.0, 6.0}));
}

// The fill path of rows of one stencil against the setCoefficient() calls it
// stands for, row after row: rows it fills directly, rows it hands over (a
// missing column inserted, with or without a free slot, an extra stored
// entry, a row outside the matrix) mixed with direct rows after them, an
// offset given twice, and index arrays shared with a copy.
TEST(SparseMatrix, StencilFillMatchesSetCoefficientCalls)
{
    // The nnz member is the capacity, which decides whether a missing column finds a free slot.
    // The offsets are relative to the row, so offset -1 in row 2 means column 1, and one set of
    // guesses serves the rows in turn.
    struct Case {
        const char *name;
        QVector<qlonglong> counts;
        QVector<qlonglong> pattern;
        int nnz;
        std::vector<int> offsets;
        std::vector<int> lines;
        std::vector<int> guesses;
        int warnings;
    };
    // Five rows; the stencil {0, -1, 1} of rows 1 .. 3 (columns P, P - 1,
    // P + 1), stored in that order in rows 2 and 3, permuted in row 1.
    const QVector<qlonglong> counts = {1, 3, 3, 3, 1};
    const QVector<qlonglong> pattern = {0, 0, 1, 2, 2, 1, 3, 3, 2, 4, 4};
    // Row 1 lacks column 2: its insertion moves the rows after it.
    const QVector<qlonglong> shortCounts = {1, 2, 3, 3, 1};
    const QVector<qlonglong> shortPattern = {0, 1, 0, 2, 1, 3, 3, 2, 4, 4};
    // The short pattern uses ten slots: capacity 12 lets the missing column in, capacity 10
    // refuses it with one message. Row 7 fails once for each of its three offsets, hence three
    // messages, and row 3 after it must still get its own values.
    const Case cases[] = {
        {"rows of the stencil", counts, pattern, 11, {0, -1, 1}, {1, 2, 3}, {0, 1, 2}, 0},
        {"wrong guesses at first", counts, pattern, 11, {0, -1, 1}, {3, 1, 2}, {5, -1, 0}, 0},
        {"a missing column inserted, then direct rows", shortCounts, shortPattern, 12, {0, -1, 1}, {1, 2, 3},
         {0, 1, 2}, 0},
        {"a missing column without a free slot", shortCounts, shortPattern, 10, {0, -1, 1}, {1, 2, 3}, {0, 1, 2},
         1},
        {"an extra stored entry", {1, 3, 4, 3, 1}, {0, 0, 1, 2, 2, 1, 3, 0, 3, 2, 4, 4}, 12, {0, -1, 1},
         {2, 3}, {0, 1, 2}, 0},
        {"a row outside the matrix between direct rows", counts, pattern, 11, {0, -1, 1}, {2, 7, 3}, {0, 1, 2}, 3},
        {"an offset given twice", counts, pattern, 11, {0, 0, 1}, {2, 3}, {0, 1, 2}, 0},
    };
    for (const Case &c : cases) {
        // The original is built separately and shares nothing with filled, so a write that reached
        // the copy's arrays would show as a difference between the two.
        velorinSparseMatrix filled, expected, original;
        for (velorinSparseMatrix *m : {&filled, &expected, &original}) {
            m->initialize(5, c.nnz);
            m->setNonZeroCoefficientLineByLine(c.counts, c.pattern);
            // No case fills row 4, so this value must survive, and it must move along when an
            // insertion in row 1 shifts the row from slot 9 to 10.
            m->setCoefficient(-2.0, 4, 4);
        }
        // filled shares its arrays with a copy, which must stay as it was.
        velorinSparseMatrix copy = filled;
        const int count = int(c.offsets.size());
        std::vector<double> given;
        // One value for each row and offset, row after row: three rows of three offsets take 1.5
        // to 9.5, and the third row starts at 7.5.
        for (size_t k = 0; k < c.lines.size() * c.offsets.size(); ++k)
            given.push_back(1.5 + k);
        std::vector<int> guesses = c.guesses;
        {
            MessageCapture capture;
            filled.setStencilLines(int(c.lines.size()), c.lines.data(), count, c.offsets.data(), given.data(),
                                   guesses.data());
            EXPECT_EQ(MessageCapture::messages().count(), c.warnings) << c.name;
        }
        {
            MessageCapture capture;
            for (size_t r = 0; r < c.lines.size(); ++r)
                for (int k = 0; k < count; ++k)
                    expected.setCoefficient(given[r * count + k], c.lines[r], c.lines[r] + c.offsets[k]);
        }
        EXPECT_EQ(rowStarts(filled), rowStarts(expected)) << c.name;
        EXPECT_EQ(columns(filled), columns(expected)) << c.name;
        EXPECT_EQ(values(filled), values(expected)) << c.name;
        EXPECT_EQ(rowStarts(copy), rowStarts(original)) << c.name;
        EXPECT_EQ(columns(copy), columns(original)) << c.name;
        EXPECT_EQ(values(copy), values(original)) << c.name;
    }
}
