#pragma once

#include <jnxAbstractProcess.h>

#include <QtGlobal>

class Spot;
class PowerArray;
class Emission;
class Wealth;
class velorinStructuredGrid;
class velorinReferencePeriod;

class velorinHJBAbstractTimeStepCalculation;

// Private record of velorinHJBAbstractTimeStepCalculation: no state of its own; the records of the
// implementations derive from it.
class velorinHJBAbstractTimeStepCalculationPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinHJBAbstractTimeStepCalculationPrivate(velorinHJBAbstractTimeStepCalculation *q = nullptr);
    velorinHJBAbstractTimeStepCalculationPrivate(const velorinHJBAbstractTimeStepCalculationPrivate &other);
    ~velorinHJBAbstractTimeStepCalculationPrivate() override;
};

// Interface of the HJB time-step calculation. Its identifier is
// "velorinHJBTimeStepCalculation"; implementations register under the class name.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinHJBAbstractTimeStepCalculation : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinHJBAbstractTimeStepCalculation();
    velorinHJBAbstractTimeStepCalculation(const velorinHJBAbstractTimeStepCalculation &other);
    ~velorinHJBAbstractTimeStepCalculation() override;

    velorinHJBAbstractTimeStepCalculation &operator=(const velorinHJBAbstractTimeStepCalculation &other);

    QString identifier() const override;

    virtual void setSpot(Spot *spot) = 0;
    virtual void setPowerArray(PowerArray *powerArray) = 0;
    virtual void setEmission(Emission *emission) = 0;
    virtual void setWealth(Wealth *wealth) = 0;
    virtual void setStructuredGrid(const velorinStructuredGrid *grid) = 0;
    virtual void setReferencePeriod(const velorinReferencePeriod *period) = 0;
    // Does nothing unless overridden.
    virtual void setTimeStepUser(const double &step);
    // Does nothing unless overridden.
    virtual void setMaximumNumberOfTimeSteps(const qlonglong &number);
    virtual void setTheta(const double &theta) = 0;
    virtual void setCFL(const double &cfl) = 0;
    virtual void setElasticityOfTheUtilityFunction(const double &elasticity) = 0;
    virtual const double &timeStepRun() const = 0;
    virtual const qlonglong &numberOfTimeSteps() const = 0;

protected:
    velorinHJBAbstractTimeStepCalculation(velorinHJBAbstractTimeStepCalculationPrivate &dd, QObject *parent);
    velorinHJBAbstractTimeStepCalculation(
        velorinHJBAbstractTimeStepCalculationPrivate &dd, const velorinHJBAbstractTimeStepCalculation &other);

private:
    JNX_DECLARE_PRIVATE(velorinHJBAbstractTimeStepCalculation)
};
