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
// theta = 0: h is the user's step. Otherwise h = min(CFL / (theta lambda),
// user's step) with the rate
//   lambda = |b| / dy + 2 D / dy^2 + E / dx + gamma w
// at the highest spot price of the grid with every plant at full capacity
// (b, D: spot drift and diffusion; E: emission rate; w: wealth rate). When
// lambda is not positive and finite, or the bound is not (theta not
// positive), h is the user's step. The upper emission row's Robin term
// adds a positive 2 theta dt E gamma tau to the diagonal of the explicit
// step: it needs no part in lambda. The spot's state, the emission's control
// and the wealth's spot state and control are left at these values (see
// velorinHJBTimeSteps).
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

    JNX_DECLARE_PRIVATE(velorinHJB2DTimeStepCalculation)
};

jnxAbstractProcess *createVelorinHJB2DTimeStepCalculation();
