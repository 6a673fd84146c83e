/*
 * Measures a sparse matrix-vector product and the cost of writing five-point stencil rows into a
 * matrix whose pattern is already set. Before its timed loop, each benchmark has laplacian build
 * the pattern and values. The three row benchmarks share fillRows, which picks the write path by
 * mode, and main pairs both matrix paths with the plain loop through their common rows/s counter.
 */
#include "velorinBenchRatio.h"
#include "velorinSparseMatrix.h"

#include <benchmark/benchmark.h>

#include <QVector>

namespace {

// The 5-point Laplacian stencil of an n x n grid, first index fastest.
void laplacian(velorinSparseMatrix &m, int n)
{
    const int size = n * n;
    QVector<qlonglong> counts;
    QVector<qlonglong> columns;
    counts.reserve(size);
    columns.reserve(5 * size);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int p = i + n * j;
            qlonglong count = 0;
            // Candidates come in ascending order, so each row's columns are stored sorted.
            for (int q : {p - n, p - 1, p, p + 1, p + n}) {
                // The tests on i and j drop neighbours across the grid's edge: with n = 3, point 3
                // (i = 0, j = 1) has p - 1 = 2, a valid column but the far end of the row before.
                const bool neighbour = (q == p - 1 && i > 0) || (q == p + 1 && i < n - 1) || (q == p - n && j > 0)
                                       || (q == p + n && j < n - 1) || q == p;
                if (neighbour) {
                    columns << q;
                    ++count;
                }
            }
            counts << count;
        }
    // The edges leave 5n² - 4n entries, 33 for n = 3.
    m.initialize(size, columns.size());
    m.setNonZeroCoefficientLineByLine(counts, columns);
    for (int p = 0; p < size; ++p)
        for (int k = m.lineId(p); k < m.lineId(p + 1); ++k)
            m.pointerCoefficientVector()[k] = m.columnId(k) == p ? 4.0 : -1.0;
}

void productVector(benchmark::State &state)
{
    const int n = int(state.range(0));
    velorinSparseMatrix m;
    laplacian(m, n);
    jnxContainerVector<double> x(qlonglong(n) * n, 1.0);
    jnxContainerVector<double> y(qlonglong(n) * n);
    for (auto _ : state) {
        m.productVector(x, y);
        benchmark::DoNotOptimize(y.array());
    }
    // The offset past the last row is the count of stored entries, so items are entries
    // multiplied, not rows.
    state.SetItemsProcessed(state.iterations() * m.lineId(m.lineNumber()));
}

const char *const rows = "rows/s";

// Row values of the five-point stencil written as the HJB schemes write
// them (diagonal, west, east, south, north) into an n x n Laplacian pattern:
// entry by entry, by the fill path of the known pattern, and as a plain loop
// storing into the CSR values of the sorted pattern.
void fillRows(benchmark::State &state, int mode)
{
    const int n = int(state.range(0));
    velorinSparseMatrix m;
    laplacian(m, n);
    int guesses[5] = {0, 1, 2, 3, 4};
    const double values[5] = {4.0, -1.0, -1.0, -1.0, -1.0};
    std::vector<double> plain(size_t(m.lineId(n * n)));
    for (auto _ : state) {
        long long k = 0;
        // Interior points only: all five columns are then in the pattern, and each row holds
        // exactly five entries.
        for (int j = 1; j < n - 1; ++j)
            for (int i = 1; i < n - 1; ++i) {
                const int p = i + n * j;
                const int columns[5] = {p, p - 1, p + 1, p - n, p + n};
                if (mode == 0) {
                    for (int c = 0; c < 5; ++c)
                        m.setCoefficient(values[c], p, columns[c]);
                } else if (mode == 1) {
                    m.setLineCoefficients(p, 5, columns, values, guesses);
                } else {
                    k = m.lineId(p);
                    // Indexes into values that give ascending columns p - n, p - 1, p, p + 1, p +
                    // n.
                    const int order[5] = {3, 1, 0, 2, 4};
                    for (int c : order)
                        plain[size_t(k++)] = values[c];
                }
            }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    // Rows of one iteration, 199² = 39601 for n = 201; the flag multiplies by the iterations.
    state.counters[rows] = benchmark::Counter(double(n - 2) * (n - 2), benchmark::Counter::kIsIterationInvariantRate);
}

void setCoefficientRows(benchmark::State &state) { fillRows(state, 0); }
void setLineCoefficientsRows(benchmark::State &state) { fillRows(state, 1); }
void plainRows(benchmark::State &state) { fillRows(state, 2); }

} // namespace

BENCHMARK(productVector)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(setCoefficientRows)->Arg(201)->Unit(benchmark::kMicrosecond);
BENCHMARK(setLineCoefficientsRows)->Arg(201)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainRows)->Arg(201)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // These names must match the registered ones, argument included.
    return velorinBenchRatioMain(argc, argv,
                                 {{"setCoefficientRows/201", "plainRows/201", rows},
                                  {"setLineCoefficientsRows/201", "plainRows/201", rows}});
}
