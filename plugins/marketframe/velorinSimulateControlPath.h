#pragma once

#include "velorinAbstractSimulateControlPath.h"

#include <vector>

class ProducerRates;
class velorinSimulateControlPath;

// Inputs and results shared by the control-path processes.
class velorinSimulateControlPathPrivate : public velorinAbstractSimulateControlPathPrivate
{
public:
    explicit velorinSimulateControlPathPrivate(velorinSimulateControlPath *q = nullptr);
    // Copies the framework part only; the process's own fields start at
    // their defaults.
    velorinSimulateControlPathPrivate(const velorinSimulateControlPathPrivate &other);
    // Deletes the result containers and gives back what they reserved.
    ~velorinSimulateControlPathPrivate() override;

    const velorinData *data = nullptr;
    // timeMinimum() of the reference period, in hours since the epoch.
    double startHour = 0.0;
    // Multiplies every rate.
    double simulationTimeStep = 1.0;
    const jnxContainerVector<double> *spotData = nullptr;

    QVector<double> *time = nullptr;
    QVector<double> *cumulatedTotalEmission = nullptr;
    QVector<double> *wealth = nullptr;
    QVector<double> *wealthUtility = nullptr;
    QVector<double> *totalProductionCapacityUsed = nullptr;
    QVector<double> *cumulatedTotalProductionCapacityUsed = nullptr;
    QList<QVector<double>> *powerPlantsProductionCapacityUsed = nullptr;
    QVector<double> *meanTimePowerPlantsProductionCapacityUsed = nullptr;
};

// Base of the control-path processes: the producer's production, emission,
// wealth and utility along the spot data, one value per spot value, by
// explicit Euler steps (the state of step k - 1 decides the control of step
// k, every rate is multiplied by the simulation time step; the time axis
// advances one hour per step). The subclass gives the control law. The
// result containers are created by the first run that gets past the input
// check and refilled in place by later runs.
class velorinSimulateControlPath : public velorinAbstractSimulateControlPath
{
    Q_OBJECT

public:
    ~velorinSimulateControlPath() override;

    velorinSimulateControlPath &operator=(const velorinSimulateControlPath &other);

    void setData(const velorinData *data) override;
    void setReferencePeriod(const velorinReferencePeriod *period) override;
    void setSimulationTimeStep(const double &step) override;
    void setSpotData(const jnxContainerVector<double> *spotData) override;

    QVector<double> *time() const override;
    QVector<double> *wealth() const override;
    QVector<double> *wealthUtility() const override;
    QVector<double> *cumulatedTotalEmission() const override;
    QVector<double> *cumulatedTotalProductionCapacityUsed() const override;
    QVector<double> *totalProductionCapacityUsed() const override;
    QList<QVector<double>> *powerPlantsProductionCapacityUsed() const override;
    QVector<double> *meanTimePowerPlantsProductionCapacityUsed() const override;

protected:
    velorinSimulateControlPath(velorinSimulateControlPathPrivate &dd, QObject *parent);
    velorinSimulateControlPath(velorinSimulateControlPathPrivate &dd, const velorinSimulateControlPath &other);

    // Runs the simulation: 0 on success; 1, with a level-17 message, when an
    // input is missing or the step is not a positive number, or when the
    // control law fails (the results are then empty); 1, with empty results
    // and the budget's message, when the results would pass the run's memory
    // budget (reserved before they are sized); 1, with empty results and no
    // message, on a stop request.
    int simulate();

    // Sets u (rates.controlCount() values) to the production rate of each
    // plant at step t + 1, from the spot price s and the cumulated emission e
    // of step t, by a law of the run's rates. False when the control cannot
    // be computed (the law reports why).
    virtual bool controlAt(const ProducerRates &rates, int t, double s, double e, double *u) = 0;

private:
    JNX_DECLARE_PRIVATE(velorinSimulateControlPath)
};
