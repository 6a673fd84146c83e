/*
 * Turns the user's time step into a step and a step count that together cover the reference period
 * exactly. The setters store their argument unchecked; update() has inputProblem() check the
 * inputs, takes the growth of the value function from growth() and, unless theta is 0, the
 * explicit rate from explicitRate(), and has velorinHJBTimeSteps bound the step with them. The
 * count is rounded up and the step shortened to fit, then both are stored for timeStepRun() and
 * numberOfTimeSteps(). A count too large is refused with a message, to which timeError() may add
 * the accuracy such a run would have had.
 */
#include "velorinHJB2DTimeStepCalculation.h"

#include <Wealth.h>
#include <jnxLogger.h>
#include <velorinHJBAccuracy.h>
#include <velorinHJBTimeSteps.h>
#include <velorinProcessPlugin.h>
#include <velorinReferencePeriod.h>
#include <velorinStructuredGrid.h>

#include <cmath>
#include <limits>

velorinHJB2DTimeStepCalculationPrivate::velorinHJB2DTimeStepCalculationPrivate(velorinHJB2DTimeStepCalculation *q)
    : velorinHJBAbstractTimeStepCalculationPrivate(q)
{
}

velorinHJB2DTimeStepCalculationPrivate::velorinHJB2DTimeStepCalculationPrivate(
    const velorinHJB2DTimeStepCalculationPrivate &other)
    : velorinHJBAbstractTimeStepCalculationPrivate(other)
{
}

velorinHJB2DTimeStepCalculationPrivate::~velorinHJB2DTimeStepCalculationPrivate() = default;

velorinHJB2DTimeStepCalculation::velorinHJB2DTimeStepCalculation()
    : velorinHJBAbstractTimeStepCalculation(*new velorinHJB2DTimeStepCalculationPrivate(this), nullptr)
{
}

// The copy starts without a reference period, so its update() returns 1 until the inputs have been
// set on it again.
velorinHJB2DTimeStepCalculation::velorinHJB2DTimeStepCalculation(const velorinHJB2DTimeStepCalculation &other)
    : velorinHJBAbstractTimeStepCalculation(*new velorinHJB2DTimeStepCalculationPrivate(*other.d_func()), other)
{
}

velorinHJB2DTimeStepCalculation::~velorinHJB2DTimeStepCalculation() = default;

velorinHJB2DTimeStepCalculation &velorinHJB2DTimeStepCalculation::operator=(
    const velorinHJB2DTimeStepCalculation &other)
{
    velorinHJBAbstractTimeStepCalculation::operator=(other);
    return *this;
}

QString velorinHJB2DTimeStepCalculation::identifier() const
{
    return QStringLiteral("velorinHJB2DTimeStepCalculation");
}

// The pointer is stored without taking ownership, as in the other pointer setters: the destructor
// deletes nothing, so the object must still exist whenever update() runs.
void velorinHJB2DTimeStepCalculation::setSpot(Spot *spot)
{
    d_func()->spot = spot;
}

void velorinHJB2DTimeStepCalculation::setPowerArray(PowerArray *powerArray)
{
    d_func()->powerArray = powerArray;
}

void velorinHJB2DTimeStepCalculation::setEmission(Emission *emission)
{
    d_func()->emission = emission;
}

void velorinHJB2DTimeStepCalculation::setWealth(Wealth *wealth)
{
    d_func()->wealth = wealth;
}

void velorinHJB2DTimeStepCalculation::setStructuredGrid(const velorinStructuredGrid *grid)
{
    d_func()->grid = grid;
}

void velorinHJB2DTimeStepCalculation::setReferencePeriod(const velorinReferencePeriod *period)
{
    d_func()->referencePeriod = period;
}

void velorinHJB2DTimeStepCalculation::setTimeStepUser(const double &step)
{
    d_func()->timeStepUser = step;
}

