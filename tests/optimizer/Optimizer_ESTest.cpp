/*
 * Checks an evolution strategy with one step size per individual, from its derived parameters to
 * its trace files. Most tests follow the same order: init, then setStartPoint, then rounds of ask
 * and tell, with internal state read through a probe class. Random draws are made repeatable by
 * reseeding the process-wide sequence, or replaced by known points and steps after ask. The trace
 * tests run in a temporary working directory, because the trace files have fixed relative names.
 */
#include "OptimizerFactory.h"
#include "OptimizerTestFunctions.h"
#include "Optimizer_ES.h"
#include "Optimizer_ESPrivate.h"
#include "TraceDirectory.h"
#include "normalrand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

typedef std::vector<std::vector<double> > Matrix;

// Makes the private state reachable, so that tests can read derived values and overwrite the drawn
// steps. The inherited constructors take the step, the tolerance, the iteration limit and lambda.
class ESProbe : public Optimizer_ES
{
public:
    using Optimizer_ES::Optimizer_ES;
    Optimizer_ESPrivate* state() { return d_func(); }
};

TEST(Optimizer_ES, ParentsAndLearningRate)
{
    // mu is half of lambda rounded down, so 5 gives 2 and the smallest case, 2, still leaves one
    // parent.
    const struct { int lambda; int mu; } cases[] = {{5, 2}, {30, 15}, {2, 1}};
    for (const auto& c : cases) {
        ESProbe es(1.0, 0.0, 10, c.lambda);
        EXPECT_EQ(es.state()->mu, c.mu) << "lambda " << c.lambda;
    }
    ESProbe es(1.0, 0.0, 10, 4);
    es.init();
    es.setStartPoint({0.0, 0.0});
    // tau is read after setStartPoint, which supplies the dimension. The value 0.5 belongs to two
    // coordinates; the next test uses the same factor with another lambda.
    EXPECT_DOUBLE_EQ(es.state()->tau, 0.5);
}

TEST(Optimizer_ES, FirstPopulationDrawsStepThenCoordinates)
{
    ESProbe es(10.0, 0.0, 10, 3);
    es.init();
    // The starting step is a third of the constructor argument.
    EXPECT_DOUBLE_EQ(es.state()->sigma, 10.0 / 3.0);
    es.setStartPoint({1.0, -2.0});
    std::srand(42);
    const Matrix population = es.ask();

    // Reseeding replays the draws that ask made. Each individual takes one draw for its step and
    // then one per coordinate, nine in all here, so any change in the order or number of draws
    // breaks these comparisons.
    std::srand(42);
    for (int i = 0; i < 3; ++i) {
        const double step = 10.0 / 3.0 * std::exp(0.5 * normalrand());
        EXPECT_DOUBLE_EQ(es.state()->sigmas[i], step);
        EXPECT_DOUBLE_EQ(population[i][0], 1.0 + step * normalrand());
        EXPECT_DOUBLE_EQ(population[i][1], -2.0 + step * normalrand());
    }
    EXPECT_EQ(es.getEvalNumber(), 3);
}

// Seeded, both strategies draw from their own stream: the same seed gives
// the same population whatever the process-wide sequence did in between,
// another seed another one.
TEST(Optimizer_ES, SeededStrategiesDrawFromTheirOwnStream)
{
    const auto population = [](Optimizer::Type type, std::uint64_t seed, unsigned int processSeed) {
        std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(type, 0.0, 10, 1.0, 6));
        optimizer->setSeed(seed);
        optimizer->init();
        optimizer->setStartPoint({1.0, -2.0, 0.5});
        // The process-wide seed is set right before ask, so a population that still drew from that
        // sequence would differ between processSeed 1 and 2.
        std::srand(processSeed);
        return optimizer->ask();
    };
    for (Optimizer::Type type : {Optimizer::ES, Optimizer::ES_CMA}) {
        SCOPED_TRACE(type);
        const Matrix first = population(type, 7, 1);
        // Two empty populations would compare equal and prove nothing.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(population(type, 7, 2), first);
        EXPECT_NE(population(type, 8, 1), first);
    }
}

