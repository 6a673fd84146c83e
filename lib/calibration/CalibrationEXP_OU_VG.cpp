/*
 * Fits a variance-gamma law to the increments of a log price by matching four raw moments, then
 * simulates and tabulates that law. Setting up from a spot fixes the mean reversion and the mean
 * parameter and reduces the series to its moments, so the fit afterwards works on those few
 * numbers. It first tries the law that solves the moment equations, and falls back on a bounded
 * search where that law is missing or outside the bounds. The result goes back to the spot or into
 * the distribution functions. Setup must come first, since the fit reads the stored moments.
 */
#include "CalibrationEXP_OU_VG.h"
#include "CalibrationEXP_OU_VGPrivate.h"

#include "BoundedSimplex.h"

#include "RandomStuff.h"
#include "Spot.h"
#include "VarianceGammaLaw.h"

#include <algorithm>
#include <cmath>
#include <iostream>

// The base receives the extended private object, and both d_func overloads cast its pointer back
// to CalibrationEXP_OU_VGPrivate: with another type passed here those casts would be undefined
// behaviour.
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
    // Set before init takes the moments, because the increments subtract a drift built from
    // entries 4 and 5. The order is that of x, so these two follow the four fitted parameters.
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
    // A refused fit clears best_model_param; the spot then keeps the values it had.
    if (best.size() < 6)
        return;
    spot->set_brownian_coefficient(best[0]);
    spot->set_volatility(best[1]);
    spot->set_gamma_coefficient(best[2]);
    spot->set_vg_drift(best[3]);
    spot->set_mean_reversion(best[4]);
    spot->set_mean(best[5]);
}

// Averages plain powers of the residuals, not centred on their mean. The size K + 1 also tells
// other methods which orders exist: init asks for 4, and the fit's methods give up on fewer than 5
// entries.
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
    const double dt = d->dt;
    const double theta = x[0];
    const double sigma = x[1];
    const double k = x[2];
    const double drift = dt * x[3];
    const int K = static_cast<int>(d->moments_obs.size());
    std::vector<double> moments(std::max(K, 1), 0.0);
    // From the law's cumulants: the binomial sums over M dt and theta g
    // cancel to rounding where M and theta are large and opposite.
    const double s2 = sigma * sigma;
    // The gamma draw g has cumulants dt, dt/k, 2 dt/k² and 6 dt/k³; mixing the normal part over g
    // gives these four. With theta 0, sigma 0.2, k 1, M 0 and dt 1 they are 0, 0.04, 0 and 0.0048.
    const double c1 = drift + theta * dt;
    const double c2 = (s2 + theta * theta / k) * dt;
    const double c3 = (3.0 * s2 * theta / k + 2.0 * theta * theta * theta / (k * k)) * dt;
    const double c4 = (3.0 * s2 * s2 / k + 12.0 * s2 * theta * theta / (k * k) + 6.0 * std::pow(theta, 4) / (k * k * k)) * dt;
    // Raw moments rebuilt from the cumulants. In the same example the fourth is 0.0048 + 3 * 0.04²
    // = 0.0096, twice that of a normal law of equal variance.
    const double raw[5] = {1.0, c1, c2 + c1 * c1, c3 + 3.0 * c2 * c1 + c1 * c1 * c1,
                           c4 + 4.0 * c3 * c1 + 3.0 * c2 * c2 + 6.0 * c2 * c1 * c1 + std::pow(c1, 4)};
    for (int n = 1; n < K && n < 5; ++n)
        moments[n] = raw[n];
    return moments;
}

// The errors are absolute and unscaled, so an order whose moments are tiny weighs little in the
// sum. The divisor is the number of orders compared, 4 after init.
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
    // A gamma shape of 0 (its lower bound 0) gives no law.
    return {std::isnan(error) ? HUGE_VAL : error / (K - 1)};
}

