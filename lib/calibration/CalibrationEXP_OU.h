#ifndef VELORIN_CALIBRATIONEXP_OU_H
#define VELORIN_CALIBRATIONEXP_OU_H

#include "Calibration.h"

// Exponential Ornstein-Uhlenbeck model: the log price ln(S / scale) is an
// Ornstein-Uhlenbeck process, fitted by the likelihood of its exact
// discretisation. x = (mean reversion, mean parameter, volatility).
class CalibrationEXP_OU : public Calibration
{
public:
    CalibrationEXP_OU();
    ~CalibrationEXP_OU() override;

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
    // The exact minimum where the volatility is held on a bound: for each
    // mean reversion the mean in closed form and the volatility the
    // objective takes within its bounds; the mean reversion by a grid over
    // its bounds refined by golden sections. Empty when the series gives none.
    std::vector<double> clamped_volatility_estimate() const;
    double free_reversion() const override;
};

#endif // VELORIN_CALIBRATIONEXP_OU_H
