#include "CalibrationEXP_OU_VG.h"
#include "CalibrationEXP_OU_VGPrivate.h"

#include "RandomStuff.h"
#include "Spot.h"
#include "VarianceGammaLaw.h"

#include <algorithm>
#include <cmath>
#include <iostream>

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

std::vector<double> CalibrationEXP_OU_VG::model_moments(const std::vector<double>& x) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    const std::vector<std::vector<double> >& c = d->Cnp_mat;
    const double dt = d->dt;
    const double theta = x[0];
    const double sigma = x[1];
    const double k = x[2];
    const double drift = dt * x[3];
    const int K = static_cast<int>(d->moments_obs.size());
    std::vector<double> moments(std::max(K, 1), 0.0);
    for (int n = 1; n < K; ++n) {
        double moment = 0.0;
        for (int j = 0; j <= n; ++j)
            for (int l = 0; l <= j; ++l)
                moment += c[n][j] * c[j][l] * std::pow(drift, n - j) * std::pow(theta, j - l) * std::pow(sigma, l)
                          * moment_gamma(dt * k, 1.0 / k, j - l / 2.0) * moment_normal(l);
        moments[n] = moment;
    }
    return moments;
}

std::vector<double> CalibrationEXP_OU_VG::f(const std::vector<double>& x) const
{
    if (!check_point(x))
        return {1e30};
    const std::vector<double>& observed = d_func()->moments_obs;
    const std::vector<double> moments = model_moments(x);
    const int K = static_cast<int>(observed.size());
    double error = 0.0;
    for (int n = 1; n < K; ++n)
        error += std::fabs(moments[n] - observed[n]);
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
    CalibrationEXP_OU_VGPrivate* d = d_func();
    std::string refusal;
    std::vector<double> best = moment_minimum(refusal);
    if (!refusal.empty()) {
        d->errorMessage = "Unable to calibrate the " + modelTitle() + " model: " + refusal;
        std::cerr << d->errorMessage << std::endl;
        d->best_model_param.clear();
        return false;
    }
    d->localMaximum = !best.empty() && !stopRequested();
    best.resize(6);
    best[4] = d->model_param[4];
    best[5] = d->model_param[5];
    return acceptBestModelParam(best, 4);
}

std::vector<double> CalibrationEXP_OU_VG::moment_minimum(std::string& refusal) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    const std::vector<double>& m = d->moments_obs;
    const double dt = d->dt;
    const Objective objective = [this](const std::vector<double>& x) { return f(x)[0]; };
    std::vector<double> lower(4), upper(4);
    for (std::size_t i = 0; i < 4; ++i) {
        lower[i] = lowerBound(i);
        upper[i] = upperBound(i);
    }
    const auto inside = [&](std::vector<double> x) {
        for (std::size_t i = 0; i < 4; ++i)
            x[i] = std::min(std::max(x[i], lower[i]), upper[i]);
        return x;
    };
    if (m.size() < 5 || !(dt > 0.0))
        return std::vector<double>();

    // The one law whose four cumulants are the increments': where it lies
    // inside the bounds, the objective (never negative) is 0 there and
    // nowhere else.
    const double c2 = m[2] - m[1] * m[1];
    const double cumulants[4] = {m[1], c2, m[3] - 3.0 * m[1] * m[2] + 2.0 * std::pow(m[1], 3),
                                 m[4] - 4.0 * m[1] * m[3] + 6.0 * m[1] * m[1] * m[2] - 3.0 * std::pow(m[1], 4)
                                     - 3.0 * c2 * c2};
    VarianceGammaLaw::Parameters law;
    const bool matched = VarianceGammaLaw::matchCumulants(cumulants, dt, law);
    std::vector<std::vector<double> > starts;
    if (matched) {
        std::vector<double> exact = {law.theta, law.sigma, law.k, law.drift};
        polishMoments(exact);
        if (inside(exact) == exact)
            return exact;
        starts.push_back(inside(exact));
    }
    // Without a law to match, the objective may fall on towards normal
    // increments, a gamma shape growing without end: with that shape
    // unbounded it need have no minimum.
    if (!matched && !std::isfinite(upper[2])) {
        refusal = "no variance-gamma law has the increments' four moments (their fourth cumulant is not above 3/2 "
                  "of the squared third over the variance), and with the gamma shape unbounded the objective "
                  "falls on towards ever larger shapes and need have no minimum inside the bounds; bound the "
                  "gamma shape, or choose the Exponential O-U model";
        return std::vector<double>();
    }

    // Otherwise the least objective inside the bounds, from starts that the
    // increments alone set: their spread, skews of either sign, gamma shapes
    // over six decades.
    const std::vector<double> estimate = closed_form_estimate();
    if (estimate.size() == 4)
        starts.push_back(inside(estimate));
    const double spread = std::sqrt(std::max(c2, 0.0) / dt);
    for (double skew : {-1.0, -0.3, 0.0, 0.3, 1.0})
        for (double shape : {1e-2, 1e-1, 1.0, 1e1, 1e2, 1e3})
            starts.push_back(inside({skew * spread, spread, shape / dt, m[1] / dt - skew * spread}));
    std::vector<double> best;
    double bestValue = HUGE_VAL;
    for (const std::vector<double>& start : starts) {
        if (stopRequested())
            break;
        std::vector<double> x = start;
        const double value = boundedSimplex(objective, x, lower, upper, [this] { return stopRequested(); });
        if (value < bestValue) {
            best = x;
            bestValue = value;
        }
    }
    // A coordinate that ends next to its bound is moved onto it where, the
    // others searched again, that costs no more than rounding: the simplex
    // reaches a bound only slowly.
    for (std::size_t i = 0; i < best.size(); ++i) {
        for (double bound : {lower[i], upper[i]}) {
            if (std::isfinite(bound) && std::fabs(best[i] - bound) <= 1e-6 * std::max(std::fabs(bound), 1e-300)) {
                // On the bound, the other coordinates searched again.
                std::vector<double> snapped = best, low = lower, high = upper;
                snapped[i] = low[i] = high[i] = bound;
                const double value = boundedSimplex(objective, snapped, low, high, [this] { return stopRequested(); });
                if (value <= bestValue * (1.0 + 1e-9)) {
                    best = snapped;
                    bestValue = value;
                }
            }
        }
    }
    return best;
}

