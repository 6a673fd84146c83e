#pragma once

#include <jnxAbstractProcess.h>

class velorinData;
class velorinStructuredGrid;
class velorinStructuredGridBoundary;

class velorinHJBAbstractBoundaryConditions;

// Private record of velorinHJBAbstractBoundaryConditions: no state of its own; the records of the
// implementations derive from it.
class velorinHJBAbstractBoundaryConditionsPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinHJBAbstractBoundaryConditionsPrivate(velorinHJBAbstractBoundaryConditions *q = nullptr);
    velorinHJBAbstractBoundaryConditionsPrivate(const velorinHJBAbstractBoundaryConditionsPrivate &other);
    ~velorinHJBAbstractBoundaryConditionsPrivate() override;
};

// Interface of the HJB boundary conditions of a structured grid.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinHJBAbstractBoundaryConditions : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinHJBAbstractBoundaryConditions();
    velorinHJBAbstractBoundaryConditions(const velorinHJBAbstractBoundaryConditions &other);
    ~velorinHJBAbstractBoundaryConditions() override;

    velorinHJBAbstractBoundaryConditions &operator=(const velorinHJBAbstractBoundaryConditions &other);

    QString identifier() const override;

    // Does nothing unless overridden.
    virtual void setTime(const double &time);
    virtual void setStructuredGrid(const velorinStructuredGrid *grid) = 0;
    virtual void setData(const velorinData *data) = 0;
    virtual velorinStructuredGridBoundary *boundaryConditions() const = 0;

protected:
    velorinHJBAbstractBoundaryConditions(velorinHJBAbstractBoundaryConditionsPrivate &dd, QObject *parent);
    velorinHJBAbstractBoundaryConditions(
        velorinHJBAbstractBoundaryConditionsPrivate &dd, const velorinHJBAbstractBoundaryConditions &other);

private:
    JNX_DECLARE_PRIVATE(velorinHJBAbstractBoundaryConditions)
};
