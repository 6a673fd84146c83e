/*
 * Stands in for the numerical processes behind the nodes, so a test can check the calls a node
 * made and hand it results of its own choosing. Each fake inherits one process interface and
 * Recorder: setters log their name and argument, and update() logs itself and returns a status
 * without computing anything, except in FakeSolver, which really solves. Results are public
 * members that a test fills and the getters expose by pointer or reference, so they live only as
 * long as the fake. registerFakeProcesses() has to run before the factory can create a fake by its
 * identifier.
 */
#pragma once

// Implementations of the process interfaces that record the calls a node
// makes, registered with the process factory under "fake" identifiers.

#include <velorinAbstractCalibration.h>
#include <velorinAbstractPDF.h>
#include <velorinAbstractSimulateControlPath.h>
#include <velorinAbstractSimulateSpot.h>
#include <velorinAbstractSparseSystemSolver.h>
#include <velorinHJBAbstractBoundaryConditions.h>
#include <velorinHJBAbstractDiscreteScheme.h>
#include <velorinHJBAbstractIndifferencePrice.h>
#include <velorinHJBAbstractInitialConditions.h>
#include <velorinHJBAbstractTimeStepCalculation.h>

#include <jnxAbstractProcessFactory.h>
#include <jnxContainerVector.h>

#include <Spot.h>
#include <velorinSparseMatrix.h>
#include <velorinStructuredGridBoundary.h>

#include <QStringList>

// The calls, in order: the operation's name, then its number or text
// argument; the last pointer each setter received.
class Recorder
{
public:
    void record(const char *call) { calls << QString::fromLatin1(call); }
    // Integer arguments land here too, by conversion to double. QString::number() keeps six
    // significant digits, so an hour of 8 gives "setStartHourDay 8" and a step of 0.25 gives
    // "setSimulationTimeStep 0.25", but 1000000 is logged as "1e+06" and 1234567 as "1.23457e+06".
    // Expected strings in tests must use that form.
    void record(const char *call, double value) { calls << QString::fromLatin1(call) + ' ' + QString::number(value); }
    // Needs a real QString: a plain string literal as the second argument would match the pointer
    // template below better, and its text would not be logged.
    void record(const char *call, const QString &value) { calls << QString::fromLatin1(call) + ' ' + value; }
    // Chosen for pointer arguments, const or not. The log gets the bare name without an address,
    // so the expected call list stays the same from run to run, and the address is compared
    // through pointer() instead.
    template <typename T>
    void record(const char *call, T *pointer)
    {
        record(call);
        // Keyed by call name, so a second call to the same setter replaces the address while both
        // calls remain in the list. Only the address is kept; the object still belongs to whoever
        // passed it.
        pointers[QString::fromLatin1(call)] = pointer;
    }
    // Gives null both when the setter was never called and when it was called with null; look in
    // calls to tell the two apart.
    const void *pointer(const char *call) const { return pointers.value(QString::fromLatin1(call)); }

    // Grows for the life of the object. A test that wants only the calls of a later step has to
    // clear it first.
    QStringList calls;
    QHash<QString, const void *> pointers;
};

// Both setters and getters are logged here, so reading a result, even from the test itself, adds
// an entry to calls. update() fills nothing: whatever a getter shows was put into the public
// members beforehand.
class FakeCalibration : public velorinAbstractCalibration, public Recorder
{
public:
    FakeCalibration() : velorinAbstractCalibration(nullptr) {}
    void setSpot(const Spot *spot) override { record("setSpot", spot); }
    void setSpotData(const jnxContainerVector<double> *data) override { record("setSpotData", data); }
    void setSpotParametersBoundaries(const std::map<std::string, double> *b) override
    {
        record("setSpotParametersBoundaries", b);
    }
    void setOptimizer(Optimizer *optimizer) override { record("setOptimizer", optimizer); }
    void setSpotScaleType(const int &type) override { record("setSpotScaleType", type); }
    void setUnitOfTime(const QString &unit) override { record("setUnitOfTime", unit); }
    void setStartHourDay(const int &hour) override { record("setStartHourDay", hour); }
    void setEndHourDay(const int &hour) override { record("setEndHourDay", hour); }
    void setStartHourNight(const int &hour) override { record("setStartHourNight", hour); }
    void setEndHourNight(const int &hour) override { record("setEndHourNight", hour); }
    void setInitialHour(const int &hour) override { record("setInitialHour", hour); }
    void setPriceHours(const jnxContainerVector<double> *hours) override { record("setPriceHours", hours); }
    int update() override
    {
        record("update");
        return 0;
    }
    // Returns the fake's own object, not the one given to setSpot(), so a test can tell a
    // calibrated result from the input by its address.
    Spot *spot() override
    {
        record("spot");
        return &calibrated;
    }
    Spot *spotDayNight() override
    {
        record("spotDayNight");
        return &dayNight;
    }
    QVector<double> *time() const override { return recorded("time", &results[0]); }
    QList<QVector<double>> *rentabilityPath() const override { return recorded("rentabilityPath", &paths[0]); }
    QList<QVector<double>> *pricePath() const override { return recorded("pricePath", &paths[1]); }
    QVector<double> *timeCDF() const override { return recorded("timeCDF", &results[1]); }
    QList<QVector<double>> *CDF() const override { return recorded("CDF", &paths[2]); }

