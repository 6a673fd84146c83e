/*
 * Simulates price paths and gives the local drift and diffusion of the price for several spot
 * models. The chosen model selects a case both in SpotStep::next(), which draws one random step,
 * and in drift_at() and diffusion_at(), which give the matching coefficients, so a change to one
 * model's dynamics must be made in all three. The day/night model has no dynamics of its own:
 * paths switch between two other Spots by hour, while the coefficients average them by their share
 * of the day. Paths start from path[0], not from the stored state.
 */
#include "Spot.h"

#include "RandomStuff.h"

#include <algorithm>
#include <cmath>
#include <optional>

// The two regime pointers are borrowed: copying a Spot copies the pointers, not the Spots behind
// them, so both regimes must outlive every copy that uses them.
class SpotPrivate
{
public:
    Spot::Model model = Spot::BLACK_SCHOLES;
    double state = 0.0;
    double volatility = 0.0;
    double mean = 0.0;
    double meanB = 0.0;
    double meanC = 0.0;
    double meanReversion = 0.0;
    // Divides the price in the models that work on its logarithm, so it must not be 0.
    double scale = 1.0;
    double vgDrift = 0.0;
    double gammaCoefficient = 0.0;
    double brownianCoefficient = 0.0;
    Spot* day = nullptr;
    Spot* night = nullptr;
    int startHourDay = 12;
    int startHourNight = 0;
};

namespace {

double normal(double mean, double sd)
{
    return randomStuff::normal_distribution_by_rejection(mean, sd);
}

// Standard deviation of the exact Ornstein-Uhlenbeck step of length h.
double ouStepSd(double sigma, double kappa, double h)
{
    // The general formula would be 0 / 0 without mean reversion; its limit is the Brownian
    // deviation.
    if (kappa == 0.0)
        return sigma * std::sqrt(h);
    // The variance is sigma^2 (1 - exp(-2 kappa h)) / (2 kappa). With sigma, kappa and h all 1 it
    // is about 0.432, a deviation of about 0.658.
    return sigma * std::sqrt(-std::expm1(-2.0 * kappa * h) / (2.0 * kappa));
}

// One step of length h of a model's dynamics, its constants computed once
// for the whole path.
class SpotStep
{
public:
    SpotStep(const SpotPrivate& p, double h)
        : model(p.model),
          mu(p.mean),
          sigma(p.volatility),
          kappa(p.meanReversion),
          c(p.scale),
          theta(p.brownianCoefficient),
          k(p.gammaCoefficient),
          decay(std::exp(-kappa * h)),
          sd(ouStepSd(sigma, kappa, h)),
          sigmaSqrtH(sigma * std::sqrt(h)),
          logDrift((mu - 0.5 * sigma * sigma) * h),
          halfVarianceH(0.5 * sigma * sigma * h),
          hKappa(h * kappa),
          sqrtHSigma(std::sqrt(h) * sigma),
          vgDriftH(p.vgDrift * h),
          gammaShape(k * h),
          gammaScale(1.0 / k)
    {
    }

