#include "HJBProcessSupport.h"

#include <velorinHJBAbstractBoundaryConditions.h>
#include <velorinHJBAbstractDiscreteScheme.h>
#include <velorinHJBAbstractInitialConditions.h>
#include <velorinHJBAbstractTimeStepCalculation.h>
#include <velorinReferencePeriod.h>
#include <velorinStructuredGridBoundary.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

// HJB runs of the five processes, stepped the way the HJB composition steps
// them (a theta scheme, the explicit part from the rows of the last policy
// iteration, the policy iterated on the implicit part), against two facts
// the value function keeps whatever its scheme:
// - a bound: with no OTC contract, switching the plant off keeps wealth and
//   emission still, so V(t, e, s) <= exp(gamma tau e+);
// - a separable solution: the plant runs where s > c + tau eps, which does
//   not depend on e, so V = exp(gamma tau e) Phi(t, s), Phi the solution of
//   a problem in s alone, solved here apart from the program on the same
//   spot grid and time steps.
// The upper emission row takes the derivative gamma tau V the boundary
// gives: it holds exp(gamma tau e_max) Phi to rounding. The interior rows'
// forward difference stands (e^{x} - 1) / x above the derivative, x = gamma
// tau dx: their error stays within what that overstatement can make and
// shrinks as the emission grid is refined.
namespace {

// The market: an OU spot (drift kappa (mu - s), diffusion sigma^2 / 2) on
// the spot prices 0 .. 150, one plant of capacity 1, cost 30 and emission
// rate 0.9, which runs at some spot prices of the grid whatever the tax.
const double kappa = 0.05, mu = 40.0, sigma = 3.0;
const double sLow = 0.0;
const double capacity = 1.0, emissionRate = 0.9;

struct HJBRun
{
    double gamma, tau, theta, hours;
    int nx, ny;
    double eMax;
    double otcProduction = 0.0, otcPrice = 0.0;
    double sHigh = 150.0;
    double cost = 30.0;
    double userStep = 1.0;
    double eMin = 0.0;
    // A cap on the number of time steps, 0 for none.
    long long maximumSteps = 0;
};

// The values of a run: V at the last time step, dt and n, and the figures
// of the check that the rows hold the structure the solver below assumes.
struct Result
{
    std::vector<double> v;
    double dt = 0.0;
    long long n = 0;
    bool structure = true;
    bool finished = false;
    // The boundary and time-step processes' messages.
    QStringList told;
};

// Solves (I - k A) x = b for the rows of the two schemes: each row holds
// its point, its spot neighbours and the next emission only, so the
// emission columns are solved from the upper end down, each a tridiagonal
// system in s. A row with any other entry fails the run.
bool solveColumns(const velorinSparseMatrix &a, double k, const std::vector<double> &b, int nx, int ny,
                  std::vector<double> &x)
{
    const size_t column = static_cast<size_t>(ny);
    std::vector<double> lower(column), diagonal(column), upper(column), east(column), rhs(column);
    x.assign(size_t(nx * ny), 0.0);
    for (int i = nx - 1; i >= 0; --i) {
        for (int j = 0; j < ny; ++j) {
            const int p = nx * j + i;
            lower[size_t(j)] = upper[size_t(j)] = east[size_t(j)] = 0.0;
            diagonal[size_t(j)] = 1.0;
            for (int q = a.lineId(p); q < a.lineId(p + 1); ++q) {
                const int column = a.columnId(q);
                const double value = -k * a.coefficient(q);
                if (column == p)
                    diagonal[size_t(j)] += value;
                else if (column == p - nx)
                    lower[size_t(j)] = value;
                else if (column == p + nx)
                    upper[size_t(j)] = value;
                else if (column == p + 1 && i < nx - 1)
                    east[size_t(j)] = value;
                else if (a.coefficient(q) != 0.0)
                    return false;
            }
            rhs[size_t(j)] = b[size_t(p)] - (i < nx - 1 ? east[size_t(j)] * x[size_t(p + 1)] : 0.0);
        }
        // Thomas algorithm.
        for (int j = 1; j < ny; ++j) {
            const double m = lower[size_t(j)] / diagonal[size_t(j - 1)];
            diagonal[size_t(j)] -= m * upper[size_t(j - 1)];
            rhs[size_t(j)] -= m * rhs[size_t(j - 1)];
        }
        x[size_t(nx * (ny - 1) + i)] = rhs[size_t(ny - 1)] / diagonal[size_t(ny - 1)];
        for (int j = ny - 2; j >= 0; --j)
            x[size_t(nx * j + i)] = (rhs[size_t(j)] - upper[size_t(j)] * x[size_t(nx * (j + 1) + i)]) / diagonal[size_t(j)];
    }
    return true;
}

// A period of the given hours from Sat Jan 1 2000 0:00 (whole hours).
void setPeriod(velorinReferencePeriod &period, double hours)
{
    const long long h = static_cast<long long>(hours);
    const QDate start(2000, 1, 1);
    period.setStartDate(start.toString("ddd MMM d yyyy"));
    period.setStartHour("00:00:00");
    period.setEndDate(start.addDays(h / 24).toString("ddd MMM d yyyy"));
    period.setEndHour(QString("%1:00:00").arg(h % 24, 2, 10, QChar('0')));
}

MarketSettings settingsOf(const HJBRun &r)
{
    MarketSettings m;
    m.kappa = kappa;
    m.mu = mu;
    m.sigma = sigma;
    m.plant = true;
    m.capacity = capacity;
    m.cost = r.cost;
    m.emissionFactor = emissionRate;
    m.elasticity = r.gamma;
    m.taxRate = r.tau;
    m.otcProduction = r.otcProduction;
    m.otcPrice = r.otcPrice;
    return m;
}

// The program's run: initial and boundary conditions, the time step, then
// n theta steps with the policy iterated until it settles.
Result programRun(const HJBRun &r)
{
    Result out;
    Market market(settingsOf(r));
    const int nx = r.nx, ny = r.ny, points = nx * ny;
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(nx, r.eMin, r.eMax, ny, sLow, r.sHigh);
    velorinReferencePeriod period;
    setPeriod(period, r.hours);

    auto initial = createProcess<velorinHJBAbstractInitialConditions>("velorinHJB2DInitialConditionsExpUtility");
    auto conditions = createProcess<velorinHJBAbstractBoundaryConditions>("velorinHJB2DNeumannBoundaryConditions");
    auto steps = createProcess<velorinHJBAbstractTimeStepCalculation>("velorinHJB2DTimeStepCalculation");
    auto inside = createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosCenter");
    auto edges = createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosBoundaryNeumann");
    if (!initial || !conditions || !steps || !inside || !edges)
        return out;

    jnxContainerVector<double> u(points, 0.0);
    initial->setStructuredGrid(grid.get());
    initial->setData(&market.data);
    initial->setValueFunctionApproximation(&u);
    conditions->setTime(r.hours);
    conditions->setStructuredGrid(grid.get());
    conditions->setData(&market.data);
    steps->setSpot(&market.spot);
    steps->setPowerArray(&market.powerArray);
    steps->setEmission(&market.emission);
    steps->setWealth(&market.wealth);
    steps->setStructuredGrid(grid.get());
    steps->setReferencePeriod(&period);
    steps->setTimeStepUser(r.userStep);
    steps->setTheta(r.theta);
    steps->setCFL(1.0);
    steps->setMaximumNumberOfTimeSteps(r.maximumSteps);
    steps->setElasticityOfTheUtilityFunction(r.gamma);
    {
        MessageCapture capture;
        const bool set = initial->update() == 0 && conditions->update() == 0 && steps->update() == 0;
        out.told = capture.messages();
        if (!set)
            return out;
    }
    out.dt = steps->timeStepRun();
    out.n = steps->numberOfTimeSteps();

    std::unique_ptr<velorinSparseMatrix> a = fivePointMatrix(nx, ny);
    jnxContainerVector<double> f(points, 0.0);
    const jnxContainerVector<QVector<qlonglong> > insidePoints =
        grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
    const jnxContainerVector<QVector<qlonglong> > edgePoints =
        grid->indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1);
    for (velorinHJBAbstractDiscreteScheme *scheme : {inside.get(), edges.get()}) {
        scheme->setSystemMatrix(a.get());
        scheme->setContributionRhsVector(&f);
        scheme->setStructuredGrid(grid.get());
        scheme->setData(&market.data);
        scheme->setBoundaryConditions(conditions->boundaryConditions());
    }
    inside->setIndexesList(&insidePoints);
    edges->setIndexesList(&edgePoints);
    // A and F of a value function.
    jnxContainerVector<double> at(points, 0.0);
    const auto assemble = [&](const std::vector<double> &v) {
        for (int p = 0; p < points; ++p) {
            at[p] = v[size_t(p)];
            f[p] = 0.0;
        }
        inside->setU(&at);
        edges->setU(&at);
        return inside->update() == 0 && edges->update() == 0;
    };

