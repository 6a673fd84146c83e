#pragma once

#include "velorinHJB2DStencil.h"

#include <Control.h>
#include <Emission.h>
#include <Wealth.h>

#include <memory>
#include <vector>

class Spot;
class velorinData;

// Evaluates the models of a data set at grid points and gives each point's
// row of the HJB operator. It works on its own copies of the control law,
// the emission and the wealth and on a duplicate of the spot model, so the
// data set's objects are only read; every state is set anew at each point,
// in buffers that are allocated once.
class velorinHJB2DPointCoefficients
{
public:
    // The data set's spot, control, emission, wealth, utility and tax must be set.
    explicit velorinHJB2DPointCoefficients(const velorinData &data);
    ~velorinHJB2DPointCoefficients();

    velorinHJB2DPointCoefficients(const velorinHJB2DPointCoefficients &) = delete;
    velorinHJB2DPointCoefficients &operator=(const velorinHJB2DPointCoefficients &) = delete;

    // gamma tau: the utility's elasticity times the tax rate, the rate of the
    // exponential value exp(gamma tau e) at the upper emission end.
    double exponentialRate() const;

    // The row at emission e and spot price s under the control that is
    // optimal for the value V and its emission derivative dVde.
    velorinHJB2DStencil at(double e, double s, double dVde, double V, double dx, double dy);

private:
    std::unique_ptr<Spot> m_spot;
    Control m_control;
    Emission m_emission;
    Wealth m_wealth;
    double m_elasticity;
    double m_taxRate;
    std::vector<double> m_emissionState;
    std::vector<double> m_spotState;
    std::vector<double> m_drift;
    std::vector<std::vector<double> > m_diffusion;
    std::vector<double> m_controlValues;
};
