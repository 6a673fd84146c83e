// One assembly of the HJB system on a 201 x 201 emission x spot grid: the
// interior scheme on the interior points, the boundary scheme on the boundary
// points, and both as the policy iteration runs them.
#include <Control.h>
#include <Emission.h>
#include <PowerArray.h>
#include <PowerPlant.h>
#include <Spot.h>
#include <Tax.h>
#include <Utility.h>
#include <Wealth.h>
#include <jnxAbstractProcessFactory.h>
#include <jnxContainerVector.h>
#include <jnxPluginManager.h>
#include <velorinData.h>
#include <velorinHJBAbstractDiscreteScheme.h>
#include <velorinSparseMatrix.h>
#include <velorinStructuredGrid.h>
#include <velorinStructuredGridBoundary.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const int n = 201;

struct Assembly
{
    Assembly()
        : spot(Spot::ORNSTEIN_UHLENBECK),
          plants{PowerPlant(100.0, 30.0, 0.4, "coal"), PowerPlant(80.0, 45.0, 0.2, "gas")},
          powerArray(&plants), utility(1e-5), tax(0.0, 20.0), control(&powerArray, &utility, &tax),
          emission(&powerArray, 0.0), wealth(&powerArray, 10.0, 40.0, 0.0), rhs(n * n, 0.0), u(n * n, 0.0)
    {
        spot.set_mean_reversion(0.1);
        spot.set_mean(40.0);
        spot.set_volatility(5.0);
        data.setSpot(&spot);
        data.setPowerArray(&powerArray);
        data.setUtility(&utility);
        data.setTax(&tax);
        data.setControl(&control);
        data.setEmission(&emission);
        data.setWealth(&wealth);

        grid.setNumberOfDimensions(2);
        const double lows[2] = {0.0, 0.0}, highs[2] = {1000.0, 200.0};
        for (int d = 0; d < 2; ++d) {
            grid.setNumberOfPoints(d, n);
            jnxContainerVector<double> x;
            for (int k = 0; k < n; ++k)
                x.append(k * (highs[d] - lows[d]) / (n - 1) + lows[d]);
            grid.setCoordinates(d, x);
        }
        inside = grid.indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
        boundaries = grid.indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1);
        boundary.setStructuredGrid(&grid);
        boundary.initialize();

        QVector<qlonglong> counts, columns;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int p = n * j + i;
                const int before = columns.size();
                if (j > 0)
                    columns << p - n;
                if (i > 0)
                    columns << p - 1;
                columns << p;
                if (i < n - 1)
                    columns << p + 1;
                if (j < n - 1)
                    columns << p + n;
                counts << columns.size() - before;
            }
        matrix.initialize(n * n, columns.size());
        matrix.setNonZeroCoefficientLineByLine(counts, columns);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                u[n * j + i] = std::exp(1e-4 * grid.coordinate(0, i));

        interior = scheme("velorinHJB2DDiscreteSchemePosCenter", inside);
        edges = scheme("velorinHJB2DDiscreteSchemePosBoundaryNeumann", boundaries);
    }

    std::unique_ptr<velorinHJBAbstractDiscreteScheme> scheme(const char *identifier,
                                                              const jnxContainerVector<QVector<qlonglong> > &points)
    {
        std::unique_ptr<velorinHJBAbstractDiscreteScheme> s(
            dynamic_cast<velorinHJBAbstractDiscreteScheme *>(jnxAbstractProcessFactory::instance()->create(identifier)));
        if (!s)
            return s;
        s->setSystemMatrix(&matrix);
        s->setContributionRhsVector(&rhs);
        s->setStructuredGrid(&grid);
        s->setIndexesList(&points);
        s->setData(&data);
        s->setU(&u);
        s->setBoundaryConditions(&boundary);
        return s;
    }

    Spot spot;
    std::vector<PowerPlant> plants;
    PowerArray powerArray;
    Utility utility;
    Tax tax;
    Control control;
    Emission emission;
    Wealth wealth;
    velorinData data;
    velorinStructuredGrid grid;
    velorinStructuredGridBoundary boundary;
    jnxContainerVector<QVector<qlonglong> > inside, boundaries;
    velorinSparseMatrix matrix;
    jnxContainerVector<double> rhs, u;
    std::unique_ptr<velorinHJBAbstractDiscreteScheme> interior, edges;
};

Assembly &assembly()
{
    static int argc = 0;
    static QCoreApplication app(argc, nullptr);
    static bool loaded = [] {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
        return true;
    }();
    (void)loaded;
    static Assembly a;
    return a;
}

void run(benchmark::State &state, bool withInterior, bool withBoundary)
{
    Assembly &a = assembly();
    if (!a.interior || !a.edges) {
        state.SkipWithError("HJB scheme plug-ins not found");
        return;
    }
    long long rows = 0;
    for (auto _ : state) {
        if (withInterior) {
            benchmark::DoNotOptimize(a.interior->update());
            rows += a.inside.count();
        }
        if (withBoundary) {
            benchmark::DoNotOptimize(a.edges->update());
            rows += a.boundaries.count();
        }
        benchmark::ClobberMemory();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

void BM_InteriorScheme201(benchmark::State &state) { run(state, true, false); }
void BM_BoundaryScheme201(benchmark::State &state) { run(state, false, true); }
void BM_BothSchemes201(benchmark::State &state) { run(state, true, true); }

BENCHMARK(BM_InteriorScheme201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryScheme201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothSchemes201)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
