// Process nodes running the real plug-ins, chosen by implementation
// identifier, in small compositions of the program's nodes: spot simulation,
// calibration, distributions and one implicit HJB step, each checked against
// an independent result.
#include "ComposerNodeTestSupport.h"

#include "velorinComposerNodeCalibration.h"
#include "velorinComposerNodeCalibrationSpotParameters.h"
#include "velorinComposerNodeControl.h"
#include "velorinComposerNodeData.h"
#include "velorinComposerNodeEmission.h"
#include "velorinComposerNodeHJBDiscreteScheme.h"
#include "velorinComposerNodeHJBInitialConditions.h"
#include "velorinComposerNodeHJBTimeStepCalculation.h"
#include "velorinComposerNodeOptimizer.h"
#include "velorinComposerNodePDF.h"
#include "velorinComposerNodePowerArray.h"
#include "velorinComposerNodePowerPlant.h"
#include "velorinComposerNodeReferencePeriod.h"
#include "velorinComposerNodeSimulateSpot.h"
#include "velorinComposerNodeSparseSystemSolver.h"
#include "velorinComposerNodeSpot.h"
#include "velorinComposerNodeTax.h"
#include "velorinComposerNodeUtility.h"
#include "velorinComposerNodeWealth.h"

#include <velorinAbstractCalibration.h>

#include <jnxPluginManager.h>

#include <RandomStuff.h>
#include <velorinWallClock.h>

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
class PluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 0;
        app.reset(new QCoreApplication(argc, nullptr));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    void TearDown() override
    {
        jnxPluginManager::instance()->uninitialize();
        app.reset();
    }
    std::unique_ptr<QCoreApplication> app;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

// A node with its inputs given as constants: node input port <- value.
class Values
{
public:
    template <typename T>
    void set(jnxComposerNode &node, int port, const T &value)
    {
        auto *source = new Source<T>(value);
        owned.emplace_back(source, [](void *p) { delete static_cast<Source<T> *>(p); });
        link(node, port, *source);
    }

private:
    std::vector<std::unique_ptr<void, void (*)(void *)>> owned;
};

// The market and portfolio model nodes of a producer with one plant, joined
// in a data node, and a reference-period node.
class MarketComposition
{
public:
    MarketComposition(long long spotType, double volatility, double mean, double meanReversion, double scale,
                      double elasticity)
    {
        values.set(spot, 0, spotType);
        values.set(spot, 1, scale);
        values.set(spot, 2, volatility);
        values.set(spot, 3, mean);
        values.set(spot, 4, meanReversion);
        values.set(plant, 0, 10.0);
        values.set(plant, 1, 20.0);
        values.set(plant, 2, 0.5);
        link(powerArray, 0, plant, 0);
        values.set(tax, 0, 4.0);
        values.set(tax, 1, 30.0);
        values.set(utility, 0, elasticity);
        link(wealth, 0, powerArray, 0);
        values.set(wealth, 1, 2.0);
        values.set(wealth, 2, 50.0);
        values.set(wealth, 3, 100.0);
        link(emission, 0, powerArray, 0);
        values.set(emission, 1, 1.0);
        link(control, 0, powerArray, 0);
        link(control, 1, utility, 0);
        link(control, 2, tax, 0);
        const int ports[] = {0, 1, 2, 3, 4, 5, 6};
        jnxComposerNode *models[] = {&spot, &emission, &wealth, &control, &utility, &tax, &powerArray};
        for (int port : ports)
            link(data, port, *models[port], 0);
    }

    // Start Sat Jan 1 2011 00:00, end after the given whole hours.
    void setPeriod(int hours, const QString &unit)
    {
        const QDateTime start = velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0));
        const QDateTime end = start.addSecs(3600LL * hours);
        values.set(period, 0, velorinWallClock::dateText(start.date()));
        values.set(period, 1, velorinWallClock::hourText(start.time()));
        values.set(period, 2, velorinWallClock::dateText(end.date()));
        values.set(period, 3, velorinWallClock::hourText(end.time()));
        values.set(period, 4, unit);
    }

    // Runs the nodes in dataflow order.
    void run()
    {
        for (jnxComposerNode *node : std::initializer_list<jnxComposerNode *>{
                 &spot, &plant, &powerArray, &tax, &utility, &wealth, &emission, &control, &data, &period})
            node->run();
    }

    Values values;
    velorinComposerNodeSpot spot;
    velorinComposerNodePowerPlant plant;
    velorinComposerNodePowerArray powerArray;
    velorinComposerNodeTax tax;
    velorinComposerNodeUtility utility;
    velorinComposerNodeWealth wealth;
    velorinComposerNodeEmission emission;
    velorinComposerNodeControl control;
    velorinComposerNodeData data;
    velorinComposerNodeReferencePeriod period;
};
} // namespace

