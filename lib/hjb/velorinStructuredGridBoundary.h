#pragma once

#include "jnxContainerVector.h"

#include <jnxAbstractData.h>

class velorinStructuredGrid;
class velorinStructuredGridBoundaryPrivate;

// The derivative of the solution along every dimension of a structured grid
// (not owned) at its lower and its upper end: value + rate V, V the
// solution at the end. A rate of 0 gives a Neumann condition, another rate a
// Robin condition. Size it with initialize() after setting the grid;
// dimension numbers are not checked.
class velorinStructuredGridBoundary : public jnxAbstractData
{
    Q_OBJECT
    JNX_CLONEABLE(velorinStructuredGridBoundary)

public:
    velorinStructuredGridBoundary();
    velorinStructuredGridBoundary(const velorinStructuredGridBoundary &other);
    ~velorinStructuredGridBoundary() override;

    velorinStructuredGridBoundary &operator=(const velorinStructuredGridBoundary &other);
    // True only for the same object.
    bool operator==(const velorinStructuredGridBoundary &other) const;

    QString description() const override;
    QString identifier() const override;

    void setStructuredGrid(const velorinStructuredGrid *grid);
    // One value 0.0 and one rate 0.0 per dimension of the grid at both ends;
    // nothing without a grid.
    void initialize();

    void setMinimum(int d, const double &value);
    void setMaximum(int d, const double &value);
    const double &minimum(int d) const;
    const double &maximum(int d) const;

    void setMinimumRate(int d, const double &rate);
    void setMaximumRate(int d, const double &rate);
    const double &minimumRate(int d) const;
    const double &maximumRate(int d) const;

private:
    JNX_DECLARE_PRIVATE(velorinStructuredGridBoundary)
};

jnxAbstractData *createVelorinStructuredGridBoundary();