    // Handed out by spot() and spotDayNight() as pointers into this object; they must not be
    // deleted by the receiver or used after the fake is gone.
    Spot calibrated, dayNight;
    // Slot 0 is time() and slot 1 is timeCDF(). Mutable because the const getters return pointers
    // to non-const data.
    mutable QVector<double> results[2];
    // In order: rentabilityPath(), pricePath(), CDF().
    mutable QList<QVector<double>> paths[3];

private:
    // Logs the getter's name, then passes the result pointer straight through. The const_cast is
    // needed because the interface's getters are const while record() changes the log; it is valid
    // as long as the fake itself was not created as a const object, which holds for those made by
    // createFake().
    template <typename T>
    T *recorded(const char *call, T *result) const
    {
        const_cast<FakeCalibration *>(this)->record(call);
        return result;
    }
};

// The two getters are logged like the setters, so the order of update() against the reads can be
// checked: a node that reads after running leaves "update" before "time" and "price".
class FakeSimulateSpot : public velorinAbstractSimulateSpot, public Recorder
{
public:
    void setSpot(Spot *spot) override { record("setSpot", spot); }
    void setReferencePeriod(const velorinReferencePeriod *period) override { record("setReferencePeriod", period); }
    void setSimulationTimeStep(const double &step) override { record("setSimulationTimeStep", step); }
    void setInitialSpotPrice(const double &price) override { record("setInitialSpotPrice", price); }
    int update() override
    {
        record("update");
        return 0;
    }
    QVector<double> *time() const override
    {
        const_cast<FakeSimulateSpot *>(this)->record("time");
        return &results[0];
    }
    QVector<double> *price() const override
    {
        const_cast<FakeSimulateSpot *>(this)->record("price");
        return &results[1];
    }
    mutable QVector<double> results[2];
};

// Only the setters and update() are logged; the getters return their slot silently, so calls says
// nothing about which results were read.
class FakeSimulateControlPath : public velorinAbstractSimulateControlPath, public Recorder
{
public:
    FakeSimulateControlPath() : velorinAbstractSimulateControlPath(nullptr) {}
    void setData(const velorinData *data) override { record("setData", data); }
    void setReferencePeriod(const velorinReferencePeriod *period) override { record("setReferencePeriod", period); }
    void setSimulationTimeStep(const double &step) override { record("setSimulationTimeStep", step); }
    void setSpotData(const jnxContainerVector<double> *data) override { record("setSpotData", data); }
    void setValueFunctionHJBFile(const QString &file) override { record("setValueFunctionHJBFile", file); }
    int update() override
    {
        record("update");
        return 0;
    }
    // results[k] in the interface's getter order.
    QVector<double> *time() const override { return &results[0]; }
    QVector<double> *wealth() const override { return &results[1]; }
    QVector<double> *wealthUtility() const override { return &results[2]; }
    QVector<double> *cumulatedTotalEmission() const override { return &results[3]; }
    QVector<double> *cumulatedTotalProductionCapacityUsed() const override { return &results[4]; }
    QVector<double> *totalProductionCapacityUsed() const override { return &results[5]; }
    QList<QVector<double>> *powerPlantsProductionCapacityUsed() const override { return &plants; }
    QVector<double> *meanTimePowerPlantsProductionCapacityUsed() const override { return &results[6]; }
    // The per-plant list has its own member and takes no slot, which is why the getter after it
    // continues with index 6 rather than 7.
    mutable QVector<double> results[7];
    mutable QList<QVector<double>> plants;
};

