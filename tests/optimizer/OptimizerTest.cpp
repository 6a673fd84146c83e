/*
 * Exercises the optimizers through their cycle: init, setStartPoint, ask for a population, then
 * tell with its fitness, until getOptContinue turns false. The base class keeps the bookkeeping,
 * which a probe subclass reads, and searches nothing by itself, while the factory builds the two
 * searching kinds. Other tests cover the small matrix helpers, the printed formats and the normal
 * generator, which draws from the global std::rand sequence.
 */
#include "Optimizer.h"
#include "OptimizerFactory.h"
#include "OptimizerPrivate.h"
#include "Optimizer_ES.h"
#include "Optimizer_ES_CMA.h"
#include "normalrand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

typedef std::vector<std::vector<double> > Matrix;

class OptimizerProbe : public Optimizer
{
public:
    using Optimizer::Optimizer;
    // Reads the internal state from within the class hierarchy, as a const pointer so that tests
    // can look but not change it.
    const OptimizerPrivate* state() const { return d_func(); }
};

TEST(Optimizer, InitAndBestFitBookkeeping)
{
    OptimizerProbe optimizer(2, 1e-3, 10);
    EXPECT_EQ(optimizer.state()->bestFit, std::vector<double>({1e15, 1e15}));
    EXPECT_TRUE(optimizer.getOptContinue());
    EXPECT_FALSE(optimizer.state()->outputFiles);

    optimizer.updateBestFit({2e15, 5.0, -100.0});   // values past nbObj are not read
    // Objectives are minimised one by one: 2e15 does not beat the initial 1e15, 5 does.
    EXPECT_EQ(optimizer.state()->bestFit, std::vector<double>({1e15, 5.0}));
    optimizer.updateBestFit({3.0, 7.0});
    // 3 replaces 1e15 while 7 leaves the earlier 5, so the vector can mix values from different
    // calls.
    EXPECT_EQ(optimizer.state()->bestFit, std::vector<double>({3.0, 5.0}));

    optimizer.setStartPoint({1.0, 2.0, 3.0});
    optimizer.setOutputFiles(true);
    // A later init resets n, the output flag and the best fits but leaves the start vector and the
    // iteration limit.
    optimizer.init();
    EXPECT_EQ(optimizer.state()->n, 0);
    EXPECT_FALSE(optimizer.state()->outputFiles);
    EXPECT_EQ(optimizer.state()->bestFit, std::vector<double>({1e15, 1e15}));
    EXPECT_EQ(optimizer.getBestVect(), std::vector<double>({1.0, 2.0, 3.0}));
    EXPECT_EQ(optimizer.state()->maxIter, 10);
}

TEST(Optimizer, DefaultValueSearchesNothing)
{
    Optimizer optimizer;
    EXPECT_TRUE(optimizer.ask().empty());
    Matrix population{{1.0}};
    Matrix fitness{{2.0}};
    optimizer.tell(population, fitness);
    optimizer.updateBestFit({1.0});
    EXPECT_TRUE(optimizer.getBestVect().empty());
    EXPECT_EQ(population, Matrix({{1.0}}));
}

TEST(Optimizer, CopyKeepsTheBasePartOnly)
{
    std::unique_ptr<Optimizer> source(OptimizerFactory::optimizerCreate(Optimizer::ES, 1e-6, 50, 1.0, 6));
    source->init();
    source->setStartPoint({4.0, 5.0});
    source->ask();

    // Copying through the base type drops the search itself: the start point and the 6 evaluations
    // counted by ask carry over, but the copy asks for nothing.
    Optimizer copy(*source);
    Optimizer assigned;
    assigned = *source;
    for (const Optimizer* plain : {&copy, &assigned}) {
        EXPECT_EQ(plain->getBestVect(), std::vector<double>({4.0, 5.0}));
        EXPECT_EQ(plain->getEvalNumber(), 6);
    }
    EXPECT_TRUE(copy.ask().empty());

    source->setStartPoint({9.0});
    EXPECT_EQ(copy.getBestVect(), std::vector<double>({4.0, 5.0}));
}

