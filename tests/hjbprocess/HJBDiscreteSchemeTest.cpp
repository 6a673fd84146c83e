#include "HJBProcessSupport.h"

#include <velorinHJBAbstractDiscreteScheme.h>
#include <velorinHJBAbstractTimeStepCalculation.h>
#include <velorinReferencePeriod.h>
#include <velorinStructuredGridBoundary.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QString center = QStringLiteral("velorinHJB2DDiscreteSchemePosCenter");
const QString neumann = QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann");

typedef jnxContainerVector<QVector<qlonglong> > IndexList;

IndexList pointList(std::initializer_list<std::pair<int, int> > points)
{
    IndexList list;
    for (const auto &p : points)
        list.append(QVector<qlonglong>{p.first, p.second});
    return list;
}

// Everything a scheme run needs, on a grid of nx x ny points.
struct SchemeSetup
{
    SchemeSetup(const MarketSettings &settings, int nx, double e0, double e1, int ny, double s0, double s1,
                double rhsStart = 0.0)
        : market(settings), grid(makeGrid(nx, e0, e1, ny, s0, s1)), matrix(emptyMatrix(nx * ny)),
          rhs(nx * ny, rhsStart), u(nx * ny, 0.0)
    {
        boundary.setStructuredGrid(grid.get());
        boundary.initialize();
    }

    // U(i, j) = value(e, s).
    void fillU(const std::function<double(double, double)> &value)
    {
        const int nx = int(grid->numberOfPoints(0));
        for (int j = 0; j < grid->numberOfPoints(1); ++j)
            for (int i = 0; i < nx; ++i)
                u[nx * j + i] = value(grid->coordinate(0, i), grid->coordinate(1, j));
    }

    int run(const QString &identifier, const IndexList &points, bool withBoundary = true)
    {
        std::unique_ptr<velorinHJBAbstractDiscreteScheme> scheme =
            createProcess<velorinHJBAbstractDiscreteScheme>(identifier);
        EXPECT_TRUE(scheme);
        if (!scheme)
            return -1;
        scheme->setSystemMatrix(matrix.get());
        scheme->setContributionRhsVector(&rhs);
        scheme->setStructuredGrid(grid.get());
        scheme->setIndexesList(&points);
        scheme->setData(&market.data);
        scheme->setU(&u);
        if (withBoundary)
            scheme->setBoundaryConditions(&boundary);
        const int result = scheme->update();
        EXPECT_EQ(scheme->systemMatrix(), matrix.get());
        EXPECT_EQ(scheme->contributionRhsVector(), &rhs);
        return result;
    }

    Market market;
    std::unique_ptr<velorinStructuredGrid> grid;
    std::unique_ptr<velorinSparseMatrix> matrix;
    jnxContainerVector<double> rhs;
    jnxContainerVector<double> u;
    velorinStructuredGridBoundary boundary;
};

// OU spot with drift -s and diffusion 1 on s = 1 ... 5 (dy = 1), e = 0 ... 4
// (dx = 1); one plant of capacity 2, cost 2.5, emission 1.5; elasticity 0.5.
// With U = exp(0.1 e) the plant runs exactly when s >= 3.
MarketSettings driftMarket()
{
    MarketSettings m;
    m.kappa = 1.0;
    m.mu = 0.0;
    m.sigma = std::sqrt(2.0);
    m.plant = true;
    return m;
}

