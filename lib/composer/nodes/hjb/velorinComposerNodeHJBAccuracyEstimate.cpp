/*
 * Checks the accuracy of a finished run by solving the same problem again on a coarser grid and
 * comparing the two surfaces. The run's inputs are gathered into one settings object, the
 * companion solve works from it, and its result is set beside the run's own values to estimate the
 * errors of the value function and the prices. Errors within the bound end the work silently;
 * larger ones become one warning sentence, put together from text fragments by the helpers at the
 * top. The companion has to finish before its settings are read again, because the step count it
 * really used is taken from them.
 */
#include "velorinComposerNodeHJBAccuracyEstimate.h"

#include "velorinComposerNodeCommon.h"
#include "velorinHJBSolve.h"

#include <Tax.h>
#include <Utility.h>
#include <jnxLogger.h>
#include <velorinData.h>
#include <velorinHJBAccuracy.h>
#include <velorinStructuredGrid.h>

#include <algorithm>
#include <cmath>

// The input ports. The run cannot be measured without grid, data, valueFunction, timeStep,
// numberOfTimeSteps and solver; the other four are read together with a fallback value.
class velorinComposerNodeHJBAccuracyEstimatePrivate
{
public:
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiver<velorinData> data;
    jnxComposerTransmitterReceiverVector<double> valueFunction;
    jnxComposerTransmitterReceiver<double> theta;
    jnxComposerTransmitterReceiver<double> timeStep;
    jnxComposerTransmitterReceiver<long long> numberOfTimeSteps;
    jnxComposerTransmitterReceiver<double> tolerance;
    jnxComposerTransmitterReceiver<long long> policyIterations;
    jnxComposerTransmitterReceiver<QString> solver;
    jnxComposerTransmitterReceiver<double> spotTimeStep;
};

namespace {

// "about X too high at the emission e and spot price s", of a figure whose
// error is given as text.
QString offBy(const QString &size, double error, double e, double s)
{
    // The two texts go in with one call, so the numbers that follow fill the markers left, %3 and
    // then %4.
    return QStringLiteral("about %1 too %2 at the emission %3 and spot price %4")
        .arg(size, error > 0.0 ? QStringLiteral("high") : QStringLiteral("low"))
        .arg(e)
        .arg(s);
}

// At theta 0 the run takes one step per spot time step, a whole number of
// hours from 1: how to reach the steps advised over the duration, by that
// step or, beyond what an hour gives, by a theta above 0.
QString thetaZeroAdvice(double spotStep, double duration, double steps)
{
    // Rounding the step length down keeps the step count at or above the advised one: 100 hours
    // with 30 steps advised give 3 hours, hence 34 steps. With 250 steps advised the quotient 0.4
    // rounds to 0, no whole hour is short enough, and the second text is used.
    const double hours = std::floor(duration / steps);
    if (hours >= 1.0)
        return QStringLiteral("With theta 0 the run takes one time step per \"Simulation time step\" (%1 hours now): "
                              "one of %2 hours takes %3 steps.")
            .arg(spotStep)
            .arg(hours)
            .arg(std::ceil(duration / hours), 0, 'f', 0);
    return QStringLiteral("With theta 0 the run takes one time step per \"Simulation time step\", %1 steps at the "
                          "least step of 1 hour: take a theta above 0 and lower the CFL number until the run takes "
                          "%2 steps or more.")
        .arg(std::ceil(duration), 0, 'f', 0)
        .arg(steps, 0, 'f', 0);
}

} // namespace

velorinComposerNodeHJBAccuracyEstimate::velorinComposerNodeHJBAccuracyEstimate()
    : d(new velorinComposerNodeHJBAccuracyEstimatePrivate)
{
    // The first list must keep the order of the names in inputLabelHint(). There is no emitter, so
    // the log is the only place where the result appears.
    velorinComposerNodeCommon::attach(this,
                                      {&d->grid, &d->data, &d->valueFunction, &d->theta, &d->timeStep,
                                       &d->numberOfTimeSteps, &d->tolerance, &d->policyIterations, &d->solver,
                                       &d->spotTimeStep},
                                      {&d->valueFunction}, {});
}