// ---- Spot -> SimulateSpot -----------------------------------------------------

TEST(velorinComposerNodePlugins, SimulatedSpotCoversThePeriod)
{
    MarketComposition market(Spot::OU, 0.5, -0.2, 0.8, 40.0, 0.01);
    market.setPeriod(48, QStringLiteral("Day"));
    velorinComposerNodeSimulateSpot node;
    node.setImplementation(QStringLiteral("velorinSimulateSpot"));
    link(node, 0, market.spot, 0);
    link(node, 1, market.period, 0);
    Values values;
    values.set(node, 2, 1.0);  // one hour
    values.set(node, 3, 60.0); // initial price
    market.run();
    randomStuff::set_seed(5);
    node.run();

    const QVector<double> *time = output<QVector<double>>(node, 0);
    const QVector<double> *price = output<QVector<double>>(node, 1);
    ASSERT_TRUE(time && price);
    ASSERT_EQ(time->size(), 49);
    ASSERT_EQ(price->size(), 49);
    // Seconds since the epoch of the period's local start, hour by hour.
    const double start = double(velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
    for (int i = 0; i < time->size(); ++i)
        EXPECT_DOUBLE_EQ(time->at(i), start + 3600.0 * i) << i;
    EXPECT_EQ(price->first(), 60.0);
    for (double p : *price) {
        EXPECT_TRUE(std::isfinite(p));
        EXPECT_GT(p, 0.0);
    }

    // A second run refills the same vectors.
    node.run();
    EXPECT_EQ(output<QVector<double>>(node, 0), time);
}

// ---- Calibration ------------------------------------------------------------------

// An hourly exponential-OU path, newest first, calibrated from a starting
// model half-way off the truth; the tolerances are four asymptotic standard
// deviations of the estimators.
TEST(velorinComposerNodePlugins, CalibrationRecoversTheModelOfASimulatedPath)
{
    const double kappa = 2.0, mu = 0.1, sigma = 0.5, scale = 40.0; // per day
    const int hours = 20000;
    std::unique_ptr<Spot> truth(new Spot(Spot::OU));
    truth->set_mean_reversion(kappa);
    truth->set_mean(mu);
    truth->set_volatility(sigma);
    truth->set_spot_scale(scale);
    randomStuff::set_seed(3);
    std::vector<double> path(hours, scale);
    truth->simulate_path(1.0 / 24.0, path);
    std::reverse(path.begin(), path.end());
    VectorSource<double> prices;
    for (double p : path)
        prices.value.append(p);

    Values values;
    velorinComposerNodeCalibrationSpotParameters start;
    values.set(start, 0, (long long)Spot::OU);
    const double initial[] = {0.5 * sigma, 1.5 * mu, 0.5 * kappa, 0.0, 0.0, 0.0};
    const double low[] = {1e-3, -5.0, 0.01, -1.0, 0.01, -1.0};
    const double high[] = {10.0, 5.0, 50.0, 1.0, 10.0, 1.0};
    for (int p = 0; p < 6; ++p) {
        values.set(start, 1 + 3 * p, initial[p]);
        values.set(start, 2 + 3 * p, low[p]);
        values.set(start, 3 + 3 * p, high[p]);
    }
    velorinComposerNodeOptimizer optimizer;
    values.set(optimizer, 0, (long long)Optimizer::ES_CMA);
    values.set(optimizer, 1, 0.0);
    values.set(optimizer, 2, 120LL);
    values.set(optimizer, 3, 0.5);

    velorinComposerNodeCalibration node;
    node.setImplementation(QStringLiteral("velorinCalibration"));
    link(node, 0, start, 0);
    link(node, 1, prices);
    link(node, 2, start, 1);
    link(node, 3, optimizer, 0);
    values.set(node, 4, 0LL); // the oldest price is the model's scale
    values.set(node, 5, QStringLiteral("Day"));

    start.run();
    optimizer.run();
    std::srand(11);
    node.run();

    const Spot *spot = output<Spot>(node, 0);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->model_type(), Spot::OU);
    EXPECT_DOUBLE_EQ(spot->get_spot_scale(), scale);
    const double T = hours / 24.0;
    EXPECT_NEAR(spot->get_mean_reversion(), kappa, 4.0 * std::sqrt(2.0 * kappa / T));
    EXPECT_NEAR(spot->get_mean(), mu, 4.0 * sigma / (kappa * std::sqrt(T)));
    EXPECT_NEAR(spot->get_volatility(), sigma, 4.0 * sigma / std::sqrt(2.0 * hours));
    EXPECT_EQ(output<Spot>(node, 1), nullptr); // no day/night split
    ASSERT_TRUE(output<QVectorDoubleList>(node, 6));
    EXPECT_EQ(output<QVectorDoubleList>(node, 6)->size(), 2);

    // The node keeps its process: the calibrated model can be read back.
    auto *process = dynamic_cast<velorinAbstractCalibration *>(node.process());
    ASSERT_TRUE(process);
    EXPECT_EQ(process->spot(), spot);
}

