#pragma once

#include <jnxAbstractProcess.h>

class velorinData;
class velorinStructuredGrid;
template <typename T>
class jnxContainerVector;

class velorinHJBAbstractInitialConditions;

// Private record of velorinHJBAbstractInitialConditions: no state of its own; the records of the
// implementations derive from it.
class velorinHJBAbstractInitialConditionsPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinHJBAbstractInitialConditionsPrivate(velorinHJBAbstractInitialConditions *q = nullptr);
    velorinHJBAbstractInitialConditionsPrivate(const velorinHJBAbstractInitialConditionsPrivate &other);
    ~velorinHJBAbstractInitialConditionsPrivate() override;
};

// Interface of the HJB initial condition: fills the value-function approximation.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinHJBAbstractInitialConditions : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinHJBAbstractInitialConditions();
    velorinHJBAbstractInitialConditions(const velorinHJBAbstractInitialConditions &other);
    ~velorinHJBAbstractInitialConditions() override;

    velorinHJBAbstractInitialConditions &operator=(const velorinHJBAbstractInitialConditions &other);

    QString identifier() const override;

    virtual void setStructuredGrid(const velorinStructuredGrid *grid) = 0;
    virtual void setValueFunctionApproximation(jnxContainerVector<double> *values) = 0;
    // Does nothing unless overridden.
    virtual void setData(const velorinData *data);
    virtual jnxContainerVector<double> *valueFunctionApproximation() = 0;

protected:
    velorinHJBAbstractInitialConditions(velorinHJBAbstractInitialConditionsPrivate &dd, QObject *parent);
    velorinHJBAbstractInitialConditions(
        velorinHJBAbstractInitialConditionsPrivate &dd, const velorinHJBAbstractInitialConditions &other);

private:
    JNX_DECLARE_PRIVATE(velorinHJBAbstractInitialConditions)
};
