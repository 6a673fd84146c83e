/*
 * Runs a calibration on a linked price series and spot model, then publishes the resulting spot
 * and the data describing the fit. run() first collects the mandatory inputs and stops at the
 * first one missing, then hands inputs to the process, and only then calls update() and passes the
 * results to the outputs. The process and all port objects sit in one private object shared by the
 * methods. Optional inputs reach the process only when they hold a value, so an unlinked one
 * leaves the setting of the process as it is.
 */
#include "velorinComposerNodeCalibration.h"

#include "velorinComposerNodeCommon.h"

#include <velorinAbstractCalibration.h>
#include <velorinWallClock.h>

#include <algorithm>

// The constructor hands out the addresses of these ports, so they live in one heap object that
// stays in place until the node is destroyed.
class velorinComposerNodeCalibrationPrivate
{
public:
    // Starts null, is handed to velorinComposerNodeCommon::process() on each run, and is deleted
    // by the node's destructor.
    velorinAbstractCalibration *process = nullptr;
    jnxComposerTransmitterReceiver<Spot> spot;
    jnxComposerTransmitterReceiverVector<double> spotData;
    jnxComposerTransmitterReceiver<StdMapStringDouble> boundaries;
    jnxComposerTransmitterReceiver<Optimizer> optimizer;
    // The scale type and the four day and night hours arrive as long long while the setters of the
    // process take int, hence the conversion in setIfLinked().
    jnxComposerTransmitterReceiver<long long> spotScaleType;
    jnxComposerTransmitterReceiver<QString> unitOfTime;
    jnxComposerTransmitterReceiver<long long> startHourDay;
    jnxComposerTransmitterReceiver<long long> endHourDay;
    jnxComposerTransmitterReceiver<long long> startHourNight;
    jnxComposerTransmitterReceiver<long long> endHourNight;
    jnxComposerTransmitterReceiver<QString> initialHour;
    jnxComposerTransmitterReceiverVector<double> priceHours;
    jnxComposerTransmitterEmitter<Spot> spotEmitter;
    jnxComposerTransmitterEmitter<Spot> spotDayNight;
    jnxComposerTransmitterEmitter<QVector<double>> time;
    jnxComposerTransmitterEmitter<QVectorDoubleList> rentabilityPath;
    jnxComposerTransmitterEmitter<QVectorDoubleList> pricePath;
    jnxComposerTransmitterEmitter<QVector<double>> timeCDF;
    jnxComposerTransmitterEmitter<QVectorDoubleList> cdf;

    // Hands a linked integer to an int setter.
    void setIfLinked(jnxComposerTransmitterReceiver<long long> &input,
                     void (velorinAbstractCalibration::*setter)(const int &))
    {
        // A null pointer means there is no value to pass: the setter is then not called, so no
        // zero or other default overwrites what the process holds.
        if (const long long *linked = input.data()) {
            const int value = int(*linked);
            (process->*setter)(value);
        }
    }
};

velorinComposerNodeCalibration::velorinComposerNodeCalibration() : d(new velorinComposerNodeCalibrationPrivate)
{
    // The order of the inputs and of the outputs here matches the order of the texts in
    // inputLabelHint() and outputLabelHint(). A port added or moved in one list must be added or
    // moved in the other, or labels and data no longer agree.
    velorinComposerNodeCommon::attach(this,
                                      {&d->spot, &d->spotData, &d->boundaries, &d->optimizer, &d->spotScaleType,
                                       &d->unitOfTime, &d->startHourDay, &d->endHourDay, &d->startHourNight,
                                       &d->endHourNight, &d->initialHour, &d->priceHours},
                                      {},
                                      {&d->spotEmitter, &d->spotDayNight, &d->time, &d->rentabilityPath, &d->pricePath,
                                       &d->timeCDF, &d->cdf});
}

velorinComposerNodeCalibration::~velorinComposerNodeCalibration()
{
    // The process goes first, because its pointer is stored in d. Deleting a null pointer does
    // nothing, so a node that never ran is handled too.
    delete d->process;
    delete d;
}

QString velorinComposerNodeCalibration::type() const
{
    // Names the abstract process class, not the node class.
    return QStringLiteral("velorinAbstractCalibration");
}

QString velorinComposerNodeCalibration::titleHint() const
{
    return QStringLiteral("Calibration");
}