// ---- PDF ------------------------------------------------------------------------

// The elasticity keeps the utility of the final wealth away from its bound,
// so that its values spread over many doubles.
TEST(velorinComposerNodePlugins, DistributionsHaveAreaOne)
{
    MarketComposition market(Spot::OU, 0.5, -0.2, 0.8, 40.0, 1e-4);
    market.setPeriod(48, QStringLiteral("Day"));
    velorinComposerNodePDF node;
    node.setImplementation(QStringLiteral("velorinPDF"));
    link(node, 0, market.data, 0);
    link(node, 1, market.period, 0);
    Values values;
    const int bins = 12;
    values.set(node, 2, 1.0);
    values.set(node, 3, 60.0);
    values.set(node, 4, (long long)bins);
    values.set(node, 5, 600LL);
    values.set(node, 6, 50LL);
    market.run();
    randomStuff::set_seed(7);
    node.run();

    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const QVector<double> *x = output<QVector<double>>(node, 2 * k);
        const QVector<double> *y = output<QVector<double>>(node, 2 * k + 1);
        ASSERT_TRUE(x && y);
        ASSERT_EQ(x->size(), 2 * bins);
        ASSERT_EQ(y->size(), 2 * bins);
        // Two points per bin at its edges, the same height at both.
        double area = 0.0;
        for (int b = 0; b < bins; ++b) {
            EXPECT_EQ(y->at(2 * b), y->at(2 * b + 1));
            EXPECT_GE(y->at(2 * b), 0.0);
            area += y->at(2 * b) * (x->at(2 * b + 1) - x->at(2 * b));
        }
        EXPECT_NEAR(area, 1.0, 1e-9);
    }
}

// ---- Time step -> initial conditions -> discrete scheme -> solver ---------------------

namespace {
// nx evenly spaced emissions in [e0, e1] by ny spot prices in [s0, s1].
void makeGrid(velorinStructuredGrid &grid, int nx, double e0, double e1, int ny, double s0, double s1)
{
    grid.setNumberOfDimensions(2);
    const int counts[2] = {nx, ny};
    const double lows[2] = {e0, s0};
    const double highs[2] = {e1, s1};
    for (int d = 0; d < 2; ++d) {
        grid.setNumberOfPoints(d, counts[d]);
        jnxContainerVector<double> coordinates;
        for (int k = 0; k < counts[d]; ++k)
            coordinates.append(lows[d] + k * (highs[d] - lows[d]) / (counts[d] - 1));
        grid.setCoordinates(d, coordinates);
    }
}

// The five-point pattern of an nx x ny grid, all values 0.
void fivePointPattern(velorinSparseMatrix &a, int nx, int ny)
{
    QVector<qlonglong> counts, columns;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int p = nx * j + i;
            const int before = columns.size();
            if (j > 0)
                columns << p - nx;
            if (i > 0)
                columns << p - 1;
            columns << p;
            if (i < nx - 1)
                columns << p + 1;
            if (j < ny - 1)
                columns << p + nx;
            counts << columns.size() - before;
        }
    a.initialize(nx * ny, columns.size());
    a.setNonZeroCoefficientLineByLine(counts, columns);
}

// x with M x = b, by Gaussian elimination with partial pivoting.
std::vector<double> denseSolve(std::vector<std::vector<double>> m, std::vector<double> b)
{
    const int n = int(b.size());
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        std::swap(m[c], m[pivot]);
        std::swap(b[c], b[pivot]);
        for (int r = c + 1; r < n; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < n; ++k)
                m[r][k] -= f * m[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < n; ++k)
            s -= m[r][k] * x[k];
        x[r] = s / m[r][r];
    }
    return x;
}
} // namespace

