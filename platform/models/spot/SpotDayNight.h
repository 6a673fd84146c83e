#pragma once

#include "Spot.h"

// A spot model made of a day model and a night model (Spot::DAY_NIGHT; the
// dynamics are described in Spot.h). The two models are kept by pointer and
// never deleted: their owner must keep them alive while this model is used.
class SpotDayNight : public Spot
{
public:
    // No models, day from 12:00, night from 00:00.
    SpotDayNight();
    SpotDayNight(Spot* day, Spot* night, int const& startHourDay, int const& startHourNight);
    SpotDayNight(const SpotDayNight& other);
    SpotDayNight& operator=(const SpotDayNight& other);
    ~SpotDayNight() override;

    // A new SpotDayNight sharing the same day and night models.
    Spot* duplicate() const override;
};
