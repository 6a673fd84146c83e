#pragma once

#include <jnxAbstractProcess.h>

#include <QList>
#include <QString>
#include <QVector>
#include <map>
#include <string>

class Spot;
class Optimizer;
template <typename T>
class jnxContainerVector;

class velorinAbstractCalibration;

// Private record of velorinAbstractCalibration: no state of its own; the records of the
// implementations derive from it.
class velorinAbstractCalibrationPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinAbstractCalibrationPrivate(velorinAbstractCalibration *q = nullptr);
    velorinAbstractCalibrationPrivate(const velorinAbstractCalibrationPrivate &other);
    ~velorinAbstractCalibrationPrivate() override;
};

// Interface of the calibration of a spot-price model on a price series.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinAbstractCalibration : public jnxAbstractProcess
{
    Q_OBJECT

public:
    explicit velorinAbstractCalibration(jnxAbstractProcess *parent);
    velorinAbstractCalibration(const velorinAbstractCalibration &other);
    ~velorinAbstractCalibration() override;

    velorinAbstractCalibration &operator=(const velorinAbstractCalibration &other);

    QString identifier() const override;

    virtual void setSpot(const Spot *spot) = 0;
    virtual void setSpotData(const jnxContainerVector<double> *spotData) = 0;
    virtual void setSpotParametersBoundaries(const std::map<std::string, double> *boundaries) = 0;
    virtual void setOptimizer(Optimizer *optimizer) = 0;
    virtual void setSpotScaleType(const int &type) = 0;
    virtual void setUnitOfTime(const QString &unit) = 0;
    virtual void setStartHourDay(const int &hour) = 0;
    virtual void setEndHourDay(const int &hour) = 0;
    virtual void setStartHourNight(const int &hour) = 0;
    virtual void setEndHourNight(const int &hour) = 0;
    virtual void setInitialHour(const int &hour) = 0;
    // The hour of every price of the spot data, in its order, on one count of
    // hours; null when the prices follow each other hour after hour.
    virtual void setPriceHours(const jnxContainerVector<double> *hours) = 0;

    virtual Spot *spot() = 0;
    virtual Spot *spotDayNight() = 0;
    virtual QVector<double> *time() const = 0;
    virtual QList<QVector<double>> *rentabilityPath() const = 0;
    virtual QList<QVector<double>> *pricePath() const = 0;
    virtual QVector<double> *timeCDF() const = 0;
    virtual QList<QVector<double>> *CDF() const = 0;

protected:
    velorinAbstractCalibration(velorinAbstractCalibrationPrivate &dd, QObject *parent);
    velorinAbstractCalibration(velorinAbstractCalibrationPrivate &dd, const velorinAbstractCalibration &other);

private:
    JNX_DECLARE_PRIVATE(velorinAbstractCalibration)
};
