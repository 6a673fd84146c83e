#ifndef VELORIN_CALIBRATIONEXP_OU_VG_H
#define VELORIN_CALIBRATIONEXP_OU_VG_H

#include "Calibration.h"
#include "VarianceGammaLaw.h"

class CalibrationEXP_OU_VGPrivate;

// Ornstein-Uhlenbeck drift plus a variance-gamma increment on the log price
// ln(S / scale). Over one step of length dt the increment left after the
// Euler step of the mean-reverting drift is X = M dt + theta g + sigma sqrt(g) z,
// g a gamma draw of shape k dt and scale 1/k, z standard normal. The four
// parameters theta, sigma, k, M are fitted by matching the raw moments of
// orders 1 to 4 of the observed increments; the mean reversion and the mean
// parameter are the spot's, held fixed. The fit is the minimum of that
// objective within the bounds, found without random draws and whatever the
// start: the one law matching the four moments where it lies inside the
// bounds, otherwise the least value of a bounded simplex search
// (BoundedSimplex) over every face of the bounds, from starts that the
// increments set. Where no law matches (a fourth cumulant not above 3/2 of
// the squared third over the variance) that minimum lies on a face, most
// often with the volatility on its floor.
// x = (theta, sigma, k, M, mean reversion, mean parameter).
class CalibrationEXP_OU_VG : public Calibration
{
public:
    CalibrationEXP_OU_VG();
    ~CalibrationEXP_OU_VG() override;

    using Calibration::delta_rentability_obs;
    using Calibration::rentability_model;

    // Computes the observed moments and the binomial table.
    void init() override;
    // Bound keys, in lookup order: "minVgBrownianDriftCoefTheta",
    // "maxVgBrownianDriftCoefTheta", "minVolatility", "maxVolatility",
    // "minVgGammaShapeKappa", "maxVgGammaShapeKappa", "minVgAdditionalDriftM",
    // "maxVgAdditionalDriftM".
    void initParametersFromSpot(const Spot* spot, const std::map<std::string, double>& bounds,
                                const std::vector<double>& obs, const double& dt, const double& scale) override;
    void initSpotFromParameters(Spot* spot) override;
    // Mean absolute error of the model's raw moments of orders 1 to 4.
    std::vector<double> f(const std::vector<double>& x) const override;
    std::vector<double> cdf_model(const double& min, const double& max, const int& n) const override;
    // Mixture: the day law weighs 2/3, the night law 1/3.
    std::vector<double> cdf_model_day_night(const double& min, const double& max, const int& n,
                                            const std::vector<double>& day,
                                            const std::vector<double>& night) const override;
    // The increment after the drift's Euler step, not standardised; x is not used.
    double delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const override;
    double rentability_model(const double& a, const std::vector<double>& x) const override;
    // Fits the first four parameters (the optimizer is not used); refused,
    // saying so, where the objective has no minimum inside the bounds. Where
    // no law matches the increments' moments, the notice says so.
    bool compute(Optimizer* optimizer) override;
    // (theta, sigma, k, M) matching the mean, variance, third and fourth
    // cumulants of the increments as if theta were small (sigma from the
    // variance, k from the fourth cumulant, theta from the third, M from the
    // mean); empty when the increments give none.
    std::vector<double> closed_form_estimate() const override;
    std::string name_of_model() const override;
    std::string modelTitle() const override;
    std::vector<std::string> parameterLabels() const override;

    // Distribution function of one increment under p on the grid min..max
    // of n points, by quadrature (VarianceGammaLaw); the calibration's stop
    // condition ends it, the points left not a number.
    std::vector<double> cdf_model(const double& min, const double& max, const int& n,
                                  const std::vector<double>& p) const;
    // Raw moments 1 to 4 of one increment under x (index 0 holds 0), from
    // the law's cumulants.
    std::vector<double> model_moments(const std::vector<double>& x) const;
    // Raw moments 1 to K of the observed increments (index 0 holds 0).
    void compute_moments_obs(const int& K);
    // Rows 0 to K of binomial coefficients.
    void compute_Cnp_mat(const int& K);

protected:
    // The one law whose four cumulants are the increments'; false when none has them.
    bool matchedLaw(VarianceGammaLaw::Parameters& law) const;
    // The minimum of f over the first four parameters within the bounds;
    // empty, with refusal saying why, where it has none.
    std::vector<double> moment_minimum(std::string& refusal) const;
    // Newton steps on the moment equations from x, kept while f falls.
    void polishMoments(std::vector<double>& x) const;
    // A volatility on the lower bound 1e-16 or below lies on the model's
    // floor: no wider bound reaches further.
    std::string boundReason(std::size_t i, bool upper) const override;

    CalibrationEXP_OU_VGPrivate* d_func();
    const CalibrationEXP_OU_VGPrivate* d_func() const;
};

#endif // VELORIN_CALIBRATIONEXP_OU_VG_H
