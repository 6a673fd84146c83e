#pragma once

#include <functional>
#include <memory>
#include <vector>

class SpotPrivate;

// Spot-price model.
//
// One class carries every model: the model code chosen at construction
// selects the dynamics, and all parameters live in the base object. A copy
// made through Spot's own copy constructor (as the composition's ports do,
// even from a SpotDayNight) therefore keeps the full behaviour.
//
// Parameters: sigma = volatility, mu = mean parameter, kappa = mean
// reversion, c = spot scale, M = VG drift, theta = Brownian coefficient,
// k = gamma coefficient. Time is measured in the model's unit of time: the
// step given to simulate_path() is in that unit, and drift_at_state() and
// diffusion() are rates per that unit. W is a Brownian motion, Z a standard
// normal draw, h the step, E = exp(-kappa h) and
// sd = sigma sqrt((1 - exp(-2 kappa h)) / (2 kappa)) (sigma sqrt(h) for
// kappa = 0).
//
//  1 BLACK_SCHOLES       dS = mu S dt + sigma S dW.
//                        Step (exact): S' = S exp((mu - sigma^2/2) h + sigma sqrt(h) Z).
//  2 ORNSTEIN_UHLENBECK  dS = kappa (mu - S) dt + sigma dW.
//                        Step (exact): S' = mu + E (S - mu) + sd Z.
//  3 MODIFIED_OU         the mean-reverting drift of model 2 with a volatility
//                        proportional to the price, which keeps prices positive:
//                        dS = kappa (mu - S) dt + sigma S dW.
//                        Step (splitting): S* = mu + E (S - mu), then
//                        S' = S* exp(sigma sqrt(h) Z - sigma^2 h / 2).
//                        mean_b and mean_c are stored and returned by their
//                        getters; this model's mean is mu.
//  4 OU       X = ln(S/c) is an Ornstein-Uhlenbeck process,
//             dX = kappa (mu - X) dt + sigma dW.
//             Step (exact): X' = E (X - mu) + mu + sd Z.
//  5 OU2      Y = ln(1 + S/c) is the square of an Ornstein-Uhlenbeck process
//             x = sqrt(Y), dx = kappa (mu - x) dt + sigma dW.
//             Step (exact on x from its positive root): x' = E (sqrt(Y) - mu) + mu + sd Z,
//             Y' = x'^2.
//  6 CIR      Y = ln(1 + S/c) follows the square-root process
//             dY = kappa (mu - Y) dt + sigma sqrt(Y) dW.
//             Step (Euler, reflected): Y' = |Y + kappa h (mu - Y) + sigma sqrt(|Y| h) Z|.
//  7 OU_VG    X = ln(S/c) moves by the Euler step of the mean-reverting drift
//             plus a variance-gamma increment:
//             X' = X + h kappa (mu - X) + M h + theta g + sigma sqrt(g) Z,
//             g a gamma draw of shape k h and scale 1/k (mean h). k <= 0 gives
//             g = 0: no variance-gamma part.
//  8 DAY_NIGHT a day model and a night model (see SpotDayNight), not owned.
//             The path's points are taken as hourly and the first one as
//             00:00; the step from a point at hour H uses the day model when
//             H is a day hour, else the night model. The day runs from the
//             start hour of the day up to (not including) the start hour of
//             the night, wrapping around midnight; equal start hours make
//             every hour a day hour. A missing model keeps the price.
//
// Prices are S = c exp(X) (models 4, 7) and S = c (exp(Y) - 1) (models 5, 6).
// Models 4 to 7 need c > 0; models 1 to 3 do not use c.
//
// drift_at_state()[0] and diffusion()[0][0] are the coefficients of dV/ds
// and d2V/ds2 in the generator of the price S itself (Ito's formula on the
// maps above): the diffusion is sigma_S(s)^2 / 2.
//   1: mu s,                                  sigma^2 s^2 / 2
//   2: kappa (mu - s),                        sigma^2 / 2
//   3: kappa (mu - s),                        sigma^2 s^2 / 2
//   4: s (kappa (mu - x) + sigma^2/2),        sigma^2 s^2 / 2,  x = ln(s/c)
//   5: (c+s) (2 kappa r (mu - r) + sigma^2 + 2 sigma^2 y),  2 (c+s)^2 sigma^2 y,
//      y = ln(1 + s/c), r = sqrt(y)
//   6: (c+s) (kappa (mu - y) + sigma^2 y / 2), (c+s)^2 sigma^2 y / 2
//   7: diffusion approximation of the log price with the same mean rate
//      kappa (mu - x) + M + theta and variance rate v = sigma^2 + theta^2/k
//      (both without the variance-gamma part when k <= 0):
//      s (kappa (mu - x) + M + theta + v/2),   v s^2 / 2
//   8: the hour-weighted average of the day and the night coefficients
//      (weights: number of day hours / 24 and its complement).
// Below a model's domain, prices are taken at its edge: for models 4 and 7 a
// price s <= 0 has drift and diffusion 0 (their limit at 0) and steps to 0,
// where it stays; models 5 and 6 treat s < 0 as s = 0.
class Spot
{
public:
    enum Model {
        BLACK_SCHOLES = 1,
        ORNSTEIN_UHLENBECK = 2,
        MODIFIED_OU = 3,
        OU = 4,
        OU2 = 5,
        CIR = 6,
        OU_VG = 7,
        DAY_NIGHT = 8
    };

