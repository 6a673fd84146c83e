#pragma once

#include <velorinHJBAbstractInitialConditions.h>

class velorinHJB2DInitialConditionsExpUtility;

class velorinHJB2DInitialConditionsExpUtilityPrivate : public velorinHJBAbstractInitialConditionsPrivate
{
public:
    explicit velorinHJB2DInitialConditionsExpUtilityPrivate(velorinHJB2DInitialConditionsExpUtility *q = nullptr);
    // Copies the framework part only: the pointers start null.
    velorinHJB2DInitialConditionsExpUtilityPrivate(const velorinHJB2DInitialConditionsExpUtilityPrivate &other);
    ~velorinHJB2DInitialConditionsExpUtilityPrivate() override;

    const velorinStructuredGrid *grid = nullptr;
    jnxContainerVector<double> *valueFunctionApproximation = nullptr;
    const velorinData *data = nullptr;
};

// Fills the caller's value function with V(e, s) = exp(gamma tau e+) on the
// emission x spot grid (element i + nx j), gamma the utility's elasticity and
// tau the tax rate of the data set. Missing inputs or a vector shorter than
// the grid are logged at level 17; update() then returns 1 and writes nothing.
class velorinHJB2DInitialConditionsExpUtility : public velorinHJBAbstractInitialConditions
{
    Q_OBJECT
    JNX_CLONEABLE(velorinHJB2DInitialConditionsExpUtility)

public:
    velorinHJB2DInitialConditionsExpUtility();
    velorinHJB2DInitialConditionsExpUtility(const velorinHJB2DInitialConditionsExpUtility &other);
    ~velorinHJB2DInitialConditionsExpUtility() override;

    velorinHJB2DInitialConditionsExpUtility &operator=(const velorinHJB2DInitialConditionsExpUtility &other);

    QString identifier() const override;

    void setStructuredGrid(const velorinStructuredGrid *grid) override;
    void setValueFunctionApproximation(jnxContainerVector<double> *values) override;
    void setData(const velorinData *data) override;
    jnxContainerVector<double> *valueFunctionApproximation() override;

    static bool registered();

public slots:
    int update() override;

private:
    JNX_DECLARE_PRIVATE(velorinHJB2DInitialConditionsExpUtility)
};

jnxAbstractProcess *createVelorinHJB2DInitialConditionsExpUtility();
