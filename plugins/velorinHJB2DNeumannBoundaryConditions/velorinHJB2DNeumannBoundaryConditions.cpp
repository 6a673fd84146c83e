#include "velorinHJB2DNeumannBoundaryConditions.h"

#include <Emission.h>
#include <PowerArray.h>
#include <Tax.h>
#include <Utility.h>
#include <jnxLogger.h>
#include <velorinData.h>
#include <velorinHJBAccuracy.h>
#include <velorinProcessPlugin.h>
#include <velorinStructuredGrid.h>
#include <velorinStructuredGridBoundary.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The largest emission rate of the plants, every plant at full capacity; 0
// without plants.
double largestEmissionRate(const velorinData &data)
{
    const PowerArray *plants = data.powerArray();
    if (!plants || !data.emission())
        return 0.0;
    std::vector<double> full(static_cast<size_t>(plants->number_of_plants()));
    for (int q = 0; q < plants->number_of_plants(); ++q)
        full[static_cast<size_t>(q)] = plants->plant_capacity(q);
    Emission emission(*data.emission());
    emission.setControl(full);
    return std::max(emission.totalEmission(), 0.0);
}

// Tells a grid ending at e below 0 that the plants can carry past 0: its
// upper row takes the slope k V the value has once taxed, above the true
// one, which puts V up to e^{k |e|} too high near that end.
void tellUpperEndBelowTheTax(double k, double e)
{
    const double logError = k * -e;
    if (!(std::expm1(logError) > velorinHJBAccuracy::bound))
        return;
    jnxLogWarning(17, QStringLiteral("The emission grid ends at %1, below 0, and the plants can carry the emissions "
                                     "past 0 within the run: its upper row takes the slope the value function has "
                                     "once taxed, so the values may stand up to %2 too high near that end. Extend "
                                     "the emission grid to 0 or above.")
                          .arg(e)
                          .arg(velorinHJBAccuracy::ofValue(logError)));
}

} // namespace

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

    // Emissions only grow, so the upper emission row sees the value just
    // beyond the grid's upper end e. From e at or above 0 every emission
    // ends taxed, where the terminal exp(gamma tau e+) gives the value the
    // form exp(gamma tau e) Phi(t, s): its derivative is gamma tau V. Below
    // 0, the tax is out of reach when the plants at full capacity cannot
    // carry e past 0 within the run, and the value is flat in e there;
    // otherwise the row takes the derivative the value has once taxed.
    // Every other end has a zero derivative.
    const double gamma = d->data->utility()->getElasticity();
    const double tau = d->data->tax()->getTaxRate();
    const double k = gamma * tau;
    const double e = grid->coordinate(0, grid->numberOfPoints(0) - 1);
    const double hours = d->time;
    const bool horizonKnown = hours > 0.0 && std::isfinite(hours);
    const bool taxReached = e >= 0.0 || !horizonKnown || e + largestEmissionRate(*d->data) * hours > 0.0;
    const double delta = taxReached ? 1.0 : 0.0;

    velorinStructuredGridBoundary *boundary = d->boundaryConditions;
    for (int axis = 0; axis < 2; ++axis) {
        boundary->setMinimum(axis, 0.0);
        boundary->setMaximum(axis, 0.0);
        boundary->setMinimumRate(axis, 0.0);
        boundary->setMaximumRate(axis, 0.0);
    }
    boundary->setMaximumRate(0, delta * k);
    if (taxReached && e < 0.0)
        tellUpperEndBelowTheTax(k, e);
    return 0;
}

jnxAbstractProcess *createVelorinHJB2DNeumannBoundaryConditions()
{
    return new velorinHJB2DNeumannBoundaryConditions;
}