TEST(Optimizer_ES, TellSortsAndRecombinesTheBest)
{
    ESProbe es(1.0, 0.0, 10, 4);
    es.init();
    es.setStartPoint({0.0});
    es.ask();
    // The steps are replaced after ask, because ask fills sigmas itself. Distinct values show
    // which step travels with which row.
    es.state()->sigmas = {0.1, 0.2, 0.3, 0.4};
    Matrix population{{10.0}, {20.0}, {30.0}, {40.0}};
    // The points 20 and 40 tie at 1.0, which tests that equal fitness keeps the given order.
    Matrix fitness{{3.0}, {1.0}, {2.0}, {1.0}};
    es.tell(population, fitness);

    EXPECT_EQ(population, Matrix({{20.0}, {40.0}, {30.0}, {10.0}}));
    EXPECT_EQ(fitness, Matrix({{1.0}, {1.0}, {2.0}, {3.0}}));
    EXPECT_EQ(es.state()->sigmas, std::vector<double>({0.2, 0.4, 0.3, 0.1}));
    // With lambda 4 there are two parents, so the mean is (20 + 40) / 2 = 30 and the new step (0.2
    // + 0.4) / 2 = 0.3, a plain average without weights.
    EXPECT_DOUBLE_EQ(es.state()->xmean[0], 30.0);
    EXPECT_DOUBLE_EQ(es.state()->sigma, 0.3);
    EXPECT_EQ(es.getBestVect(), std::vector<double>({20.0}));
    EXPECT_EQ(es.state()->bestFit[0], 1.0);
    EXPECT_EQ(es.state()->iteration, 1);
}

TEST(Optimizer_ES, ScreenTrace)
{
    ESProbe es(1.0, 0.0, 10, 2);
    es.init();
    es.setOutputScreen(true);
    es.setStartPoint({0.0});
    testing::internal::CaptureStdout();
    Matrix population = es.ask();
    // The steps are copied before tell, which reorders sigmas together with the rows.
    const std::vector<double> steps = es.state()->sigmas;
    Matrix fitness{{2.0}, {1.0}};
    es.tell(population, fitness);

    std::ostringstream expected;
    expected << " ES ask procedure\n";
    // The fitness values 2 and 1 make tell swap the two rows, so population[1 - i] is the
    // individual that ask printed as number i.
    for (int i = 0; i < 2; ++i)
        expected << "individual " << i << "\n mutation " << steps[i] << "\n" << population[1 - i][0] << "\n";
    expected << " ES tell procedure \n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
}

TEST(Optimizer_ES, CopiesContinueTheSameRun)
{
    Optimizer_ES es(1.0, 0.0, 100, 4);
    es.init();
    es.setStartPoint({1.0, 2.0});
    std::srand(8);
    Matrix population = es.ask();
    Matrix fitness{{4.0}, {3.0}, {2.0}, {1.0}};
    es.tell(population, fitness);

    Optimizer_ES copy(es);
    // Without setSeed both objects draw from the process-wide sequence. It is reset before each
    // ask, so a difference can only come from the copied state, which after one tell is no longer
    // the start state.
    std::srand(9);
    const Matrix next = es.ask();
    std::srand(9);
    EXPECT_EQ(copy.ask(), next);
}

TEST(Optimizer_ES, StopRules)
{
    // tol above the first steps ends after one tell; otherwise the limit ends the run.
    const struct { double tol; int maxIter; int tells; } cases[] = {
        {10.0, 100, 1}, {0.0, 3, 3}, {1e-300, 7, 7}};
    for (const auto& c : cases) {
        Optimizer_ES es(1.0, c.tol, c.maxIter, 6);
        es.init();
        es.setStartPoint({1.0, 1.0, 1.0});
        std::srand(3);
        // The cap of 1000 turns a stop rule that does not fire into a wrong count instead of an
        // endless loop.
        int tells = 0;
        do {
            Matrix population = es.ask();
            Matrix fitness;
            for (const std::vector<double>& x : population)
                fitness.push_back({OptimizerTestFunctions::sphere(x)});
            es.tell(population, fitness);
            ++tells;
        } while (es.getOptContinue() && tells < 1000);
        EXPECT_EQ(tells, c.tells) << "tol " << c.tol << " maxIter " << c.maxIter;
    }
}