    // Price after the step from price s.
    double next(double s) const
    {
        switch (model) {
        case Spot::BLACK_SCHOLES:
            // logDrift carries -sigma^2 h / 2, so the expected price after the step is s exp(mu
            // h).
            return s * std::exp(logDrift + sigmaSqrtH * normal(0.0, 1.0));
        case Spot::ORNSTEIN_UHLENBECK:
            return ouStep(s);
        // The price first reverts to mu exactly, then takes a lognormal factor. Subtracting
        // halfVarianceH gives that factor mean 1, so the expected price stays at drifted.
        case Spot::MODIFIED_OU: {
            const double drifted = mu + decay * (s - mu);
            return drifted * std::exp(sigmaSqrtH * normal(0.0, 1.0) - halfVarianceH);
        }
        // The exact step applies to log(s / c). A price at or below 0 has no logarithm and becomes
        // 0, where it then stays.
        case Spot::OU:
            return s > 0.0 ? c * std::exp(ouStep(std::log(s / c))) : 0.0;
        // The state is x = sqrt(log(1 + s / c)), so s = c (exp(x^2) - 1). Squaring x on the way
        // back keeps the price at or above 0 for a positive c, even when the step makes x
        // negative.
        case Spot::OU2: {
            const double x = ouStep(std::sqrt(std::log1p(std::max(s, 0.0) / c)));
            return c * std::expm1(x * x);
        }
        // An Euler step on y = log(1 + s / c) with variance sigma^2 y h. The step can overshoot
        // below 0, so its absolute value is taken before returning to a price.
        case Spot::CIR: {
            const double y = std::log1p(std::max(s, 0.0) / c);
            const double next = normal(hKappa * (mu - y) + y, sqrtHSigma * std::sqrt(std::fabs(y)));
            return c * std::expm1(std::fabs(next));
        }
        case Spot::OU_VG: {
            if (s <= 0.0)
                return 0.0;
            const double x = std::log(s / c);
            // The gamma time g has mean k h / k = h and variance h / k: k = 2 and h = 0.5 give
            // shape 1, scale 0.5 and mean 0.5. Without a positive k, gammaScale is not usable, and
            // g = 0 drops both the theta and the sigma terms.
            const double g = k > 0.0 ? randomStuff::gamma_distribution_unknown(gammaShape, gammaScale) : 0.0;
            const double z = normal(0.0, 1.0);
            return c * std::exp(x + hKappa * (mu - x) + vgDriftH + theta * g + std::sqrt(g) * sigma * z);
        }
        // Reached when a regime is itself a day/night Spot: its price does not move.
        case Spot::DAY_NIGHT:
            break;
        }
        return s;
    }

private:
    // Exact Ornstein-Uhlenbeck step of x towards mu.
    double ouStep(double x) const { return normal(decay * (x - mu) + mu, sd); }

    // Members are initialised in the order declared here, so the parameters must stay ahead of the
    // constants computed from them.
    Spot::Model model;
    double mu, sigma, kappa, c, theta, k;
    double decay;         // exp(-kappa h)
    double sd;            // standard deviation of the exact OU step
    double sigmaSqrtH;    // sigma sqrt(h)
    double logDrift;      // (mu - sigma^2 / 2) h
    double halfVarianceH; // sigma^2 h / 2
    double hKappa;        // h kappa
    double sqrtHSigma;    // sqrt(h) sigma
    double vgDriftH;      // M h
    double gammaShape;    // k h
    double gammaScale;    // 1 / k
};

} // namespace

Spot::Spot()
    : Spot(BLACK_SCHOLES)
{
}

Spot::Spot(Model model)
    : d(new SpotPrivate)
{
    d->model = model;
}

Spot::Spot(const Spot& other)
    : d(new SpotPrivate(*other.d))
{
}

Spot& Spot::operator=(const Spot& other)
{
    *d = *other.d;
    return *this;
}

Spot::~Spot() = default;

// The caller owns the returned Spot, which shares its regimes with this one.
Spot* Spot::duplicate() const
{
    return new Spot(*this);
}

Spot::Model Spot::model_type() const
{
    return d->model;
}

void Spot::set_state(std::vector<double> const& state)
{
    d->state = state.empty() ? 0.0 : state[0];
}

std::vector<double> Spot::get_state() const
{
    return {d->state};
}

std::vector<double> Spot::drift_at_state() const
{
    return {drift_at(d->state)};
}

std::vector<std::vector<double> > Spot::diffusion() const
{
    // The value is half the squared volatility of the price, not the volatility itself.
    return {{diffusion_at(d->state)}};
}

void Spot::drift_at_state(std::vector<double>& drift) const
{
    drift.resize(1);
    drift[0] = drift_at(d->state);
}

void Spot::diffusion(std::vector<std::vector<double> >& diffusion) const
{
    diffusion.resize(1);
    diffusion[0].resize(1);
    diffusion[0][0] = diffusion_at(d->state);
}

void Spot::simulate_path(double const& step, std::vector<double>& path) const
{
    simulate_path(step, path, std::function<bool()>());
}

