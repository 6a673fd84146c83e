#ifndef VELORIN_CALIBRATION_H
#define VELORIN_CALIBRATION_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CalibrationPrivate;
class Optimizer;
class Spot;

// Fits the parameters of an exponential spot-price model to an hourly price
// series. Observations are passed newest first; the log-price series
// rentability_obs holds ln(shift + price / scale), oldest first, and every
// objective, residual and trajectory works on it.
//
// Use: initParametersFromSpot() prepares the series, the start point (the
// spot's parameters) and the bounds; compute() runs an optimizer over f();
// initSpotFromParameters() writes the result back into a spot model. A series
// that the model cannot take (a price outside the model, a series or regime
// whose prices do not vary or with fewer transitions than the model has
// parameters plus one, a scale that is not positive) makes compute() fail
// with get_error_message() saying why; a failed compute() leaves no result.
//
// compute() ends at the maximum of the likelihood within the bounds. Where
// the closed-form estimate is that maximum (closed_form_is_maximum()), it is
// the fit; otherwise the optimizer searches from the better of the start
// point and the estimate, in coordinates where one unit of every parameter
// raises the objective by about one half near that point (one standard
// error), so that neither the unit of time nor the start fields steer it.
// Every result passes a final local check: a compass search whose smallest
// steps find no lower objective. A start that is already the maximum is
// therefore a fit; a result that fails the check is none.
//
// Three-parameter models: x = (mean reversion, mean parameter, volatility).
class Calibration
{
public:
    explicit Calibration(double shift);
    Calibration(const Calibration&) = delete;
    Calibration& operator=(const Calibration&) = delete;
    virtual ~Calibration();

    // Hook called at the end of initParametersFromSpot().
    virtual void init();
    // Reads the start point from the spot and the bounds by key
    // ("minMeanReversion", "maxMeanReversion", "minMeanParameter",
    // "maxMeanParameter", "minVolatility", "maxVolatility"; a missing key
    // shifts the later bounds down one position), stores the observations,
    // the time step and the scale, builds the log-price series and checks it.
    virtual void initParametersFromSpot(const Spot* spot, const std::map<std::string, double>& bounds,
                                        const std::vector<double>& obs, const double& dt, const double& scale);
    // Writes the best parameters into the spot; does nothing without a result.
    virtual void initSpotFromParameters(Spot* spot);
    // Objective at x, a vector of one value; 1e30 outside the bounds.
    virtual std::vector<double> f(const std::vector<double>& x) const = 0;
    // Parameters that a regression gives in closed form, within the bounds,
    // at or near the minimum of f there; empty when the model has none or
    // the series gives none.
    virtual std::vector<double> closed_form_estimate() const;
    // True when closed_form_estimate() is the minimum of f within the bounds.
    virtual bool closed_form_is_maximum() const;
    // Model distribution function of the residuals on the grid min..max of n points.
    virtual std::vector<double> cdf_model(const double& min, const double& max, const int& n) const;
    virtual std::vector<double> cdf_model_day_night(const double& min, const double& max, const int& n,
                                                    const std::vector<double>& day,
                                                    const std::vector<double>& night) const;
    // Residual of the transition from log price a to log price b under x.
    virtual double delta_rentability_obs(const double& a, const double& b, const std::vector<double>& x) const = 0;
    // One random model step from log price a under x.
    virtual double rentability_model(const double& a, const std::vector<double>& x) const = 0;
    // Fits the parameters (search()); true when the fit is kept. False, with
    // a message on the error stream, for a null optimizer (the previous
    // result is kept), a series that cannot be calibrated, or a run that
    // reached no point inside the bounds with a finite objective or ended at
    // a point that fails the local check (no result is kept).
    virtual bool compute(Optimizer* optimizer);
    // Short name, used in file names.
    virtual std::string name_of_model() const = 0;
    // The model's name as the spot form shows it ("Exponential O-U").
    virtual std::string modelTitle() const;
    // The model that messages and notices name: modelTitle() unless set, as
    // for a fit made as the first step of another model's. Takes effect at
    // the next initParametersFromSpot().
    void setTitle(const std::string& title);
    std::string title() const;
    // Names in the bound notice only the first count parameters (all when
    // 0): a first step tells only of those that the chosen model keeps, the
    // others being fitted again, with their own notice.
    void setNoticedParameters(std::size_t count);
    // Labels of the fitted parameters, in the order of x, as the form shows them.
    virtual std::vector<std::string> parameterLabels() const;

    // A run polls condition between the optimizer's generations (it may be
    // called from another thread than the one setting it true); once it holds,
    // compute() ends early and fails, keeping no result.
    void setStopCondition(const std::function<bool()>& condition);
    bool stopRequested() const;