TEST(HJBCenterScheme, InteriorRowsFollowTheUpwindTable)
{
    SchemeSetup setup(driftMarket(), 5, 0.0, 4.0, 5, 1.0, 5.0, 7.0);
    setup.fillU([](double e, double) { return std::exp(0.1 * e); });
    setup.market.spot.set_state({42.0});

    const IndexList inside = setup.grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
    ASSERT_EQ(inside.count(), 9);
    ASSERT_EQ(setup.run(center, inside), 0);

    // By spot row: south, north, east, diagonal. s = 2: m = -2 (central, cN = 0),
    // plant off; s = 3: m = -3 upwinded, plant on (E = 3, rho = 0.5);
    // s = 4: m = -4 upwinded, rho = 1.5.
    struct Expected
    {
        double south, north, east, diagonal;
    };
    const Expected bySpot[] = {{2.0, 0.0, 0.0, -2.0}, {4.0, 1.0, 3.0, -8.5}, {5.0, 1.0, 3.0, -10.5}};
    const int nx = 5;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < nx; ++i) {
            SCOPED_TRACE(testing::Message() << "point (" << i << ", " << j << ")");
            const int p = nx * j + i;
            const bool interior = i >= 1 && i <= 3 && j >= 1 && j <= 3;
            if (!interior) {
                EXPECT_TRUE(rowEntries(*setup.matrix, p).empty());
                EXPECT_EQ(setup.rhs[p], 7.0);
                continue;
            }
            const Expected &x = bySpot[j - 1];
            const std::map<int, double> expected = {
                {p - nx, x.south}, {p - 1, 0.0}, {p, x.diagonal}, {p + 1, x.east}, {p + nx, x.north}};
            const std::map<int, double> row = rowEntries(*setup.matrix, p);
            ASSERT_EQ(row.size(), expected.size());
            for (const auto &entry : expected)
                EXPECT_NEAR(row.at(entry.first), entry.second, 1e-12) << "column " << entry.first;
            EXPECT_EQ(setup.rhs[p], 0.0);
        }

    // Entries are written diagonal, west, east, south, north.
    const int p = nx * 2 + 2;
    std::vector<int> order;
    for (int k = setup.matrix->lineId(p); k < setup.matrix->lineId(p + 1); ++k)
        order.push_back(setup.matrix->columnId(k));
    EXPECT_EQ(order, (std::vector<int>{p, p - 1, p + 1, p - nx, p + nx}));

    // The data set's spot model is evaluated on a duplicate.
    EXPECT_EQ(setup.market.spot.get_state(), std::vector<double>{42.0});
}

TEST(HJBCenterScheme, RowsWithoutDriftSumToMinusTheDiscountRate)
{
    MarketSettings m;
    m.sigma = 0.8;
    m.plant = true;
    m.cost = 0.0;
    m.otcProduction = 1.0;
    m.otcPrice = 1.5;
    SchemeSetup setup(m, 6, 0.0, 1.0, 6, 1.0, 2.0);
    setup.fillU([](double e, double s) { return std::exp(0.1 * e) * (1.0 + s * s); });
    ASSERT_EQ(setup.run(center, setup.grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1)), 0);

    for (int j = 1; j < 5; ++j)
        for (int i = 1; i < 5; ++i) {
            const double s = setup.grid->coordinate(1, j);
            // The plant always runs: w = 2 s + (1.5 - s), rho = 0.5 w.
            const double rho = 0.5 * (2.0 * s + 1.5 - s);
            double sum = 0.0;
            for (const auto &entry : rowEntries(*setup.matrix, 6 * j + i))
                sum += entry.second;
            EXPECT_NEAR(sum, -rho, 1e-12) << "point (" << i << ", " << j << ")";
        }
}

// The boundary grid: e = 0 ... 3, s = 1 ... 4 (dx = dy = 1), no spot drift,
// diffusion 1, so cS = cN = 1. The plant runs where
// 0.5 (s - 2.5) V > 1.5 dV/de: for s >= 3, at the upper emission end too,
// where dV/de is the boundary's 0.7 + 0.1 V (U jumps by 100 from one spot
// row to the next, so a forward difference across the row end would switch
// it off). The rates r of the derivatives g + r V move 2 c h r onto the
// diagonal (lower ends: minus).
struct BoundaryRow
{
    int i, j;
    std::map<int, double> entries; // by column offset from P
    double g;                      // added to F(P)
};

class HJBBoundaryScheme : public ::testing::Test
{
protected:
    HJBBoundaryScheme() : setup(market(), 4, 0.0, 3.0, 4, 1.0, 4.0, 10.0)
    {
        setup.fillU([](double e, double s) { return std::exp(0.1 * e) + 100.0 * (s - 1.0); });
        setup.boundary.setMinimum(0, 0.3);
        setup.boundary.setMaximum(0, 0.7);
        setup.boundary.setMinimum(1, 0.2);
        setup.boundary.setMaximum(1, 1.0);
        setup.boundary.setMaximumRate(0, 0.1);
        setup.boundary.setMinimumRate(1, 0.05);
        setup.boundary.setMaximumRate(1, 0.25);
    }