// Getters are not logged. Curves come as X/Y pairs in neighbouring slots, X on the even index and
// Y on the odd one, up to slot 11; slots 12 and 13 hold the two power plant totals.
class FakePDF : public velorinAbstractPDF, public Recorder
{
public:
    FakePDF() : velorinAbstractPDF(nullptr) {}
    void setData(const velorinData *data) override { record("setData", data); }
    void setReferencePeriod(const velorinReferencePeriod *period) override { record("setReferencePeriod", period); }
    void setSimulationTimeStep(const double &step) override { record("setSimulationTimeStep", step); }
    void setInitialSpotPrice(const double &price) override { record("setInitialSpotPrice", price); }
    void setNumberOfBins(const int &bins) override { record("setNumberOfBins", bins); }
    void setNumberOfMonteCarloSimulations(const int &count) override
    {
        record("setNumberOfMonteCarloSimulations", count);
    }
    void setNumberOfMonteCarloSimulationsPreStep(const int &count) override
    {
        record("setNumberOfMonteCarloSimulationsPreStep", count);
    }
    int update() override
    {
        record("update");
        return 0;
    }
    // results[k] in the getters' order.
    QVector<double> *spotX() const override { return &results[0]; }
    QVector<double> *spotY() const override { return &results[1]; }
    QVector<double> *totalEmissionX() const override { return &results[2]; }
    QVector<double> *totalEmissionY() const override { return &results[3]; }
    QVector<double> *totalProductionX() const override { return &results[4]; }
    QVector<double> *totalProductionY() const override { return &results[5]; }
    QVector<double> *wealthX() const override { return &results[6]; }
    QVector<double> *wealthY() const override { return &results[7]; }
    QVector<double> *utilityX() const override { return &results[8]; }
    QVector<double> *utilityY() const override { return &results[9]; }
    QVector<double> *penalityX() const override { return &results[10]; }
    QVector<double> *penalityY() const override { return &results[11]; }
    QVector<double> *powerPlantsTotalEmission() const override { return &results[12]; }
    QVector<double> *powerPlantsTotalProduction() const override { return &results[13]; }
    QVector<double> *pathsOutsideRange() const override { return &outside; }
    // Fixed, whatever count was passed to setNumberOfMonteCarloSimulations(). It matches the last
    // entry of outside, so that entry stands for every path drawn, and 30 stands for 30 / 500 = 6
    // % of them.
    int numberOfPathsDrawn() const override { return 500; }
    mutable QVector<double> results[14];
    mutable QVector<double> outside{0, 1, 2, 30, 400, 500};
};

// The step and the step count are plain members that the setters do not influence:
// setTimeStepUser() is logged but leaves step at 0.25 until a test assigns another value.
class FakeTimeStep : public velorinHJBAbstractTimeStepCalculation, public Recorder
{
public:
    void setSpot(Spot *spot) override { record("setSpot", spot); }
    void setPowerArray(PowerArray *powerArray) override { record("setPowerArray", powerArray); }
    void setEmission(Emission *emission) override { record("setEmission", emission); }
    void setWealth(Wealth *wealth) override { record("setWealth", wealth); }
    void setStructuredGrid(const velorinStructuredGrid *grid) override { record("setStructuredGrid", grid); }
    void setReferencePeriod(const velorinReferencePeriod *period) override { record("setReferencePeriod", period); }
    void setTimeStepUser(const double &step) override { record("setTimeStepUser", step); }
    void setMaximumNumberOfTimeSteps(const qlonglong &number) override
    {
        record("setMaximumNumberOfTimeSteps", double(number));
    }
    void setTheta(const double &theta) override { record("setTheta", theta); }
    void setCFL(const double &cfl) override { record("setCFL", cfl); }
    void setElasticityOfTheUtilityFunction(const double &elasticity) override
    {
        record("setElasticityOfTheUtilityFunction", elasticity);
    }
    int update() override
    {
        record("update");
        return status;
    }
    // Returns a reference to the member, so a later change of step is seen by a caller that kept
    // the reference; the same goes for numberOfTimeSteps().
    const double &timeStepRun() const override { return step; }
    const qlonglong &numberOfTimeSteps() const override { return steps; }
    double step = 0.25;
    qlonglong steps = 4;
    // What update() returns. Set it to a nonzero value before the node runs to play a failed
    // calculation; step and steps keep their values either way.
    int status = 0;
};