void CalibrationEXP_OU_VG::polishMoments(std::vector<double>& x) const
{
    // Newton steps on the four moment equations, as long as they lower the objective.
    const std::vector<double>& observed = d_func()->moments_obs;
    double value = f(x)[0];
    for (int iteration = 0; iteration < 20 && value > 0.0; ++iteration) {
        const std::vector<double> moments = model_moments(x);
        double jacobian[4][5];
        for (int j = 0; j < 4; ++j) {
            const double h = 1e-6 * std::max(std::fabs(x[j]), 1e-8);
            std::vector<double> up = x, down = x;
            up[j] += h;
            down[j] -= h;
            const std::vector<double> high = model_moments(up), low = model_moments(down);
            for (int i = 0; i < 4; ++i)
                jacobian[i][j] = (high[i + 1] - low[i + 1]) / (2.0 * h);
        }
        for (int i = 0; i < 4; ++i)
            jacobian[i][4] = observed[i + 1] - moments[i + 1];
        // Gaussian elimination with partial pivoting.
        bool singular = false;
        for (int col = 0; col < 4 && !singular; ++col) {
            int pivot = col;
            for (int row = col + 1; row < 4; ++row)
                if (std::fabs(jacobian[row][col]) > std::fabs(jacobian[pivot][col]))
                    pivot = row;
            std::swap(jacobian[col], jacobian[pivot]);
            singular = !(std::fabs(jacobian[col][col]) > 0.0);
            for (int row = col + 1; row < 4 && !singular; ++row) {
                const double factor = jacobian[row][col] / jacobian[col][col];
                for (int k = col; k < 5; ++k)
                    jacobian[row][k] -= factor * jacobian[col][k];
            }
        }
        if (singular)
            return;
        std::vector<double> stepped = x;
        double delta[4];
        for (int row = 3; row >= 0; --row) {
            double sum = jacobian[row][4];
            for (int k = row + 1; k < 4; ++k)
                sum -= jacobian[row][k] * delta[k];
            delta[row] = sum / jacobian[row][row];
            stepped[row] += delta[row];
        }
        const double steppedValue = stepped[1] > 0.0 && stepped[2] > 0.0 ? f(stepped)[0] : HUGE_VAL;
        if (!(steppedValue < value))
            return;
        x = stepped;
        value = steppedValue;
    }
}