// Zero or a negative number means no maximum, since update() compares the count with positive
// values alone.
void velorinHJB2DTimeStepCalculation::setMaximumNumberOfTimeSteps(const qlonglong &number)
{
    d_func()->maximumNumberOfTimeSteps = number;
}

// Theta weights the explicit part of a step. At 0 the step is fully implicit, and update() then
// asks for neither the CFL number nor the explicit rate.
void velorinHJB2DTimeStepCalculation::setTheta(const double &theta)
{
    d_func()->theta = theta;
}

void velorinHJB2DTimeStepCalculation::setCFL(const double &cfl)
{
    d_func()->cfl = cfl;
}

void velorinHJB2DTimeStepCalculation::setElasticityOfTheUtilityFunction(const double &elasticity)
{
    d_func()->elasticity = elasticity;
}

// Returns a reference to the stored field, so a caller that keeps the reference rather than a copy
// sees the value change with the next successful update().
const double &velorinHJB2DTimeStepCalculation::timeStepRun() const
{
    return d_func()->timeStepRun;
}

const qlonglong &velorinHJB2DTimeStepCalculation::numberOfTimeSteps() const
{
    return d_func()->numberOfTimeSteps;
}

bool velorinHJB2DTimeStepCalculation::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinHJB2DTimeStepCalculation"),
                                  createVelorinHJB2DTimeStepCalculation,
                                  QStringLiteral("velorinHJBAbstractTimeStepCalculation"));
}

// The checks run from the cheapest to those that read the grid, and the first one that fails gives
// the message. The pointers must be checked before the grid is dereferenced.
QString velorinHJB2DTimeStepCalculation::inputProblem() const
{
    const velorinHJB2DTimeStepCalculationPrivate *d = d_func();
    if (!d->referencePeriod)
        return QStringLiteral("no reference period");
    if (!(d->timeStepUser > 0.0 && std::isfinite(d->timeStepUser)))
        return QStringLiteral("the desired time step is not a positive number");
    // Without an explicit part there is no explicit bound, so the remaining inputs may be missing;
    // growth() checks for itself those it needs.
    if (d->theta == 0.0)
        return QString();
    // Written as a negated range so that a CFL number that is not a number is refused too: every
    // comparison with it is false.
    if (!(d->cfl > 0.0 && d->cfl <= 1.0))
        return QStringLiteral("the CFL number %1 is not within (0, 1]").arg(d->cfl);
    if (!d->spot || !d->powerArray || !d->emission || !d->wealth || !d->grid)
        return QStringLiteral("the spot, power array, emission, wealth or grid is not set");
    const velorinStructuredGrid *grid = d->grid;
    // Covers the reads of explicitRate(): the first two coordinates of each axis and the last spot
    // price.
    if (grid->numberOfDimensions() < 2 || grid->coordinates(0).count() < 2 || grid->numberOfPoints(1) < 2
        || grid->coordinates(1).count() < grid->numberOfPoints(1))
        return QStringLiteral("the grid needs at least two points in each dimension");
    return QString();
}

// Reads its inputs unchecked, so it may run only after inputProblem() has passed with theta other
// than 0.
double velorinHJB2DTimeStepCalculation::explicitRate()
{
    JNX_D(velorinHJB2DTimeStepCalculation);
    const velorinStructuredGrid *grid = d->grid;
    const double sLow = grid->coordinate(1, 0);
    const double sHigh = grid->coordinate(1, grid->numberOfPoints(1) - 1);
    // The spacing between the first two points of an axis is the one handed on for that axis.
    const double dy = grid->coordinate(1, 1) - grid->coordinate(1, 0);
    const double dx = grid->coordinate(0, 1) - grid->coordinate(0, 0);
    return velorinHJBTimeSteps::explicitRate(*d->spot, *d->powerArray, *d->emission, *d->wealth, sLow, sHigh, dx, dy,
                                             d->elasticity);
}