    const size_t values = static_cast<size_t>(points);
    std::vector<double> v(values), b(values), next;
    for (int p = 0; p < points; ++p)
        v[size_t(p)] = u[p];
    if (!assemble(v))
        return out;
    const double explicitPart = r.theta * out.dt, implicitPart = out.dt - explicitPart;
    for (long long t = 0; t < out.n; ++t) {
        jnxContainerVector<double> av;
        jnxContainerVector<double> current(points, 0.0);
        for (int p = 0; p < points; ++p)
            current[p] = v[size_t(p)];
        a->productVector(current, av);
        for (int p = 0; p < points; ++p)
            b[size_t(p)] = v[size_t(p)] + explicitPart * (av[p] + f[p]);
        std::vector<double> iterate = v;
        for (int k = 0; k < 50; ++k) {
            if (!assemble(iterate))
                return out;
            std::vector<double> rhs(b);
            for (int p = 0; p < points; ++p)
                rhs[size_t(p)] += implicitPart * f[p];
            if (!solveColumns(*a, implicitPart, rhs, nx, ny, next)) {
                out.structure = false;
                return out;
            }
            double change = 0.0;
            for (int p = 0; p < points; ++p)
                change = std::max(change, std::fabs(next[size_t(p)] - iterate[size_t(p)])
                                              / std::max(std::fabs(next[size_t(p)]), 1e-300));
            iterate.swap(next);
            if (change < 1e-13)
                break;
        }
        v.swap(iterate);
    }
    out.v = v;
    out.finished = true;
    return out;
}

