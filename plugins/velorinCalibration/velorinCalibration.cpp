#include "velorinCalibration.h"

#include "velorinProcessPlugin.h"

#include "jnxContainerVector.h"
#include "jnxLogger.h"

#include "Calibration.h"
#include "CalibrationFactory.h"
#include "Spot.h"
#include "SpotDayNight.h"

#include <cmath>
#include <limits>
#include <memory>

velorinCalibrationPrivate::velorinCalibrationPrivate(velorinCalibration *q) : velorinAbstractCalibrationPrivate(q) {}

velorinCalibrationPrivate::velorinCalibrationPrivate(const velorinCalibrationPrivate &other)
    : velorinAbstractCalibrationPrivate(other)
{
}

velorinCalibrationPrivate::~velorinCalibrationPrivate()
{
    delete calibratedSpot;
    delete spotDayNight;
    delete daySpot;
    delete nightSpot;
    delete time;
    delete rentabilityPath;
    delete pricePath;
    delete timeCDF;
    delete CDF;
}

velorinCalibration::velorinCalibration() : velorinAbstractCalibration(*new velorinCalibrationPrivate(this), nullptr) {}

velorinCalibration::velorinCalibration(const velorinCalibration &other)
    : velorinAbstractCalibration(*new velorinCalibrationPrivate(*other.d_func()), other)
{
}

velorinCalibration::~velorinCalibration() = default;

velorinCalibration &velorinCalibration::operator=(const velorinCalibration &other)
{
    velorinAbstractCalibration::operator=(other);
    return *this;
}

QString velorinCalibration::identifier() const { return QStringLiteral("velorinCalibration"); }

bool velorinCalibration::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinCalibration"), createVelorinCalibration,
                                  QStringLiteral("velorinAbstractCalibration"));
}

void velorinCalibration::setSpot(const Spot *spot) { d_func()->spot = spot; }

void velorinCalibration::setSpotData(const jnxContainerVector<double> *spotData) { d_func()->spotData = spotData; }

void velorinCalibration::setSpotParametersBoundaries(const std::map<std::string, double> *boundaries)
{
    d_func()->spotParametersBoundaries = boundaries;
}

void velorinCalibration::setOptimizer(Optimizer *optimizer) { d_func()->optimizer = optimizer; }

void velorinCalibration::setSpotScaleType(const int &type) { d_func()->spotScaleType = type; }

void velorinCalibration::setUnitOfTime(const QString &unit)
{
    double step = 1.0 / 8760.0;
    if (unit == QLatin1String("Hour"))
        step = 1.0;
    else if (unit == QLatin1String("Day"))
        step = 1.0 / 24.0;
    else if (unit == QLatin1String("Week"))
        step = 52.177457 / 8760.0;
    else if (unit == QLatin1String("Month"))
        step = 1.0 / 730.0;
    d_func()->timeStep = step;
}

void velorinCalibration::setStartHourDay(const int &hour) { d_func()->startHourDay = hour; }

void velorinCalibration::setEndHourDay(const int &hour) { d_func()->endHourDay = hour; }

void velorinCalibration::setStartHourNight(const int &hour) { d_func()->startHourNight = hour; }

void velorinCalibration::setEndHourNight(const int &hour) { d_func()->endHourNight = hour; }

void velorinCalibration::setInitialHour(const int &hour) { d_func()->initialHour = hour; }

void velorinCalibration::setPriceHours(const jnxContainerVector<double> *hours) { d_func()->priceHours = hours; }

Spot *velorinCalibration::spot() { return d_func()->calibratedSpot; }

Spot *velorinCalibration::spotDayNight() { return d_func()->spotDayNight; }

QVector<double> *velorinCalibration::time() const { return d_func()->time; }

QList<QVector<double>> *velorinCalibration::rentabilityPath() const { return d_func()->rentabilityPath; }

QList<QVector<double>> *velorinCalibration::pricePath() const { return d_func()->pricePath; }

QVector<double> *velorinCalibration::timeCDF() const { return d_func()->timeCDF; }

QList<QVector<double>> *velorinCalibration::CDF() const { return d_func()->CDF; }

