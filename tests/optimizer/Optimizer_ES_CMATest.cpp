/*
 * Checks a covariance matrix adaptation strategy: its default parameters, sampling, recombination,
 * eigen-decomposition, stopping and output. The dimension comes from setStartPoint, which
 * therefore has to precede any look at the derived parameters. Each tell updates the mean and the
 * covariance C, and the tests compare the factors B, D and invsqrtC against C itself. Runs on
 * whole objectives then show that the parts work together.
 */
#include "OptimizerTestFunctions.h"
#include "Optimizer_ES_CMA.h"
#include "Optimizer_ES_CMAPrivate.h"
#include "TraceDirectory.h"
#include "normalrand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

typedef std::vector<std::vector<double> > Matrix;

// Opens the private state to the tests; the constructor arguments are passed on unchanged.
class CMAProbe : public Optimizer_ES_CMA
{
public:
    using Optimizer_ES_CMA::Optimizer_ES_CMA;
    Optimizer_ES_CMAPrivate* state() { return d_func(); }
};

// Row k of the result belongs to row k of the population, so this has to run before tell sorts
// both.
Matrix fitnessOf(const Matrix& population, const OptimizerTestFunctions::Objective& f)
{
    Matrix fitness;
    for (const std::vector<double>& x : population)
        fitness.push_back({f(x)});
    return fitness;
}

// Reference values computed independently from the default strategy formulas.
struct StrategyCase {
    int n, lambda, mu;
    std::vector<double> weights;
    double mueff, cc, cs, c1, cmu, damps, chiN, hsigBound, eigenGap;
};

TEST(Optimizer_ES_CMA, StrategyParameters)
{
    // The sizes fit the usual default lambda = 4 + floor(3 ln n): for n = 4, 3 ln 4 is 4.16, which
    // gives 8. mu is half of that rounded down, so lambda 7 gives 3.
    const StrategyCase cases[] = {
        {1, 4, 2, {0.8041628599327295, 0.19583714006727054}, 1.459789888852586, 0.6894039888609658,
         0.46379186818956736, 0.2963055195692892, 0.027690800889192044, 1.4637918681895674,
         0.7976190476190477, 1.9142857142857144, 1.234581921899506},
        {3, 7, 3, {0.6370425712412168, 0.28457025743803294, 0.07838717132075033}, 2.0286114646100617,
         0.5598629786005055, 0.40171179019414777, 0.09747248265066792, 0.038593139193450914,
         1.4017117901941478, 1.5968775302586076, 3.0340673074913544, 1.7148588318704598},
        {4, 8, 4, {0.5299301844787792, 0.2857142857142857, 0.14285714285714282, 0.041498386949792215},
         2.6001788261131793, 0.5, 0.39656102677983807, 0.06516742738228268, 0.05102399983259446,
         1.396561026779838, 1.880952380952381, 3.3857142857142852, 1.721297386511421},
    };
    for (const StrategyCase& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        CMAProbe cma(1.0, 0.0, 100);
        cma.init();
        cma.setStartPoint(std::vector<double>(c.n, 0.25));
        const Optimizer_ES_CMAPrivate& s = *cma.state();
        EXPECT_EQ(s.lambda, c.lambda);
        EXPECT_EQ(s.mu, c.mu);
        ASSERT_EQ(s.weights.size(), c.weights.size());
        double sumSquares = 0.0;
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            // The weights fit ln(mu + 0.5) - ln(i) divided by their sum. For mu = 2 the terms are
            // 0.916 and 0.223 with sum 1.139, giving 0.804 and 0.196.
            EXPECT_NEAR(s.weights[i], c.weights[i], 1e-14);
            sumSquares += s.weights[i] * s.weights[i];
        }
        // Checks mueff against the weights actually held, apart from the tabulated value: 1 /
        // (0.647 + 0.038) = 1.46 for n = 1.
        EXPECT_NEAR(s.mueff, 1.0 / sumSquares, 1e-13);
        EXPECT_NEAR(s.mueff, c.mueff, 1e-13);
        EXPECT_NEAR(s.cc, c.cc, 1e-14);
        EXPECT_NEAR(s.cs, c.cs, 1e-14);
        EXPECT_NEAR(s.c1, c.c1, 1e-14);
        EXPECT_NEAR(s.cmu, c.cmu, 1e-14);
        EXPECT_NEAR(s.damps, c.damps, 1e-14);
        EXPECT_NEAR(s.chiN, c.chiN, 1e-14);
        EXPECT_NEAR(s.hsigBound, c.hsigBound, 1e-13);
        EXPECT_NEAR(s.eigenGap, c.eigenGap, 1e-13);
        // The gap counts evaluations and fits lambda / (c1 + cmu) / n / 10, for n = 4 about 8 /
        // 0.1162 / 40 = 1.72. Below lambda, one generation is enough to make a new decomposition
        // due.
        EXPECT_LT(s.eigenGap, s.lambda);
        EXPECT_NEAR(s.csDecay, (1.0 - c.cs) * (1.0 - c.cs), 1e-14);
        // The start state is the identity, assigned and not computed, so exact comparison holds.
        EXPECT_EQ(s.D, std::vector<double>(c.n, 1.0));
        EXPECT_EQ(s.B, cma.initialize_Id_matrix());
        EXPECT_EQ(s.ps, std::vector<double>(c.n, 0.0));
    }
    CMAProbe cma(1.0, 0.0, 100);
    cma.init();
    cma.setStartPoint(std::vector<double>(4, 0.0));
    // For n = 4 the usual formula (4 + mueff / n) / (n + 4 + 2 mueff / n) has a numerator of
    // exactly half its denominator, whatever mueff is, so 0.5 is compared exactly.
    EXPECT_EQ(cma.state()->cc, 0.5);
}

