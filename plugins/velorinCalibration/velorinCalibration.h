#pragma once

#include "velorinAbstractCalibration.h"

#include <map>
#include <string>
#include <vector>

class Calibration;
class velorinCalibration;

class velorinCalibrationPrivate : public velorinAbstractCalibrationPrivate
{
public:
    explicit velorinCalibrationPrivate(velorinCalibration *q = nullptr);
    // Copies the framework part only; the process's own fields start at
    // their defaults.
    velorinCalibrationPrivate(const velorinCalibrationPrivate &other);
    // Deletes the plot containers and the fitted models.
    ~velorinCalibrationPrivate() override;

    const Spot *spot = nullptr;
    const jnxContainerVector<double> *spotData = nullptr;
    const std::map<std::string, double> *spotParametersBoundaries = nullptr;
    Optimizer *optimizer = nullptr;
    int spotScaleType = 0;
    // One hour in the unit of time.
    double timeStep = 1.0 / 8760.0;
    int startHourDay = -1;
    int endHourDay = -1;
    int startHourNight = -1;
    int endHourNight = -1;
    int initialHour = -1;
    const jnxContainerVector<double> *priceHours = nullptr;
    // The hour of each observation, from the price hours; empty without them.
    std::vector<int> clock;

    Spot *calibratedSpot = nullptr;
    // The day/night model and the two models it combines (it does not own them).
    Spot *spotDayNight = nullptr;
    Spot *daySpot = nullptr;
    Spot *nightSpot = nullptr;

    QVector<double> *time = nullptr;
    QList<QVector<double>> *rentabilityPath = nullptr;
    QList<QVector<double>> *pricePath = nullptr;
    QVector<double> *timeCDF = nullptr;
    QList<QVector<double>> *CDF = nullptr;
};

// Fits the spot model to an hourly price series (newest first) and, when a
// day/night split is asked for (start hour of the day >= 0), a day model and
// a night model, each on the transitions between consecutive hours of its own
// period. The price hours, when given, label the prices (one whole number a
// price, see Calibration::set_spot_obs_day_night); otherwise the initial
// hour is that of the newest price and each earlier price is one hour before
// the next. The fitted models are kept at the same addresses from run to
// run and refilled in place; the day and
// night models keep the scale they were fitted with. A run that fails (an
// input missing, a model that cannot be calibrated, a series or split the
// calibration refuses) logs why at level 17, returns 1 and leaves the
// results of the previous run as they were.
class velorinCalibration : public velorinAbstractCalibration
{
    Q_OBJECT
    JNX_CLONEABLE(velorinCalibration)

public:
    velorinCalibration();
    velorinCalibration(const velorinCalibration &other);
    ~velorinCalibration() override;

    velorinCalibration &operator=(const velorinCalibration &other);

    QString identifier() const override;

    static bool registered();

    void setSpot(const Spot *spot) override;
    void setSpotData(const jnxContainerVector<double> *spotData) override;
    void setSpotParametersBoundaries(const std::map<std::string, double> *boundaries) override;
    void setOptimizer(Optimizer *optimizer) override;
    void setSpotScaleType(const int &type) override;
    // "Hour" 1, "Day" 1/24, "Week" 52.177457/8760, "Month" 1/730, else 1/8760.
    void setUnitOfTime(const QString &unit) override;
    void setStartHourDay(const int &hour) override;
    void setEndHourDay(const int &hour) override;
    void setStartHourNight(const int &hour) override;
    void setEndHourNight(const int &hour) override;
    void setInitialHour(const int &hour) override;
    void setPriceHours(const jnxContainerVector<double> *hours) override;

    Spot *spot() override;
    Spot *spotDayNight() override;
    QVector<double> *time() const override;
    QList<QVector<double>> *rentabilityPath() const override;
    QList<QVector<double>> *pricePath() const override;
    QVector<double> *timeCDF() const override;
    QList<QVector<double>> *CDF() const override;

    // Fits the spot in place on the observations with the scale (an OU_VG
    // model is first fitted as OU, which gives its start point), on the
    // transitions that the regime map gives to regime, or when regime is
    // empty on all those between consecutive hours of the price hours (all
    // of them without price hours); the calibration object, owned by the caller, or
    // null, with a level-17 message, when the fit fails (without one on a
    // stop request, which ends the optimizer's generations early).
    Calibration *compute(Spot *spot, const std::vector<double> &observations, const double &scale,
                         const std::map<int, std::string> &regimes = {}, const std::string &regime = {});
    // Time, observed and model log prices, observed and model prices.
    void addTrajectoryResults(const std::vector<std::vector<double>> &trajectory);
    // Grid, observed and model distribution functions.
    void addCDFResults(const std::vector<std::vector<double>> &cdf);

public slots:
    // 0 on success; 1 when a fit fails or a stop request ended it (no
    // results are kept then).
    int update() override;

private:
    // Logs "velorinCalibration: <reason> Nothing is done" at level 17; returns 1.
    int fail(const QString &reason) const;

    JNX_DECLARE_PRIVATE(velorinCalibration)
};

jnxAbstractProcess *createVelorinCalibration();
