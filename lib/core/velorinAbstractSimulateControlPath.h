#pragma once

#include <jnxAbstractProcess.h>

#include <QList>
#include <QString>
#include <QVector>

class velorinData;
class velorinReferencePeriod;
template <typename T>
class jnxContainerVector;

class velorinAbstractSimulateControlPath;

// Private record of velorinAbstractSimulateControlPath: no state of its own; the records of the
// implementations derive from it.
class velorinAbstractSimulateControlPathPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinAbstractSimulateControlPathPrivate(velorinAbstractSimulateControlPath *q = nullptr);
    velorinAbstractSimulateControlPathPrivate(const velorinAbstractSimulateControlPathPrivate &other);
    ~velorinAbstractSimulateControlPathPrivate() override;
};

// Interface of the simulation of one controlled production path along a
// spot-price series.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinAbstractSimulateControlPath : public jnxAbstractProcess
{
    Q_OBJECT

public:
    explicit velorinAbstractSimulateControlPath(jnxAbstractProcess *parent);
    velorinAbstractSimulateControlPath(const velorinAbstractSimulateControlPath &other);
    ~velorinAbstractSimulateControlPath() override;

    velorinAbstractSimulateControlPath &operator=(const velorinAbstractSimulateControlPath &other);

    QString identifier() const override;

    virtual void setData(const velorinData *data) = 0;
    virtual void setReferencePeriod(const velorinReferencePeriod *period) = 0;
    // Does nothing unless overridden.
    virtual void setSimulationTimeStep(const double &step);
    virtual void setSpotData(const jnxContainerVector<double> *spotData) = 0;
    // Does nothing unless overridden.
    virtual void setValueFunctionHJBFile(const QString &fileName);

    virtual QVector<double> *time() const = 0;
    virtual QVector<double> *wealth() const = 0;
    virtual QVector<double> *wealthUtility() const = 0;
    virtual QVector<double> *cumulatedTotalEmission() const = 0;
    virtual QVector<double> *cumulatedTotalProductionCapacityUsed() const = 0;
    virtual QVector<double> *totalProductionCapacityUsed() const = 0;
    virtual QList<QVector<double>> *powerPlantsProductionCapacityUsed() const = 0;
    virtual QVector<double> *meanTimePowerPlantsProductionCapacityUsed() const = 0;

protected:
    velorinAbstractSimulateControlPath(velorinAbstractSimulateControlPathPrivate &dd, QObject *parent);
    velorinAbstractSimulateControlPath(
        velorinAbstractSimulateControlPathPrivate &dd, const velorinAbstractSimulateControlPath &other);

private:
    JNX_DECLARE_PRIVATE(velorinAbstractSimulateControlPath)
};
