#include "velorinHJB2DNeumannBoundaryConditions.h"

#include <Tax.h>
#include <Utility.h>
#include <jnxLogger.h>
#include <velorinData.h>
#include <velorinProcessPlugin.h>
#include <velorinStructuredGrid.h>
#include <velorinStructuredGridBoundary.h>


velorinHJB2DNeumannBoundaryConditionsPrivate::velorinHJB2DNeumannBoundaryConditionsPrivate(
    velorinHJB2DNeumannBoundaryConditions *q)
    : velorinHJBAbstractBoundaryConditionsPrivate(q)
{
}

velorinHJB2DNeumannBoundaryConditionsPrivate::velorinHJB2DNeumannBoundaryConditionsPrivate(
    const velorinHJB2DNeumannBoundaryConditionsPrivate &other)
    : velorinHJBAbstractBoundaryConditionsPrivate(other)
{
}

velorinHJB2DNeumannBoundaryConditionsPrivate::~velorinHJB2DNeumannBoundaryConditionsPrivate()
{
    delete boundaryConditions;
}

velorinHJB2DNeumannBoundaryConditions::velorinHJB2DNeumannBoundaryConditions()
    : velorinHJBAbstractBoundaryConditions(*new velorinHJB2DNeumannBoundaryConditionsPrivate(this), nullptr)
{
}

velorinHJB2DNeumannBoundaryConditions::velorinHJB2DNeumannBoundaryConditions(
    const velorinHJB2DNeumannBoundaryConditions &other)
    : velorinHJBAbstractBoundaryConditions(*new velorinHJB2DNeumannBoundaryConditionsPrivate(*other.d_func()), other)
{
}

velorinHJB2DNeumannBoundaryConditions::~velorinHJB2DNeumannBoundaryConditions() = default;

velorinHJB2DNeumannBoundaryConditions &velorinHJB2DNeumannBoundaryConditions::operator=(
    const velorinHJB2DNeumannBoundaryConditions &other)
{
    velorinHJBAbstractBoundaryConditions::operator=(other);
    return *this;
}

QString velorinHJB2DNeumannBoundaryConditions::identifier() const
{
    return QStringLiteral("velorinHJB2DNeumannBoundaryConditions");
}

void velorinHJB2DNeumannBoundaryConditions::setTime(const double &time)
{
    d_func()->time = time;
}

void velorinHJB2DNeumannBoundaryConditions::setStructuredGrid(const velorinStructuredGrid *grid)
{
    d_func()->grid = grid;
}

void velorinHJB2DNeumannBoundaryConditions::setData(const velorinData *data)
{
    d_func()->data = data;
}

velorinStructuredGridBoundary *velorinHJB2DNeumannBoundaryConditions::boundaryConditions() const
{
    return d_func()->boundaryConditions;
}

bool velorinHJB2DNeumannBoundaryConditions::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinHJB2DNeumannBoundaryConditions"),
                                  createVelorinHJB2DNeumannBoundaryConditions,
                                  QStringLiteral("velorinHJBAbstractBoundaryConditions"));
}

int velorinHJB2DNeumannBoundaryConditions::update()
{
    JNX_D(velorinHJB2DNeumannBoundaryConditions);
    const velorinStructuredGrid *grid = d->grid;
    QString problem;
    if (!grid || !d->data || !d->data->utility() || !d->data->tax())
        problem = QStringLiteral("the grid or the data set's utility or tax is not set");
    else if (grid->numberOfDimensions() < 2 || grid->numberOfPoints(0) < 1
             || grid->coordinates(0).count() < grid->numberOfPoints(0))
        problem = QStringLiteral("the grid needs two dimensions with coordinates");
    if (!problem.isEmpty()) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << identifier() + ": " + problem + ", nothing is done.";
        return 1;
    }

    if (!d->boundaryConditions) {
        d->boundaryConditions = new velorinStructuredGridBoundary;
        d->boundaryConditions->setStructuredGrid(grid);
        d->boundaryConditions->initialize();
    }

    // Near the upper emission end the value keeps the form of the terminal
    // exp(gamma tau e): its derivative there is gamma tau V (0 when the grid
    // ends at or below 0, where the terminal value is flat). Every other end
    // has a zero derivative.
    const double gamma = d->data->utility()->getElasticity();
    const double tau = d->data->tax()->getTaxRate();
    const double k = gamma * tau;
    const double e = grid->coordinate(0, grid->numberOfPoints(0) - 1);
    const double delta = e > 0.0 ? 1.0 : 0.0;

    velorinStructuredGridBoundary *boundary = d->boundaryConditions;
    for (int axis = 0; axis < 2; ++axis) {
        boundary->setMinimum(axis, 0.0);
        boundary->setMaximum(axis, 0.0);
        boundary->setMinimumRate(axis, 0.0);
        boundary->setMaximumRate(axis, 0.0);
    }
    boundary->setMaximumRate(0, delta * k);
    return 0;
}

jnxAbstractProcess *createVelorinHJB2DNeumannBoundaryConditions()
{
    return new velorinHJB2DNeumannBoundaryConditions;
}
