/*
 * Combines two upstream spot models into a day/night model that reads them by pointer. Their nodes
 * may delete them between runs, so two links record which models are in use, and each run drops
 * the dead ones before it looks at the inputs. After that the held model is pointed at the current
 * pair, or created on the first run that has both, and the links are renewed.
 */
#include "velorinComposerNodeSpotDayNight.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

#include <SpotDayNight.h>

class velorinComposerNodeSpotDayNightPrivate
{
public:
    Spot *spot = nullptr;
    // The day and night models that spot reads.
    velorinComposerModelLifetime::Link<Spot> day;
    velorinComposerModelLifetime::Link<Spot> night;
    jnxComposerTransmitterReceiver<Spot> spotDay;
    jnxComposerTransmitterReceiver<Spot> spotNight;
    jnxComposerTransmitterReceiver<long long> startHourDay;
    jnxComposerTransmitterReceiver<long long> startHourNight;
    jnxComposerTransmitterEmitter<Spot> emitter;
};

velorinComposerNodeSpotDayNight::velorinComposerNodeSpotDayNight() : d(new velorinComposerNodeSpotDayNightPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->spotDay, &d->spotNight, &d->startHourDay, &d->startHourNight}, {},
                                      {&d->emitter});
}

velorinComposerNodeSpotDayNight::~velorinComposerNodeSpotDayNight()
{
    // Only the joined model is owned here; the day and night models stay with their own nodes.
    velorinComposerModelLifetime::release(d->spot);
    delete d;
}

QString velorinComposerNodeSpotDayNight::type() const
{
    return QStringLiteral("velorinSpotDayNight");
}

QString velorinComposerNodeSpotDayNight::titleHint() const
{
    return QStringLiteral("SpotDayNight");
}

QString velorinComposerNodeSpotDayNight::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Spot day", "Spot night", "Start hour day", "Start hour night"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeSpotDayNight::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Spot Day/Night"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeSpotDayNight::run()
{
    // The held model lets go of a day or night model deleted since.
    if (d->spot && d->day.died()) {
        // This stands before the input checks, because their early returns would otherwise leave
        // the held model pointing at a deleted one. A Spot node whose type code changes is such a
        // case: it deletes its old model and creates another.
        d->spot->set_spot_day(nullptr);
        d->day.set(nullptr);
    }
    if (d->spot && d->night.died()) {
        d->spot->set_spot_night(nullptr);
        d->night.set(nullptr);
    }

    const Spot *day = d->spotDay.readOnlyData();
    if (!velorinComposerNodeCommon::required(day, velorinComposerNodeCommon::Warning,
                                             "no spot day specified in spot day night node!"))
        return;
    const Spot *night = d->spotNight.readOnlyData();
    if (!velorinComposerNodeCommon::required(night, velorinComposerNodeCommon::Warning,
                                             "no spot night specified in spot day night node!"))
        return;
    // Without these inputs the day starts at hour 12 and the night at hour 0.
    const int startHourDay = int(velorinComposerNodeCommon::value(d->startHourDay, 12LL));
    const int startHourNight = int(velorinComposerNodeCommon::value(d->startHourNight, 0LL));

    // The model keeps the upstream models themselves, never copies.
    Spot *dayModel = const_cast<Spot *>(day);
    // The casts are needed because readOnlyData gives const pointers, while the joined model takes
    // plain ones.
    Spot *nightModel = const_cast<Spot *>(night);
    if (d->spot) {
        d->spot->set_spot_day(dayModel);
        d->spot->set_spot_night(nightModel);
        d->spot->set_start_hour_day(startHourDay);
        d->spot->set_start_hour_night(startHourNight);
    } else {
        // The template argument is spelled out so that adopt works on Spot, the type of the held
        // pointer, instead of deducing SpotDayNight.
        d->spot = velorinComposerModelLifetime::adopt<Spot>(
            new SpotDayNight(dayModel, nightModel, startHourDay, startHourNight));
    }
    // Both links must name the models just handed over, or died() would not speak for them on the
    // next run.
    d->day.set(day);
    d->night.set(night);
    d->emitter.setData(d->spot);
}
