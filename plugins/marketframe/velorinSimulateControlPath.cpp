/*
 * Simulates a producer along a given spot price path: the setters store the inputs in the private
 * object, and simulate() checks them, reserves memory, sizes the results and then fills them index
 * by index. Each index k is computed from the values at k - 1, with the subclass's controlAt()
 * giving the plants' rates in between. The failing exits of simulate() empty the results, so that
 * after it returns they hold a whole path or none.
 */
#include "velorinSimulateControlPath.h"

#include "velorinData.h"
#include "velorinProcessPlugin.h"
#include "velorinReferencePeriod.h"

#include "jnxContainerVector.h"
#include "jnxLogger.h"

#include "Emission.h"
#include "PowerArray.h"
#include "ProducerRates.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <algorithm>
#include <cmath>

velorinSimulateControlPathPrivate::velorinSimulateControlPathPrivate(velorinSimulateControlPath *q)
    : velorinAbstractSimulateControlPathPrivate(q)
{
}

velorinSimulateControlPathPrivate::velorinSimulateControlPathPrivate(const velorinSimulateControlPathPrivate &other)
    : velorinAbstractSimulateControlPathPrivate(other)
{
}

velorinSimulateControlPathPrivate::~velorinSimulateControlPathPrivate()
{
    velorinReleaseProcessMemory(this);
    delete time;
    delete cumulatedTotalEmission;
    delete wealth;
    delete wealthUtility;
    delete totalProductionCapacityUsed;
    delete cumulatedTotalProductionCapacityUsed;
    delete powerPlantsProductionCapacityUsed;
    delete meanTimePowerPlantsProductionCapacityUsed;
}

velorinSimulateControlPath::velorinSimulateControlPath(velorinSimulateControlPathPrivate &dd, QObject *parent)
    : velorinAbstractSimulateControlPath(dd, parent)
{
}

velorinSimulateControlPath::velorinSimulateControlPath(velorinSimulateControlPathPrivate &dd,
                                                       const velorinSimulateControlPath &other)
    : velorinAbstractSimulateControlPath(dd, other)
{
}

velorinSimulateControlPath::~velorinSimulateControlPath() = default;

velorinSimulateControlPath &velorinSimulateControlPath::operator=(const velorinSimulateControlPath &other)
{
    velorinAbstractSimulateControlPath::operator=(other);
    return *this;
}

// Keeps the pointer only, as setSpotData() does: the object is read during simulate() and must
// still exist then.
void velorinSimulateControlPath::setData(const velorinData *data) { d_func()->data = data; }

void velorinSimulateControlPath::setReferencePeriod(const velorinReferencePeriod *period)
{
    // The start hour is taken at once, so later changes to the period go unseen; a null period
    // keeps the hour set before.
    if (period)
        d_func()->startHour = period->timeMinimum();
}

void velorinSimulateControlPath::setSimulationTimeStep(const double &step) { d_func()->simulationTimeStep = step; }

void velorinSimulateControlPath::setSpotData(const jnxContainerVector<double> *spotData)
{
    d_func()->spotData = spotData;
}

// This and the other getters return the process's own containers, not copies: null before the
// first simulate(), rewritten by each run and deleted with the private object.
QVector<double> *velorinSimulateControlPath::time() const { return d_func()->time; }

QVector<double> *velorinSimulateControlPath::wealth() const { return d_func()->wealth; }

QVector<double> *velorinSimulateControlPath::wealthUtility() const { return d_func()->wealthUtility; }

QVector<double> *velorinSimulateControlPath::cumulatedTotalEmission() const { return d_func()->cumulatedTotalEmission; }

QVector<double> *velorinSimulateControlPath::cumulatedTotalProductionCapacityUsed() const
{
    return d_func()->cumulatedTotalProductionCapacityUsed;
}

QVector<double> *velorinSimulateControlPath::totalProductionCapacityUsed() const
{
    return d_func()->totalProductionCapacityUsed;
}

QList<QVector<double>> *velorinSimulateControlPath::powerPlantsProductionCapacityUsed() const
{
    return d_func()->powerPlantsProductionCapacityUsed;
}

QVector<double> *velorinSimulateControlPath::meanTimePowerPlantsProductionCapacityUsed() const
{
    return d_func()->meanTimePowerPlantsProductionCapacityUsed;
}