    // A Black-Scholes model with every parameter 0 and scale 1.
    Spot();
    // A model of the given kind with every parameter 0 and scale 1.
    explicit Spot(Model model);
    Spot(const Spot& other);
    Spot& operator=(const Spot& other);
    virtual ~Spot();

    // A new independent copy of the same class; the caller owns it.
    virtual Spot* duplicate() const;

    Model model_type() const;

    // State {s}: the spot price at which drift and diffusion are evaluated.
    // An empty vector sets s = 0.
    void set_state(std::vector<double> const& state);
    std::vector<double> get_state() const;

    // {coefficient of dV/ds} at the state.
    std::vector<double> drift_at_state() const;
    // {{coefficient of d2V/ds2}} at the state.
    std::vector<std::vector<double> > diffusion() const;
    // The same into a caller's buffers, resized to {1} and {{1}}: buffers
    // reused from point to point are allocated only once.
    void drift_at_state(std::vector<double>& drift) const;
    void diffusion(std::vector<std::vector<double> >& diffusion) const;

    // Fills path[1..n] from path[0], one step of length `step` each, with
    // draws of randomStuff. The spot's state is not changed.
    void simulate_path(double const& step, std::vector<double>& path) const;
    // The same, asking stopped every few thousand steps: false once it says
    // so, the path then filled in part only.
    bool simulate_path(double const& step, std::vector<double>& path, std::function<bool()> const& stopped) const;

    // Kept for the callers' sake; they store nothing.
    void set_begin_hour(double hour);
    void set_scale_hour(double scale);

    void set_volatility(double const& volatility);
    void set_mean(double const& mean);
    void set_mean_b(double const& mean);
    void set_mean_c(double const& mean);
    void set_mean_reversion(double const& meanReversion);
    void set_spot_scale(double const& scale);
    void set_vg_drift(double const& drift);
    void set_gamma_coefficient(double const& coefficient);
    void set_brownian_coefficient(double const& coefficient);

    double get_volatility() const;
    double get_mean() const;
    double get_mean_b() const;
    double get_mean_c() const;
    double get_mean_reversion() const;
    double get_spot_scale() const;
    double get_vg_drift() const;
    double get_gamma_coefficient() const;
    double get_brownian_coefficient() const;

    // Day/night composition (used by DAY_NIGHT models; the pointers are kept,
    // not owned). Stored on any model, read only by a DAY_NIGHT one.
    void set_spot_day(Spot* day);
    void set_spot_night(Spot* night);
    void set_start_hour_day(int const& hour);
    void set_start_hour_night(int const& hour);
    Spot* get_spot_day() const;
    Spot* get_spot_night() const;
    int get_start_hour_day() const;
    int get_start_hour_night() const;

private:
    double drift_at(double s) const;
    double diffusion_at(double s) const;
    // Day/night models: whether a point at this hour of the day steps with
    // the day model, and the share of such hours in a day.
    bool is_day_hour(int hour) const;
    double day_share() const;

    std::unique_ptr<SpotPrivate> d;
};
