// One assembly of the HJB system on a 201 x 201 emission x spot grid: the
// interior scheme on the interior points, the boundary scheme on the boundary
// points, both as the policy iteration runs them, and both followed by the
// implicit matrix I - s A as the composition forms it (copy, scale, add to the
// diagonal). The last is set beside a plain loop that computes the same rows
// from the same model formulas and writes the known five-point pattern's CSR
// values of A, F and I - s A directly.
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

#include <velorinBenchRatio.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Points per axis. The matrix has n * n = 40401 rows, and the grid steps are 1000 / 200 = 5 in
// emission and 200 / 200 = 1 in spot.
const int n = 201;
// Counter key written by both assembly benchmarks and passed by main to the ratio, so the three
// uses must stay the same string.
const char *const assemblies = "assemblies/s";
// The scalar of the implicit matrix I - s A.
const double implicitScale = 0.5 * (1.0 / 365.0);

// Model, grid, matrix and both schemes of one HJB system. The parts are wired together by address,
// so the object must stay where it was built; assembly() keeps it in a static. Declaration order
// matters: plants comes before powerArray, which comes before control, emission and wealth, and
// the schemes are declared after the matrix, vectors and grid they point to, so they are destroyed
// before them.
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
        // Both lists are members because scheme() hands their addresses to the schemes, which run
        // long after this constructor.
        inside = grid.indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
        boundaries = grid.indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1);
        boundary.setStructuredGrid(&grid);
        boundary.initialize();

        // Builds the sorted column pattern row by row: south, west, diagonal, east, north. Row 0
        // gets columns 0, 1, 201 and a count of 3. Over the grid, 5 * 40401 - 4 * 201 = 201201
        // entries result, as each side lacks one neighbour per point.
        QVector<qlonglong> counts, columns;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Emission index i runs fastest: i = 2, j = 1 is row 203. The plain loop uses the
                // same numbering.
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
        // The matrix is sized by the finished pattern, so the columns have to be collected first.
        matrix.initialize(n * n, columns.size());
        matrix.setNonZeroCoefficientLineByLine(counts, columns);
        // The trial solution grows from 1 to exp(0.1), about 1.105, along emission and is constant
        // in spot. Its positive emission slope gives the plant switching rule something to weigh.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                u[n * j + i] = std::exp(1e-4 * grid.coordinate(0, i));

        // Created last, when the data, grid, boundary, matrix and u they receive are filled.
        interior = scheme("velorinHJB2DDiscreteSchemePosCenter", inside);
        edges = scheme("velorinHJB2DDiscreteSchemePosBoundaryNeumann", boundaries);
    }

    // Gives null if no object of the wanted type comes back, which the benchmarks test before
    // running. Both schemes share the matrix, right-hand side and u; they differ in identifier and
    // point list.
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
    velorinSparseMatrix implicit;
};

