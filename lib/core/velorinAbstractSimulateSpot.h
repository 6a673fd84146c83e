#pragma once

#include <jnxAbstractProcess.h>

#include <QVector>

class Spot;
class velorinReferencePeriod;

class velorinAbstractSimulateSpot;

// Private record of velorinAbstractSimulateSpot: no state of its own; the records of the
// implementations derive from it.
class velorinAbstractSimulateSpotPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinAbstractSimulateSpotPrivate(velorinAbstractSimulateSpot *q = nullptr);
    velorinAbstractSimulateSpotPrivate(const velorinAbstractSimulateSpotPrivate &other);
    ~velorinAbstractSimulateSpotPrivate() override;
};

// Interface of the simulation of one spot-price path over a reference period.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinAbstractSimulateSpot : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinAbstractSimulateSpot();
    velorinAbstractSimulateSpot(const velorinAbstractSimulateSpot &other);
    ~velorinAbstractSimulateSpot() override;

    velorinAbstractSimulateSpot &operator=(const velorinAbstractSimulateSpot &other);

    QString identifier() const override;

    virtual void setSpot(Spot *spot) = 0;
    virtual void setReferencePeriod(const velorinReferencePeriod *period) = 0;
    // Does nothing unless overridden.
    virtual void setSimulationTimeStep(const double &step);
    virtual void setInitialSpotPrice(const double &price) = 0;

    virtual QVector<double> *time() const = 0;
    virtual QVector<double> *price() const = 0;

protected:
    velorinAbstractSimulateSpot(velorinAbstractSimulateSpotPrivate &dd, QObject *parent);
    velorinAbstractSimulateSpot(velorinAbstractSimulateSpotPrivate &dd, const velorinAbstractSimulateSpot &other);

private:
    JNX_DECLARE_PRIVATE(velorinAbstractSimulateSpot)
};
