// A guard of the form of the rows the two HJB discrete schemes write: they
// are compared value for value (==) with the same rows retyped the plain
// way, which catches a change of their form, not an error of the formulas
// both share; what the rows should give is checked against the value's
// bound and the separable solution (hjbProcessTest). The plain way: at every point fresh copies of
// the control law, emission and wealth and a fresh duplicate of the spot
// model set to the point's states, the coefficients, the ghost-point rules
// and the upper emission row written out. Portfolios with few plants (whose rows the schemes
// table by grid row and pattern of running plants), with more plants, and
// with a control law reading other plants than the emission and wealth.

#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxPluginManager.h"
#include "velorinData.h"
#include "velorinHJBAbstractDiscreteScheme.h"
#include "velorinSparseMatrix.h"
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridBoundary.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "PowerPlant.h"
#include "Spot.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <map>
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
    void TearDown() override { app.reset(); }

    std::unique_ptr<QCoreApplication> app;
};

const ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

std::vector<PowerPlant> plantsOf(int count, double shift)
{
    std::vector<PowerPlant> plants;
    for (int k = 0; k < count; ++k)
        plants.emplace_back(4.0 + 3.0 * k, 18.0 + 7.0 * k + shift, 0.3 + 0.15 * (k % 4), "plant");
    return plants;
}

// A data set whose control law reads `lawPlants` and whose emission and
// wealth read `ratePlants` (the same plants unless given otherwise).
struct Portfolio
{
    Portfolio(const Spot *spot, int lawPlants, int ratePlants, double shift)
        : law(plantsOf(lawPlants, 0.0)), rates(plantsOf(ratePlants, shift)), lawArray(&law), rateArray(&rates),
          tax(10.0, 25.0), utility(0.02), emission(&rateArray, 1.0), wealth(&rateArray, 3.0, 47.0, 50.0),
          control(&lawArray, &utility, &tax)
    {
        data.setSpot(spot);
        data.setEmission(&emission);
        data.setWealth(&wealth);
        data.setControl(&control);
        data.setUtility(&utility);
        data.setTax(&tax);
        data.setPowerArray(&lawArray);
    }

    std::vector<PowerPlant> law, rates;
    PowerArray lawArray, rateArray;
    Tax tax;
    Utility utility;
    Emission emission;
    Wealth wealth;
    Control control;
    velorinData data;
};

typedef std::map<int, double> Row;

struct Expected
{
    std::vector<Row> rows;
    std::vector<double> rhs;
};

// The rows of the listed points, each model evaluated afresh at each point.
void expectedRows(const velorinData &data, const velorinStructuredGrid &grid, const jnxContainerVector<double> &u,
                  const velorinStructuredGridBoundary &boundary, const jnxContainerVector<QVector<qlonglong> > &points,
                  bool boundaryScheme, Expected &out)
{
    const int nx = int(grid.numberOfPoints(0)), ny = int(grid.numberOfPoints(1));
    const double dx = grid.coordinate(0, 1) - grid.coordinate(0, 0);
    const double dy = grid.coordinate(1, 1) - grid.coordinate(1, 0);
    const double g = data.utility()->getElasticity();
    for (int k = 0; k < points.count(); ++k) {
        const int i = int(points.at(k).at(0)), j = int(points.at(k).at(1));
        const double e = grid.coordinate(0, i), s = grid.coordinate(1, j);
        const std::unique_ptr<Spot> spot(data.spot()->duplicate());
        spot->set_state({s});
        const double m = spot->drift_at_state()[0], D = spot->diffusion()[0][0];
        const int P = nx * j + i;
        const double V = u.at(P);
        const double dVde = boundaryScheme && i == nx - 1 ? boundary.maximum(0) + boundary.maximumRate(0) * V
                                                          : (u.at(P + 1) - V) / dx;
        Control control(*data.control());
        control.setSpotState({s});
        control.setEmissionState({e});
        const std::vector<double> c = control.control_optimalHJB(dVde, V);
        Emission emission(*data.emission());
        emission.setControl(c);
        const double E = emission.totalEmission();
        Wealth wealth(*data.wealth());
        wealth.setSpotState({s});
        wealth.setControl(c);
        const double rho = g * wealth.drift();

        const double cW = 0.0, cE = E / dx, Dc = D / (dy * dy);
        double cS = Dc - m / (2.0 * dy), cN = Dc + m / (2.0 * dy);
        if (m < 0.0 && cN < 0.0) {
            cS = Dc - m / dy;
            cN = Dc;
        } else if (!(m < 0.0) && cS < 0.0) {
            cS = Dc;
            cN = Dc + m / dy;
        }
        Row &row = out.rows[size_t(P)];
        row[P] = -(((cE + cW) + cS) + cN + rho);
        if (!boundaryScheme) {
            row[P - 1] = cW;
            row[P + 1] = cE;
            row[P - nx] = cS;
            row[P + nx] = cN;
            out.rhs[size_t(P)] = 0.0;
            continue;
        }
        // The ghost point beyond a spot end or the lower emission end: mirror
        // -/+ 2 h (value + rate V(P)).
        double G = 0.0;
        if (i == 0) {
            G = G - 2.0 * cW * dx * boundary.minimum(0);
            row[P] = row[P] - 2.0 * cW * dx * boundary.minimumRate(0);
            row[P + 1] = cE + cW;
        } else if (i == nx - 1) {
            // The emission term E dV/de with the boundary's derivative itself,
            // E (value + rate V(P)), not a mirror ghost point: the row the
            // control law's derivative there calls for.
            G = G + E * boundary.maximum(0);
            row[P] = -((cS + cN) + rho) + E * boundary.maximumRate(0);
            row[P - 1] = cW;
        } else {
            row[P - 1] = cW;
            row[P + 1] = cE;
        }
        if (j == 0) {
            G = G - 2.0 * cS * dy * boundary.minimum(1);
            row[P] = row[P] - 2.0 * cS * dy * boundary.minimumRate(1);
            row[P + nx] = cS + cN;
        } else if (j == ny - 1) {
            G = G + 2.0 * cN * dy * boundary.maximum(1);
            row[P] = row[P] + 2.0 * cN * dy * boundary.maximumRate(1);
            row[P - nx] = cS + cN;
        } else {
            row[P - nx] = cS;
            row[P + nx] = cN;
        }
        out.rhs[size_t(P)] = out.rhs[size_t(P)] + G;
    }
}