TEST(Optimizer, MatrixFunctionsUseTheFirstNElements)
{
    Optimizer optimizer(1, 0.0, 1);
    // The start point's length, 2, sets how many elements the functions read, so the 99 and the
    // 100s below are left out; the scalar product is 1 * 3 + 2 * 4 = 11.
    optimizer.setStartPoint({0.0, 0.0});
    const Matrix A{{1.0, 2.0}, {3.0, 4.0}};
    const Matrix B{{5.0, 6.0}, {7.0, 8.0}};
    EXPECT_EQ(optimizer.product_matrix(A, B), Matrix({{19.0, 22.0}, {43.0, 50.0}}));
    EXPECT_EQ(optimizer.transpose_matrix(A), Matrix({{1.0, 3.0}, {2.0, 4.0}}));
    EXPECT_EQ(optimizer.product_matrix_vector(A, {1.0, -1.0, 99.0}), std::vector<double>({-1.0, -1.0}));
    EXPECT_EQ(optimizer.scalar_product_vector({1.0, 2.0, 100.0}, {3.0, 4.0, 100.0}), 11.0);
    EXPECT_EQ(optimizer.initialize_zeros_matrix(), Matrix({{0.0, 0.0}, {0.0, 0.0}}));
    EXPECT_EQ(optimizer.initialize_Id_matrix(), Matrix({{1.0, 0.0}, {0.0, 1.0}}));
}

TEST(Optimizer, DisplayFormats)
{
    Optimizer optimizer;
    const Matrix M{{1.0, 2.0}, {3.0, 4.0}};
    testing::internal::CaptureStdout();
    // Sizes are passed in, since this optimizer has no start point to take them from.
    optimizer.display_vector({1.0, 2.5, -3.0}, 3);
    optimizer.display_matrix_rows(M, 2, 2);
    optimizer.display_matrix_columns(M, 2, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  ( 1 , 2.5 , -3 )\n"
              "  row  = 0 : ( 1 , 2 )\n"
              "  row  = 1 : ( 3 , 4 )\n"
              "  columns  = 0 : (1, 3)\n"
              "  columns  = 1 : (2, 4)\n");
}

TEST(Optimizer, EmptyStartPointStopsTheRun)
{
    for (Optimizer::Type type : {Optimizer::ES, Optimizer::ES_CMA}) {
        std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(type, 1e-6, 10, 1.0, 4));
        optimizer->init();
        // The message has to appear as soon as the empty point is set, before any ask.
        testing::internal::CaptureStderr();
        optimizer->setStartPoint({});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "empty start point, optimisation stopped\n");
        EXPECT_FALSE(optimizer->getOptContinue());
    }
}

TEST(NormalRand, BoxMullerOnRandInCallOrder)
{
    std::srand(123);
    // u1 must come first: the test repeats the order in which normalrand takes its two numbers
    // from the sequence.
    const double u1 = std::rand() / 2147483647.0;
    const double u2 = std::rand() / 2147483647.0;
    std::srand(123);
    // The factor 4 acos(0) is 2 pi.
    EXPECT_DOUBLE_EQ(normalrand(), std::sqrt(-2.0 * std::log(u1)) * std::cos(4.0 * std::acos(0.0) * u2));
}

TEST(NormalRand, StandardNormalMoments)
{
    std::srand(7);
    const int count = 200000;
    double sum = 0.0;
    double sumSquares = 0.0;
    int withinOne = 0;
    for (int i = 0; i < count; ++i) {
        const double z = normalrand();
        // A uniform draw of 0 would give log(0) and an infinite result.
        ASSERT_TRUE(std::isfinite(z));
        sum += z;
        sumSquares += z * z;
        withinOne += std::fabs(z) < 1.0 ? 1 : 0;
    }
    // The standard errors are about 0.0022, 0.0032 and 0.0010, so the three tolerances lie between
    // 4 and 7 of them.
    EXPECT_NEAR(sum / count, 0.0, 0.01);
    EXPECT_NEAR(sumSquares / count, 1.0, 0.02);
    EXPECT_NEAR(static_cast<double>(withinOne) / count, std::erf(1.0 / std::sqrt(2.0)), 0.005);
}