// Phi on the spot grid, n steps of dt of the same theta scheme, written from
// the model's definitions: the spot terms central, upwinded where a central
// coefficient would be negative, mirrored at both ends; the plant running
// where s > c + tau eps, which adds gamma (E tau - w) Phi.
std::vector<double> separableFactor(const HJBRun &r, double dt, long long n)
{
    const int ny = r.ny;
    const double dy = (r.sHigh - sLow) / (ny - 1);
    const size_t size = static_cast<size_t>(ny);
    std::vector<double> south(size), north(size), reaction(size);
    for (int j = 0; j < ny; ++j) {
        const double s = sLow + j * dy;
        const double m = kappa * (mu - s), d = sigma * sigma / 2.0 / (dy * dy);
        double cs = d - m / (2.0 * dy), cn = d + m / (2.0 * dy);
        if (cs < 0.0) {
            cs = d;
            cn = d + m / dy;
        } else if (cn < 0.0) {
            cs = d - m / dy;
            cn = d;
        }
        const double q = s > r.cost + r.tau * emissionRate ? capacity : 0.0;
        const double w = q * (s - r.cost) + r.otcProduction * (r.otcPrice - s);
        south[size_t(j)] = cs;
        north[size_t(j)] = cn;
        reaction[size_t(j)] = r.gamma * (q * emissionRate * r.tau - w);
    }
    // L Phi at j, neighbours mirrored beyond the ends.
    const auto apply = [&](const std::vector<double> &phi, int j) {
        const double below = phi[size_t(j > 0 ? j - 1 : 1)], above = phi[size_t(j < ny - 1 ? j + 1 : ny - 2)];
        return south[size_t(j)] * (below - phi[size_t(j)]) + north[size_t(j)] * (above - phi[size_t(j)])
               + reaction[size_t(j)] * phi[size_t(j)];
    };
    const double explicitPart = r.theta * dt, implicitPart = dt - explicitPart;
    std::vector<double> phi(size, 1.0), b(size), lower(size), diagonal(size), upper(size);
    for (long long t = 0; t < n; ++t) {
        for (int j = 0; j < ny; ++j)
            b[size_t(j)] = phi[size_t(j)] + explicitPart * apply(phi, j);
        for (int j = 0; j < ny; ++j) {
            diagonal[size_t(j)] = 1.0 + implicitPart * (south[size_t(j)] + north[size_t(j)] - reaction[size_t(j)]);
            lower[size_t(j)] = -implicitPart * (j == 0 ? 0.0 : south[size_t(j)] + (j == ny - 1 ? north[size_t(j)] : 0.0));
            upper[size_t(j)] = -implicitPart * (j == ny - 1 ? 0.0 : north[size_t(j)] + (j == 0 ? south[size_t(j)] : 0.0));
        }
        for (int j = 1; j < ny; ++j) {
            const double m = lower[size_t(j)] / diagonal[size_t(j - 1)];
            diagonal[size_t(j)] -= m * upper[size_t(j - 1)];
            b[size_t(j)] -= m * b[size_t(j - 1)];
        }
        phi[size_t(ny - 1)] = b[size_t(ny - 1)] / diagonal[size_t(ny - 1)];
        for (int j = ny - 2; j >= 0; --j)
            phi[size_t(j)] = (b[size_t(j)] - upper[size_t(j)] * phi[size_t(j + 1)]) / diagonal[size_t(j)];
    }
    return phi;
}