    static MarketSettings market()
    {
        MarketSettings m;
        m.sigma = std::sqrt(2.0);
        m.plant = true;
        return m;
    }

    SchemeSetup setup;
};

TEST_F(HJBBoundaryScheme, EdgeAndCornerRowsUseGhostPoints)
{
    const int nx = 4;
    const std::vector<BoundaryRow> rows = {
        // lower corner: east keeps cE (0, plant off), north takes cS + cN,
        // G = -2 cS dy g1min, diagonal - 2 cS dy r1min
        {0, 0, {{0, -2.1}, {1, 0.0}, {nx, 2.0}}, -0.4},
        {1, 0, {{0, -2.1}, {-1, 0.0}, {1, 0.0}, {nx, 2.0}}, -0.4},
        {3, 0, {{0, -2.1}, {-1, 0.0}, {nx, 2.0}}, -0.4},
        // lower emission edge: the ghost west coefficient is cW = 0
        {0, 1, {{0, -2.0}, {1, 0.0}, {-nx, 1.0}, {nx, 1.0}}, 0.0},
        // upper emission edge, plant on (E = 3, rho = 0.5): the emission term
        // is E (g0max + r0max V), no emission neighbour (west an explicit 0),
        // G = E g0max, diagonal -(cS + cN + rho) + E r0max
        {3, 2, {{0, -2.2}, {-1, 0.0}, {-nx, 1.0}, {nx, 1.0}}, 2.1},
        // upper spot edge, g1max = 1: south takes cS + cN, G = 2 cN dy,
        // diagonal + 2 cN dy r1max
        {0, 3, {{0, -6.0}, {1, 3.0}, {-nx, 2.0}}, 2.0},
        {2, 3, {{0, -6.0}, {-1, 0.0}, {1, 3.0}, {-nx, 2.0}}, 2.0},
        // upper corner (rho = 1.5): both rules
        {3, 3, {{0, -2.7}, {-1, 0.0}, {-nx, 2.0}}, 4.1},
    };
    IndexList points;
    for (const BoundaryRow &r : rows)
        points.append(QVector<qlonglong>{r.i, r.j});

    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_EQ(setup.run(neumann, points), 0);
        for (const BoundaryRow &r : rows) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", point (" << r.i << ", " << r.j << ")");
            const int p = nx * r.j + r.i;
            const std::map<int, double> row = rowEntries(*setup.matrix, p);
            ASSERT_EQ(row.size(), r.entries.size());
            for (const auto &entry : r.entries)
                EXPECT_NEAR(row.at(p + entry.first), entry.second, 1e-12) << "offset " << entry.first;
            // F accumulates: a second run without reset adds G again.
            EXPECT_NEAR(setup.rhs[p], 10.0 + pass * r.g, 1e-12);
        }
    }
}

TEST_F(HJBBoundaryScheme, InteriorPointGetsTheCentredRow)
{
    const IndexList points = pointList({{1, 1}, {2, 2}});
    ASSERT_EQ(setup.run(neumann, points), 0);
    const jnxContainerVector<double> rhsAfterBoundary = setup.rhs;
    const std::map<int, double> row11 = rowEntries(*setup.matrix, 5), row22 = rowEntries(*setup.matrix, 10);

    setup.matrix = emptyMatrix(16);
    ASSERT_EQ(setup.run(center, points), 0);
    EXPECT_EQ(rowEntries(*setup.matrix, 5), row11);
    EXPECT_EQ(rowEntries(*setup.matrix, 10), row22);
    EXPECT_EQ(rhsAfterBoundary[5], 10.0);
    EXPECT_EQ(setup.rhs[5], 0.0);
}