// With mean reversion 2, mean parameter 0.5, dt 0.1, a = 0.3 and b = 0.4, the drift is 0.1 * 2 *
// 0.2 = 0.04 and the increment 0.06. Nothing fitted enters, which is why the moments can be stored
// once for the whole fit.
double CalibrationEXP_OU_VG::delta_rentability_obs(const double& a, const double& b, const std::vector<double>&) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    return b - a - d->dt * d->model_param[4] * (d->model_param[5] - a);
}

// Adds back the drift that delta_rentability_obs removes, then one draw of the law. g has mean dt
// and variance dt/k, so a larger k makes the steps more nearly normal. The shape x[2] must be
// above 0, as its inverse is taken.
double CalibrationEXP_OU_VG::rentability_model(const double& a, const std::vector<double>& x) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    const double dt = d->dt;
    const double g = randomStuff::gamma_distribution_unknown(x[2] * dt, 1.0 / x[2]);
    const double z = randomStuff::normal_distribution_by_rejection(0.0, 1.0);
    return a + dt * d->model_param[4] * (d->model_param[5] - a) + x[3] * dt + x[0] * g + std::sqrt(g) * x[1] * z;
}

// moment_minimum can come back empty in two ways: with a refusal, which is reported as an error
// and clears the earlier result, or without one, as when there are too few moments.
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
    // Read before the resize below, after which best is no longer empty. A search cut short does
    // not count as a proven optimum.
    d->localMaximum = !best.empty() && !stopRequested();
    best.resize(6);
    best[4] = d->model_param[4];
    best[5] = d->model_param[5];
    if (!acceptBestModelParam(best, 4))
        return false;
    // Here only the answer of matchedLaw matters, not the law. The notice goes in front of one
    // already set, so both are kept.
    VarianceGammaLaw::Parameters law;
    if (!matchedLaw(law))
        d->boundNotice = "No variance-gamma law matches the moments of the series' increments (their fourth "
                         "cumulant is not above 3/2 of the squared third over the variance): the "
                         + title() + " fit comes as near them as the bounds allow"
                         + (d->boundNotice.empty() ? std::string() : ". " + d->boundNotice);
    return true;
}