TEST(Optimizer_ES_CMA, FirstPopulationUsesHalfTheStep)
{
    CMAProbe cma(10.0, 0.0, 100);
    cma.init();
    // init halves the constructor's step, unlike the plain strategy, which takes a third.
    EXPECT_EQ(cma.state()->sigma, 5.0);
    const std::vector<double> x0{1.0, 2.0, 3.0};
    cma.setStartPoint(x0);
    std::srand(5);
    const Matrix population = cma.ask();
    ASSERT_EQ(population.size(), 7u);
    EXPECT_EQ(cma.getEvalNumber(), 7);

    std::srand(5);
    // B and D are still the identity, so each coordinate is the start value plus sigma times one
    // draw. The draws run row by row, 21 in all.
    for (const std::vector<double>& row : population)
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(row[i], x0[i] + 5.0 * normalrand());
}

TEST(Optimizer_ES_CMA, TellSortsAndRecombinesWithTheWeights)
{
    CMAProbe cma(1.0, 0.0, 100);
    cma.init();
    cma.setStartPoint({0.0});
    cma.ask();
    Matrix population{{10.0}, {20.0}, {30.0}, {40.0}};
    Matrix fitness{{3.0}, {1.0}, {2.0}, {1.0}};
    cma.tell(population, fitness);

    EXPECT_EQ(population, Matrix({{20.0}, {40.0}, {30.0}, {10.0}}));
    EXPECT_EQ(fitness, Matrix({{1.0}, {1.0}, {2.0}, {3.0}}));
    // This is about 16.08 + 7.83 = 23.92. The points 20 and 40 tie, and swapping them would give
    // about 36.08, so the order of ties matters to the mean.
    EXPECT_NEAR(cma.state()->xmean[0], 0.8041628599327295 * 20.0 + 0.19583714006727054 * 40.0, 1e-12);
    EXPECT_EQ(cma.getBestVect(), std::vector<double>({20.0}));
}

TEST(Optimizer_ES_CMA, DecompositionMatchesTheCovariance)
{
    CMAProbe cma(1.0, 0.0, 1000);
    cma.init();
    cma.setStartPoint({1.0, -1.0, 2.0, 0.5});
    const OptimizerTestFunctions::Objective f = OptimizerTestFunctions::rotatedEllipsoid(4, 3);
    std::srand(9);
    // Forty generations on a badly scaled objective move C away from the identity, where the
    // checks below would hold trivially.
    for (int t = 0; t < 40; ++t) {
        Matrix population = cma.ask();
        Matrix fitness = fitnessOf(population, f);
        cma.tell(population, fitness);
    }
    // eigenGap < lambda for n = 4: the decomposition is that of the current C.
    const Optimizer_ES_CMAPrivate& s = *cma.state();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            EXPECT_LE(s.D[i - 1], s.D[i]);
        }
        for (int j = 0; j < 4; ++j) {
            double bdbt = 0.0;
            double btb = 0.0;
            double whitened = 0.0;   // (invsqrtC C invsqrtC)[i][j]
            for (int k = 0; k < 4; ++k) {
                // D holds square roots of the eigenvalues, so it enters squared to rebuild C.
                bdbt += s.B[i][k] * s.D[k] * s.D[k] * s.B[j][k];
                btb += s.B[k][i] * s.B[k][j];
                for (int l = 0; l < 4; ++l)
                    whitened += s.invsqrtC[i][k] * s.C[k][l] * s.invsqrtC[l][j];
            }
            // D ascends, so this is the largest eigenvalue of C, and the rounding error in the
            // rebuilt entries grows with it.
            const double scale = s.D[3] * s.D[3];
            EXPECT_NEAR(bdbt, s.C[i][j], 1e-12 * scale);
            EXPECT_NEAR(btb, i == j ? 1.0 : 0.0, 1e-12);
            // The bound is looser here because the inverse root magnifies rounding errors along
            // the short axes.
            EXPECT_NEAR(whitened, i == j ? 1.0 : 0.0, 1e-9);
        }
    }
}

