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
// first run and reused afterwards. An emission step dx whose forward
// difference stands more than 10 % above the derivative of exp(k e),
// (e^{k dx} - 1) / (k dx) > 1.1, is told as a warning with k dx, that error
// and the number of emission points that keeps it within 2 %. Missing inputs are logged at level 17 and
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

    // Stored only; the values do not depend on time.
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
