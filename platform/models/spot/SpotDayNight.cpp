/*
 * Composes a day and a night model using only Spot's own setters and storage; no state is added
 * here, so the defaulted copies are Spot's and share both models.
 */
#include "SpotDayNight.h"

SpotDayNight::SpotDayNight()
    : Spot(DAY_NIGHT)
{
}

SpotDayNight::SpotDayNight(Spot* day, Spot* night, int const& startHourDay, int const& startHourNight)
    : Spot(DAY_NIGHT)
{
    set_spot_day(day);
    set_spot_night(night);
    set_start_hour_day(startHourDay);
    set_start_hour_night(startHourNight);
}

SpotDayNight::SpotDayNight(const SpotDayNight& other) = default;

SpotDayNight& SpotDayNight::operator=(const SpotDayNight& other) = default;

SpotDayNight::~SpotDayNight() = default;

Spot* SpotDayNight::duplicate() const
{
    return new SpotDayNight(*this);
}