class FakeBoundaryConditions : public velorinHJBAbstractBoundaryConditions, public Recorder
{
public:
    void setTime(const double &time) override { record("setTime", time); }
    void setStructuredGrid(const velorinStructuredGrid *grid) override { record("setStructuredGrid", grid); }
    void setData(const velorinData *data) override { record("setData", data); }
    int update() override
    {
        record("update");
        return 0;
    }
    velorinStructuredGridBoundary *boundaryConditions() const override { return &boundary; }
    // Stays as default-constructed unless a test fills it, since update() does not touch it.
    // Mutable so that the const getter can return a writable pointer.
    mutable velorinStructuredGridBoundary boundary;
};

class FakeInitialConditions : public velorinHJBAbstractInitialConditions, public Recorder
{
public:
    void setStructuredGrid(const velorinStructuredGrid *grid) override { record("setStructuredGrid", grid); }
    void setValueFunctionApproximation(jnxContainerVector<double> *values) override
    {
        record("setValueFunctionApproximation", values);
        // Kept without taking ownership, so valueFunctionApproximation() returns the caller's own
        // vector, with the values the caller put there. Before this setter runs, the getter
        // returns null.
        vector = values;
    }
    void setData(const velorinData *data) override { record("setData", data); }
    int update() override
    {
        record("update");
        return 0;
    }
    jnxContainerVector<double> *valueFunctionApproximation() override { return vector; }
    jnxContainerVector<double> *vector = nullptr;
};

// Assembles nothing: update() leaves the matrix and right-hand side exactly as the caller supplied
// them, and the two getters return those same pointers, or null if the setters were not called. A
// test that needs a system to solve must fill both itself.
class FakeDiscreteScheme : public velorinHJBAbstractDiscreteScheme, public Recorder
{
public:
    void setSystemMatrix(velorinSparseMatrix *m) override
    {
        record("setSystemMatrix", m);
        matrix = m;
    }
    void setContributionRhsVector(jnxContainerVector<double> *r) override
    {
        record("setContributionRhsVector", r);
        rhs = r;
    }
    void setStructuredGrid(velorinStructuredGrid *grid) override { record("setStructuredGrid", grid); }
    void setIndexesList(const jnxContainerVector<QVector<qlonglong>> *indexes) override
    {
        record("setIndexesList", indexes);
    }
    void setData(const velorinData *data) override { record("setData", data); }
    void setU(const jnxContainerVector<double> *u) override { record("setU", u); }
    void setBoundaryConditions(const velorinStructuredGridBoundary *b) override { record("setBoundaryConditions", b); }
    int update() override
    {
        record("update");
        return 0;
    }
    velorinSparseMatrix *systemMatrix() override { return matrix; }
    jnxContainerVector<double> *contributionRhsVector() override { return rhs; }
    velorinSparseMatrix *matrix = nullptr;
    jnxContainerVector<double> *rhs = nullptr;
};

class FakeIndifferencePrice : public velorinHJBAbstractIndifferencePrice, public Recorder
{
public:
    void setView(const jnxAbstractView *view) override { record("setView", view); }
    void setQuota(const double &quota) override { record("setQuota", quota); }
    void setElasticityOfTheUtilityFunction(const double &elasticity) override
    {
        record("setElasticityOfTheUtilityFunction", elasticity);
    }
    int update() override
    {
        record("update");
        return 0;
    }
    jnxContainerVector<double> *emissionVector() const override { return &results[0]; }
    jnxContainerVector<double> *spotVector() const override { return &results[1]; }
    jnxContainerVector<double> *indifferencePrice() const override { return &results[2]; }
    // In order: emissionVector(), spotVector(), indifferencePrice(). Neither setQuota() nor
    // update() changes them.
    mutable jnxContainerVector<double> results[3];
};

