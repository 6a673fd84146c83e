/*
 * Checks what the abstract solver and HJB classes hand down to derived classes: identifiers, Qt
 * meta-object names, setters that only log, and assignment between objects. The stubs override the
 * interface with empty bodies, null results or fixed values, so the remaining behaviour seen here
 * comes from the base classes. Tests that look at log output put a MessageCapture around the
 * calls, since it holds the message handler and the logger level only while it lives.
 */
#include "velorinAbstractSparseSystemSolver.h"
#include "velorinHJBAbstractBoundaryConditions.h"
#include "velorinHJBAbstractDiscreteScheme.h"
#include "velorinHJBAbstractIndifferencePrice.h"
#include "velorinHJBAbstractInitialConditions.h"
#include "velorinHJBAbstractTimeStepCalculation.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

namespace {

// A solver that keeps the interface's defaults.
class velorinSolverStub : public velorinAbstractSparseSystemSolver
{
    Q_OBJECT

public:
    // The logged messages end with this text, so it is part of what SolverDefaultsLogAtLevelOne
    // compares.
    QString identifier() const override { return "velorinSolverStub"; }
    void setMatrix(velorinSparseMatrix *) override {}
    void setLeftHandSide(jnxContainerVector<double> *) override {}
    void setRightHandSide(jnxContainerVector<double> *) override {}
    jnxContainerVector<double> *solutionVector() override { return nullptr; }
};

// Derives from the other stub so that it can be assigned to one while having a different dynamic
// type.
class velorinOtherSolverStub : public velorinSolverStub
{
    Q_OBJECT

public:
    QString identifier() const override { return "velorinOtherSolverStub"; }
};

// Has no Q_OBJECT, so metaObject() is that of the base class and reports the base class name.
class TimeStepStub : public velorinHJBAbstractTimeStepCalculation
{
public:
    void setSpot(Spot *) override {}
    void setPowerArray(PowerArray *) override {}
    void setEmission(Emission *) override {}
    void setWealth(Wealth *) override {}
    void setStructuredGrid(const velorinStructuredGrid *) override {}
    void setReferencePeriod(const velorinReferencePeriod *) override {}
    void setTheta(const double &) override {}
    void setCFL(const double &) override {}
    void setElasticityOfTheUtilityFunction(const double &) override {}
    const double &timeStepRun() const override { return step; }
    const qlonglong &numberOfTimeSteps() const override { return count; }
    // The getters return references, so the values must be members; a literal returned there would
    // leave a dangling reference.
    double step = 0.5;
    qlonglong count = 4;
};

class BoundaryStub : public velorinHJBAbstractBoundaryConditions
{
public:
    void setStructuredGrid(const velorinStructuredGrid *) override {}
    void setData(const velorinData *) override {}
    velorinStructuredGridBoundary *boundaryConditions() const override { return nullptr; }
};

} // namespace

TEST(HJBInterfaces, Identifiers)
{
    TimeStepStub timeStep;
    // The stub does not override these two setters, and its own 0.5 and 4 stay in force after
    // them.
    timeStep.setTimeStepUser(2.0);
    timeStep.setMaximumNumberOfTimeSteps(10);
    EXPECT_EQ(timeStep.timeStepRun(), 0.5);
    EXPECT_EQ(timeStep.numberOfTimeSteps(), 4);
    EXPECT_EQ(timeStep.identifier(), "velorinHJBTimeStepCalculation");
    EXPECT_STREQ(timeStep.metaObject()->className(), "velorinHJBAbstractTimeStepCalculation");
    BoundaryStub boundary;
    boundary.setTime(1.0);
    EXPECT_EQ(boundary.identifier(), "velorinHJBAbstractBoundaryConditions");
    EXPECT_EQ(boundary.qt_metacast("velorinHJBAbstractBoundaryConditions"), &boundary);
    EXPECT_EQ(boundary.qt_metacast(nullptr), nullptr);
    // The qualified call skips the stub's override and reaches the base version.
    EXPECT_EQ(velorinSolverStub().velorinAbstractSparseSystemSolver::identifier(), "velorinAbstractSparseSystemSolver");
    EXPECT_STREQ(velorinHJBAbstractDiscreteScheme::staticMetaObject.className(), "velorinHJBAbstractDiscreteScheme");
    EXPECT_STREQ(velorinHJBAbstractIndifferencePrice::staticMetaObject.className(),
                 "velorinHJBAbstractIndifferencePrice");
    EXPECT_STREQ(velorinHJBAbstractInitialConditions::staticMetaObject.superClass()->className(),
                 "jnxAbstractProcess");
}

TEST(HJBInterfaces, SolverDefaultsLogAtLevelOne)
{
    velorinSolverStub solver;
    {
        // At level 17 the default's message does not come through, at level 1 it does. The inner
        // scope ends this capture before the next begins, because the captures share one static
        // list and each restores the handler and level it found.
        MessageCapture capture(17);
        solver.setMaxIterationNumber(10);
        EXPECT_TRUE(MessageCapture::messages().isEmpty());
    }
    MessageCapture capture(1);
    solver.setMaxIterationNumber(10);
    solver.setMinResidualReduction(10);
    EXPECT_EQ(MessageCapture::messages(),
              QStringList({"Using default implementation of virtual void "
                           "velorinAbstractSparseSystemSolver::setMaxIterationNumber(qlonglong) for velorinSolverStub",
                           "Using default implementation of virtual void "
                           "velorinAbstractSparseSystemSolver::setMinResidualReduction(qlonglong) for "
                           "velorinSolverStub"}));
}

TEST(HJBInterfaces, SolverAssignmentWarnsWhenSlicing)
{
    velorinSolverStub a, b;
    velorinOtherSolverStub other;
    b.setObjectName("b");
    other.setObjectName("other");
    // Created after the names are set, so that just the two assignments are watched.
    MessageCapture capture;
    a = b;
    EXPECT_EQ(a.objectName(), "b");
    EXPECT_TRUE(MessageCapture::messages().isEmpty());
    // The object name is taken over although the types differ; the mismatch costs one message and
    // does not stop the assignment.
    a = other;
    EXPECT_EQ(a.objectName(), "other");
    EXPECT_EQ(MessageCapture::messages(), QStringList("Other is not of same type than this, slicing is occuring."));
}

#include "HJBInterfacesTest.moc"
