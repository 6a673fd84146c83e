#include "velorinSimulateControlPath.h"

#include "velorinData.h"
#include "velorinReferencePeriod.h"

#include "jnxContainerVector.h"
#include "jnxLogger.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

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

void velorinSimulateControlPath::setData(const velorinData *data) { d_func()->data = data; }

void velorinSimulateControlPath::setReferencePeriod(const velorinReferencePeriod *period)
{
    if (period)
        d_func()->startHour = period->timeMinimum();
}

void velorinSimulateControlPath::setSimulationTimeStep(const double &step) { d_func()->simulationTimeStep = step; }

void velorinSimulateControlPath::setSpotData(const jnxContainerVector<double> *spotData)
{
    d_func()->spotData = spotData;
}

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
    QVector<double> &time = *d->time;
    QVector<double> &emission = *d->cumulatedTotalEmission;
    QVector<double> &wealth = *d->wealth;
    QVector<double> &utility = *d->wealthUtility;
    QVector<double> &production = *d->totalProductionCapacityUsed;
    QVector<double> &cumulatedProduction = *d->cumulatedTotalProductionCapacityUsed;
    QList<QVector<double>> &plantProduction = *d->powerPlantsProductionCapacityUsed;
    QVector<double> &plantMean = *d->meanTimePowerPlantsProductionCapacityUsed;
    const auto clearResults = [&]() {
        for (QVector<double> *v : {&time, &emission, &wealth, &utility, &production, &cumulatedProduction, &plantMean})
            v->clear();
        plantProduction.clear();
    };
    clearResults();

    const velorinData *data = d->data;
    if (!data || !d->spotData || !data->emission() || !data->control() || !data->wealth() || !data->tax() ||
        !data->utility() || !data->powerArray()) {
        jnxLog(17, identifier() + QStringLiteral(": Inputs not specified. Nothing is done"));
        return 1;
    }
    const double dt = d->simulationTimeStep;
    if (!(dt > 0.0) || std::isinf(dt)) {
        jnxLog(17,
               identifier() + QStringLiteral(": the simulation time step is not a positive number. Nothing is done"));
        return 1;
    }

    const int n = int(d->spotData->count());
    if (n == 0)
        return 0;
    const Tax &tax = *data->tax();
    const Utility &utilityFunction = *data->utility();
    const int plants = data->powerArray()->number_of_plants();
    Emission emissionModel(*data->emission());
    Control control(*data->control());
    Wealth wealthModel(*data->wealth());

    for (QVector<double> *v : {&time, &emission, &wealth, &utility, &production, &cumulatedProduction})
        v->reserve(n);
    emission.append(emissionModel.getInitialEmission());
    production.append(0.0);
    cumulatedProduction.append(0.0);
    wealth.append(wealthModel.getInitialWealth());
    utility.append(utilityFunction.getUtility(wealth[0] - tax.getTax(emission[0])));
    plantMean.fill(0.0, plants);
    for (int m = 0; m < plants; ++m) {
        plantProduction.append(QVector<double>());
        plantProduction[m].reserve(n);
        plantProduction[m].append(0.0);
    }
    time.append(3600.0 * d->startHour);

    std::vector<double> emissionState(1), spotState(1), u;
    for (int k = 1; k < n; ++k) {
        time.append(3600.0 * (d->startHour + k));
        emissionState[0] = emission[k - 1];
        spotState[0] = d->spotData->at(k - 1);
        control.setSpotState(spotState);
        control.setEmissionState(emissionState);
        if (!controlAt(control, k - 1, u)) {
            clearResults();
            return 1;
        }

        double total = 0.0;
        for (int m = 0; m < plants; ++m) {
            const double p = (size_t(m) < u.size() ? u[size_t(m)] : 0.0) * dt;
            plantProduction[m].append(p);
            total += p;
            plantMean[m] += p;
        }
        production.append(total);
        cumulatedProduction.append(cumulatedProduction[k - 1] + total);

        emissionModel.setControl(u);
        emission.append(emission[k - 1] + emissionModel.totalEmission() * dt);

        wealthModel.setSpotState(spotState);
        wealthModel.setControl(u);
        wealth.append(wealth[k - 1] + wealthModel.drift() * dt);

        utility.append(utilityFunction.getUtility(wealth[k] - tax.getTax(emission[k])));
    }
    for (double &mean : plantMean)
        mean /= n;
    return 0;
}