// One implicit step (I - dt A) x = U + dt c of the HJB equation: the time step
// from the time-step node, U from the initial conditions, A and c filled in
// place by the centred scheme on the inner points (the boundary rows stay
// identity rows), solved by the solver node with GMRES and directly here.
TEST(velorinComposerNodePlugins, ImplicitStepMatchesADirectSolve)
{
    const int nx = 5, ny = 6, n = nx * ny;
    MarketComposition market(Spot::ORNSTEIN_UHLENBECK, 0.8, 1.2, 1.5, 1.0, 0.01);
    market.setPeriod(10, QStringLiteral("Hour"));
    Source<velorinStructuredGrid> grid;
    makeGrid(grid.value, nx, 0.0, 2.0, ny, 10.0, 40.0);

    velorinComposerNodeHJBTimeStepCalculation timeStep;
    timeStep.setImplementation(QStringLiteral("velorinHJB2DTimeStepCalculation"));
    link(timeStep, 0, market.spot, 0);
    link(timeStep, 1, market.powerArray, 0);
    link(timeStep, 2, market.emission, 0);
    link(timeStep, 3, market.wealth, 0);
    link(timeStep, 4, grid);
    link(timeStep, 5, market.period, 0);
    Values values;
    values.set(timeStep, 8, 1.0); // theta
    values.set(timeStep, 9, 0.5); // CFL
    values.set(timeStep, 10, 0.01);

    VectorSource<double> u;
    u.value = jnxContainerVector<double>(n, -1.0);
    velorinComposerNodeHJBInitialConditions initial;
    initial.setImplementation(QStringLiteral("velorinHJB2DInitialConditionsExpUtility"));
    link(initial, 0, grid);
    link(initial, 1, u);
    link(initial, 2, market.data, 0);

    Source<velorinSparseMatrix> a;
    fivePointPattern(a.value, nx, ny);
    VectorSource<double> c;
    c.value = jnxContainerVector<double>(n, 0.0);
    VectorSource<QVector<long long>> inside;
    inside.value = grid.value.indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
    velorinComposerNodeHJBDiscreteScheme scheme;
    scheme.setImplementation(QStringLiteral("velorinHJB2DDiscreteSchemePosCenter"));
    link(scheme, 0, a);
    link(scheme, 1, c);
    link(scheme, 2, grid);
    link(scheme, 3, inside);
    link(scheme, 4, market.data, 0);
    link(scheme, 5, initial, 0);

    market.run();
    timeStep.run();
    initial.run();
    scheme.run();

    const double *dt = output<double>(timeStep, 0);
    ASSERT_TRUE(dt);
    EXPECT_GT(*dt, 0.0);
    EXPECT_GT(*output<long long>(timeStep, 1), 0);
    ASSERT_EQ(vectorOutput<double>(initial), &u.value); // filled in place
    for (long long p = 0; p < n; ++p)
        EXPECT_NE(u.value.at(p), -1.0);
    // The scheme filled the upstream matrix and vector themselves.
    EXPECT_EQ(output<velorinSparseMatrix>(scheme, 0), &a.value);
    EXPECT_EQ(vectorOutput<double>(scheme, 1), &c.value);
    bool filled = false;
    for (int k = 0; k < a.value.lineId(n); ++k)
        filled = filled || a.value.coefficient(k) != 0.0;
    EXPECT_TRUE(filled);

    // The system, sparse for the solver node and dense for the direct solve.
    Source<velorinSparseMatrix> m(a.value);
    m.value *= -*dt;
    m.value.addCoefficientDiagonal(1.0);
    VectorSource<double> b;
    std::vector<std::vector<double>> dense(n, std::vector<double>(n, 0.0));
    std::vector<double> rhs(n);
    for (int i = 0; i < n; ++i) {
        dense[i][i] = 1.0;
        for (int k = a.value.lineId(i); k < a.value.lineId(i + 1); ++k)
            dense[i][a.value.columnId(k)] -= *dt * a.value.coefficient(k);
        rhs[i] = u.value.at(i) + *dt * c.value.at(i);
        b.value.append(rhs[i]);
    }

    velorinComposerNodeSparseSystemSolver solver;
    solver.setImplementation(QStringLiteral("velorinSparseSystemSolverSparskitGMRES"));
    link(solver, 0, m);
    link(solver, 1, initial, 0);
    link(solver, 2, b);
    const jnxContainerVector<double> start = u.value;
    solver.run();

    const jnxContainerVector<double> *x = vectorOutput<double>(solver);
    ASSERT_TRUE(x);
    EXPECT_NE(x, &u.value);
    EXPECT_TRUE(u.value.isEqual(start)); // the starting vector is left as it was
    const std::vector<double> expected = denseSolve(dense, rhs);
    double largest = 0.0;
    for (double v : expected)
        largest = std::max(largest, std::fabs(v));
    ASSERT_EQ(x->count(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x->at(i), expected[size_t(i)], 1e-5 * largest) << "point " << i;
}