TEST(HJBSchemes, FullAssemblyGivesAnMMatrixWhereUpwindingPromisesIt)
{
    // Strong mean reversion with little diffusion: most rows are upwinded.
    MarketSettings m;
    m.kappa = 2.0;
    m.mu = 4.5;
    m.sigma = 0.5;
    m.plant = true;
    m.cost = 3.0;
    const int nx = 7, ny = 9;
    SchemeSetup setup(m, nx, 0.0, 3.0, ny, 0.5, 8.5);
    setup.matrix = fivePointMatrix(nx, ny);
    setup.fillU([](double e, double) { return std::exp(0.1 * e); });
    setup.boundary.setMaximum(0, 0.5);
    ASSERT_EQ(setup.run(center, setup.grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1)), 0);
    ASSERT_EQ(setup.run(neumann, setup.grid->indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1)), 0);

    int upwinded = 0;
    const double dc = 0.125;
    for (int j = 0; j < ny; ++j)
        if (std::fabs(2.0 * (4.5 - setup.grid->coordinate(1, j))) / 2.0 > dc)
            ++upwinded;
    EXPECT_GT(upwinded, ny / 2);

    // M = I - c A with c > 0: positive diagonal, non-positive off-diagonals,
    // strictly diagonally dominant rows (rho >= 0 here), hence an M-matrix.
    const double c = 0.3;
    for (int p = 0; p < nx * ny; ++p) {
        SCOPED_TRACE(testing::Message() << "row " << p);
        double diagonal = 0.0, offDiagonal = 0.0;
        for (const auto &entry : rowEntries(*setup.matrix, p)) {
            if (entry.first == p) {
                diagonal = 1.0 - c * entry.second;
            } else {
                EXPECT_GE(entry.second, 0.0);
                offDiagonal += c * entry.second;
            }
        }
        EXPECT_GT(diagonal, 0.0);
        EXPECT_GE(diagonal - offDiagonal, 1.0 - 1e-12);
    }
}

// The upper emission row's emission term, E gamma tau V with the derivative
// gamma tau V the boundary gives, adds E gamma tau > 0 to the diagonal, a
// term the time-step bound leaves out. It only moves the diagonal away from
// 0: at the step the bound allows with CFL 1, the explicit step I + theta dt A
// has no negative entry (a monotone step, stable in the maximum norm) with
// that term as without it. At twice the bound some diagonal is negative: the
// check is not vacuous. Under the control the law takes, no row sums to more
// than 0 (no contract here): I - k A is an M-matrix for every k.
TEST(HJBSchemes, ExplicitStepAtTheBoundIsMonotoneWithTheRobinRow)
{
    for (const double taxRate : {0.2, 5.0}) {
        for (const double theta : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << "tax " << taxRate << ", theta " << theta);
            MarketSettings m;
            m.kappa = 1.0;
            m.mu = 0.5;
            m.sigma = 0.8;
            m.plant = true;
            m.taxRate = taxRate;
            const int nx = 9, ny = 11;
            const double k = m.elasticity * m.taxRate;
            // A with and without the Robin rate.
            std::vector<std::unique_ptr<velorinSparseMatrix>> matrices;
            for (const double rate : {k, 0.0}) {
                SchemeSetup setup(m, nx, 0.0, 4.0, ny, 0.5, 5.5);
                setup.matrix = fivePointMatrix(nx, ny);
                setup.fillU([k](double e, double) { return std::exp(k * e); });
                setup.boundary.setMaximumRate(0, rate);
                ASSERT_EQ(setup.run(center, setup.grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1)), 0);
                ASSERT_EQ(setup.run(neumann, setup.grid->indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1)),
                          0);
                matrices.push_back(std::move(setup.matrix));
            }

            // The step of a period far longer than the bound.
            Market market(m);
            std::unique_ptr<velorinStructuredGrid> grid = makeGrid(nx, 0.0, 4.0, ny, 0.5, 5.5);
            velorinReferencePeriod period;
            period.setStartDate("Sat Jan 1 2000");
            period.setEndDate("Sun Jan 2 2000");
            std::unique_ptr<velorinHJBAbstractTimeStepCalculation> steps =
                createProcess<velorinHJBAbstractTimeStepCalculation>("velorinHJB2DTimeStepCalculation");
            ASSERT_TRUE(steps);
            steps->setSpot(&market.spot);
            steps->setPowerArray(&market.powerArray);
            steps->setEmission(&market.emission);
            steps->setWealth(&market.wealth);
            steps->setStructuredGrid(grid.get());
            steps->setReferencePeriod(&period);
            steps->setTimeStepUser(24.0);
            steps->setTheta(theta);
            steps->setCFL(1.0);
            steps->setElasticityOfTheUtilityFunction(m.elasticity);
            ASSERT_EQ(steps->update(), 0);
            const double dt = steps->timeStepRun();
            ASSERT_LT(dt, 1.0);

            int robinRows = 0;
            double lowestAtTwice = 1.0;
            for (int p = 0; p < nx * ny; ++p) {
                SCOPED_TRACE(testing::Message() << "row " << p);
                const std::map<int, double> with = rowEntries(*matrices[0], p);
                const std::map<int, double> without = rowEntries(*matrices[1], p);
                const double robin = with.at(p) - without.at(p);
                if (p % nx == nx - 1) {
                    EXPECT_GE(robin, 0.0);
                    robinRows += robin > 0.0 ? 1 : 0;
                } else {
                    EXPECT_EQ(robin, 0.0);
                }
                for (const std::map<int, double> &row : {with, without}) {
                    for (const auto &entry : row) {
                        if (entry.first == p)
                            EXPECT_GE(1.0 + theta * dt * entry.second, -1e-12);
                        else
                            EXPECT_GE(entry.second, 0.0) << "column " << entry.first;
                    }
                }
                lowestAtTwice = std::min(lowestAtTwice, 1.0 + theta * 2.0 * dt * with.at(p));
                double sum = 0.0, largest = 0.0;
                for (const auto &entry : with) {
                    sum += entry.second;
                    largest = std::max(largest, std::fabs(entry.second));
                }
                EXPECT_LE(sum, 1e-12 * largest);
            }
            EXPECT_GT(robinRows, 0) << "the plant runs at the upper emission end somewhere";
            EXPECT_LT(lowestAtTwice, 0.0);
        }
    }
}