std::vector<double> CalibrationEXP_OU_VG::moment_minimum(std::string& refusal) const
{
    const CalibrationEXP_OU_VGPrivate* d = d_func();
    const std::vector<double>& m = d->moments_obs;
    const double dt = d->dt;
    const BoundedSimplex::Objective objective = [this](const std::vector<double>& x) { return f(x)[0]; };
    std::vector<double> lower(4), upper(4);
    for (std::size_t i = 0; i < 4; ++i) {
        lower[i] = lowerBound(i);
        upper[i] = upperBound(i);
    }
    // Clamps each parameter to its own bounds. Comparing a point with its clamped copy therefore
    // tests whether it lies inside.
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
    VarianceGammaLaw::Parameters law;
    const bool matched = matchedLaw(law);
    const double c2 = m[2] - m[1] * m[1];
    std::vector<std::vector<double> > starts;
    if (matched) {
        std::vector<double> exact = {law.theta, law.sigma, law.k, law.drift};
        polishMoments(exact);
        // Tested after the polish, which may have moved all four values. A law outside the bounds
        // still serves as a start once clamped.
        if (inside(exact) == exact)
            return exact;
        starts.push_back(inside(exact));
    }
    // Without a law to match, the objective may fall on towards normal
    // increments, a gamma shape growing without end. With that shape
    // unbounded, it is searched up to a shape at which the law is normal to
    // rounding: a minimum there is none inside the bounds.
    const bool unboundedShape = !std::isfinite(upper[2]);
    // At this limit the gamma shape per step, k dt, is 1e12; with theta 0 the excess kurtosis 3/(k
    // dt) is then 3e-12. For dt = 0.004 the limit is 2.5e14. The maximum keeps the box from
    // turning inside out when the lower bound is higher still.
    if (unboundedShape)
        upper[2] = std::max(1e12 / dt, lower[2]);

    // Otherwise the least objective over the box, face by face, from starts
    // that the increments alone set: their spread, skews of either sign,
    // gamma shapes over six decades; on the faces, from the best of them.
    const std::vector<double> estimate = closed_form_estimate();
    if (estimate.size() == 4)
        starts.push_back(inside(estimate));
    const double spread = std::sqrt(std::max(c2, 0.0) / dt);
    // Each of the 30 starts takes its drift so that (M + theta) dt equals the observed mean before
    // clamping. With spread 0.2, skew -1 and m[1]/dt = 0.05, theta is -0.2 and M is 0.25. Dividing
    // the shape by dt makes the six decades those of k dt, whatever the step length.
    for (double skew : {-1.0, -0.3, 0.0, 0.3, 1.0})
        for (double shape : {1e-2, 1e-1, 1.0, 1e1, 1e2, 1e3})
            starts.push_back(inside({skew * spread, spread, shape / dt, m[1] / dt - skew * spread}));
    BoundedSimplex simplex(objective, lower, upper);
    simplex.setStopCondition([this] { return stopRequested(); });
    std::vector<double> best;
    const double least = simplex.minimiseOverFaces(starts, best);
    if (best.empty())
        return best;
    // Without a law and with the shape unbounded, a minimum needs a value
    // below the infimum of the normal laws that ever larger shapes tend to:
    // their least objective over the volatility and the drift (theta 0, the
    // largest shape).
    const bool mayHaveNone = !matched && unboundedShape;
    double normalValue = HUGE_VAL;
    if (mayHaveNone) {
        // Reduces the problem to y = (volatility, drift). With theta 0 the drift alone carries the
        // mean, hence the starts at m[1]/dt below.
        const BoundedSimplex::Objective normal = [&](const std::vector<double>& y) {
            return objective({0.0, y[0], upper[2], y[1]});
        };
        BoundedSimplex normalLaw(normal, {lower[1], lower[3]}, {upper[1], upper[3]});
        normalLaw.setStopCondition([this] { return stopRequested(); });
        std::vector<std::vector<double> > normalStarts;
        for (double factor : {0.3, 1.0, 3.0})
            normalStarts.push_back({factor * spread, m[1] / dt});
        std::vector<double> y;
        normalValue = normalLaw.minimiseOverFaces(normalStarts, y);
    }
    // The search must beat the normal laws by more than one part in a million, so that rounding
    // does not pass for a real minimum: against 2e-5 it needs less than 1.99998e-5. The negated
    // comparison also refuses when either value is not a number.
    if (mayHaveNone && !(least < normalValue * (1.0 - 1e-6))) {
        refusal = "no variance-gamma law has the increments' four moments (their fourth cumulant is not above 3/2 "
                  "of the squared third over the variance), and with the gamma shape unbounded the objective "
                  "falls on towards ever larger shapes and need have no minimum inside the bounds; bound the "
                  "gamma shape, or choose the Exponential O-U model";
        return std::vector<double>();
    }
    return best;
}

// Turns raw moments into cumulants for the matching. The limit on the fourth is the case sigma =
// 0: with theta, k and dt all 1 and M 0 the cumulants are 1, 1, 2 and 6, and 6 is just 3/2 * 2² /
// 1. Any volatility lifts the fourth above that limit. Callers read law only after a true result.
bool CalibrationEXP_OU_VG::matchedLaw(VarianceGammaLaw::Parameters& law) const
{
    const std::vector<double>& m = d_func()->moments_obs;
    if (m.size() < 5)
        return false;
    const double c2 = m[2] - m[1] * m[1];
    const double cumulants[4] = {m[1], c2, m[3] - 3.0 * m[1] * m[2] + 2.0 * std::pow(m[1], 3),
                                 m[4] - 4.0 * m[1] * m[3] + 6.0 * m[1] * m[1] * m[2] - 3.0 * std::pow(m[1], 4)
                                     - 3.0 * c2 * c2};
    return VarianceGammaLaw::matchCumulants(cumulants, d_func()->dt, law);
}

// An empty string means no special reason: with a lower volatility bound of 0.05, for instance, a
// wider bound could still be set.
std::string CalibrationEXP_OU_VG::boundReason(std::size_t i, bool upper) const
{
    if (i == 1 && !upper && lowerBound(1) <= 1e-16)
        return "the model's floor";
    return std::string();
}