// Solves diagonal systems: x_i = b_i / a_ii, written into the left-hand side.
class FakeSolver : public velorinAbstractSparseSystemSolver, public Recorder
{
public:
    void setMatrix(velorinSparseMatrix *m) override
    {
        record("setMatrix", m);
        matrix = m;
    }
    // The vector must not be null, because its contents are copied at once.
    void setLeftHandSide(jnxContainerVector<double> *x) override
    {
        record("setLeftHandSide", x);
        lhs = x;
        // A snapshot of the initial guess, taken here because update() overwrites the same vector
        // with the solution. Values changed between this call and update() do not show up in it.
        startValues = *x;
    }
    void setRightHandSide(jnxContainerVector<double> *b) override
    {
        record("setRightHandSide", b);
        rhs = b;
    }
    void setMaxIterationNumber(qlonglong number) override { record("setMaxIterationNumber", double(number)); }
    void setMinResidualReduction(qlonglong reduction) override { record("setMinResidualReduction", double(reduction)); }
    // Needs the matrix and both vectors set first, as the pointers start null and are used
    // unchecked. Both vectors must already have an entry for each matrix line, since nothing is
    // resized here.
    int update() override
    {
        record("update");
        // Entries of line i lie at positions lineId(i) up to, but not including, lineId(i + 1),
        // and the one whose column equals i is the divisor. With diagonal 2, 4 and right-hand side
        // 6, 8 the result is 3, 2. Off-diagonal entries are ignored, so a matrix that has them
        // gets a wrong solution without any error. A line with no stored diagonal entry keeps its
        // starting value.
        for (int i = 0; i < matrix->lineNumber(); ++i)
            for (int k = matrix->lineId(i); k < matrix->lineId(i + 1); ++k)
                if (matrix->columnId(k) == i)
                    (*lhs)[i] = (*rhs)[i] / matrix->coefficient(k);
        // The solution has been written by now even when status is nonzero, so a test of a failed
        // solve still finds the left-hand side changed.
        return status;
    }
    // The caller's left-hand side itself, not a copy; null before setLeftHandSide().
    jnxContainerVector<double> *solutionVector() override { return lhs; }
    velorinSparseMatrix *matrix = nullptr;
    jnxContainerVector<double> *lhs = nullptr;
    jnxContainerVector<double> *rhs = nullptr;
    jnxContainerVector<double> startValues;
    // What update() returns: not 0 for a failed solve.
    int status = 0;
};

// Gives the factory a plain function per fake type. The object is made when that function is
// called, not at registration, and each call makes a new one with an empty log. No pointer to it
// is kept here, so releasing it is up to the caller.
template <typename F>
jnxAbstractProcess *createFake()
{
    return new F;
}

// Registers every fake under "fake" + the abstract type's short name.
inline void registerFakeProcesses()
{
    // The identifiers and interface names below are plain strings that the compiler cannot check
    // against the classes. When adding a fake, make the third argument the exact name of the
    // interface the class derives from, and keep the identifier distinct from the others.
    jnxAbstractProcessFactory *factory = jnxAbstractProcessFactory::instance();
    factory->registerProcessType("fakeCalibration", createFake<FakeCalibration>, "velorinAbstractCalibration");
    factory->registerProcessType("fakeSimulateSpot", createFake<FakeSimulateSpot>, "velorinAbstractSimulateSpot");
    factory->registerProcessType("fakeSimulateControlPath", createFake<FakeSimulateControlPath>,
                                 "velorinAbstractSimulateControlPath");
    factory->registerProcessType("fakePDF", createFake<FakePDF>, "velorinAbstractPDF");
    factory->registerProcessType("fakeTimeStep", createFake<FakeTimeStep>, "velorinHJBAbstractTimeStepCalculation");
    factory->registerProcessType("fakeBoundaryConditions", createFake<FakeBoundaryConditions>,
                                 "velorinHJBAbstractBoundaryConditions");
    factory->registerProcessType("fakeInitialConditions", createFake<FakeInitialConditions>,
                                 "velorinHJBAbstractInitialConditions");
    factory->registerProcessType("fakeDiscreteScheme", createFake<FakeDiscreteScheme>,
                                 "velorinHJBAbstractDiscreteScheme");
    factory->registerProcessType("fakeIndifferencePrice", createFake<FakeIndifferencePrice>,
                                 "velorinHJBAbstractIndifferencePrice");
    factory->registerProcessType("fakeSolver", createFake<FakeSolver>, "velorinAbstractSparseSystemSolver");
}
