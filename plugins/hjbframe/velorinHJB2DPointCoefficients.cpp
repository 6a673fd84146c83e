#include "velorinHJB2DPointCoefficients.h"

#include <Spot.h>
#include <Tax.h>
#include <Utility.h>
#include <velorinData.h>


velorinHJB2DPointCoefficients::velorinHJB2DPointCoefficients(const velorinData &data)
    : m_spot(data.spot()->duplicate()),
      m_control(*data.control()),
      m_emission(*data.emission()),
      m_wealth(*data.wealth()),
      m_elasticity(data.utility()->getElasticity()),
      m_taxRate(data.tax()->getTaxRate()),
      m_emissionState(1),
      m_spotState(1)
{
}

velorinHJB2DPointCoefficients::~velorinHJB2DPointCoefficients() = default;

double velorinHJB2DPointCoefficients::exponentialRate() const
{
    return m_elasticity * m_taxRate;
}

velorinHJB2DStencil velorinHJB2DPointCoefficients::at(double e, double s, double dVde, double V, double dx, double dy)
{
    m_emissionState[0] = e;
    m_spotState[0] = s;

    m_spot->set_state(m_spotState);
    m_spot->drift_at_state(m_drift);
    m_spot->diffusion(m_diffusion);
    const double drift = m_drift[0];
    const double diffusion = m_diffusion[0][0];

    m_control.setSpotState(m_spotState);
    m_control.setEmissionState(m_emissionState);
    m_control.control_optimalHJB(dVde, V, m_controlValues);

    m_emission.setControl(m_controlValues);
    const double emissionRate = m_emission.totalEmission();

    m_wealth.setSpotState(m_spotState);
    m_wealth.setControl(m_controlValues);
    const double rate = m_elasticity * m_wealth.drift();

    return velorinHJB2DStencil::upwind(emissionRate, drift, diffusion, rate, dx, dy);
}