std::unique_ptr<velorinHJBAbstractDiscreteScheme> scheme(const char *identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    auto *typed = dynamic_cast<velorinHJBAbstractDiscreteScheme *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<velorinHJBAbstractDiscreteScheme>(typed);
}

} // namespace

TEST(HJBSchemeRowsFormGuard, RowsKeepThePointByPointForm)
{
    const int nx = 16, ny = 7;
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    const int sizes[2] = {nx, ny};
    const double lows[2] = {0.0, 4.0}, highs[2] = {35.0, 88.0};
    for (int d = 0; d < 2; ++d) {
        grid.setNumberOfPoints(d, sizes[d]);
        jnxContainerVector<double> x;
        for (int k = 0; k < sizes[d]; ++k)
            x.append(lows[d] + k * (highs[d] - lows[d]) / (sizes[d] - 1));
        grid.setCoordinates(d, x);
    }
    const jnxContainerVector<QVector<qlonglong> > inside = grid.indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
    const jnxContainerVector<QVector<qlonglong> > edges =
        grid.indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1);
    velorinStructuredGridBoundary boundary;
    boundary.setStructuredGrid(&grid);
    boundary.initialize();
    boundary.setMinimum(0, 0.5);
    boundary.setMaximum(0, -0.25);
    boundary.setMinimum(1, 1.25);
    boundary.setMaximum(1, 0.75);
    boundary.setMinimumRate(0, 0.001);
    boundary.setMaximumRate(0, 0.02 * 10.0);
    boundary.setMinimumRate(1, 0.003);
    boundary.setMaximumRate(1, -0.002);
    // A value whose emission derivative changes sign, so that plants switch
    // on and off across the grid.
    jnxContainerVector<double> u;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double e = grid.coordinate(0, i), s = grid.coordinate(1, j);
            u.append(std::exp(0.02 * e) * (1.0 + 0.001 * s) + 0.4 * std::sin(0.35 * e - 0.08 * s));
        }

    Spot ou(Spot::ORNSTEIN_UHLENBECK);
    ou.set_mean(45.0);
    ou.set_mean_reversion(0.6);
    ou.set_volatility(3.0);
    struct Case
    {
        const char *name;
        int lawPlants, ratePlants;
        double shift;
    };
    const Case cases[] = {{"two plants", 2, 2, 0.0},
                          {"a law of three plants, rates of three others", 3, 3, 5.0},
                          {"nine plants", 9, 9, 0.0},
                          {"a law of five plants, rates of three others", 5, 3, 4.0},
                          {"a law of eight plants, rates of eleven others", 8, 11, -3.0},
                          {"no plant", 0, 0, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Portfolio portfolio(&ou, c.lawPlants, c.ratePlants, c.shift);
        velorinSparseMatrix a;
        QVector<qlonglong> counts, columns;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int p = nx * j + i, before = columns.size();
                for (int q : {p - nx, p - 1, p, p + 1, p + nx})
                    if (q >= 0 && q < nx * ny && (q == p || q == p - nx || q == p + nx || q / nx == j))
                        columns << q;
                counts << columns.size() - before;
            }
        a.initialize(nx * ny, columns.size());
        a.setNonZeroCoefficientLineByLine(counts, columns);
        jnxContainerVector<double> rhs(nx * ny, 0.5);
        Expected expected{std::vector<Row>(size_t(nx * ny)), std::vector<double>(size_t(nx * ny), 0.5)};

        auto interior = scheme("velorinHJB2DDiscreteSchemePosCenter");
        auto border = scheme("velorinHJB2DDiscreteSchemePosBoundaryNeumann");
        ASSERT_TRUE(interior && border);
        for (velorinHJBAbstractDiscreteScheme *s : {interior.get(), border.get()}) {
            s->setSystemMatrix(&a);
            s->setContributionRhsVector(&rhs);
            s->setStructuredGrid(&grid);
            s->setData(&portfolio.data);
            s->setU(&u);
            s->setBoundaryConditions(&boundary);
        }
        interior->setIndexesList(&inside);
        border->setIndexesList(&edges);
        ASSERT_EQ(interior->update(), 0);
        ASSERT_EQ(border->update(), 0);
        expectedRows(portfolio.data, grid, u, boundary, inside, false, expected);
        expectedRows(portfolio.data, grid, u, boundary, edges, true, expected);

        int differences = 0;
        for (int row = 0; row < nx * ny; ++row) {
            Row found;
            for (int k = a.lineId(row); k < a.lineId(row + 1); ++k)
                found[a.columnId(k)] = a.coefficient(k);
            const bool same = found == expected.rows[size_t(row)] && rhs.at(row) == expected.rhs[size_t(row)];
            EXPECT_TRUE(same) << "row " << row;
            differences += same ? 0 : 1;
        }
        EXPECT_EQ(differences, 0);
    }
}
