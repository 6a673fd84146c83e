#ifndef VELORIN_CALIBRATIONEXP_CIR_H
#define VELORIN_CALIBRATIONEXP_CIR_H

#include "Calibration.h"

// CIR model: the log price ln(1 + S / scale) follows a square-root process,
// fitted by the likelihood of its Euler discretisation.
// x = (mean reversion, mean parameter, volatility).
class CalibrationEXP_CIR : public Calibration
{
public:
    CalibrationEXP_CIR();
    ~CalibrationEXP_CIR() override;

    using Calibration::delta_rentability_obs;
    using Calibration::rentability_model;

    std::vector<double> f(const std::vector<double>& x) const override;
    std::vector<double> closed_form_estimate() const override;
    bool closed_form_is_maximum() const override;
    double delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const override;
    double rentability_model(const double& a, const std::vector<double>& x) const override;
    std::string name_of_model() const override;
    std::string modelTitle() const override;

protected:
    // A price below 0 has a negative log price, whose square root the model takes.
    std::string refusedPrice(double logPrice) const override;
    double free_reversion() const override;
    // Per log price, oldest first: 1 / |older log price| for the fitted
    // transitions, 0 for the others and those to or from a log price of 0.
    std::vector<double> stepWeights() const;
};

#endif // VELORIN_CALIBRATIONEXP_CIR_H