// How the program's values stand against exp(gamma tau e) Phi.
struct Comparison
{
    double upperRow = 0.0; // largest relative difference in the upper emission row
    double interior = 0.0; // largest relative difference elsewhere
    double aboveBound = 0.0; // largest V / exp(gamma tau e+) - 1
    double lowest = std::numeric_limits<double>::infinity();
    // Whether every value is a finite number: the figures above pass over
    // the others.
    bool finite = true;
};

Comparison compare(const HJBRun &r, const Result &result)
{
    Comparison c;
    const std::vector<double> phi = separableFactor(r, result.dt, result.n);
    const double dx = r.eMax / (r.nx - 1);
    for (int j = 0; j < r.ny; ++j)
        for (int i = 0; i < r.nx; ++i) {
            const double v = result.v[size_t(r.nx * j + i)];
            const double bound = std::exp(r.gamma * r.tau * i * dx);
            const double exact = bound * phi[size_t(j)];
            c.finite = c.finite && std::isfinite(v);
            c.lowest = std::min(c.lowest, v);
            c.aboveBound = std::max(c.aboveBound, v / bound - 1.0);
            const double difference = std::fabs(v / exact - 1.0);
            double &largest = i == r.nx - 1 ? c.upperRow : c.interior;
            largest = std::max(largest, difference);
        }
    return c;
}

// What the interior's overstated derivative can make of the value, over the
// run: the plant's emission term gamma tau E V taken (e^x - 1) / x times,
// e^{gamma tau E (e^x - 1 - x) / x T} - 1 relative to the exact solution.
double resolutionError(const HJBRun &r)
{
    const double x = r.gamma * r.tau * r.eMax / (r.nx - 1);
    const double overstatement = x > 0.0 ? std::expm1(x) / x - 1.0 : 0.0;
    return std::expm1(r.gamma * r.tau * capacity * emissionRate * overstatement * r.hours);
}

std::string describe(const HJBRun &r)
{
    std::ostringstream text;
    text << "gamma " << r.gamma << ", tau " << r.tau << ", theta " << r.theta << ", " << r.hours << " h, " << r.nx
         << " x " << r.ny << ", e up to " << r.eMax;
    return text.str();
}

// Emissions up to 1000, or to where exp(gamma tau e) reaches e^50.
double emissionRange(double gamma, double tau)
{
    return gamma * tau > 0.0 ? std::min(1000.0, 50.0 / (gamma * tau)) : 1000.0;
}

