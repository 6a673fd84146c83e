#pragma once

#include "velorinAbstractSimulateSpot.h"

class velorinSimulateSpot;

class velorinSimulateSpotPrivate : public velorinAbstractSimulateSpotPrivate
{
public:
    explicit velorinSimulateSpotPrivate(velorinSimulateSpot *q = nullptr);
    // Copies the framework part only; the process's own fields start at
    // their defaults.
    velorinSimulateSpotPrivate(const velorinSimulateSpotPrivate &other);
    // Deletes the result vectors and gives back what they reserved.
    ~velorinSimulateSpotPrivate() override;

    Spot *spot = nullptr;
    const velorinReferencePeriod *referencePeriod = nullptr;
    // In hours.
    double simulationTimeStep = 1.0;
    double initialSpotPrice = 0.0;
    QVector<double> *time = nullptr;
    QVector<double> *price = nullptr;
};

// One spot-price path over the reference period. The step is given in hours
// and handed to the model in the period's unit of time; times are returned in
// seconds since the epoch. The two result vectors are created by the first
// run and refilled in place by later ones.
class velorinSimulateSpot : public velorinAbstractSimulateSpot
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSimulateSpot)

public:
    velorinSimulateSpot();
    velorinSimulateSpot(const velorinSimulateSpot &other);
    ~velorinSimulateSpot() override;

    velorinSimulateSpot &operator=(const velorinSimulateSpot &other);

    QString identifier() const override;

    static bool registered();

    void setSpot(Spot *spot) override;
    void setReferencePeriod(const velorinReferencePeriod *period) override;
    void setSimulationTimeStep(const double &step) override;
    void setInitialSpotPrice(const double &price) override;

    QVector<double> *time() const override;
    QVector<double> *price() const override;

public slots:
    // 0 on success; 1, with empty results and a level-17 message, when the
    // model or the period is missing, the period ends before it starts or the
    // step is not positive; 1, with empty results and the budget's message,
    // when the path and its results would pass the run's memory budget
    // (reserved before they are built); 1, with empty results and no
    // message, on a stop request.
    int update() override;

private:
    JNX_DECLARE_PRIVATE(velorinSimulateSpot)
};

jnxAbstractProcess *createVelorinSimulateSpot();