namespace {
QVector<double> toQVector(const std::vector<double> &values) { return QVector<double>(values.begin(), values.end()); }

// The day/night trajectory table has one row per transition of the regime
// map, newest first; the whole-series table one row per price, oldest first,
// and the plots draw all their paths against one time grid. Each day/night
// row goes to the place of the newer price of its transition on the grid of
// the whole series; a price that ends no transition of the map (the oldest
// one, and those at a change of regime) shows its observed value in the
// observed and in the model columns.
std::vector<std::vector<double>> alongSeries(const std::vector<std::vector<double>> &table,
                                             const std::map<int, std::string> &regimes,
                                             const std::vector<double> &logPrices,
                                             const std::vector<double> &observations, double timeStep)
{
    const int n = static_cast<int>(observations.size());
    std::vector<std::vector<double>> columns(5, std::vector<double>(observations.size()));
    for (int i = 0; i < n; ++i) {
        columns[0][i] = timeStep * i;
        columns[1][i] = columns[2][i] = logPrices[i];
        columns[3][i] = columns[4][i] = observations[n - 1 - i];
    }
    std::size_t row = 0;
    for (const auto &entry : regimes) {
        const int place = n - entry.first;
        if (place >= 0 && place < n && table.size() == 5 && row < table[0].size()) {
            for (int c = 1; c < 5; ++c)
                columns[c][place] = table[c][row];
        }
        ++row;
    }
    return columns;
}

// The price hours as whole numbers into clock; otherwise why they cannot
// label the prices.
QString priceClock(const jnxContainerVector<double> &hours, std::size_t prices, std::vector<int> &clock)
{
    const std::vector<double> values = jnxContainerVectorToStdVector(hours);
    if (values.size() != prices)
        return QStringLiteral("the price series holds %1 prices but %2 price hours are given.")
            .arg(prices)
            .arg(values.size());
    clock.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double hour = values[i];
        if (!(std::fabs(hour) <= std::numeric_limits<int>::max()) || hour != std::floor(hour))
            return QStringLiteral("the price hour %1 (position %2) is not a whole number of hours.")
                .arg(hour)
                .arg(i);
        clock.push_back(static_cast<int>(hour));
    }
    return QString();
}

// Stores the fitted model in the slot: into the model already there (its
// address stays valid for whoever holds it), or as the slot's first model.
void keepModel(Spot *&slot, std::unique_ptr<Spot> fitted)
{
    if (slot)
        *slot = *fitted;
    else
        slot = fitted.release();
}
} // namespace

Calibration *velorinCalibration::compute(Spot *spot, const std::vector<double> &observations, const double &scale,
                                         const std::map<int, std::string> &regimes, const std::string &regime)
{
    JNX_D(velorinCalibration);
    const Spot::Model chosen = spot->model_type();
    const auto fit = [&](Spot::Model model) -> Calibration * {
        std::unique_ptr<Calibration> calibration(CalibrationFactory::createCalibration(model));
        if (!calibration)
            return nullptr;
        // A first step of the chosen model's fit speaks of the chosen model,
        // and only of the mean reversion and the mean it hands on: the
        // chosen model fits its volatility again, within the same bounds.
        if (model != chosen) {
            const std::unique_ptr<Calibration> named(CalibrationFactory::createCalibration(chosen));
            if (named)
                calibration->setTitle(named->modelTitle());
            calibration->setNoticedParameters(2);
        }
        calibration->setRegime(regimes, regime);
        calibration->setClock(d->clock);
        calibration->initParametersFromSpot(spot, *d->spotParametersBoundaries, observations, d->timeStep, scale);
        calibration->setStopCondition([this] { return stopRequested(); });
        if (!calibration->compute(d->optimizer)) {
            // The calibration's message names the model, what happened and what to change.
            if (!stopRequested())
                fail(QString::fromStdString(calibration->get_error_message()) + QLatin1Char('.'));
            return nullptr;
        }
        calibration->initSpotFromParameters(spot);
        // A fit on a bound is a fit; the user is told which bound holds it.
        const std::string notice = calibration->get_bound_notice();
        if (!notice.empty())
            jnxLogWarning(17, QString::fromStdString(notice) +
                           (regime.empty() ? QString() : QStringLiteral(" (%1 hours)").arg(QString::fromStdString(regime))) +
                           QLatin1Char('.'));
        return calibration.release();
    };

    // O-U-VG holds the mean reversion and the mean of an O-U fit.
    if (chosen == Spot::OU_VG) {
        const std::unique_ptr<Calibration> ou(fit(Spot::OU));
        if (!ou)
            return nullptr;
    }
    return fit(chosen);
}

void velorinCalibration::addTrajectoryResults(const std::vector<std::vector<double>> &trajectory)
{
    JNX_D(velorinCalibration);
    if (trajectory.size() < 5)
        return;
    *d->time = toQVector(trajectory[0]);
    d->rentabilityPath->append(toQVector(trajectory[1]));
    d->rentabilityPath->append(toQVector(trajectory[2]));
    d->pricePath->append(toQVector(trajectory[3]));
    d->pricePath->append(toQVector(trajectory[4]));
}

void velorinCalibration::addCDFResults(const std::vector<std::vector<double>> &cdf)
{
    JNX_D(velorinCalibration);
    if (cdf.size() < 3)
        return;
    *d->timeCDF = toQVector(cdf[0]);
    d->CDF->append(toQVector(cdf[1]));
    d->CDF->append(toQVector(cdf[2]));
}

int velorinCalibration::fail(const QString &reason) const
{
    jnxLog(17, identifier() + QStringLiteral(": ") + reason + QStringLiteral(" Nothing is done"));
    return 1;
}