TEST(HJBSeparableSolution, EveryRunKeepsTheBoundAndTheSeparableSolution)
{
    struct Horizon
    {
        double hours;
        int nx, ny;
        std::vector<double> gammas;
    };
    // A year on a small grid, for the elasticities whose values stay normal
    // doubles over it in this market (at 1e-3 the plant's margin of up to 120
    // an hour makes them decay as e^{-0.12 t}).
    const Horizon horizons[] = {{1.0, 21, 11, {1e-5, 1e-4, 1e-3, 1e-2}},
                                {24.0, 21, 11, {1e-5, 1e-4, 1e-3, 1e-2}},
                                {168.0, 21, 11, {1e-5, 1e-4, 1e-3, 1e-2}},
                                {8760.0, 6, 6, {1e-5, 1e-4}}};
    int runs = 0;
    double worstUpperRow = 0.0;
    for (const Horizon &h : horizons)
        for (double gamma : h.gammas)
            for (double tau : {0.0, 10.0, 30.0, 100.0})
                for (double theta : {0.0, 0.5}) {
                    const HJBRun r{gamma, tau, theta, h.hours, h.nx, h.ny, emissionRange(gamma, tau)};
                    SCOPED_TRACE(describe(r));
                    const Result result = programRun(r);
                    ASSERT_TRUE(result.structure) << "a row holds an entry beyond its point, spot neighbours and next "
                                                     "emission";
                    ASSERT_TRUE(result.finished);
                    ASSERT_GT(result.n, 0);
                    const Comparison c = compare(r, result);
                    EXPECT_TRUE(c.finite);
                    EXPECT_GT(c.lowest, 0.0);
                    // No contract: nothing about the time step is told.
                    for (const QString &message : result.told)
                        EXPECT_FALSE(message.contains("OTC")) << message.toStdString();
                    EXPECT_LE(c.aboveBound, 1e-9);
                    EXPECT_LE(c.upperRow, 1e-9);
                    EXPECT_LE(c.interior, 1.5 * resolutionError(r) + 1e-9)
                        << "resolution error " << resolutionError(r);
                    worstUpperRow = std::max(worstUpperRow, c.upperRow);
                    ++runs;
                }
    std::cout << runs << " runs; largest relative difference in the upper emission row " << worstUpperRow
              << std::endl;
}

// The interior's error shrinks as the emission grid is refined, halving
// gamma tau dx from 0.25 (25 % above the derivative) over emissions where
// gamma tau e reaches 5, the spot grid fine enough that the prices where the plant runs move by
// little with the derivative the interior rows see.
TEST(HJBSeparableSolution, TheInteriorErrorShrinksAsTheEmissionGridIsRefined)
{
    for (double tau : {10.0, 100.0})
        for (double theta : {0.0, 0.5}) {
            double previous = std::numeric_limits<double>::infinity();
            for (int nx : {21, 41, 81, 161}) {
                const HJBRun r{1e-2, tau, theta, 24.0, nx, 61, 500.0 / tau};
                SCOPED_TRACE(describe(r));
                const Result result = programRun(r);
                ASSERT_TRUE(result.finished && result.structure);
                const Comparison c = compare(r, result);
                std::cout << describe(r) << ": interior " << c.interior << ", upper row " << c.upperRow << std::endl;
                EXPECT_LT(c.interior, 0.75 * previous);
                EXPECT_LE(c.upperRow, 1e-9);
                EXPECT_LE(c.aboveBound, 1e-9);
                previous = c.interior;
            }
        }
}

// A contract of 200 MWh/h sold at 20 against spot prices up to 150, no tax,
// elasticity 0.001, 5 x 5 points, half a day (over a day ln V passes 700 at
// theta 0 in this market): where no plant runs the contract's
// wealth rate makes the value grow by up to 0.001 x 200 x 130 = 26 an hour.
// The step holds that growth, fully implicit and at theta 0.5: every value
// is positive and the run is the separable solution (no tax: V = Phi).
TEST(HJBSeparableSolution, AContractsGrowthIsHeldByTheStep)
{
    for (double theta : {0.0, 0.5}) {
        const HJBRun r{1e-3, 0.0, theta, 12.0, 5, 5, 100.0, 200.0, 20.0, 150.0};
        SCOPED_TRACE(describe(r));
        const double growth = 1e-3 * 200.0 * (150.0 - 20.0);
        MarketSettings m = settingsOf(r);
        Market market(m);
        std::unique_ptr<velorinStructuredGrid> grid = makeGrid(5, 0.0, 100.0, 5, 0.0, 150.0);
        velorinReferencePeriod period;
        setPeriod(period, r.hours);
        auto steps = createProcess<velorinHJBAbstractTimeStepCalculation>("velorinHJB2DTimeStepCalculation");
        ASSERT_TRUE(steps);
        steps->setSpot(&market.spot);
        steps->setPowerArray(&market.powerArray);
        steps->setEmission(&market.emission);
        steps->setWealth(&market.wealth);
        steps->setStructuredGrid(grid.get());
        steps->setReferencePeriod(&period);
        steps->setTimeStepUser(1.0);
        steps->setTheta(theta);
        steps->setElasticityOfTheUtilityFunction(1e-3);
        ASSERT_EQ(steps->update(), 0);
        EXPECT_LE((1.0 - theta) * steps->timeStepRun() * growth, 0.5 + 1e-12);

        const Result result = programRun(r);
        ASSERT_TRUE(result.finished && result.structure);
        const Comparison c = compare(r, result);
        EXPECT_TRUE(c.finite);
        EXPECT_GT(c.lowest, 0.0);
        EXPECT_LE(c.upperRow, 1e-9);
        EXPECT_LE(c.interior, 1e-9);
    }
}

} // namespace