double CalibrationEXP_OU_VG::boundedSimplex(const Objective& objective, std::vector<double>& x,
                                            const std::vector<double>& lower, const std::vector<double>& upper,
                                            const std::function<bool()>& stop)
{
    // Nelder-Mead, each point moved inside the bounds, from a simplex of
    // steps of a tenth of each coordinate (of the spread for a coordinate at 0).
    const std::size_t n = x.size();
    const auto inside = [&](std::vector<double> y) {
        for (std::size_t i = 0; i < n; ++i)
            y[i] = std::min(std::max(y[i], lower[i]), upper[i]);
        return y;
    };
    std::vector<std::vector<double> > simplex(n + 1, x);
    for (std::size_t i = 0; i < n; ++i) {
        const double step = x[i] != 0.0 ? 0.1 * std::fabs(x[i]) : 0.1 * std::max(std::fabs(x[1]), 1e-8);
        simplex[i + 1][i] += step;
        simplex[i + 1] = inside(simplex[i + 1]);
        if (simplex[i + 1][i] == x[i])
            simplex[i + 1][i] -= step, simplex[i + 1] = inside(simplex[i + 1]);
    }
    std::vector<double> values(n + 1);
    for (std::size_t i = 0; i <= n; ++i)
        values[i] = objective(simplex[i]);
    for (int iteration = 0; iteration < 4000 && !(stop && stop()); ++iteration) {
        std::vector<std::size_t> order(n + 1);
        for (std::size_t i = 0; i <= n; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
        const std::size_t best = order[0], worst = order[n], second = order[n - 1];
        if (values[worst] - values[best] <= 1e-15 * (std::fabs(values[best]) + 1e-300))
            break;
        std::vector<double> centre(n, 0.0);
        for (std::size_t i = 0; i <= n; ++i)
            if (i != worst)
                for (std::size_t j = 0; j < n; ++j)
                    centre[j] += simplex[i][j] / n;
        const auto along = [&](double t) {
            std::vector<double> y(n);
            for (std::size_t j = 0; j < n; ++j)
                y[j] = centre[j] + t * (simplex[worst][j] - centre[j]);
            return inside(y);
        };
        const std::vector<double> reflected = along(-1.0);
        const double reflectedValue = objective(reflected);
        if (reflectedValue < values[best]) {
            const std::vector<double> expanded = along(-2.0);
            const double expandedValue = objective(expanded);
            const bool further = expandedValue < reflectedValue;
            simplex[worst] = further ? expanded : reflected;
            values[worst] = further ? expandedValue : reflectedValue;
        } else if (reflectedValue < values[second]) {
            simplex[worst] = reflected;
            values[worst] = reflectedValue;
        } else {
            const std::vector<double> contracted = along(reflectedValue < values[worst] ? -0.5 : 0.5);
            const double contractedValue = objective(contracted);
            if (contractedValue < std::min(values[worst], reflectedValue)) {
                simplex[worst] = contracted;
                values[worst] = contractedValue;
            } else {
                for (std::size_t i = 0; i <= n; ++i) {
                    if (i == best)
                        continue;
                    for (std::size_t j = 0; j < n; ++j)
                        simplex[i][j] = simplex[best][j] + 0.5 * (simplex[i][j] - simplex[best][j]);
                    values[i] = objective(simplex[i]);
                }
            }
        }
    }
    const std::size_t best = std::min_element(values.begin(), values.end()) - values.begin();
    x = simplex[best];
    return values[best];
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

std::vector<double> CalibrationEXP_OU_VG::cdf_model(const double& min, const double& max, const int& n) const
{
    return cdf_model(min, max, n, d_func()->best_model_param);
}

std::vector<double> CalibrationEXP_OU_VG::cdf_model(const double& min, const double& max, const int& n,
                                                    const std::vector<double>& p) const
{
    VarianceGammaLaw::Parameters law;
    if (p.size() >= 4) {
        law.theta = p[0];
        law.sigma = p[1];
        law.k = p[2];
        law.drift = p[3];
    }
    return VarianceGammaLaw::distribution(law, d_func()->dt, min, max, n, [this] { return stopRequested(); });
}

std::vector<double> CalibrationEXP_OU_VG::cdf_model_day_night(const double& min, const double& max, const int& n,
                                                              const std::vector<double>& day,
                                                              const std::vector<double>& night) const
{
    std::vector<double> values = cdf_model(min, max, n, day);
    const std::vector<double> nights = cdf_model(min, max, n, night);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 2.0 * values[i] / 3.0 + nights[i] / 3.0;
    return values;
}