// The caller sets path[0] and the length; a path of 0 or 1 values draws nothing. Returning false
// leaves the values from the stopping point on as they were.
bool Spot::simulate_path(double const& step, std::vector<double>& path, std::function<bool()> const& stopped) const
{
    // Steps drawn between two looks at stopped: well under a millisecond.
    const std::size_t stepsPerLook = 4096;
    // The loops start at i = 1, so the first look comes at i = 4096, and a shorter path finishes
    // without asking. The modulo is tested first to keep the callback off the other steps.
    const auto stop = [&stopped](std::size_t i) { return i % stepsPerLook == 0 && stopped && stopped(); };
    if (d->model != DAY_NIGHT) {
        const SpotStep model(*d, step);
        for (std::size_t i = 1; i < path.size(); ++i) {
            if (stop(i))
                return false;
            path[i] = model.next(path[i - 1]);
        }
        return true;
    }
    // Each hour of the day steps with its regime's model; a missing regime
    // keeps the price.
    std::optional<SpotStep> day, night;
    if (d->day)
        day.emplace(*d->day->d, step);
    if (d->night)
        night.emplace(*d->night->d, step);
    // The table points into day and night above, so those must stay in place while the loop runs.
    const SpotStep* regimes[24];
    for (int hour = 0; hour < 24; ++hour) {
        const std::optional<SpotStep>& regime = is_day_hour(hour) ? day : night;
        regimes[hour] = regime ? &*regime : nullptr;
    }
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (stop(i))
            return false;
        // Each path step counts as one hour, whatever the value of step: path[1] uses hour 0,
        // path[24] hour 23 and path[25] hour 0 again.
        const SpotStep* model = regimes[(i - 1) % 24];
        path[i] = model ? model->next(path[i - 1]) : path[i - 1];
    }
    return true;
}

void Spot::set_begin_hour(double)
{
}

void Spot::set_scale_hour(double)
{
}

// Models that move a transform of the price get their drift through Ito's formula, which adds the
// second-order sigma^2 terms below.
double Spot::drift_at(double s) const
{
    const double sigma2 = d->volatility * d->volatility;
    const double mu = d->mean;
    const double kappa = d->meanReversion;
    const double c = d->scale;
    switch (d->model) {
    case BLACK_SCHOLES:
        return mu * s;
    case ORNSTEIN_UHLENBECK:
    case MODIFIED_OU:
        return kappa * (mu - s);
    case OU:
        return s > 0.0 ? s * (kappa * (mu - std::log(s / c)) + 0.5 * sigma2) : 0.0;
    case OU2: {
        const double sp = std::max(s, 0.0);
        const double y = std::log1p(sp / c);
        const double r = std::sqrt(y);
        // From s = c (exp(x^2) - 1), the first derivative is 2 x (c + s) and the second (2 + 4
        // x^2) (c + s); here r is x and y is x^2.
        return (c + sp) * (2.0 * kappa * r * (mu - r) + sigma2 + 2.0 * sigma2 * y);
    }
    case CIR: {
        const double sp = std::max(s, 0.0);
        const double y = std::log1p(sp / c);
        return (c + sp) * (kappa * (mu - y) + 0.5 * sigma2 * y);
    }
    case OU_VG: {
        if (s <= 0.0)
            return 0.0;
        const double k = d->gammaCoefficient;
        const double theta = d->brownianCoefficient;
        const double jumpMean = k > 0.0 ? theta : 0.0;
        // Per unit of time, the gamma clock's own variance 1 / k adds theta^2 / k: sigma2 = 0.04,
        // theta = 0.2 and k = 2 give 0.06.
        const double variance = k > 0.0 ? sigma2 + theta * theta / k : 0.0;
        return s * (kappa * (mu - std::log(s / c)) + d->vgDrift + jumpMean + 0.5 * variance);
    }
    case DAY_NIGHT:
        break;
    }
    const double dayDrift = d->day ? d->day->drift_at(s) : 0.0;
    const double nightDrift = d->night ? d->night->drift_at(s) : 0.0;
    // A missing regime counts as 0 but keeps its weight, in line with paths that hold the price
    // during its hours.
    return day_share() * dayDrift + (1.0 - day_share()) * nightDrift;
}