    // Fits only the transitions that the regime map of a day/night split
    // (set_spot_obs_day_night, for the series passed next to
    // initParametersFromSpot) gives to regime; an empty regime fits every
    // transition. Takes effect at the next initParametersFromSpot().
    void setRegime(const std::map<int, std::string>& regimes, const std::string& regime);
    // Fits, where no regime is set, only the transitions between prices of
    // consecutive hours (consecutiveHours()) of clock, the hour of each
    // observation, newest first (set_spot_obs_day_night); an empty clock, or
    // one not of the series' length, fits every transition. Takes effect at
    // the next initParametersFromSpot().
    void setClock(const std::vector<int>& clock);
    // True when a price at hour newer follows one at hour older in time: one
    // hour more, the same (an hour the clock repeats) or, from the hour of
    // the day 1, two more (the hour the clock skips; a missing price parts
    // its neighbours by a day more).
    static bool consecutiveHours(int older, int newer);
    // True when the log prices t - 1 and t (oldest first) form a transition
    // that the fit uses.
    bool isTransition(std::size_t t) const;

    std::vector<double> get_model_param() const;
    std::vector<double> get_best_model_param() const;
    // Why the prepared series or the last run failed; empty when nothing failed.
    std::string get_error_message() const;
    // After a fit: the fitted parameters that lie on one of their bounds,
    // each named with the bound and, where the series puts its maximum
    // outside the model, what it says of the series ("the series shows no
    // mean reversion: choose another model"); the others are said to be held
    // by their bounds, to be widened. Empty when none lies on a bound or
    // without a fit.
    std::string get_bound_notice() const;
    void setLowerBoundModelParam(const std::vector<double>& bounds);
    void setUpperBoundModelParam(const std::vector<double>& bounds);
    // True when x lies within the bounds (ends included) or when the two
    // bound lists differ in length.
    bool check_point(const std::vector<double>& x) const;

    // Log prices of the observations for the scale, oldest first.
    std::vector<double> compute_rentability_obs(const double& scale) const;
    void normalize_spot_obs();
    // Price scale of a newest-first series: 0 the oldest price, 1 the mean,
    // 2 zero (the caller uses the day/night mean instead). NaN, with a
    // message, for another type or an empty series.
    static double compute_spot_scale(const std::vector<double>& obs, const int& type);

    // Diagnostics, after a successful compute().
    // Sorted residuals of the fitted transitions (OU2 and CIR drop the
    // smallest and the largest).
    std::vector<double> delta_rentability_obs() const;
    // Model log-price path from the first observed log price.
    std::vector<double> rentability_model() const;
    // Empirical distribution function of a sorted sample on the grid.
    std::vector<double> cdf_obs(const double& min, const double& max, const int& n,
                                const std::vector<double>& sample) const;
    // Splits a newest-first series into day and night prices (appended,
    // newest first) and maps each transition inside one regime (key: index of
    // its newer price plus one) to "day" or "night". hours: first and last
    // night hour, first and last day hour (0 to 23, ends included, wrapping
    // around midnight); h0: hour of obs[0]. mean: mean of the newer prices of
    // the mapped transitions, or of the whole series when none is mapped;
    // NaN, with a message, when the hours are out of range.
    static void set_spot_obs_day_night(const std::vector<double>& obs, const std::vector<int>& hours,
                                       const int& h0, std::vector<double>& day, std::vector<double>& night,
                                       std::map<int, std::string>& regimes, double& mean);
    // The same split with the hour of every price: clock[i], the hour of
    // obs[i] on one count of hours (its hour of the day is clock[i] modulo
    // 24). Only prices of consecutive hours (consecutiveHours()) form a
    // transition. mean is NaN, with a message, when clock does not hold one
    // hour per price.
    static void set_spot_obs_day_night(const std::vector<double>& obs, const std::vector<int>& hours,
                                       const std::vector<int>& clock, std::vector<double>& day,
                                       std::vector<double>& night, std::map<int, std::string>& regimes,
                                       double& mean);
    std::vector<double> delta_rentability_obs_day_night(const std::vector<double>& s,
                                                        const std::vector<double>& day,
                                                        const std::vector<double>& night,
                                                        const std::map<int, std::string>& regimes) const;
    std::vector<double> rentability_model_day_night(const std::vector<double>& s,
                                                    const std::vector<double>& day,
                                                    const std::vector<double>& night,
                                                    const std::map<int, std::string>& regimes) const;
    // Columns: grid, empirical and model distribution functions (1000 points
    // on -6..6). An empty day vector describes the whole series.
    std::vector<std::vector<double> > cdf_data(std::vector<double> day, std::vector<double> night,
                                               std::map<int, std::string> regimes, double scale) const;
    // Columns: time, observed and model log prices, observed and model prices.
    std::vector<std::vector<double> > trajectory_data(std::vector<double> day, std::vector<double> night,
                                                      std::map<int, std::string> regimes, double scale) const;
    // Writes <prefix><model>_path.txt and <prefix><model>_cdf.txt, each whole
    // (jnxWholeFile); the prefix names their folder (a relative one is taken
    // against the current folder).
    void create_data(std::string prefix, std::vector<double> day, std::vector<double> night,
                     std::map<int, std::string> regimes, double scale) const;

    // Statistical functions.
    double cdf_nor(const double& x) const;
    double pdf_normal(const double& x, const double& mean, const double& sd) const;
    double gamma_fct(const double& x) const;
    double Cnp(const int& n, const int& p) const;
    double moment_normal(const int& l) const;
    double moment_gamma(const double& a, const double& b, const double& p) const;

protected:
    explicit Calibration(CalibrationPrivate& dd);