// The time error a contract's growth leaves, against a time-converged solve:
// the contract of 200 MWh/h at 20, no tax (V = Phi), 5 x 5 points over half
// a day (over a day ln V passes 700 at theta 0 in this market). A count
// refused below the run's tells the error the time-step process estimates
// before a run in ln V, which bounds the one the program's
// values have against Phi extrapolated from 2^22 and 2^23 steps of the
// independent scheme; at the number of steps it advises, that scheme, which
// the program's rows match step for step, is within 5 %.
TEST(HJBSeparableSolution, AContractsTimeErrorToldBeforeARunBoundsTheConvergedSolve)
{
    const QRegularExpression estimate("by up to ([0-9.e+-]+) in the logarithm");
    const QRegularExpression advised("(\\d+) time steps would keep it within 5 %");
    for (double theta : {0.0, 0.5}) {
        const HJBRun r{1e-3, 0.0, theta, 12.0, 5, 5, 100.0, 200.0, 20.0, 150.0};
        SCOPED_TRACE(describe(r));
        const Result result = programRun(r);
        ASSERT_TRUE(result.finished && result.structure);
        for (double v : result.v)
            ASSERT_TRUE(std::isfinite(v));
        // The count refused below the run's tells the estimate.
        HJBRun capped = r;
        capped.maximumSteps = result.n - 1;
        QString told;
        for (const QString &message : programRun(capped).told)
            if (message.contains("OTC contract"))
                told = message;
        SCOPED_TRACE(told.toStdString());
        const QRegularExpressionMatch figure = estimate.match(told);
        const QRegularExpressionMatch steps = advised.match(told);
        ASSERT_TRUE(figure.hasMatch() && steps.hasMatch());

        // Phi converged: first order at theta 0, second at 0.5.
        const long long fine = 1LL << 22;
        const std::vector<double> coarser = separableFactor(r, r.hours / fine, fine);
        const std::vector<double> finer = separableFactor(r, r.hours / (2 * fine), 2 * fine);
        const double order = theta == 0.5 ? 2.0 : 1.0;
        std::vector<double> converged(size_t(r.ny));
        for (int j = 0; j < r.ny; ++j) {
            const double a = std::log(coarser[size_t(j)]), b = std::log(finer[size_t(j)]);
            converged[size_t(j)] = b + (b - a) / (std::pow(2.0, order) - 1.0);
        }
        const auto largestError = [&](const std::vector<double> &logPhi) {
            double largest = 0.0;
            for (int j = 0; j < r.ny; ++j)
                largest = std::max(largest, std::fabs(logPhi[size_t(j)] - converged[size_t(j)]));
            return largest;
        };
        std::vector<double> program(size_t(r.ny));
        for (int j = 0; j < r.ny; ++j)
            program[size_t(j)] = std::log(result.v[size_t(r.nx * j)]);
        const double error = largestError(program);
        EXPECT_GT(error, std::log(1.05));
        EXPECT_LE(error, figure.captured(1).toDouble() * (1.0 + 1e-3));

        const long long within = steps.captured(1).toLongLong();
        EXPECT_GT(within, result.n);
        std::vector<double> atAdvice = separableFactor(r, r.hours / within, within);
        for (double &phi : atAdvice)
            phi = std::log(phi);
        EXPECT_LE(largestError(atAdvice), std::log(1.05)) << within << " steps";
        std::cout << describe(r) << ": " << result.n << " steps, error " << error << " told "
                  << figure.captured(1).toStdString() << "; " << within << " steps: " << largestError(atAdvice)
                  << std::endl;
    }
}

