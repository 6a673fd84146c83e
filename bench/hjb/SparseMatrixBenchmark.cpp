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
            for (int q : {p - n, p - 1, p, p + 1, p + n}) {
                const bool neighbour = (q == p - 1 && i > 0) || (q == p + 1 && i < n - 1) || (q == p - n && j > 0)
                                       || (q == p + n && j < n - 1) || q == p;
                if (neighbour) {
                    columns << q;
                    ++count;
                }
            }
            counts << count;
        }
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
    state.SetItemsProcessed(state.iterations() * m.lineId(m.lineNumber()));
}

} // namespace

BENCHMARK(productVector)->Arg(300)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
