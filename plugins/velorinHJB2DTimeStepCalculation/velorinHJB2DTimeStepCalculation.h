#pragma once

#include <velorinHJBAbstractTimeStepCalculation.h>

class velorinHJB2DTimeStepCalculation;

class velorinHJB2DTimeStepCalculationPrivate : public velorinHJBAbstractTimeStepCalculationPrivate
{
public:
    explicit velorinHJB2DTimeStepCalculationPrivate(velorinHJB2DTimeStepCalculation *q = nullptr);
    // Copies the framework part only: the fields start at their defaults.
    velorinHJB2DTimeStepCalculationPrivate(const velorinHJB2DTimeStepCalculationPrivate &other);
    ~velorinHJB2DTimeStepCalculationPrivate() override;

    Spot *spot = nullptr;
    PowerArray *powerArray = nullptr;
    Emission *emission = nullptr;
    Wealth *wealth = nullptr;
    const velorinStructuredGrid *grid = nullptr;
    const velorinReferencePeriod *referencePeriod = nullptr;
    double timeStepUser = 1.0;
    double theta = 0.0;
    double cfl = 1.0;
    double elasticity = 0.00001;
    double timeStepRun = 0.0;
    qlonglong numberOfTimeSteps = 0;
    qlonglong maximumNumberOfTimeSteps = 0;
};

// Time step dt and number of steps n of an HJB run over the whole reference
// period (T its duration in hours): n = ceil(T / h) steps of dt = T / n, so
// that the last one ends on the period's end (no step for a period of no
// length). A positive maximum number of time steps caps n: when the period
// needs more steps, the run is refused (n = 0, logged with both figures at
// level 17, update() returns 1) rather than cut short.
//
// h is the user's step, no longer than two bounds (velorinHJBTimeSteps):
// - theta > 0: CFL / (theta lambda), the explicit part's bound, with lambda
//   the largest magnitude of a row's diagonal, taken at the highest spot
//   price of the grid with every plant at full capacity and the largest
//   wealth rate of the spot range's ends; no bound when lambda or the bound
//   is not positive and finite;
// - a growth G of the rows, the wealth rate of a contract that pays less
//   than the spot price where no plant runs (gamma max(-w, 0) at the spot
//   range's ends): 1 / (2 (1 - theta) G), so that the implicit part holds it.
//   It needs the power array, the wealth and the grid, also with theta 0;
//   without them there is no such bound.
// The spot's state, the emission's control and the wealth's spot state and
// control are changed (theta != 0: left at the highest spot price with every
// plant at full capacity). A count refused while the growth bounds the step
// names the growth, where it is reached and the step that holds it.
//
// The growth held is not followed accurately: n steps of dt overstate it
// (theta < 0.5) or understate it by up to n ln((1 + theta dt G) /
// (1 - (1 - theta) dt G)) - n dt G in ln V. When that puts the value
// function off by more than velorinHJBAccuracy::bound, a refused count says
// so as part of its message, with the number of steps that would keep it
// within the bound. A run's own error is measured after it, not here.
//
// A user step that is not positive and finite, with theta not 0 a CFL number
// outside (0, 1], or missing inputs, are logged at level 17; the results
// then keep their previous values and update() returns 1.
class velorinHJB2DTimeStepCalculation : public velorinHJBAbstractTimeStepCalculation
{
    Q_OBJECT
    JNX_CLONEABLE(velorinHJB2DTimeStepCalculation)

public:
    velorinHJB2DTimeStepCalculation();
    velorinHJB2DTimeStepCalculation(const velorinHJB2DTimeStepCalculation &other);
    ~velorinHJB2DTimeStepCalculation() override;

    velorinHJB2DTimeStepCalculation &operator=(const velorinHJB2DTimeStepCalculation &other);

    QString identifier() const override;

    void setSpot(Spot *spot) override;
    void setPowerArray(PowerArray *powerArray) override;
    void setEmission(Emission *emission) override;
    void setWealth(Wealth *wealth) override;
    void setStructuredGrid(const velorinStructuredGrid *grid) override;
    void setReferencePeriod(const velorinReferencePeriod *period) override;
    void setTimeStepUser(const double &step) override;
    void setMaximumNumberOfTimeSteps(const qlonglong &number) override;
    void setTheta(const double &theta) override;
    void setCFL(const double &cfl) override;
    void setElasticityOfTheUtilityFunction(const double &elasticity) override;
    const double &timeStepRun() const override;
    const qlonglong &numberOfTimeSteps() const override;

    static bool registered();

public slots:
    int update() override;

private:
    // The reason why no step can be computed; empty when it can.
    QString inputProblem() const;
    // lambda of the explicit bound.
    double explicitRate();
    // The growth G of the rows and the spot price where it is largest.
    double growth(double *spot);
    // What n steps of h leave of the growth G, reached at the spot price
    // given, in ln V, with the number of steps that would keep it within
    // the bound; empty when it is within already.
    QString timeError(double growth, double spot, double step, qlonglong steps) const;

    JNX_DECLARE_PRIVATE(velorinHJB2DTimeStepCalculation)
};

jnxAbstractProcess *createVelorinHJB2DTimeStepCalculation();