int velorinCalibration::update()
{
    JNX_D(velorinCalibration);

    if (!d->time) {
        d->time = new QVector<double>;
        d->rentabilityPath = new QList<QVector<double>>;
        d->pricePath = new QList<QVector<double>>;
        d->timeCDF = new QVector<double>;
        d->CDF = new QList<QVector<double>>;
    }
    if (!d->spot || !d->spotData || !d->spotParametersBoundaries || !d->optimizer)
        return fail(QStringLiteral("Inputs not specified."));

    const std::vector<double> observations = jnxContainerVectorToStdVector(*d->spotData);
    if (observations.empty())
        return fail(QStringLiteral("the price series is empty."));
    double scale = Calibration::compute_spot_scale(observations, d->spotScaleType);
    // With price hours, no transition is fitted across a missing price; a
    // composition whose hours file is not written yet gives none.
    d->clock.clear();
    if (d->priceHours && d->priceHours->count() > 0) {
        const QString refused = priceClock(*d->priceHours, observations.size(), d->clock);
        if (!refused.isEmpty())
            return fail(refused);
    }

    // Day/night split: the day and night series, the regime of each
    // transition and the mean price of the labelled observations.
    const bool split = d->startHourDay >= 0;
    std::vector<double> day, night;
    std::map<int, std::string> regimes;
    double mean = 0.0, dayScale = 0.0, nightScale = 0.0;
    if (split) {
        const std::vector<int> hours{d->startHourNight, d->endHourNight, d->startHourDay, d->endHourDay,
                                     d->initialHour};
        if (!d->clock.empty()) {
            Calibration::set_spot_obs_day_night(observations, hours, d->clock, day, night, regimes, mean);
        } else {
            Calibration::set_spot_obs_day_night(observations, hours, d->initialHour, day, night, regimes, mean);
        }
        if (!std::isfinite(mean))
            return fail(QStringLiteral("the hours of the day/night split are not hours of the day."));
        const bool meanScale = d->spotScaleType == 2;
        if (meanScale)
            scale = mean;
        dayScale = meanScale ? mean : Calibration::compute_spot_scale(day, d->spotScaleType);
        nightScale = meanScale ? mean : Calibration::compute_spot_scale(night, d->spotScaleType);
    }

    std::unique_ptr<Spot> fitted, fittedDay, fittedNight;
    std::unique_ptr<Calibration> whole, dayCalibration, nightCalibration;
    try {
        fitted.reset(d->spot->duplicate());
        whole.reset(compute(fitted.get(), observations, scale));
        if (!whole)
            return 1;
        fitted->set_spot_scale(scale);
        if (split) {
            // Each regime is fitted on the transitions between consecutive hours of its own.
            fittedDay.reset(d->spot->duplicate());
            dayCalibration.reset(compute(fittedDay.get(), observations, dayScale, regimes, "day"));
            if (!dayCalibration)
                return 1;
            fittedDay->set_spot_scale(dayScale);
            fittedNight.reset(d->spot->duplicate());
            nightCalibration.reset(compute(fittedNight.get(), observations, nightScale, regimes, "night"));
            if (!nightCalibration)
                return 1;
            fittedNight->set_spot_scale(nightScale);
        }
    } catch (const char *error) {
        return fail(QString::fromLatin1(error) + QLatin1Char('.'));
    }

    d->rentabilityPath->clear();
    d->pricePath->clear();
    d->CDF->clear();
    addTrajectoryResults(whole->trajectory_data({}, {}, {}, 0.0));
    addCDFResults(whole->cdf_data({}, {}, {}, 0.0));
    // The model's distribution may take a while: a stop asked for meanwhile ends the run.
    if (stopRequested())
        return 1;
    keepModel(d->calibratedSpot, std::move(fitted));
    if (split) {
        const std::vector<double> dayParameters = dayCalibration->get_best_model_param();
        const std::vector<double> nightParameters = nightCalibration->get_best_model_param();
        addTrajectoryResults(alongSeries(whole->trajectory_data(dayParameters, nightParameters, regimes, mean),
                                         regimes, whole->compute_rentability_obs(mean), observations, d->timeStep));
        addCDFResults(whole->cdf_data(dayParameters, nightParameters, regimes, mean));
        if (stopRequested())
            return 1;
        keepModel(d->daySpot, std::move(fittedDay));
        keepModel(d->nightSpot, std::move(fittedNight));
        if (!d->spotDayNight)
            d->spotDayNight = new SpotDayNight(d->daySpot, d->nightSpot, d->startHourDay, d->startHourNight);
        d->spotDayNight->set_start_hour_day(d->startHourDay);
        d->spotDayNight->set_start_hour_night(d->startHourNight);
    }
    return 0;
}

jnxAbstractProcess *createVelorinCalibration() { return new velorinCalibration; }