// Built on the first call and shared by all benchmarks here. The statics are initialised in order:
// application, plug-ins, then Assembly, whose constructor already asks the factory for schemes.
// They are destroyed in reverse, so the schemes go before the application.
Assembly &assembly()
{
    // Static because QCoreApplication keeps a reference to argc for its whole life.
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
    // Both schemes are required even when only one is timed.
    if (!a.interior || !a.edges) {
        state.SkipWithError("HJB scheme plug-ins not found");
        return;
    }
    // Sums the points handled over all iterations; kIsRate then divides the sum by the elapsed
    // time.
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

// Both schemes, then I - s A built on a copy of A.
void BM_Assembly201(benchmark::State &state)
{
    Assembly &a = assembly();
    if (!a.interior || !a.edges) {
        state.SkipWithError("HJB scheme plug-ins not found");
        return;
    }
    for (auto _ : state) {
        // Each iteration starts from a zero right-hand side, as the plain loop writes zeros to its
        // own.
        a.rhs.fill(0.0);
        a.interior->update();
        a.edges->update();
        // Works on a copy so that a.matrix still holds A. Scaling has to precede the diagonal
        // shift, or the 1 would be scaled too: with s = 0.00137, a diagonal of -2 becomes 0.00274
        // and then 1.00274.
        a.implicit = a.matrix;
        a.implicit *= -implicitScale;
        a.implicit.addCoefficientDiagonal(1.0);
        benchmark::ClobberMemory();
    }
    state.counters[assemblies] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows from the same formulas (Ornstein-Uhlenbeck drift and
// diffusion, bang-bang control of the two plants, emission and wealth rates,
// upwinded stencil, Neumann ghost points with zero derivatives), written into
// the CSR arrays of the sorted five-point pattern.
void BM_PlainAssembly201(benchmark::State &state)
{
    Assembly &a = assembly();
    const int nx = n, ny = n, points = n * n;
    std::vector<double> x(nx), y(ny), u(points);
    for (int i = 0; i < nx; ++i)
        x[i] = a.grid.coordinate(0, i);
    for (int j = 0; j < ny; ++j)
        y[j] = a.grid.coordinate(1, j);
    std::copy(a.u.array(), a.u.array() + points, u.begin());
    // Sizes both value arrays. The loop below stores 201201 values per pass, so this must not be
    // smaller.
    const int nnz = a.matrix.lineId(points);
    std::vector<double> values(nnz), implicit(nnz), rhs(points);
    // The spacing is taken from the first two points, which relies on the uniform grid.
    const double dx = x[1] - x[0], dy = y[1] - y[0];
    const double kappa = a.spot.get_mean_reversion(), mu = a.spot.get_mean(), sigma = a.spot.get_volatility();
    const double g = a.utility.getElasticity(), gammaTau = g * a.tax.getTaxRate();
    const double otc = a.wealth.getOtcProduction(), otcPrice = a.wealth.getOtcPrice();
    struct Plant
    {
        double capacity, cost, emission;
    };
    std::vector<Plant> plants;
    for (const PowerPlant &p : a.plants)
        plants.push_back({p.capacity(), p.cost(), p.emission()});

    for (auto _ : state) {
        int k = 0;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int p = nx * j + i;
                const double s = y[j], value = u[p];
                // The last emission column has no east neighbour: u[p + 1] would be the first
                // point of the next spot row, or past the end in the last row. The boundary slope
                // gammaTau * value replaces it.
                const double dVde = i == nx - 1 ? gammaTau * value : (u[p + 1] - value) / dx;
                const double m = kappa * (mu - s), diffusion = 0.5 * sigma * sigma;
                double emission = 0.0, wealth = otc * (otcPrice - s);
                // A plant runs at full capacity or not at all, and a tie leaves it off. With g =
                // 1e-5, cost 30, emission 0.4 and dVde = 1e-4 * value, it runs at s = 35 (5e-5 >
                // 4e-5) but not at s = 33 (3e-5 < 4e-5).
                for (const Plant &plant : plants)
                    if (g * (s - plant.cost) * value - plant.emission * dVde > 0.0) {
                        emission += plant.capacity * plant.emission;
                        wealth += plant.capacity * (s - plant.cost);
                    }
                // Emission only grows, so its upwind difference looks east and the west weight
                // inside is 0.
                const double east = emission / dx, dc = diffusion / (dy * dy);
                // Central differences in spot, replaced by one-sided ones where a weight would
                // turn negative. Here dc = 12.5 and dy = 1, so that takes a drift beyond 25 in
                // size; m runs from 4 at s = 0 to -16 at s = 200, and the central form stays.
                double south = dc - m / (2.0 * dy), north = dc + m / (2.0 * dy);
                if (m < 0.0) {
                    if (north < 0.0) {
                        south = dc - m / dy;
                        north = dc;
                    }
                } else if (south < 0.0) {
                    south = dc;
                    north = dc + m / dy;
                }
                // Chosen so that each row sums to -g * wealth. The folding below keeps that sum on
                // the edges.
                const double diagonal = -((east + south) + north + g * wealth);
                // Row entries in pattern order: south, west, diagonal, east, north.
                const double row[5] = {j == ny - 1 ? south + north : south, i == nx - 1 ? east : 0.0, diagonal,
                                       east, j == 0 ? south + north : north};
                const bool present[5] = {j > 0, i > 0, true, i < nx - 1, j < ny - 1};
                for (int c = 0; c < 5; ++c)
                    if (present[c]) {
                        values[k] = row[c];
                        implicit[k] = -implicitScale * row[c] + (c == 2 ? 1.0 : 0.0);
                        // Advances only for stored entries, so the values stay packed in the
                        // column order of the pattern.
                        ++k;
                    }
                rhs[p] = 0.0;
            }
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(implicit.data());
        benchmark::DoNotOptimize(rhs.data());
    }
    state.counters[assemblies] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Assembly201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAssembly201)->Unit(benchmark::kMillisecond);

void BM_InteriorScheme201(benchmark::State &state) { run(state, true, false); }
void BM_BoundaryScheme201(benchmark::State &state) { run(state, false, true); }
void BM_BothSchemes201(benchmark::State &state) { run(state, true, true); }

BENCHMARK(BM_InteriorScheme201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryScheme201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothSchemes201)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The first two strings must equal the registered function names.
    return velorinBenchRatioMain(argc, argv, {{"BM_Assembly201", "BM_PlainAssembly201", assemblies}});
}