// Returns 0, which sets no bound on the step, when an input is missing or neither end grows. The
// spot price is written only for a positive growth, so the caller must initialise it.
double velorinHJB2DTimeStepCalculation::growth(double *spot)
{
    JNX_D(velorinHJB2DTimeStepCalculation);
    const velorinStructuredGrid *grid = d->grid;
    double largest = 0.0;
    if (!d->powerArray || !d->wealth || !grid || grid->numberOfDimensions() < 2 || grid->numberOfPoints(1) < 1
        || grid->coordinates(1).count() < grid->numberOfPoints(1))
        return largest;
    // The wealth rate with every plant off is linear in the spot price: it
    // is least at one end of the range.
    for (const long long j : {0LL, grid->numberOfPoints(1) - 1}) {
        // With an elasticity of 0.00001, a wealth rate of -2000 at one end gives a growth of 0.02
        // per hour. On equal growth the lower end is kept, and a single spot price is merely
        // evaluated twice.
        const double s = grid->coordinate(1, j);
        const double g = velorinHJBTimeSteps::growthRate(*d->powerArray, *d->wealth, s, d->elasticity);
        if (g > largest) {
            largest = g;
            *spot = s;
        }
    }
    return largest;
}

int velorinHJB2DTimeStepCalculation::update()
{
    const QString problem = inputProblem();
    if (!problem.isEmpty()) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << identifier() + ": " + problem + ", nothing is done.";
        return 1;
    }

    JNX_D(velorinHJB2DTimeStepCalculation);
    double growthSpot = 0.0;
    const double growthRate = growth(&growthSpot);
    // Runs after growth() because both change the state of the wealth: the state left behind must
    // be the one of the highest spot price with every plant at full capacity.
    const double lambda = d->theta != 0.0 ? explicitRate() : 0.0;
    double dt = velorinHJBTimeSteps::boundedStep(d->timeStepUser, d->theta, d->cfl, lambda, growthRate);
    // With theta 0.5 and a growth of 0.02 per hour this is 1 / (2 * 0.5 * 0.02) = 50 hours, so a
    // user step of 60 hours is held to 50. The exact comparison below relies on boundedStep()
    // returning this very value when it is the bound, and must come before dt is replaced by T /
    // n.
    const double growthStep = velorinHJBTimeSteps::growthStep(d->theta, growthRate);
    // Said with a refused count when the growth is what shortens the step.
    const QString growthCause =
        dt == growthStep
            ? QStringLiteral(" The step is held to %1 hours by the growth of the value function where no plant "
                             "runs: the wealth rate of the OTC contract, %2 MWh/h at %3 against the spot price %4, "
                             "times the utility's elasticity %5, makes it grow by %6 per hour, which an implicit "
                             "part (1 - theta) of the step holds only up to %1 hours; lower the OTC production or the "
                             "upper spot price, or take a theta closer to 1.")
                  .arg(growthStep)
                  .arg(d->wealth->getOtcProduction())
                  .arg(d->wealth->getOtcPrice())
                  .arg(growthSpot)
                  .arg(d->elasticity)
                  .arg(growthRate)
            : QString();

    // The steps cover the whole period: n = ceil(T / dt) steps of T / n, no
    // longer than the bound, the last one ending on the period's end.
    const double duration = d->referencePeriod->duration();
    const double steps = velorinHJBTimeSteps::numberOfSteps(duration, dt);
    // More steps than a run can take (an infinite count included) are refused
    // before the count is made an integer.
    const qlonglong mostSteps = velorinHJBTimeSteps::mostSteps;
    // The negated comparison also refuses a count that is not a number, which could not be
    // converted to an integer.
    if (!(steps <= double(mostSteps))) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream()
                << QStringLiteral("The period of %1 hours takes %2 time steps of %3 hours, more than the %4 time steps "
                                  "a run can take: lengthen the time step or shorten the period.%5")
                       .arg(duration)
                       .arg(steps, 0, 'f', 0)
                       .arg(duration / steps)
                       .arg(mostSteps)
                       .arg(growthCause);
        return 1;
    }
    // A period of 100 hours with a bound of 30 gives 4 steps of 25 hours. For a period of no
    // length n is 0: the division is skipped and dt stays the bounded step.
    const qlonglong n = qlonglong(steps);
    if (n > 0)
        dt = duration / double(n);
    if (d->maximumNumberOfTimeSteps > 0 && n > d->maximumNumberOfTimeSteps) {
        // Fewer steps would stop short of the period's end: no step is taken.
        d->numberOfTimeSteps = 0;
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream()
                << QStringLiteral("The period of %1 hours takes %2 time steps of %3 hours, more than the "
                                  "maximum number of time steps %4: impose at least %2 time steps, or change the "
                                  "CFL number, theta or the grid.%5")
                       .arg(duration)
                       .arg(n)
                       .arg(dt)
                       .arg(d->maximumNumberOfTimeSteps)
                       .arg(growthCause + timeError(growthRate, growthSpot, dt, n));
        return 1;
    }

    // Both results are stored together, after the last check that can refuse the run, so that a
    // successful update() leaves a step and a count that belong together.
    d->timeStepRun = dt;
    d->numberOfTimeSteps = n;
    return 0;
}