QString velorinComposerNodeCalibration::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"Spot", "Spot data", "Spot parameters boundaries", "Optimizer",
                                             "Spot scale type", "Unit of time", "Start hour day", "End hour day",
                                             "Start hour night", "End hour night", "Initial hour", "Price hours"},
                                            jnxComposerNodeLeafProcess::inputLabelHint(port));
}

QString velorinComposerNodeCalibration::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"Spot", "SpotDayNight", "Time", "Rentability path", "Price path",
                                             "CDF time", "CDF of residuals"},
                                            jnxComposerNodeLeafProcess::outputLabelHint(port));
}

void velorinComposerNodeCalibration::run()
{
    // Each mandatory input has its own check and message, so the log tells which one stopped the
    // run.
    velorinAbstractCalibration *process = velorinComposerNodeCommon::process(this, d->process);
    if (!velorinComposerNodeCommon::required(process, velorinComposerNodeCommon::Notice,
                                             "no solver in calibration node, abort"))
        return;
    const Spot *spot = d->spot.readOnlyData();
    if (!velorinComposerNodeCommon::required(spot, velorinComposerNodeCommon::Notice,
                                             "no spot in calibration node, abort"))
        return;
    const jnxContainerVector<double> *spotData = d->spotData.readOnlyData();
    if (!velorinComposerNodeCommon::required(spotData, velorinComposerNodeCommon::Notice,
                                             "no spot data in calibration node, abort"))
        return;
    const StdMapStringDouble *boundaries = d->boundaries.readOnlyData();
    if (!velorinComposerNodeCommon::required(boundaries, velorinComposerNodeCommon::Notice,
                                             "no spot parameters boundaries in calibration node, abort"))
        return;
    const Optimizer *optimizer = d->optimizer.readOnlyData();
    if (!velorinComposerNodeCommon::required(optimizer, velorinComposerNodeCommon::Notice,
                                             "no optimizer in calibration node, abort"))
        return;

    // The mandatory pointers have all passed their checks by now. Everything is set before
    // update(), which works on these inputs.
    process->setSpot(spot);
    process->setSpotData(spotData);
    process->setSpotParametersBoundaries(boundaries);
    // The calibration drives the upstream optimizer itself.
    process->setOptimizer(const_cast<Optimizer *>(optimizer));
    d->setIfLinked(d->spotScaleType, &velorinAbstractCalibration::setSpotScaleType);
    if (const QString *unit = d->unitOfTime.data())
        process->setUnitOfTime(*unit);
    d->setIfLinked(d->startHourDay, &velorinAbstractCalibration::setStartHourDay);
    d->setIfLinked(d->endHourDay, &velorinAbstractCalibration::setEndHourDay);
    d->setIfLinked(d->startHourNight, &velorinAbstractCalibration::setStartHourNight);
    d->setIfLinked(d->endHourNight, &velorinAbstractCalibration::setEndHourNight);
    // "Initial hour" is the hour of the oldest price, the start of the
    // period; the process takes the hour of the newest, the series' first.
    // A text that is no time reaches the process as the invalid hour -1.
    if (const QString *text = d->initialHour.data()) {
        const int start = velorinWallClock::hour(*text).hour();
        // Hours from the oldest price to the newest at one hour a price, reduced to one day: 48
        // prices give 47 % 24 = 23. For an empty series the maximum turns -1 into 0, so the start
        // hour is kept.
        const long long later = std::max(spotData->count() - 1, 0LL) % 24;
        // With a start at 6 and 24 prices, later is 23 and the result is 29 % 24 = 5. The negative
        // start is kept out of the sum, since -1 + 23 would give 22 and pass for a real hour.
        const int hour = start < 0 ? start : int((start + later) % 24);
        process->setInitialHour(hour);
    }
    // The hour of each price, which labels the prices in place of the initial hour.
    if (const jnxContainerVector<double> *hours = d->priceHours.readOnlyData())
        process->setPriceHours(hours);

    process->update();
    // Stopped early: its results are partial, none is passed on.
    if (process->stopRequested())
        return;

    // The getters are read only after a completed update(), so all seven outputs come from the
    // same calibration.
    d->spotEmitter.setData(process->spot());
    d->spotDayNight.setData(process->spotDayNight());
    d->time.setData(process->time());
    d->rentabilityPath.setData(process->rentabilityPath());
    d->pricePath.setData(process->pricePath());
    d->timeCDF.setData(process->timeCDF());
    d->cdf.setData(process->CDF());
}