    CalibrationPrivate* d_func();
    const CalibrationPrivate* d_func() const;

    // Stores the bounds read by key (even positions of boundKeys are lower
    // bounds, odd ones upper), the observations, the time step and the scale,
    // builds the log-price series and records why it cannot be calibrated.
    void prepareObservations(const std::map<std::string, double>& bounds, const std::vector<std::string>& boundKeys,
                             const std::vector<double>& obs, const double& dt, const double& scale);
    // Why a price of this log price is outside the model ("has no finite log
    // price..."); empty when it is inside.
    virtual std::string refusedPrice(double logPrice) const;
    // What a fitted parameter i on its upper (or lower) bound says of the
    // series and how to go on, where the maximum without bounds lies outside
    // the model (free_reversion() at most 0 or at least 1 for the mean
    // reversion); empty when the bound holds the fit.
    virtual std::string boundReason(std::size_t i, bool upper) const;
    // The share of the gap to the mean that one step closes, as the model's
    // regression gives it without bounds (1 less the correlation of
    // consecutive values); NaN when the model has none.
    virtual double free_reversion() const;
    // That share for the regression of y (oldest first) on the transitions
    // that weight gives a positive weight; NaN when it has none.
    double unbounded_reversion(const std::vector<double>& y, const std::vector<double>& weight) const;
    // True when a result must pass the local check; otherwise one that
    // improves on the start is kept as well.
    virtual bool needsLocalMaximum() const;
    // The notice of get_bound_notice() for the fitted parameters x. A
    // parameter whose two bounds are equal is said to lie on both, and on
    // which side of it the series' own maximum lies.
    std::string boundNotice(const std::vector<double>& x) const;
    // For parameter i of x held by equal bounds: 1 when the objective falls
    // above x[i], -1 when it falls below, 0 when neither.
    int pinnedSide(const std::vector<double>& x, std::size_t i) const;
    // True when a run may start; otherwise reports why.
    bool readyToCompute(const Optimizer* optimizer);
    // The maximum of the likelihood over the first nbParam parameters (all
    // when 0): the closed-form estimate where it is the maximum, otherwise
    // the optimizer's run from the better of the start parameters and the
    // estimate, in coordinates scaled by the objective's curvature there,
    // until it stops or one generation's objective values lie within its
    // tolerance of each other; then the final local check, whose outcome
    // acceptBestModelParam() reads. The optimizer draws from its own stream,
    // seeded from the start, the scales and the objective there: the same
    // series and fields give the same fit, whatever else the program draws.
    std::vector<double> search(Optimizer* optimizer, std::size_t nbParam = 0);
    // Keeps best as the result when its objective is finite, inside the
    // bounds and it passed the local check of the last search() over the
    // first nbParam parameters (all when 0), or needs not and improves on
    // the start; otherwise says why not.
    bool acceptBestModelParam(const std::vector<double>& best, std::size_t nbParam = 0);
    // Minimum over the transitions t that weight (indexed like y, oldest
    // first) gives a positive weight, of the weighted sum of squares of
    // y[t] - y[t-1] - a (mean - y[t-1]), for a in [aLow, aHigh] (aLow > 0) and
    // mean within the mean parameter's bounds: a convex quadratic problem in
    // (a, a mean), solved exactly. variance is the weighted sum over the
    // number of transitions. False when the series gives no such minimum.
    bool bounded_reversion(const std::vector<double>& y, const std::vector<double>& weight, double aLow,
                           double aHigh, double& a, double& mean, double& variance) const;
    // Mean reversion, mean parameter and volatility of an Ornstein-Uhlenbeck
    // process y (oldest first) observed every dt: the exact maximum of its
    // likelihood over the fitted transitions within the bounds
    // (bounded_reversion() with a = 1 - exp(-mean reversion dt)); the
    // volatility is moved inside its bounds. Empty when there is none.
    std::vector<double> reversion_estimate(const std::vector<double>& y) const;
    // Lower and upper bound of parameter i; infinite when not given.
    double lowerBound(std::size_t i) const;
    double upperBound(std::size_t i) const;
    // The points min, min + step, ... (accumulated) of a grid of n points.
    static std::vector<double> grid(const double& min, const double& max, const int& n);

    std::unique_ptr<CalibrationPrivate> d_ptr;

private:
    // True when p holds a value for every model parameter.
    bool hasParameters(const std::vector<double>& p) const;
};

// Minimises the calibration's objective with the optimizer through ask and
// tell, from the first nbParam start parameters (all of them when 0), until
// the optimizer stops, the calibration's stop condition holds (polled
// before each evaluation of a generation and after each generation) or the
// objective values of one generation lie within the optimizer's tolerance
// of each other; returns its best point. An optimizer that asks for no
// evaluation ends the loop.
std::vector<double> velorin_solver_ES(const Calibration& calibration, Optimizer* optimizer, const int& nbParam);

#endif // VELORIN_CALIBRATION_H
