#pragma once

class Spot;

// Creates spot models from a Spot::Model code.
class SpotFactory
{
public:
    SpotFactory();
    ~SpotFactory();

    // A new model of the code (1 to 7) with the given parameters; the caller
    // owns it and deletes it through Spot's virtual destructor. Returns null
    // for any other code (a day/night model needs its two models: build a
    // SpotDayNight instead).
    static Spot* spotCreate(int const& model,
                            double const& volatility,
                            double const& mean,
                            double const& meanReversion,
                            double const& scale,
                            double const& vgDrift,
                            double const& brownianCoefficient,
                            double const& gammaCoefficient);
};