// With theta 0, 10 steps of 10 hours and a growth of 0.02 per hour, the logarithm gains -10
// ln(0.8) = 2.23 instead of 2: the value function comes out about 26 % too high.
QString velorinHJB2DTimeStepCalculation::timeError(double growth, double spot, double step, qlonglong steps) const
{
    const velorinHJB2DTimeStepCalculationPrivate *d = d_func();
    const double logError = velorinHJBAccuracy::growthLogError(d->theta, step, growth, double(steps));
    // The bound is relative to the value function, while the error is in its logarithm, hence
    // log1p: a bound of 0.01 would be 0.00995 here.
    if (!(std::fabs(logError) > std::log1p(velorinHJBAccuracy::bound)))
        return QString();
    const double duration = d->referencePeriod->duration();
    const double within = velorinHJBAccuracy::stepsWithin(duration, d->theta, growth);
    // The number of steps stays a double, so that one beyond what a run can take, even an infinite
    // one, can be compared and leads to the other advice.
    const QString advice =
        within <= double(velorinHJBTimeSteps::mostSteps)
            ? QStringLiteral("%1 time steps would keep it within %2.")
                  .arg(within, 0, 'f', 0)
                  .arg(velorinHJBAccuracy::percent(velorinHJBAccuracy::bound))
            : QStringLiteral("No number of time steps a run can take keeps it within %1: take a theta nearer "
                             "0.5, or lower the OTC production or the upper spot price.")
                  .arg(velorinHJBAccuracy::percent(velorinHJBAccuracy::bound));
    // The text starts with a space because it is appended to a finished sentence. The last three
    // texts go in with a single arg() call, so that a percent sign in one of them is not taken for
    // a place marker.
    return QStringLiteral(" Where no plant runs, the OTC contract makes the value function grow by up to %1 per "
                          "hour (at the spot price %2), and %3 time steps of %4 hours with theta %5 %6 that growth "
                          "by up to %7 in the logarithm of the value function over the period: the value function "
                          "may come out up to %8 too %9. %10")
        .arg(growth)
        .arg(spot)
        .arg(steps)
        .arg(step)
        .arg(d->theta)
        .arg(logError > 0.0 ? QStringLiteral("overstate") : QStringLiteral("understate"))
        .arg(std::fabs(logError), 0, 'g', 3)
        .arg(velorinHJBAccuracy::ofValue(logError), logError > 0.0 ? QStringLiteral("high") : QStringLiteral("low"),
             advice);
}

// The creator function that registered() hands to the framework; no pointer to the new object is
// kept here.
jnxAbstractProcess *createVelorinHJB2DTimeStepCalculation()
{
    return new velorinHJB2DTimeStepCalculation;
}
