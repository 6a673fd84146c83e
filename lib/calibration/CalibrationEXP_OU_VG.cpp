#include "CalibrationEXP_OU_VG.h"
#include "CalibrationEXP_OU_VGPrivate.h"

#include "RandomStuff.h"
#include "Spot.h"

#include <cmath>

CalibrationEXP_OU_VG::CalibrationEXP_OU_VG()
    : Calibration(*new CalibrationEXP_OU_VGPrivate)
{
}

CalibrationEXP_OU_VG::~CalibrationEXP_OU_VG() = default;

CalibrationEXP_OU_VGPrivate* CalibrationEXP_OU_VG::d_func()
{
    return static_cast<CalibrationEXP_OU_VGPrivate*>(d_ptr.get());
}

const CalibrationEXP_OU_VGPrivate* CalibrationEXP_OU_VG::d_func() const
{
    return static_cast<const CalibrationEXP_OU_VGPrivate*>(d_ptr.get());
}

void CalibrationEXP_OU_VG::init()
{
    compute_moments_obs(4);
    compute_Cnp_mat(4);
}

void CalibrationEXP_OU_VG::initParametersFromSpot(const Spot* spot, const std::map<std::string, double>& bounds,
                                                  const std::vector<double>& obs, const double& dt,
                                                  const double& scale)
{
    d_func()->model_param = {spot->get_brownian_coefficient(), spot->get_volatility(),
                             spot->get_gamma_coefficient(),    spot->get_vg_drift(),
                             spot->get_mean_reversion(),       spot->get_mean()};
    prepareObservations(bounds,
                        {"minVgBrownianDriftCoefTheta", "maxVgBrownianDriftCoefTheta", "minVolatility",
                         "maxVolatility", "minVgGammaShapeKappa", "maxVgGammaShapeKappa", "minVgAdditionalDriftM",
                         "maxVgAdditionalDriftM"},
                        obs, dt, scale);
    init();
}

void CalibrationEXP_OU_VG::initSpotFromParameters(Spot* spot)
{
    const std::vector<double>& best = d_func()->best_model_param;
    if (best.size() < 6)
        return;
    spot->set_brownian_coefficient(best[0]);
    spot->set_volatility(best[1]);
    spot->set_gamma_coefficient(best[2]);
    spot->set_vg_drift(best[3]);
    spot->set_mean_reversion(best[4]);
    spot->set_mean(best[5]);
}

void CalibrationEXP_OU_VG::compute_moments_obs(const int& K)
{
    const std::vector<double> residuals = delta_rentability_obs();
    std::vector<double>& moments = d_func()->moments_obs;
    moments.assign(K + 1, 0.0);
    for (int k = 1; k <= K; ++k) {
        double sum = 0.0;
        for (double residual : residuals)
            sum += std::pow(residual, k);
        moments[k] = sum / static_cast<double>(residuals.size());
    }
}

void CalibrationEXP_OU_VG::compute_Cnp_mat(const int& K)
{
    std::vector<std::vector<double> >& table = d_func()->Cnp_mat;
    table.assign(K + 1, std::vector<double>());
    for (int j = 0; j <= K; ++j)
        for (int l = 0; l <= j; ++l)
            table[j].push_back(Cnp(j, l));
}

std::vector<double> CalibrationEXP_OU_VG::f(const std::vector<double>& x) const
{
    if (!check_point(x))
        return {1e30};
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    const std::vector<std::vector<double> >& c = d->Cnp_mat;
    const double dt = d->dt;
    const double theta = x[0];
    const double sigma = x[1];
    const double k = x[2];
    const double drift = dt * x[3];
    const int K = static_cast<int>(d->moments_obs.size());
    double error = 0.0;
    for (int n = 1; n < K; ++n) {
        double moment = 0.0;
        for (int j = 0; j <= n; ++j)
            for (int l = 0; l <= j; ++l)
                moment += c[n][j] * c[j][l] * std::pow(drift, n - j) * std::pow(theta, j - l) * std::pow(sigma, l)
                          * moment_gamma(dt * k, 1.0 / k, j - l / 2.0) * moment_normal(l);
        error += std::fabs(moment - d->moments_obs[n]);
    }
    return {error / (K - 1)};
}