// x is overwritten only by a step that lowers f, so on every way out it holds the best point
// reached.
void CalibrationEXP_OU_VG::polishMoments(std::vector<double>& x) const
{
    // Newton steps on the four moment equations, as long as they lower the objective.
    const std::vector<double>& observed = d_func()->moments_obs;
    double value = f(x)[0];
    for (int iteration = 0; iteration < 20 && value > 0.0; ++iteration) {
        const std::vector<double> moments = model_moments(x);
        double jacobian[4][5];
        for (int j = 0; j < 4; ++j) {
            // The step is relative, 2.5e-4 for a value of 250, with a floor of 1e-14 so that a
            // parameter at 0 still gets a nonzero difference.
            const double h = 1e-6 * std::max(std::fabs(x[j]), 1e-8);
            std::vector<double> up = x, down = x;
            up[j] += h;
            down[j] -= h;
            const std::vector<double> high = model_moments(up), low = model_moments(down);
            for (int i = 0; i < 4; ++i)
                jacobian[i][j] = (high[i + 1] - low[i + 1]) / (2.0 * h);
        }
        // The fifth column holds the right-hand side, what each moment still lacks; the index
        // shift skips the unused entry 0.
        for (int i = 0; i < 4; ++i)
            jacobian[i][4] = observed[i + 1] - moments[i + 1];
        // Gaussian elimination with partial pivoting.
        bool singular = false;
        for (int col = 0; col < 4 && !singular; ++col) {
            int pivot = col;
            for (int row = col + 1; row < 4; ++row)
                if (std::fabs(jacobian[row][col]) > std::fabs(jacobian[pivot][col]))
                    pivot = row;
            // Swaps whole rows, right-hand side included, so each residual stays with its
            // equation.
            std::swap(jacobian[col], jacobian[pivot]);
            // Written as a negation so that a pivot that is not a number counts as singular too.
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
        // Back substitution runs from the last row up, because each row needs the deltas of the
        // later parameters.
        for (int row = 3; row >= 0; --row) {
            double sum = jacobian[row][4];
            for (int k = row + 1; k < 4; ++k)
                sum -= jacobian[row][k] * delta[k];
            delta[row] = sum / jacobian[row][row];
            stepped[row] += delta[row];
        }
        // A step to a volatility or gamma shape of 0 or below is rejected before f sees it, and
        // the polish ends there.
        const double steppedValue = stepped[1] > 0.0 && stepped[2] > 0.0 ? f(stepped)[0] : HUGE_VAL;
        if (!(steppedValue < value))
            return;
        x = stepped;
        value = steppedValue;
    }
}

// Dropping the higher powers of theta leaves equations solvable one after another. With dt 1, mean
// 0.01, variance 0.04, third cumulant -0.0012 and fourth 0.0048: sigma is 0.2, k is 1, theta is
// -0.01 and M is 0.02.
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
    // An infinite k arises when the fourth cumulant is not positive and the gamma shape has no
    // upper bound; there is then no finite start to offer.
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

// Covers the four fitted parameters in the order of x; the two values held from the spot have no
// label.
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
    // Reads just the first four entries, so the six-value vector from compute can be passed as it
    // is.
    if (p.size() >= 4) {
        law.theta = p[0];
        law.sigma = p[1];
        law.k = p[2];
        law.drift = p[3];
    }
    return VarianceGammaLaw::distribution(law, d_func()->dt, grid(min, max, n), [this] { return stopRequested(); });
}

std::vector<double> CalibrationEXP_OU_VG::cdf_model_day_night(const double& min, const double& max, const int& n,
                                                              const std::vector<double>& day,
                                                              const std::vector<double>& night) const
{
    std::vector<double> values = cdf_model(min, max, n, day);
    const std::vector<double> nights = cdf_model(min, max, n, night);
    // Both laws are tabulated on the same grid, so equal indices mean equal points. Values of 0.9
    // by day and 0.6 by night give 0.6 + 0.2 = 0.8.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 2.0 * values[i] / 3.0 + nights[i] / 3.0;
    return values;
}
