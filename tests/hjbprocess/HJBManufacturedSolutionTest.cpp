#include "HJBProcessSupport.h"

#include <velorinHJBAbstractDiscreteScheme.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

// V(e, s) = exp(0.3 e) (1 + 0.5 sin 2s) on [0, 1] x [1, 2] under an OU spot
// (drift 1.5 (1.2 - s), diffusion 0.32). The interior operator applied to V
// is compared with the analytic generator
//   L V = E V_e + m(s) V_s + D V_ss - rho(s) V
// on grids refined by halving the steps.
double exactV(double e, double s)
{
    return std::exp(0.3 * e) * (1.0 + 0.5 * std::sin(2.0 * s));
}

struct ManufacturedCase
{
    const char *name;
    bool plant;             // one plant of capacity 2, cost 0, emission 1: always running
    double expectedOrder;   // first order from the forward emission difference, else second
};

double analyticOperator(const ManufacturedCase &c, double e, double s)
{
    const double v = exactV(e, s);
    const double ve = 0.3 * v;
    const double vs = std::exp(0.3 * e) * std::cos(2.0 * s);
    const double vss = -2.0 * std::exp(0.3 * e) * std::sin(2.0 * s);
    const double m = 1.5 * (1.2 - s);
    const double d = 0.32;
    // gamma = 0.5; wealth rate 2 s with the plant, the OTC contract 1.5 - s without.
    const double emissionRate = c.plant ? 2.0 : 0.0;
    const double rho = c.plant ? 0.5 * 2.0 * s : 0.5 * (1.5 - s);
    return emissionRate * ve + m * vs + d * vss - rho * v;
}

// Largest deviation over the interior points of an n x n grid.
double interiorError(const ManufacturedCase &c, int n)
{
    MarketSettings settings;
    settings.kappa = 1.5;
    settings.mu = 1.2;
    settings.sigma = 0.8;
    settings.plant = c.plant;
    settings.cost = 0.0;
    settings.emissionFactor = 1.0;
    if (!c.plant) {
        settings.otcProduction = 1.0;
        settings.otcPrice = 1.5;
    }
    Market market(settings);
    std::unique_ptr<velorinStructuredGrid> grid = makeGrid(n, 0.0, 1.0, n, 1.0, 2.0);
    std::unique_ptr<velorinSparseMatrix> a = fivePointMatrix(n, n);
    jnxContainerVector<double> u(n * n, 0.0), rhs(n * n, 1.0), au;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            u[n * j + i] = exactV(grid->coordinate(0, i), grid->coordinate(1, j));
    const jnxContainerVector<QVector<qlonglong> > inside =
        grid->indexes(velorinStructuredGrid::InsideIndexes, -1, -1);

    std::unique_ptr<velorinHJBAbstractDiscreteScheme> scheme =
        createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosCenter");
    EXPECT_TRUE(scheme);
    if (!scheme)
        return NAN;
    scheme->setSystemMatrix(a.get());
    scheme->setContributionRhsVector(&rhs);
    scheme->setStructuredGrid(grid.get());
    scheme->setIndexesList(&inside);
    scheme->setData(&market.data);
    scheme->setU(&u);
    EXPECT_EQ(scheme->update(), 0);
    a->productVector(u, au);

    double error = 0.0;
    for (qlonglong k = 0; k < inside.count(); ++k) {
        const int i = int(inside.at(k).at(0)), j = int(inside.at(k).at(1));
        const int p = n * j + i;
        const double discrete = au[p] + rhs[p];
        error = std::max(error, std::fabs(discrete - analyticOperator(c, grid->coordinate(0, i), grid->coordinate(1, j))));
    }
    return error;
}

void PrintTo(const ManufacturedCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManufacturedSolution : public ::testing::TestWithParam<ManufacturedCase>
{
};

TEST_P(ManufacturedSolution, InteriorOperatorConvergesWithTheExpectedOrder)
{
    const ManufacturedCase &c = GetParam();
    const int sizes[] = {11, 21, 41, 81};
    double errors[4];
    for (int k = 0; k < 4; ++k)
        errors[k] = interiorError(c, sizes[k]);

    std::ostringstream report;
    report << c.name << ": max interior error";
    for (int k = 0; k < 4; ++k)
        report << " n=" << sizes[k] << ":" << errors[k];
    report << "; observed order";
    double order = 0.0;
    for (int k = 1; k < 4; ++k) {
        order = std::log2(errors[k - 1] / errors[k]);
        report << " " << order;
    }
    std::cout << report.str() << std::endl;
    RecordProperty("observed_order", std::to_string(order));

    EXPECT_NEAR(order, c.expectedOrder, 0.15);
    EXPECT_LT(errors[3], errors[0]);
}

INSTANTIATE_TEST_SUITE_P(HJBCenterScheme, ManufacturedSolution,
                         ::testing::Values(ManufacturedCase{"with_emission", true, 1.0},
                                           ManufacturedCase{"spot_only", false, 2.0}),
                         [](const ::testing::TestParamInfo<ManufacturedCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
