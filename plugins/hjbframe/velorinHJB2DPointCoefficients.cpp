#include "velorinHJB2DPointCoefficients.h"

#include <Spot.h>
#include <Tax.h>
#include <Utility.h>
#include <velorinData.h>

#include <vector>

velorinHJB2DPointCoefficients::velorinHJB2DPointCoefficients(const velorinData &data)
    : m_spot(data.spot()->duplicate()),
      m_control(*data.control()),
      m_emission(*data.emission()),
      m_wealth(*data.wealth()),
      m_elasticity(data.utility()->getElasticity()),
      m_taxRate(data.tax()->getTaxRate())
{
}

velorinHJB2DPointCoefficients::~velorinHJB2DPointCoefficients() = default;

double velorinHJB2DPointCoefficients::exponentialRate() const
{
    return m_elasticity * m_taxRate;
}

velorinHJB2DStencil velorinHJB2DPointCoefficients::at(double e, double s, double dVde, double V, double dx, double dy)
{
    const std::vector<double> emissionState{e};
    const std::vector<double> spotState{s};

    m_spot->set_state(spotState);
    const double drift = m_spot->drift_at_state()[0];
    const double diffusion = m_spot->diffusion()[0][0];

    m_control.setSpotState(spotState);
    m_control.setEmissionState(emissionState);
    const std::vector<double> control = m_control.control_optimalHJB(dVde, V);

    m_emission.setControl(control);
    const double emissionRate = m_emission.totalEmission();

    m_wealth.setSpotState(spotState);
    m_wealth.setControl(control);
    const double rate = m_elasticity * m_wealth.drift();

    return velorinHJB2DStencil::upwind(emissionRate, drift, diffusion, rate, dx, dy);
}