velorinComposerNodeHJBAccuracyEstimate::~velorinComposerNodeHJBAccuracyEstimate()
{
    delete d;
}

QString velorinComposerNodeHJBAccuracyEstimate::type() const
{
    return QStringLiteral("velorinHJBAccuracyEstimate");
}

QString velorinComposerNodeHJBAccuracyEstimate::titleHint() const
{
    return QStringLiteral("HJB Accuracy Estimate");
}

QString velorinComposerNodeHJBAccuracyEstimate::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"grid", "data", "value function", "theta", "time step",
                                             "number of time steps", "tolerance", "number of policy iterations",
                                             "linear solver", "spot time step"},
                                            QStringLiteral("input"));
}

QString velorinComposerNodeHJBAccuracyEstimate::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {}, QStringLiteral("output"));
}

void velorinComposerNodeHJBAccuracyEstimate::run()
{
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    const velorinData *data = d->data.readOnlyData();
    const jnxContainerVector<double> *values = d->valueFunction.readOnlyData();
    const double *timeStep = d->timeStep.readOnlyData();
    const long long *steps = d->numberOfTimeSteps.readOnlyData();
    const QString *solver = d->solver.readOnlyData();
    // The utility and the tax are tested here because both are dereferenced once the companion run
    // is done.
    if (!grid || !data || !data->utility() || !data->tax() || !values || !timeStep || !steps || !solver) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice,
                                       "no run to measure in HJB Accuracy Estimate node");
        return;
    }
    std::unique_ptr<velorinStructuredGrid> coarse = velorinHJBSolve::coarseGrid(*grid);
    const long long nx = grid->numberOfPoints(0);
    // The values must form a full surface, one per pair of emission and spot points. Anything else
    // ends the node without a message.
    if (!coarse || *steps < 1 || grid->numberOfPoints(1) < 2 || values->count() != nx * grid->numberOfPoints(1))
        return;

    velorinHJBSolve::Settings settings;
    settings.data = data;
    settings.theta = velorinComposerNodeCommon::value(d->theta, 0.0);
    // The companion covers the same time span as the run: 200 steps of 0.5 make a duration of 100,
    // however many steps it then takes.
    settings.duration = *timeStep * double(*steps);
    settings.steps = *steps;
    settings.tolerance = velorinComposerNodeCommon::value(d->tolerance, 1e-8);
    settings.policyIterations = velorinComposerNodeCommon::value(d->policyIterations, 20LL);
    settings.solver = *solver;
    long long count = 0;
    velorinHJBSolve companion;
    const QString failed = companion.runCompanion(settings, *coarse, values->toArray(count), values->count(),
                                                  [this]() { return stopRequested(); });
    // Tested before the failure text, so that a run the user stopped is not reported as one that
    // could not be measured.
    if (stopRequested())
        return;
    // Half the steps, or the run's own where those did not hold the values.
    const bool ownSteps = settings.steps == *steps && velorinHJBSolve::coarseSteps(*steps) < *steps;
    const QString companionRun =
        !ownSteps ? QStringLiteral("a companion run on every other emission point and half the time steps")
                  : QStringLiteral("a companion run on every other emission point and the run's own time steps "
                                   "(half of them did not hold its values)");
    if (!failed.isEmpty()) {
        jnxLogWarning(17, QStringLiteral("The run's error could not be measured: %1 stopped short, %2.")
                              .arg(companionRun, failed));
        return;
    }

    const int ny = int(grid->numberOfPoints(1));
    // count only receives the array lengths and is not used; the sizes come from the grids. Both
    // surfaces take the same ny, which relies on the coarse grid being thinned along the emission
    // axis alone.
    const velorinHJBAccuracy::Surface run{values->toArray(count), grid->coordinates(0).toArray(count), int(nx),
                                          grid->coordinates(1).toArray(count), ny};
    const int mx = int(coarse->numberOfPoints(0));
    const velorinHJBAccuracy::Surface measure{companion.values().data(), coarse->coordinates(0).toArray(count), mx,
                                              coarse->coordinates(1).toArray(count), ny};
    const double gamma = data->utility()->getElasticity();
    const double tax = data->tax()->getTaxRate();
    // The fourth entry is the ratio of the emission spacings, counted in intervals and not in
    // points: 101 points against 51 give 100 / 50 = 2.
    const velorinHJBAccuracy::Steps measuredSteps{settings.theta, *steps, settings.steps,
                                                  double(nx - 1) / double(mx - 1), gamma * tax};
    // A price of a thousandth of the tax rate, and of a currency unit, tells
    // no error: below it a price holds little more than the solver's noise.
    const double slopeFloor = 1e-3 * gamma * std::max(tax, 1.0);
    // The floor grows with the tax rate only above 1: a rate of 40 gives 0.04 gamma, while a rate
    // of 0 still leaves 0.001 gamma.
    const velorinHJBAccuracy::Measured m = velorinHJBAccuracy::measured(run, measure, measuredSteps, slopeFloor);

    const double bound = velorinHJBAccuracy::bound;
    // The error is one of ln V, so expm1 turns its size into a relative one: 0.05 and -0.05 both
    // give about 0.0513. The negated comparisons, here and for the prices, make an error that is
    // not a number count as out of bounds.
    const bool valueOff = !(std::expm1(std::fabs(m.logError)) <= bound);
    const bool pricesOff = !(std::fabs(m.priceError) <= bound);
    if (!valueOff && !pricesOff)
        return;
    const QString within = QStringLiteral("within ") + velorinHJBAccuracy::percent(bound);
    const QString value = valueOff ? QStringLiteral("the value function ")
                                         + offBy(velorinHJBAccuracy::ofValue(m.logError), m.logError,
                                                 m.logEmission, m.logSpot)
                                   : QStringLiteral("the value function stays ") + within;
    // An infinite or undefined price error has no percentage to print, so the text names the
    // largest factor instead.
    const QString priceSize = std::isfinite(m.priceError) ? velorinHJBAccuracy::percent(m.priceError)
                                                          : QStringLiteral("more than %1 times their size")
                                                                .arg(velorinHJBAccuracy::largestFactor);
    const QString prices = pricesOff ? QStringLiteral("the indifference prices ")
                                           + offBy(priceSize, m.priceError, m.priceEmission, m.priceSpot)
                                     : QStringLiteral("the indifference prices stay ") + within;

    const double points = velorinHJBAccuracy::advisedPoints(nx, m);
    const double advisedSteps = velorinHJBAccuracy::advisedSteps(*steps, settings.theta, m);
    // Without finite estimates no figures can be advised, and the general advice takes their
    // place.
    const bool finite = std::isfinite(points) && std::isfinite(advisedSteps);
    QString advice;
    if (!finite)
        advice = QStringLiteral("Take more emission points and time steps, or a theta of 0.5, and run again.");
    else
        advice = QStringLiteral("About %1 emission points and %2 time steps would hold both %3.")
                     .arg(points, 0, 'f', 0)
                     .arg(advisedSteps, 0, 'f', 0)
                     .arg(within);
    // Only at theta 0 do the steps follow the spot time step, so the advice on that setting is
    // added there, and only when more steps are needed than the run took.
    if (finite && advisedSteps > double(*steps) && settings.theta == 0.0)
        advice += QLatin1Char(' ') + thetaZeroAdvice(velorinComposerNodeCommon::value(d->spotTimeStep, 0.0),
                                                     settings.duration, advisedSteps);
    // All four texts are filled in by one call, so a percent sign followed by a digit inside one
    // of them is not taken for a marker.
    jnxLogWarning(17, QStringLiteral("As measured against %1, %2, and %3. %4").arg(companionRun, value, prices, advice));
}