TEST(Optimizer_ES, MinimisesTheSphere)
{
    std::srand(11);
    Optimizer_ES es(1.5, 1e-15, 100000, 30);
    const OptimizerTestFunctions::Result result = OptimizerTestFunctions::minimise(
        es, OptimizerTestFunctions::sphere, std::vector<double>(10, 1.0), 1e-8, 100000);
    EXPECT_TRUE(result.reached) << "best f " << result.bestF;
    EXPECT_LE(result.bestF, 1e-8);
    // minimise returns before the last population is told, so the best vector stems from an
    // earlier one and gets a looser bound than bestF.
    EXPECT_LE(OptimizerTestFunctions::sphere(es.getBestVect()), 1e-7);
}

class Optimizer_ESTrace : public TraceDirectory
{
protected:
    // One tell with known points, fitness values and steps.
    static void tellKnown(ESProbe& es, const Matrix& points, const Matrix& values, std::vector<double> steps)
    {
        // The points drawn here are discarded, but ask has to run before the steps are set, since
        // it would overwrite them. The points and values are copied because tell sorts its
        // arguments in place.
        es.ask();
        es.state()->sigmas = steps;
        Matrix population = points;
        Matrix fitness = values;
        es.tell(population, fitness);
    }
};

TEST_F(Optimizer_ESTrace, RowsOfBothFiles)
{
    ESProbe es(3.0, 0.0, 10, 2);
    es.init();
    es.setOutputFiles(true);
    es.setStartPoint({0.5, -1.5});
    // This value becomes the fitness in the start row of both files.
    es.updateBestFit({50.0});
    tellKnown(es, {{1.0, 2.0}, {3.0, 4.0}}, {{7.0}, {6.0}}, {0.5, 0.25});
    tellKnown(es, {{1.0, 1.0}, {2.0, 2.0}}, {{8.0}, {9.0}}, {0.125, 1.0});

    // Columns are iteration, index, coordinates and fitness. Rows keep the order handed to tell,
    // not the sorted one: 7 stands before 6.
    EXPECT_EQ(readFile("database.dat"),
              "0\t0\t5.00000000000000e-01\t-1.50000000000000e+00\t5.00000000000000e+01\n"
              "0\t0\t1.00000000000000e+00\t2.00000000000000e+00\t7.00000000000000e+00\n"
              "0\t1\t3.00000000000000e+00\t4.00000000000000e+00\t6.00000000000000e+00\n"
              "1\t0\t1.00000000000000e+00\t1.00000000000000e+00\t8.00000000000000e+00\n"
              "1\t1\t2.00000000000000e+00\t2.00000000000000e+00\t9.00000000000000e+00\n");
    // Columns are iteration, evaluations so far, best point, current step and best fitness. The
    // second tell brings nothing below 6, so the best point stays, while the step moves to 0.125,
    // that of the better new row.
    EXPECT_EQ(readFile("optimisation.dat"),
              "0\t0\t5.00000000000000e-01\t-1.50000000000000e+00\t1.00000000000000e+00\t5.00000000000000e+01\n"
              "1\t2\t3.00000000000000e+00\t4.00000000000000e+00\t2.50000000000000e-01\t6.00000000000000e+00\n"
              "2\t4\t3.00000000000000e+00\t4.00000000000000e+00\t1.25000000000000e-01\t6.00000000000000e+00\n");
}

TEST_F(Optimizer_ESTrace, NoFilesUnlessSwitchedOnAfterInit)
{
    ESProbe es(3.0, 0.0, 10, 2);
    // A switch set before init does not survive it, so callers have to turn the files on
    // afterwards.
    es.setOutputFiles(true);
    es.init();
    es.setStartPoint({0.5, -1.5});
    tellKnown(es, {{1.0, 2.0}, {3.0, 4.0}}, {{7.0}, {6.0}}, {0.5, 0.25});
    EXPECT_FALSE(std::filesystem::exists("database.dat"));
    EXPECT_FALSE(std::filesystem::exists("optimisation.dat"));
}

