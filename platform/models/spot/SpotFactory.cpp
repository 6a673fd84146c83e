/*
 * Turns a model code and a flat parameter list into a heap-allocated Spot, passing on every
 * parameter whatever the model.
 */
#include "SpotFactory.h"

#include "Spot.h"

SpotFactory::SpotFactory() = default;

SpotFactory::~SpotFactory() = default;

Spot* SpotFactory::spotCreate(int const& model,
                              double const& volatility,
                              double const& mean,
                              double const& meanReversion,
                              double const& scale,
                              double const& vgDrift,
                              double const& brownianCoefficient,
                              double const& gammaCoefficient)
{
    // Codes such as 0 or 8 (DAY_NIGHT) leave here before anything is allocated, so the cast below
    // only sees a named enumerator.
    if (model < Spot::BLACK_SCHOLES || model > Spot::OU_VG)
        return nullptr;
    Spot* spot = new Spot(static_cast<Spot::Model>(model));
    spot->set_volatility(volatility);
    spot->set_mean(mean);
    // One mean fills all three slots, so the getters agree.
    spot->set_mean_b(mean);
    spot->set_mean_c(mean);
    spot->set_mean_reversion(meanReversion);
    spot->set_spot_scale(scale);
    spot->set_vg_drift(vgDrift);
    spot->set_brownian_coefficient(brownianCoefficient);
    spot->set_gamma_coefficient(gammaCoefficient);
    return spot;
}