double Spot::diffusion_at(double s) const
{
    const double sigma2 = d->volatility * d->volatility;
    const double c = d->scale;
    switch (d->model) {
    case BLACK_SCHOLES:
    case MODIFIED_OU:
        return 0.5 * sigma2 * s * s;
    case ORNSTEIN_UHLENBECK:
        return 0.5 * sigma2;
    case OU:
        return s > 0.0 ? 0.5 * sigma2 * s * s : 0.0;
    case OU2: {
        const double sp = std::max(s, 0.0);
        // Half of sigma^2 times the squared first derivative, 4 y (c + sp)^2.
        return 2.0 * (c + sp) * (c + sp) * sigma2 * std::log1p(sp / c);
    }
    case CIR: {
        const double sp = std::max(s, 0.0);
        return 0.5 * (c + sp) * (c + sp) * sigma2 * std::log1p(sp / c);
    }
    case OU_VG: {
        if (s <= 0.0)
            return 0.0;
        const double k = d->gammaCoefficient;
        const double theta = d->brownianCoefficient;
        const double variance = k > 0.0 ? sigma2 + theta * theta / k : 0.0;
        return 0.5 * variance * s * s;
    }
    case DAY_NIGHT:
        break;
    }
    const double dayDiffusion = d->day ? d->day->diffusion_at(s) : 0.0;
    const double nightDiffusion = d->night ? d->night->diffusion_at(s) : 0.0;
    return day_share() * dayDiffusion + (1.0 - day_share()) * nightDiffusion;
}

bool Spot::is_day_hour(int hour) const
{
    const int day = d->startHourDay;
    const int night = d->startHourNight;
    // The night runs from its start up to the day's start, and the rest is day: the defaults 12
    // and 0 make hours 12 to 23 day. Equal hours leave the night empty, so all 24 are day.
    if (day >= night)
        return !(night <= hour && hour < day);
    // Day start 8 and night start 20 make hours 8 to 19 day.
    return day <= hour && hour < night;
}

double Spot::day_share() const
{
    int dayHours = 0;
    // Counting through is_day_hour() keeps the weights equal to the hours that simulate_path()
    // gives each regime.
    for (int hour = 0; hour < 24; ++hour)
        dayHours += is_day_hour(hour) ? 1 : 0;
    return dayHours / 24.0;
}

void Spot::set_volatility(double const& volatility) { d->volatility = volatility; }
void Spot::set_mean(double const& mean) { d->mean = mean; }
void Spot::set_mean_b(double const& mean) { d->meanB = mean; }
void Spot::set_mean_c(double const& mean) { d->meanC = mean; }
void Spot::set_mean_reversion(double const& meanReversion) { d->meanReversion = meanReversion; }
void Spot::set_spot_scale(double const& scale) { d->scale = scale; }
void Spot::set_vg_drift(double const& drift) { d->vgDrift = drift; }
void Spot::set_gamma_coefficient(double const& coefficient) { d->gammaCoefficient = coefficient; }
void Spot::set_brownian_coefficient(double const& coefficient) { d->brownianCoefficient = coefficient; }

double Spot::get_volatility() const { return d->volatility; }
double Spot::get_mean() const { return d->mean; }
double Spot::get_mean_b() const { return d->meanB; }
double Spot::get_mean_c() const { return d->meanC; }
double Spot::get_mean_reversion() const { return d->meanReversion; }
double Spot::get_spot_scale() const { return d->scale; }
double Spot::get_vg_drift() const { return d->vgDrift; }
double Spot::get_gamma_coefficient() const { return d->gammaCoefficient; }
double Spot::get_brownian_coefficient() const { return d->brownianCoefficient; }

void Spot::set_spot_day(Spot* day) { d->day = day; }
void Spot::set_spot_night(Spot* night) { d->night = night; }
void Spot::set_start_hour_day(int const& hour) { d->startHourDay = hour; }
void Spot::set_start_hour_night(int const& hour) { d->startHourNight = hour; }
Spot* Spot::get_spot_day() const { return d->day; }
Spot* Spot::get_spot_night() const { return d->night; }
int Spot::get_start_hour_day() const { return d->startHourDay; }
int Spot::get_start_hour_night() const { return d->startHourNight; }
