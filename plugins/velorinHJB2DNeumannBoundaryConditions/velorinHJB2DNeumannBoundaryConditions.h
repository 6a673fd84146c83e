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
// emission end, when the emissions reach 0 there (see the time below), the Robin condition dV/de = k V
// that the terminal value exp(k e+) and the solution near that end share;
// a zero derivative at every other end. The boundary object is bound to the grid of the
// first run and reused afterwards.
//
// The time is the span of the run in hours: with the grid's upper emission
// end below 0, it tells whether the plants can carry the emissions past 0,
// and so whether that end's derivative is gamma tau V or 0 (taken as reached
// when the span is not positive and finite). An end below 0 that is reached
// is told as a warning. Missing inputs are logged at level 17 and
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

    // The span of the run in hours, which decides the upper emission end's
    // derivative when that end lies below 0.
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