struct InvalidCase
{
    const char *name;
    const char *identifier;
    std::function<void(SchemeSetup &, IndexList &, bool &)> spoil;
};

TEST(HJBSchemes, InvalidInputsAreReportedAndChangeNothing)
{
    const std::vector<InvalidCase> cases = {
        {"interior scheme given a boundary point", "velorinHJB2DDiscreteSchemePosCenter",
         [](SchemeSetup &, IndexList &points, bool &) { points.append(QVector<qlonglong>{0, 1}); }},
        {"point outside the grid", "velorinHJB2DDiscreteSchemePosBoundaryNeumann",
         [](SchemeSetup &, IndexList &points, bool &) { points.append(QVector<qlonglong>{4, 0}); }},
        {"value function too short", "velorinHJB2DDiscreteSchemePosCenter",
         [](SchemeSetup &s, IndexList &, bool &) { s.u.resize(15); }},
        {"right-hand side too short", "velorinHJB2DDiscreteSchemePosBoundaryNeumann",
         [](SchemeSetup &s, IndexList &, bool &) { s.rhs.resize(3); }},
        {"no boundary conditions", "velorinHJB2DDiscreteSchemePosBoundaryNeumann",
         [](SchemeSetup &, IndexList &, bool &withBoundary) { withBoundary = false; }},
        {"data set without tax", "velorinHJB2DDiscreteSchemePosCenter",
         [](SchemeSetup &s, IndexList &, bool &) { s.market.data.setTax(nullptr); }},
        {"grid of one spot price", "velorinHJB2DDiscreteSchemePosBoundaryNeumann",
         [](SchemeSetup &s, IndexList &, bool &) { s.grid->setNumberOfPoints(1, 1); }},
    };
    for (const InvalidCase &c : cases) {
        SCOPED_TRACE(c.name);
        SchemeSetup setup(driftMarket(), 4, 0.0, 3.0, 4, 1.0, 4.0, 5.0);
        IndexList points = pointList({{1, 1}});
        bool withBoundary = true;
        c.spoil(setup, points, withBoundary);

        MessageCapture capture;
        EXPECT_EQ(setup.run(c.identifier, points, withBoundary), 1);
        ASSERT_EQ(capture.messages().size(), 1);
        EXPECT_TRUE(capture.messages().first().startsWith(QString(c.identifier) + ":"));
        EXPECT_TRUE(capture.messages().first().endsWith("nothing is done."));
        for (int p = 0; p < 16; ++p)
            EXPECT_TRUE(rowEntries(*setup.matrix, p).empty());
        for (qlonglong k = 0; k < setup.rhs.count(); ++k)
            EXPECT_EQ(setup.rhs[k], 5.0);
    }
}

} // namespace