TEST(Optimizer_ES_CMA, ConditionStopBeforeTheLimit)
{
    CMAProbe cma(1.0, 0.0, 100000);
    cma.init();
    cma.setStartPoint({1.0, 1.0});
    EXPECT_EQ(cma.state()->D[1] / cma.state()->D[0], 1.0);
    const OptimizerTestFunctions::Objective f = [](const std::vector<double>& x) {
        // The factor 1e16 calls for axis lengths 1e8 apart, since lengths go with its square root.
        // That passes the ratio of 1e7 expected in D, a condition number of 1e14 in C.
        return x[0] * x[0] + 1e16 * x[1] * x[1];
    };
    std::srand(2);
    int tells = 0;
    while (cma.getOptContinue() && tells < 100000) {
        Matrix population = cma.ask();
        Matrix fitness = fitnessOf(population, f);
        cma.tell(population, fitness);
        ++tells;
    }
    // The cap equals the iteration limit, so a smaller count means that another rule ended the
    // run.
    EXPECT_LT(tells, 100000);
    EXPECT_GT(cma.state()->D[1] / cma.state()->D[0], 1e7);
}

TEST(Optimizer_ES_CMA, FailedDecompositionStopsCleanly)
{
    CMAProbe cma(1.0, 0.0, 100);
    cma.init();
    cma.setStartPoint({1.0, 1.0, 1.0});
    Matrix population = cma.ask();
    // A NaN in one coordinate of all rows reaches the mean and the covariance whichever rows are
    // selected.
    for (std::vector<double>& row : population)
        row[0] = std::numeric_limits<double>::quiet_NaN();
    Matrix fitness(population.size(), std::vector<double>{1.0});
    testing::internal::CaptureStderr();
    cma.tell(population, fitness);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "eigen-decomposition of the covariance matrix failed, optimisation stopped\n");
    EXPECT_FALSE(cma.getOptContinue());
    // The factors still hold the start values, so a failed decomposition leaves no NaN in them.
    EXPECT_EQ(cma.state()->D, std::vector<double>(3, 1.0));
    EXPECT_EQ(cma.state()->invsqrtC, cma.initialize_Id_matrix());
}

TEST(Optimizer_ES_CMA, MinimisesSphereEllipsoidAndRosenbrock)
{
    // Rosenbrock starts at 0 because its minimum lies at all ones, where the other two start; at
    // the origin in ten dimensions it is 9.
    const struct {
        const char* name;
        OptimizerTestFunctions::Objective f;
        double start;
    } cases[] = {
        {"sphere", OptimizerTestFunctions::sphere, 1.0},
        {"rotated ellipsoid", OptimizerTestFunctions::rotatedEllipsoid(10, 7), 1.0},
        {"Rosenbrock", OptimizerTestFunctions::rosenbrock, 0.0},
    };
    for (const auto& c : cases) {
        // Reseeding per case keeps each result independent of the cases before it.
        std::srand(1);
        Optimizer_ES_CMA cma(1.0, 0.0, 100000);
        const OptimizerTestFunctions::Result result =
            OptimizerTestFunctions::minimise(cma, c.f, std::vector<double>(10, c.start), 1e-8, 50000);
        EXPECT_TRUE(result.reached) << c.name << ": best f " << result.bestF;
        EXPECT_LE(result.bestF, 1e-8) << c.name;
    }
}

class Optimizer_ES_CMATrace : public TraceDirectory
{
};

TEST_F(Optimizer_ES_CMATrace, RowsOfBothFiles)
{
    Optimizer_ES_CMA cma(1.0, 0.0, 100);
    cma.init();
    cma.setOutputFiles(true);
    cma.setStartPoint({0.5});
    cma.updateBestFit({50.0});
    cma.ask();
    // One dimension gives lambda 4, so tell needs four rows.
    Matrix population{{1.0}, {2.0}, {3.0}, {4.0}};
    Matrix fitness{{7.0}, {6.0}, {8.0}, {9.0}};
    cma.tell(population, fitness);

    // There is no step column here, in contrast to the plain strategy's file; the second column
    // again counts evaluations.
    EXPECT_EQ(readFile("optimisation.dat"),
              "0\t0\t5.00000000000000e-01\t5.00000000000000e+01\n"
              "1\t4\t2.00000000000000e+00\t6.00000000000000e+00\n");
    EXPECT_EQ(readFile("database.dat"),
              "0\t0\t5.00000000000000e-01\t5.00000000000000e+01\n"
              "0\t0\t1.00000000000000e+00\t7.00000000000000e+00\n"
              "0\t1\t2.00000000000000e+00\t6.00000000000000e+00\n"
              "0\t2\t3.00000000000000e+00\t8.00000000000000e+00\n"
              "0\t3\t4.00000000000000e+00\t9.00000000000000e+00\n");
}

TEST(Optimizer_ES_CMA, DecompositionCheckOutput)
{
    Optimizer_ES_CMA cma(1.0, 0.0, 100);
    cma.init();
    cma.setStartPoint({0.0});
    testing::internal::CaptureStdout();
    cma.display_test_DSYEV({{2.0}});
    // The 2 is the argument, while the ones come from the start state in one dimension.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " C : \n  row  = 0 : ( 1 )\n"
              "Eigenvalue :   ( 1 )\n"
              "Eigenvector : \n  row  = 0 : ( 1 )\n"
              " Id : \n  row  = 0 : ( 2 )\n"
              " BDBt : \n");
}

} // namespace
