#pragma once

#include <velorinHJBAbstractBoundaryConditions.h>

class velorinHJB2DNeumannBoundaryConditions;

class velorinHJB2DNeumannBoundaryConditionsPrivate : public velorinHJBAbstractBoundaryConditionsPrivate
{
public:
    explicit velorinHJB2DNeumannBoundaryConditionsPrivate(velorinHJB2DNeumannBoundaryConditions *q = nullptr);
    // Copies the framework part only: the fields start at their defaults.
    velorinHJB2DNeumannBoundaryConditionsPrivate(const velorinHJB2DNeumannBoundaryConditionsPrivate &other);
    ~velorinHJB2DNeumannBoundaryConditionsPrivate() override;

    double time = 0.0;
    const velorinStructuredGrid *grid = nullptr;
    const velorinData *data = nullptr;
    // Created by the first successful update(), owned.
    velorinStructuredGridBoundary *boundaryConditions = nullptr;
};

// Boundary derivatives of the emission x spot grid for the exponential-utility
// value (k = gamma tau, from the data set's utility and tax): at the upper
// emission end, when that end is positive, the Robin condition dV/de = k V
// that the terminal value exp(k e+) and the solution near that end share;
// a zero derivative at every other end. The boundary object is bound to the grid of the
// first run and reused afterwards.
//
// The time is the span of the run in hours; the values do not depend on it.
// Missing inputs are logged at level 17 and
// update() then returns 1 and changes nothing.
class velorinHJB2DNeumannBoundaryConditions : public velorinHJBAbstractBoundaryConditions
{
    Q_OBJECT
    JNX_CLONEABLE(velorinHJB2DNeumannBoundaryConditions)

public:
    velorinHJB2DNeumannBoundaryConditions();
    velorinHJB2DNeumannBoundaryConditions(const velorinHJB2DNeumannBoundaryConditions &other);
    ~velorinHJB2DNeumannBoundaryConditions() override;

    velorinHJB2DNeumannBoundaryConditions &operator=(const velorinHJB2DNeumannBoundaryConditions &other);

    QString identifier() const override;

    // The span of the run in hours; the values do not depend on it.
    void setTime(const double &time) override;
    void setStructuredGrid(const velorinStructuredGrid *grid) override;
    void setData(const velorinData *data) override;
    // Null before the first successful update().
    velorinStructuredGridBoundary *boundaryConditions() const override;

    static bool registered();

public slots:
    int update() override;

private:
    JNX_DECLARE_PRIVATE(velorinHJB2DNeumannBoundaryConditions)
};

jnxAbstractProcess *createVelorinHJB2DNeumannBoundaryConditions();
