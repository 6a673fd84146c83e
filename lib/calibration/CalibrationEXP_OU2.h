#ifndef VELORIN_CALIBRATIONEXP_OU2_H
#define VELORIN_CALIBRATIONEXP_OU2_H

#include "Calibration.h"

// Squared Ornstein-Uhlenbeck model: the log price ln(1 + S / scale) is the
// square of an Ornstein-Uhlenbeck process, fitted by the exact likelihood of
// the square. x = (mean reversion, mean parameter, volatility).
class CalibrationEXP_OU2 : public Calibration
{
public:
    CalibrationEXP_OU2();
    ~CalibrationEXP_OU2() override;

    using Calibration::delta_rentability_obs;
    using Calibration::rentability_model;

    std::vector<double> f(const std::vector<double>& x) const override;
    std::vector<double> closed_form_estimate() const override;
    double delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const override;
    double rentability_model(const double& a, const std::vector<double>& x) const override;
    std::string name_of_model() const override;
    std::string modelTitle() const override;

protected:
    // A price below 0 has a negative log price, whose square root the model takes.
    std::string refusedPrice(double logPrice) const override;
    double free_reversion() const override;
};

#endif // VELORIN_CALIBRATIONEXP_OU2_H