double CalibrationEXP_OU_VG::delta_rentability_obs(const double& a, const double& b, const std::vector<double>&) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    return b - a - d->dt * d->model_param[4] * (d->model_param[5] - a);
}

double CalibrationEXP_OU_VG::rentability_model(const double& a, const std::vector<double>& x) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    const double dt = d->dt;
    const double g = randomStuff::gamma_distribution_unknown(x[2] * dt, 1.0 / x[2]);
    const double z = randomStuff::normal_distribution_by_rejection(0.0, 1.0);
    return a + dt * d->model_param[4] * (d->model_param[5] - a) + x[3] * dt + x[0] * g + std::sqrt(g) * x[1] * z;
}

bool CalibrationEXP_OU_VG::compute(Optimizer* optimizer)
{
    if (!readyToCompute(optimizer))
        return false;
    std::vector<double> best = search(optimizer, 4);
    const std::vector<double>& start = d_func()->model_param;
    best.resize(6);
    best[4] = start[4];
    best[5] = start[5];
    return acceptBestModelParam(best, 4);
}

std::vector<double> CalibrationEXP_OU_VG::closed_form_estimate() const
{
    const std::vector<double>& m = d_func()->moments_obs;
    const double dt = d_func()->dt;
    if (m.size() < 5 || !(dt > 0.0))
        return std::vector<double>();
    const double variance = m[2] - m[1] * m[1];
    const double third = m[3] - 3.0 * m[1] * m[2] + 2.0 * m[1] * m[1] * m[1];
    const double fourth = m[4] - 4.0 * m[1] * m[3] + 6.0 * m[1] * m[1] * m[2] - 3.0 * std::pow(m[1], 4)
                          - 3.0 * variance * variance;
    const double sigma2 = variance / dt;
    // Without excess kurtosis the gamma time is as regular as the bounds allow.
    const double k = fourth > 0.0 ? 3.0 * sigma2 * sigma2 * dt / fourth : upperBound(2);
    if (!(sigma2 > 0.0) || !std::isfinite(k) || !(k > 0.0))
        return std::vector<double>();
    const double theta = third * k / (3.0 * sigma2 * dt);
    return {theta, std::sqrt(sigma2), k, m[1] / dt - theta};
}

std::string CalibrationEXP_OU_VG::name_of_model() const
{
    return "OU_VG";
}

std::string CalibrationEXP_OU_VG::modelTitle() const
{
    return "Exponential O-U V-G";
}

std::vector<std::string> CalibrationEXP_OU_VG::parameterLabels() const
{
    return {"Brownian drift coefficient", "Volatility", "Gamma shape", "Additional drift"};
}

bool CalibrationEXP_OU_VG::needsLocalMaximum() const
{
    return false;
}

std::string CalibrationEXP_OU_VG::boundReason(std::size_t, bool) const
{
    return std::string();
}

double CalibrationEXP_OU_VG::cdf_model(const double& x, const int& n, const std::vector<double>& p) const
{
    const double dt = d_func()->dt;
    const double z = x - dt * p[3];
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double g = randomStuff::gamma_distribution_unknown(p[2] * dt, 1.0 / p[2]);
        if (g > 0.0)
            sum += cdf_nor((z - p[0] * g) / (std::sqrt(g) * p[1]));
    }
    return sum / d_func()->nb_draws;
}

std::vector<double> CalibrationEXP_OU_VG::cdf_model(const double& min, const double& max, const int& n) const
{
    std::vector<double> values = grid(min, max, n);
    for (double& x : values)
        x = cdf_model(x, d_func()->nb_draws, d_func()->best_model_param);
    return values;
}

std::vector<double> CalibrationEXP_OU_VG::cdf_model_day_night(const double& min, const double& max, const int& n,
                                                              const std::vector<double>& day,
                                                              const std::vector<double>& night) const
{
    const int draws = d_func()->nb_draws;
    std::vector<double> values = grid(min, max, n);
    for (double& x : values)
        x = cdf_model(x, 2 * draws / 3, day) + cdf_model(x, draws / 3, night);
    return values;
}