int velorinSimulateControlPath::simulate()
{
    JNX_D(velorinSimulateControlPath);

    // The containers are created together, so time stands for all of them; this precedes the input
    // check because the failing exits empty them.
    if (!d->time) {
        d->time = new QVector<double>;
        d->cumulatedTotalEmission = new QVector<double>;
        d->wealth = new QVector<double>;
        d->wealthUtility = new QVector<double>;
        d->totalProductionCapacityUsed = new QVector<double>;
        d->cumulatedTotalProductionCapacityUsed = new QVector<double>;
        d->powerPlantsProductionCapacityUsed = new QList<QVector<double>>;
        d->meanTimePowerPlantsProductionCapacityUsed = new QVector<double>;
    }
    QVector<double> *const vectors[] = {d->time,
                                        d->cumulatedTotalEmission,
                                        d->wealth,
                                        d->wealthUtility,
                                        d->totalProductionCapacityUsed,
                                        d->cumulatedTotalProductionCapacityUsed};
    QList<QVector<double>> &plantProduction = *d->powerPlantsProductionCapacityUsed;
    QVector<double> &plantMean = *d->meanTimePowerPlantsProductionCapacityUsed;
    const auto clearResults = [&]() {
        for (QVector<double> *v : vectors)
            v->clear();
        plantMean.clear();
        plantProduction.clear();
    };

    const velorinData *data = d->data;
    // Each pointer tested here is dereferenced further down. A reference period that was never set
    // is no error: startHour is then 0.
    if (!data || !d->spotData || !data->emission() || !data->control() || !data->wealth() || !data->tax() ||
        !data->utility() || !data->powerArray()) {
        clearResults();
        jnxLog(17, identifier() + QStringLiteral(": Inputs not specified. Nothing is done"));
        return 1;
    }
    const double dt = d->simulationTimeStep;
    // Negated so that NaN, for which comparisons are false, is refused too; infinity passes the
    // first test and needs its own.
    if (!(dt > 0.0) || std::isinf(dt)) {
        clearResults();
        jnxLog(17,
               identifier() + QStringLiteral(": the simulation time step is not a positive number. Nothing is done"));
        return 1;
    }

    long long count = 0;
    const double *spot = d->spotData->toArray(count);
    const int n = int(count);
    // An empty path is a success with empty results; the code below writes index 0 and needs at
    // least one value.
    if (n == 0) {
        clearResults();
        return 0;
    }
    const Tax &tax = *data->tax();
    const Utility &utilityFunction = *data->utility();
    // The plants enter the reservation, which is in bytes: 2 plants and 8760 spot values ask for 8
    // * 8760 * 8 + 4 * 8 = 560672. Starting from 6.0 forms the product in double, where it cannot
    // overflow an int.
    const int plants = data->powerArray()->number_of_plants();
    // The six results and each plant's production, a value per spot value.
    if (!velorinReserveProcessMemory(d, (6.0 + plants) * n * sizeof(double) + 2.0 * plants * sizeof(double),
                                     "results", identifier())) {
        clearResults();
        return 1;
    }
    // The models' plants and parameters, read once for the run.
    const ProducerRates rates(*data->control(), *data->emission(), *data->wealth());

    // Every result is sized once and written in place; the vectors keep
    // their storage from run to run. Sizing one touches each of its pages,
    // which takes a while for a long period: a vector grows a block at a
    // time, a stop request looked at before each block.
    const auto sized = [this, n](QVector<double> &v) {
        // In values, not bytes: for n = 100000 an empty vector grows to 65536, then to 100000.
        const int block = 1 << 16;
        v.reserve(n);
        if (v.size() > n)
            v.resize(n);
        while (v.size() < n) {
            if (stopRequested())
                return false;
            v.resize(std::min(n, v.size() + block));
        }
        return !stopRequested();
    };
    for (QVector<double> *v : vectors) {
        if (!sized(*v)) {
            clearResults();
            return 1;
        }
    }
    // Also sets the length; the step loop adds to these entries, so the means of an earlier run
    // must be wiped.
    plantMean.fill(0.0, plants);
    while (plantProduction.size() > plants)
        plantProduction.removeLast();
    while (plantProduction.size() < plants)
        plantProduction.append(QVector<double>());
    std::vector<double *> plantSteps(size_t(plants), nullptr);
    for (int m = 0; m < plants; ++m) {
        if (!sized(plantProduction[m])) {
            clearResults();
            return 1;
        }
        // Taken only after sizing, which may move the storage; no vector is resized while the
        // steps are computed.
        plantSteps[size_t(m)] = plantProduction[m].data();
        plantSteps[size_t(m)][0] = 0.0;
    }
    double *time = d->time->data();
    double *emission = d->cumulatedTotalEmission->data();
    double *wealth = d->wealth->data();
    double *utility = d->wealthUtility->data();
    double *production = d->totalProductionCapacityUsed->data();
    double *cumulatedProduction = d->cumulatedTotalProductionCapacityUsed->data();
    double *mean = plantMean.data();

    // Index 0 is the starting state, before any production; the recurrences below build on it.
    emission[0] = data->emission()->getInitialEmission();
    production[0] = 0.0;
    cumulatedProduction[0] = 0.0;
    wealth[0] = data->wealth()->getInitialWealth();
    utility[0] = utilityFunction.getUtility(wealth[0] - tax.getTax(emission[0]));
    // Hours to seconds: a start hour of 10 gives 36000, and the next index 39600.
    time[0] = 3600.0 * d->startHour;

    const int controlled = rates.controlCount();
    std::vector<double> control(static_cast<size_t>(controlled));
    double *u = control.data();
    // Step k uses the spot price of k - 1, so the last one is not used: with n = 3 only spot[0]
    // and spot[1] are read.
    for (int k = 1; k < n; ++k) {
        if (stopRequested()) {
            clearResults();
            return 1;
        }
        time[k] = 3600.0 * (d->startHour + k);
        const double s = spot[k - 1];
        if (!controlAt(rates, k - 1, s, emission[k - 1], u)) {
            clearResults();
            return 1;
        }

        double total = 0.0;
        for (int m = 0; m < plants; ++m) {
            // Rate times step gives the amount of the step: 50 at dt = 0.5 adds 25. Plants past
            // the control's length produce nothing, which also keeps u[m] in range.
            const double p = (m < controlled ? u[m] : 0.0) * dt;
            plantSteps[size_t(m)][k] = p;
            total += p;
            mean[m] += p;
        }
        production[k] = total;
        cumulatedProduction[k] = cumulatedProduction[k - 1] + total;

        emission[k] = emission[k - 1] + rates.totalEmission(u) * dt;
        wealth[k] = wealth[k - 1] + rates.wealthDrift(s, u) * dt;

        // The tax on the emission cumulated so far is taken off for the utility alone; wealth[k]
        // is stored without this deduction. Both values of step k must be set first.
        utility[k] = utilityFunction.getUtility(wealth[k] - tax.getTax(emission[k]));
    }
    // The zero at index 0 counts in the mean: amounts 0, 2 and 4 give 6 / 3 = 2.
    for (int m = 0; m < plants; ++m)
        mean[m] /= n;
    return 0;
}