TEST(OptimizerFactory, CreatesEitherOptimizer)
{
    std::unique_ptr<Optimizer> es(OptimizerFactory::optimizerCreate(Optimizer::ES, 1e-6, 2000, 10.0, 30));
    std::unique_ptr<Optimizer> cma(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30));
    ASSERT_NE(dynamic_cast<Optimizer_ES*>(es.get()), nullptr);
    ASSERT_NE(dynamic_cast<Optimizer_ES_CMA*>(cma.get()), nullptr);

    // The start point has to be set before ask, because the CMA population size follows from its
    // length: 3 ln 3 = 3.296, rounded down to 3, plus 4.
    for (Optimizer* optimizer : {es.get(), cma.get()}) {
        optimizer->init();
        optimizer->setStartPoint({0.0, 0.0, 0.0});
    }
    EXPECT_EQ(es->ask().size(), 30u);
    EXPECT_EQ(cma->ask().size(), 7u);   // 4 + floor(3 ln 3), whatever the population size given
}

TEST(OptimizerFactory, UnknownTypeGivesNull)
{
    testing::internal::CaptureStderr();
    Optimizer* optimizer = OptimizerFactory::optimizerCreate(static_cast<Optimizer::Type>(2), 1e-6, 10, 1.0, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "this type of optimizer is not taken accoun\n");
    EXPECT_EQ(optimizer, nullptr);
}

TEST(OptimizerFactory, SettingsThatWouldNeverEndAreClamped)
{
    testing::internal::CaptureStderr();
    std::unique_ptr<Optimizer> es(OptimizerFactory::optimizerCreate(Optimizer::ES, 0.0, 0, 1.0, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "iteration limit below 1, set to 1\npopulation size below 2, set to 2\n");
    testing::internal::CaptureStderr();
    // The population size 0 passes without a message here, as this optimizer works out its own.
    std::unique_ptr<Optimizer> cma(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 0.0, -5, 1.0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "iteration limit below 1, set to 1\n");

    for (Optimizer* optimizer : {es.get(), cma.get()}) {
        optimizer->init();
        optimizer->setStartPoint({1.0, 1.0});
        Matrix population = optimizer->ask();
        // With the limit clamped to 1, a single round of ask and tell must end the run.
        Matrix fitness(population.size(), std::vector<double>{1.0});
        optimizer->tell(population, fitness);
        EXPECT_FALSE(optimizer->getOptContinue());
    }
    // One round with the clamped population of 2.
    EXPECT_EQ(es->getEvalNumber(), 2);
}

TEST(Optimizer, TablesNotFromTheLastAskStopTheRun)
{
    for (Optimizer::Type type : {Optimizer::ES, Optimizer::ES_CMA}) {
        std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(type, 0.0, 100, 1.0, 4));
        optimizer->init();
        optimizer->setStartPoint({1.0, 1.0});
        Matrix population = optimizer->ask();
        // The table is one row short of the population, which tell has to notice before using it;
        // the best vector stays the start point. With a limit of 100 iterations, it is not the
        // limit that ends the run.
        Matrix fitness(population.size() - 1, std::vector<double>{1.0});
        testing::internal::CaptureStderr();
        optimizer->tell(population, fitness);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "population or fitness table does not match the last ask, optimisation stopped\n");
        EXPECT_FALSE(optimizer->getOptContinue());
        EXPECT_EQ(optimizer->getBestVect(), std::vector<double>({1.0, 1.0}));
    }
}

} // namespace
