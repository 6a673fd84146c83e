/*
 * Fills a value function with an exponential of the positive part of emission, scaled by
 * elasticity and tax rate. The setters only store pointers, so the grid, the data set and the
 * output vector must be set, and still exist, when update() runs. update() checks them, then
 * computes one value for each emission index and repeats it along the spot axis. The results go
 * straight into the caller's vector, which valueFunctionApproximation() hands back.
 */
#include "velorinHJB2DInitialConditionsExpUtility.h"

#include <Tax.h>
#include <Utility.h>
#include <jnxContainerVector.h>
#include <jnxLogger.h>
#include <velorinData.h>
#include <velorinProcessPlugin.h>
#include <velorinStructuredGrid.h>

#include <cmath>

velorinHJB2DInitialConditionsExpUtilityPrivate::velorinHJB2DInitialConditionsExpUtilityPrivate(
    velorinHJB2DInitialConditionsExpUtility *q)
    : velorinHJBAbstractInitialConditionsPrivate(q)
{
}

// A copy needs its grid, vector and data set again before update() can succeed.
velorinHJB2DInitialConditionsExpUtilityPrivate::velorinHJB2DInitialConditionsExpUtilityPrivate(
    const velorinHJB2DInitialConditionsExpUtilityPrivate &other)
    : velorinHJBAbstractInitialConditionsPrivate(other)
{
}

velorinHJB2DInitialConditionsExpUtilityPrivate::~velorinHJB2DInitialConditionsExpUtilityPrivate() = default;

velorinHJB2DInitialConditionsExpUtility::velorinHJB2DInitialConditionsExpUtility()
    : velorinHJBAbstractInitialConditions(*new velorinHJB2DInitialConditionsExpUtilityPrivate(this), nullptr)
{
}

velorinHJB2DInitialConditionsExpUtility::velorinHJB2DInitialConditionsExpUtility(
    const velorinHJB2DInitialConditionsExpUtility &other)
    : velorinHJBAbstractInitialConditions(*new velorinHJB2DInitialConditionsExpUtilityPrivate(*other.d_func()),
                                          other)
{
}

velorinHJB2DInitialConditionsExpUtility::~velorinHJB2DInitialConditionsExpUtility() = default;

velorinHJB2DInitialConditionsExpUtility &velorinHJB2DInitialConditionsExpUtility::operator=(
    const velorinHJB2DInitialConditionsExpUtility &other)
{
    velorinHJBAbstractInitialConditions::operator=(other);
    return *this;
}

QString velorinHJB2DInitialConditionsExpUtility::identifier() const
{
    return QStringLiteral("velorinHJB2DInitialConditionsExpUtility");
}

void velorinHJB2DInitialConditionsExpUtility::setStructuredGrid(const velorinStructuredGrid *grid)
{
    d_func()->grid = grid;
}

void velorinHJB2DInitialConditionsExpUtility::setValueFunctionApproximation(jnxContainerVector<double> *values)
{
    d_func()->valueFunctionApproximation = values;
}

void velorinHJB2DInitialConditionsExpUtility::setData(const velorinData *data)
{
    d_func()->data = data;
}

jnxContainerVector<double> *velorinHJB2DInitialConditionsExpUtility::valueFunctionApproximation()
{
    return d_func()->valueFunctionApproximation;
}

bool velorinHJB2DInitialConditionsExpUtility::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinHJB2DInitialConditionsExpUtility"),
                                  createVelorinHJB2DInitialConditionsExpUtility,
                                  QStringLiteral("velorinHJBAbstractInitialConditions"));
}

int velorinHJB2DInitialConditionsExpUtility::update()
{
    JNX_D(velorinHJB2DInitialConditionsExpUtility);
    const velorinStructuredGrid *grid = d->grid;
    jnxContainerVector<double> *values = d->valueFunctionApproximation;
    QString problem;
    // The order of the tests matters: each branch relies on the earlier ones having ruled out null
    // pointers and a missing second axis. Only the emission coordinates are checked, as the spot
    // coordinates are never read.
    if (!grid || !values || !d->data || !d->data->utility() || !d->data->tax())
        problem = QStringLiteral("the grid, the value function or the data set's utility or tax is not set");
    else if (grid->numberOfDimensions() < 2 || grid->coordinates(0).count() < grid->numberOfPoints(0))
        problem = QStringLiteral("the grid needs two dimensions with coordinates");
    else if (values->count() < grid->numberOfPoints(0) * grid->numberOfPoints(1))
        problem = QStringLiteral("the value function has fewer entries than the grid has points");
    if (!problem.isEmpty()) {
        // The level test skips building the message when the logger's threshold is above 17; the
        // return value is 1 either way.
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << identifier() + ": " + problem + ", nothing is done.";
        return 1;
    }

    // The factor is the same for the whole grid, so it is computed once before the loops.
    const double k = d->data->utility()->getElasticity() * d->data->tax()->getTaxRate();
    const int nx = int(grid->numberOfPoints(0));
    const int ny = int(grid->numberOfPoints(1));
    for (int i = 0; i < nx; ++i) {
        const double e = grid->coordinate(0, i);
        // Only positive emission counts. With k = 1, an emission of 2 gives exp(2), about 7.39,
        // while -2 gives exponent zero and the value 1.
        const double exponent = k * e * (e > 0.0 ? 1.0 : 0.0);
        // A double overflows to infinity once the exponent passes about 709.8, and a very negative
        // exponent underflows to 0. The test below catches both, and NaN too, since NaN fails the
        // comparison with 0.
        const double value = std::exp(exponent);
        // A value function of an expected utility is positive and finite.
        if (!(value > 0.0 && std::isfinite(value))) {
            if (jnxLogger::instance()->level() <= 17)
                jnxLogEngine(17).stream().noquote()
                    << identifier() + QStringLiteral(": the terminal value exp(elasticity x tax rate x emission) = "
                                                     "exp(%1) at the emission %2 is no positive double (%3): lower "
                                                     "the utility's elasticity, the tax rate or the largest emission.")
                                          .arg(exponent, 0, 'g', 6)
                                          .arg(e, 0, 'g', 6)
                                          .arg(value);
            // The columns of smaller emission indices are already written here, so after this
            // return the vector can be partly filled.
            return 1;
        }
        // The value does not depend on the spot, so it is copied to each spot index. With nx = 10
        // and i = 3 the entries are 3, 13, 23 and so on; entries past nx * ny stay untouched.
        for (int j = 0; j < ny; ++j)
            (*values)[i + nx * j] = value;
    }
    return 0;
}

// Factory given to velorinRegisterProcess() in registered(); each call returns a new object whose
// inputs are still unset.
jnxAbstractProcess *createVelorinHJB2DInitialConditionsExpUtility()
{
    return new velorinHJB2DInitialConditionsExpUtility;
}