// A link put under a trace file's name is never written through: the file
// it leads to keeps its bytes, and the run goes on.
TEST_F(Optimizer_ESTrace, NoRowGoesThroughALinkUnderTheName)
{
    const std::string kept = "the user's own file\n";
    std::ofstream("victim.txt") << kept;
    std::filesystem::create_symlink("victim.txt", "database.dat");
    std::filesystem::create_symlink("victim.txt", "optimisation.dat");
    ESProbe es(3.0, 0.0, 10, 2);
    es.init();
    es.setOutputFiles(true);
    es.setStartPoint({0.5, -1.5});
    testing::internal::CaptureStderr();
    tellKnown(es, {{1.0, 2.0}, {3.0, 4.0}}, {{7.0}, {6.0}}, {0.5, 0.25});
    tellKnown(es, {{1.0, 1.0}, {2.0, 2.0}}, {{8.0}, {9.0}}, {0.125, 1.0});
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Problem with file database.dat\n"), std::string::npos);
    EXPECT_NE(messages.find("Problem with file optimization.dat\n"), std::string::npos);
    EXPECT_EQ(readFile("victim.txt"), kept);
    // is_symlink looks at the name itself and does not follow it, so this shows that the links
    // were not replaced by regular files either.
    EXPECT_TRUE(std::filesystem::is_symlink("database.dat"));
    EXPECT_TRUE(std::filesystem::is_symlink("optimisation.dat"));
    EXPECT_EQ(es.getBestVect(), std::vector<double>({3.0, 4.0}));
}

// A row is appended after the rows the trace wrote, never after what another
// file moved under the name between two rows holds: that file's rows go
// into no trace.
TEST_F(Optimizer_ESTrace, RowsFollowTheRowsTheTraceWrote)
{
    ESProbe es(3.0, 0.0, 10, 2);
    es.init();
    es.setOutputFiles(true);
    es.setStartPoint({0.5, -1.5});
    es.updateBestFit({50.0});
    tellKnown(es, {{1.0, 2.0}, {3.0, 4.0}}, {{7.0}, {6.0}}, {0.5, 0.25});
    const std::string written = readFile("database.dat");
    // An empty trace here would make the final comparison pass without any earlier rows.
    ASSERT_FALSE(written.empty());
    std::ofstream("colleague.txt") << "the colleague's rows\n";
    // The rename replaces the trace under its name. The rows expected below still include the
    // earlier ones, so they cannot be taken from the file that now has the name.
    std::filesystem::rename("colleague.txt", "database.dat");
    tellKnown(es, {{1.0, 1.0}, {2.0, 2.0}}, {{8.0}, {9.0}}, {0.125, 1.0});
    EXPECT_EQ(readFile("database.dat"),
              written + "1\t0\t1.00000000000000e+00\t1.00000000000000e+00\t8.00000000000000e+00\n"
                        "1\t1\t2.00000000000000e+00\t2.00000000000000e+00\t9.00000000000000e+00\n");
}

TEST_F(Optimizer_ESTrace, UnwritableFilesReportAndTheRunGoesOn)
{
    // A directory cannot be opened as a file for writing, whatever the user's permissions, so both
    // traces fail even when the tests run as root.
    std::filesystem::create_directory("database.dat");
    std::filesystem::create_directory("optimisation.dat");
    ESProbe es(3.0, 0.0, 10, 2);
    es.init();
    es.setOutputFiles(true);
    es.setStartPoint({0.5, -1.5});
    testing::internal::CaptureStderr();
    tellKnown(es, {{1.0, 2.0}, {3.0, 4.0}}, {{7.0}, {6.0}}, {0.5, 0.25});
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Problem with file database.dat\n"), std::string::npos);
    EXPECT_NE(messages.find("Problem with file optimization.dat\n"), std::string::npos);
    EXPECT_EQ(es.getBestVect(), std::vector<double>({3.0, 4.0}));
    // A failed trace is not a reason to stop; one tell of ten has been made.
    EXPECT_TRUE(es.getOptContinue());
}

} // namespace