// A contract and a tax together: 200 MWh/h sold at 20 and a tax of 10 or
// 30, elasticity 0.001, emissions 0 .. 10 on 21 points (gamma tau dx at most
// 0.015), half a day, fully implicit and at theta 0.5. The plant runs where
// s > c + tau eps whatever the emission, so the run is exp(gamma tau e) Phi:
// the upper row to rounding, the interior within what the emission step's
// overstatement can make.
TEST(HJBSeparableSolution, AContractAndATaxTogetherKeepTheSeparableSolution)
{
    for (double tau : {10.0, 30.0})
        for (double theta : {0.0, 0.5}) {
            const HJBRun r{1e-3, tau, theta, 12.0, 21, 6, 10.0, 200.0, 20.0, 150.0};
            SCOPED_TRACE(describe(r));
            const Result result = programRun(r);
            ASSERT_TRUE(result.finished && result.structure);
            const Comparison c = compare(r, result);
            EXPECT_TRUE(c.finite);
            EXPECT_GT(c.lowest, 0.0);
            EXPECT_LE(c.upperRow, 1e-9);
            EXPECT_LE(c.interior, 1.5 * resolutionError(r) + 1e-9) << "resolution error " << resolutionError(r);
        }
}

// Emission ranges that end at 0 or below, in a market whose plant runs at
// every spot price of the grid 0 .. 10, so that it emits 0.9 an hour all
// along and the terminal exp(gamma tau e+) gives the value in closed form:
// exp(gamma tau (e + 0.9 T)+) Phi0(s), Phi0 the factor without the tax.
// Where e + 0.9 T >= 0 that is exp(gamma tau e) Phi(s), the separable
// solution; where e + 0.9 T <= 0 it is Phi0(s), flat in e, its prices 0.
// The upper row holds the closed form to rounding, and the prices drawn
// between the two upper rows are the model's, tau or 0, within what the
// interior's forward difference makes of them.
TEST(HJBSeparableSolution, ARangeEndingAtOrBelowZeroKeepsTheTerminalsForm)
{
    struct Range
    {
        double eMin, eMax;
        int nx;
        bool taxed; // whether the plant's emissions reach 0 within the run
    };
    const double gamma = 1e-3, hours = 24.0;
    for (const Range &range : {Range{-10.0, 0.0, 21, true}, Range{-1000.0, 0.0, 1001, true},
                               Range{-1000.0, -100.0, 21, false}, Range{-40.0, -30.0, 21, false}})
        for (double tau : {10.0, 30.0})
            for (double theta : {0.0, 0.5}) {
                HJBRun r{gamma, tau, theta, hours, range.nx, 6, range.eMax};
                r.eMin = range.eMin;
                r.sHigh = 10.0;
                r.cost = -tau * emissionRate * std::exp(1.0) - 1.0;
                SCOPED_TRACE(describe(r) + ", e from " + std::to_string(r.eMin));
                const Result result = programRun(r);
                ASSERT_TRUE(result.finished && result.structure);
                HJBRun untaxed = r;
                untaxed.tau = 0.0;
                const std::vector<double> phi = separableFactor(range.taxed ? r : untaxed, result.dt, result.n);
                const double k = gamma * tau, dx = (r.eMax - r.eMin) / (r.nx - 1);
                const double modelPrice = range.taxed ? tau : 0.0;
                for (int j = 0; j < r.ny; ++j) {
                    const double top = result.v[size_t(r.nx * j + r.nx - 1)];
                    const double below = result.v[size_t(r.nx * j + r.nx - 2)];
                    const double exact = (range.taxed ? std::exp(k * r.eMax) : 1.0) * phi[size_t(j)];
                    EXPECT_NEAR(top / exact, 1.0, 1e-9) << "spot row " << j;
                    const double price = std::log(top / below) / (gamma * dx);
                    const double within = range.taxed ? 0.01 * tau + k * dx * tau : 1e-9;
                    EXPECT_NEAR(price, modelPrice, within) << "spot row " << j;
                }
            }
}
