/*
 * Fits a price model's parameters to a price series by minimising an objective, and describes the
 * fit against the series. Prices come newest first and become log prices oldest first, so index i
 * of one is n - 1 - i of the other. setClock() or setRegime(), when used, must precede
 * initParametersFromSpot(), which prepares the series; compute() then searches and judges, and
 * initSpotFromParameters() hands an accepted result to the spot. The state they share lies behind
 * d_ptr, errors and bound notices included as text. The diagnostics rebuild residuals and model
 * paths from the accepted parameters, and create_data() writes them as tables.
 */
#include "Calibration.h"
#include "CalibrationPrivate.h"

#include "Optimizer.h"
#include "Spot.h"

#include <jnxWholeFile.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// An objective value at or above this is read as a point outside the parameter bounds. Tests
// written !(value < outOfBounds) also turn away a value that is not a number.
const double outOfBounds = 1e30;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The grid of the distribution tables: 1000 points from -6 to 6 lie 12 / 999, about 0.012, apart.
// The columns of cdf_data() must share these values, or their rows would not line up.
const int cdfPoints = 1000;
const double cdfMin = -6.0;
const double cdfMax = 6.0;

// Written whole by the program's rule for every file it writes: nothing
// through a link put under the name; a file that cannot be written is left
// as it was, unreported.
void writeTable(const std::string& fileName, const std::vector<std::vector<double> >& columns)
{
    std::ostringstream text;
    // The first column sets the number of rows, so the others must be at least as long. Empty
    // columns, as a calibration without parameters gives, make an empty text.
    const std::size_t rows = columns.empty() ? 0 : columns[0].size();
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            text << (c ? " " : "") << columns[c][i];
        text << "\n";
    }
    jnxWholeFile::save(QString::fromLocal8Bit(fileName.c_str()), QByteArray::fromStdString(text.str()), nullptr);
}

bool validHour(int hour)
{
    return hour >= 0 && hour < 24;
}

typedef std::function<std::vector<double>(const std::vector<double>&)> Objective;

// The spread of a generation's objective values; infinite when one lies
// outside the bounds or is not a number.
double spread(const std::vector<std::vector<double> >& fitness)
{
    double low = outOfBounds;
    double high = -outOfBounds;
    for (const std::vector<double>& value : fitness) {
        // Values 12.1, 12.9 and 12.5 spread over 0.8; one point outside the bounds is enough to
        // keep the generation from settling under a finite tolerance.
        if (!(value[0] < outOfBounds))
            return std::numeric_limits<double>::infinity();
        low = std::min(low, value[0]);
        high = std::max(high, value[0]);
    }
    return high - low;
}

// A seed from the bits of the values (FNV-1a): the same inputs, the same seed.
std::uint64_t seedOf(const std::vector<double>& values)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (double value : values) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int byte = 0; byte < 8; ++byte) {
            // The bytes are taken by shifts from the integer's low end, not from memory, so the
            // seed does not depend on the machine's byte order.
            hash ^= (bits >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Minimises the objective with the optimizer through ask and tell from x0
// until the optimizer stops, stop holds (polled before the start's
// evaluation, each evaluation of a generation and after each generation) or a generation's objective values
// lie within tolerance of each other (never when tolerance is not a
// positive number); returns the best point.
std::vector<double> minimise(const Objective& objective, const std::vector<double>& x0, Optimizer* optimizer,
                             const std::function<bool()>& stop, double tolerance = 0.0)
{
    if (stop())
        return x0;
    optimizer->init();
    optimizer->setStartPoint(x0);
    optimizer->updateBestFit(objective(x0));
    do {
        std::vector<std::vector<double> > population = optimizer->ask();
        const int evaluations = optimizer->getEvalNumber();
        // Without this check a population shorter than the count would be read past its end below,
        // and a count of 0 would repeat the loop without an evaluation.
        if (evaluations <= 0 || population.size() < static_cast<std::size_t>(evaluations)) {
            std::cerr << "The optimizer asks for no evaluation: optimisation stopped" << std::endl;
            break;
        }
        std::vector<std::vector<double> > fitness(evaluations);
        for (int j = 0; j < evaluations; ++j) {
            // A generation cut short is not told: the best point stays that of the earlier ones.
            if (stop())
                return optimizer->getBestVect();
            fitness[j] = objective(population[j]);
        }
        // Measured before tell() but acted on after it, so the optimizer has heard of the settled
        // generation when its best point is asked for.
        const bool settled = tolerance > 0.0 && spread(fitness) <= tolerance;
        optimizer->tell(population, fitness);
        if (settled)
            break;
    } while (optimizer->getOptContinue() && !stop());
    return optimizer->getBestVect();
}

// One standard error of each coordinate at x, as the objective (a negative
// log-likelihood, value at x) measures it: the distance over which it rises
// by one half, the other coordinates held. The second difference is taken
// over a step grown or shrunk until the rise is neither lost in rounding nor
// beyond the quadratic range; at a bound, the change on its inner side
// stands for the rise. A coordinate whose curvature cannot be measured
// keeps the unit scale; so do those left when stop holds (polled before
// each evaluation).
std::vector<double> curvatureScales(const Objective& objective, const std::vector<double>& x, double value,
                                    const std::function<bool()>& stop)
{
    std::vector<double> scales(x.size(), 1.0);
    if (!(value < outOfBounds))
        return scales;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double h = x[i] != 0.0 ? 1e-3 * std::fabs(x[i]) : 1e-3;
        std::vector<double> y = x;
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (stop())
                return scales;
            y[i] = x[i] + h;
            const double up = objective(y)[0];
            if (stop())
                return scales;
            y[i] = x[i] - h;
            const double down = objective(y)[0];
            const bool upInside = up < outOfBounds;
            const bool downInside = down < outOfBounds;
            // With both probes inside, their average cancels the slope and leaves the curvature's
            // part. That matters because x need not be a minimum: search() also measures at its
            // start.
            const double rise = upInside && downInside ? 0.5 * (up + down) - value
                                : upInside             ? std::fabs(up - value)
                                : downInside           ? std::fabs(down - value)
                                                       : notANumber;
            // A quadratic's rise grows with the square of the step, so a factor of 4 changes it 16
            // times. The accepted range, 0.03 to 8, spans a factor of about 267, so the step
            // cannot jump over it. When both probes fall outside, the rise is not a number and the
            // step shrinks.
            if (std::isnan(rise) || rise > 8.0) {
                h *= 0.25;
            } else if (!(rise > 0.03)) {
                h *= 4.0;
            } else {
                // With s one standard error the rise over h is h * h / (2 * s * s), here solved
                // for s: h = 0.02 with a rise of 2 gives 0.01.
                scales[i] = h / std::sqrt(2.0 * rise);
                break;
            }
        }
    }
    return scales;
}

// The point origin + scales * u.
std::vector<double> scaledPoint(const std::vector<double>& origin, const std::vector<double>& scales,
                                const std::vector<double>& u)
{
    std::vector<double> x = origin;
    for (std::size_t i = 0; i < x.size() && i < u.size(); ++i)
        x[i] += scales[i] * u[i];
    return x;
}

// Improvements of the objective below this share of its size are rounding.
double roundingOf(double value)
{
    // The 1 keeps the margin above zero for a value near 0; a value of 1000 gives about 1e-7.
    return 1e-10 * (1.0 + std::fabs(value));
}

// Compass search from x (objective value there): each coordinate is tried
// scales[i] * h above and below, a probe beyond a bound is moved onto it and
// a lower objective is moved to; h starts at 1 and halves when no probe
// improves, down to 1e-3. True when it ended there, x being a minimum as far
// as these steps see; false when its evaluations ran out or stop held.
bool compassSearch(const Objective& objective, std::vector<double>& x, double& value,
                   const std::vector<double>& scales, const std::vector<double>& lower,
                   const std::vector<double>& upper, const std::function<bool()>& stop)
{
    const double smallest = 1e-3;
    // Three parameters get 700 probes. A probe skipped on a bound counts too, so the loop ends
    // even if improvements keep coming.
    int evaluations = 200 * static_cast<int>(x.size()) + 100;
    double h = 1.0;
    // h runs through 1, 1/2 and so on to 1/512; the next halving, 1/1024, falls below 1e-3 and
    // ends the search. A sweep that moved is repeated with the same h.
    while (h >= smallest) {
        bool moved = false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            for (double direction : {1.0, -1.0}) {
                // x and value already hold the improvements made so far, and search() keeps them
                // even though false leaves the minimum unconfirmed.
                if (evaluations-- <= 0 || stop())
                    return false;
                std::vector<double> probe = x;
                probe[i] = std::min(std::max(probe[i] + direction * h * scales[i], lower[i]), upper[i]);
                if (probe[i] == x[i])
                    continue;
                const double probeValue = objective(probe)[0];
                // The margin keeps rounding noise from counting as a move, which could hold h
                // where it is until the evaluations ran out. A probe value that is not a number
                // fails this test too.
                if (probeValue < value - roundingOf(value)) {
                    x = probe;
                    value = probeValue;
                    moved = true;
                }
            }
        }
        if (!moved)
            h *= 0.5;
    }
    return true;
}

// The parameters named by their labels: "Mean reversion 1, Mean parameter 0".
std::string labelled(const std::vector<std::string>& labels, const std::vector<double>& x)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < x.size() && i < labels.size(); ++i)
        text << (i ? ", " : "") << labels[i] << " " << x[i];
    return text.str();
}

} // namespace

Calibration::Calibration(double shift)
    : d_ptr(new CalibrationPrivate(shift))
{
}

// Takes ownership of dd through d_ptr, so dd must be made with new and not deleted by the caller.
Calibration::Calibration(CalibrationPrivate& dd)
    : d_ptr(&dd)
{
}

Calibration::~Calibration() = default;

CalibrationPrivate* Calibration::d_func()
{
    return d_ptr.get();
}

const CalibrationPrivate* Calibration::d_func() const
{
    return d_ptr.get();
}

// Does nothing here; initParametersFromSpot() calls it last, when start values, bounds and log
// prices are in place.
void Calibration::init()
{
}

// The order mean reversion, mean, volatility set here is the one parameterLabels(),
// reversion_estimate() and initSpotFromParameters() count by; they have to change together.
void Calibration::initParametersFromSpot(const Spot* spot, const std::map<std::string, double>& bounds,
                                         const std::vector<double>& obs, const double& dt, const double& scale)
{
    d_ptr->model_param = {spot->get_mean_reversion(), spot->get_mean(), spot->get_volatility()};
    prepareObservations(bounds,
                        {"minMeanReversion", "maxMeanReversion", "minMeanParameter", "maxMeanParameter",
                         "minVolatility", "maxVolatility"},
                        obs, dt, scale);
    init();
}

// Stores the bounds and the series, marks the transitions to fit and records the first fault found
// in seriesError. It reads the clock and the regimes as they stand. A fault is not returned here:
// readyToCompute() refuses the series later.
void Calibration::prepareObservations(const std::map<std::string, double>& bounds,
                                      const std::vector<std::string>& boundKeys, const std::vector<double>& obs,
                                      const double& dt, const double& scale)
{
    CalibrationPrivate* d = d_ptr.get();
    d->lowerBoundModelParam.clear();
    d->upperBoundModelParam.clear();
    for (std::size_t k = 0; k < boundKeys.size(); ++k) {
        const auto found = bounds.find(boundKeys[k]);
        // Even positions are lower bounds, odd ones upper: with all keys present, key 4,
        // minVolatility, becomes lower[2] and key 5 upper[2]. A single key not found leaves lists
        // of unequal length, which lowerBound(), upperBound() and check_point() take as no bounds.
        if (found != bounds.end())
            (k % 2 == 0 ? d->lowerBoundModelParam : d->upperBoundModelParam).push_back(found->second);
    }
    d->spot_obs = obs;
    d->dt = dt;
    d->spot_scale = scale;
    normalize_spot_obs();

    // Left empty, fitted makes isTransition() accept each step of the series.
    d->fitted.clear();
    std::size_t transitions = obs.empty() ? 0 : obs.size() - 1;
    if (d->regime.empty() && !obs.empty() && d->clock.size() == obs.size()) {
        const std::size_t n = obs.size();
        d->fitted.assign(n, false);
        transitions = 0;
        for (std::size_t t = 1; t < n; ++t) {
            // The log prices run oldest first, the clock newest first, so the step into log price
            // t goes from clock[n - t] to clock[n - 1 - t]: with 5 prices, t = 1 goes from
            // clock[4] to clock[3].
            d->fitted[t] = consecutiveHours(d->clock[n - t], d->clock[n - 1 - t]);
            transitions += d->fitted[t] ? 1 : 0;
        }
    } else if (!d->regime.empty()) {
        const int n = static_cast<int>(obs.size());
        d->fitted.assign(obs.size(), false);
        transitions = 0;
        for (const auto& entry : d->regimes) {
            // A regime key is the newest-first position of a transition's older price: with 5
            // prices, key 1 is the step into the newest log price, t = 4.
            const int t = n - entry.first;
            if (entry.second == d->regime && t >= 1 && t < n) {
                d->fitted[t] = true;
                ++transitions;
            }
        }
    }

    // Transitions needed: one more than the fitted parameters.
    const std::size_t needed = boundKeys.size() / 2 + 1;
    const std::string hours = d->regime.empty() ? std::string("series") : d->regime + " hours of the series";
    std::ostringstream error;
    // One chain, so that only the first fault is told. The log prices are judged after the scale,
    // since a bad scale could spoil them and put the blame on a price.
    if (obs.size() < 3 || transitions < needed) {
        if (d->regime.empty())
            error << "the series holds " << obs.size() << " prices and ";
        else
            error << "the " << hours << " hold ";
        error << transitions << " transitions between consecutive hours; the model's " << needed - 1
              << " parameters need at least " << needed;
    } else if (!(scale > 0.0) || !std::isfinite(scale)) {
        error << "the price scale " << scale << " is not a positive number";
    } else {
        const std::size_t n = obs.size();
        for (std::size_t i = 0; i < n && error.str().empty(); ++i) {
            const std::string reason = refusedPrice(d->rentability_obs[i]);
            if (!reason.empty())
                error << "the price " << obs[n - 1 - i] << " (position " << n - 1 - i << ", newest first) "
                      << reason;
        }
        if (error.str().empty()) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            // Only prices at either end of a fitted transition count: a regime whose own prices
            // are constant is refused even if the rest of the series varies.
            for (std::size_t t = 1; t < n; ++t) {
                if (!isTransition(t))
                    continue;
                low = std::min({low, d->rentability_obs[t - 1], d->rentability_obs[t]});
                high = std::max({high, d->rentability_obs[t - 1], d->rentability_obs[t]});
            }
            if (!(high > low))
                error << "the prices of the " << hours << " do not vary (every one is "
                      << (std::exp(low) - d->shift) * scale << "): they give no volatility and no mean reversion";
        }
    }
    // Kept apart from errorMessage, which a later run overwrites, so that readyToCompute() can
    // refuse the same series again in the same words.
    d->seriesError = error.str().empty() ? std::string()
                                         : "Unable to calibrate the " + title() + " model: " + error.str();
    d->errorMessage = d->seriesError;
    d->boundNotice.clear();
}

std::string Calibration::refusedPrice(double logPrice) const
{
    if (std::isfinite(logPrice))
        return std::string();
    std::ostringstream reason;
    // Written as 0.0 minus the product so that a shift of 0 prints 0 and not -0; a shift of 1 with
    // a scale of 50 gives -50.
    reason << "has no finite log price; this model needs prices above " << 0.0 - d_ptr->shift * d_ptr->spot_scale;
    return reason.str();
}

void Calibration::initSpotFromParameters(Spot* spot)
{
    const std::vector<double>& best = d_ptr->best_model_param;
    // A refused calibration leaves no best parameters; the spot then keeps those it has.
    if (best.size() < 3)
        return;
    spot->set_mean_reversion(best[0]);
    spot->set_mean(best[1]);
    spot->set_volatility(best[2]);
}

bool Calibration::compute(Optimizer* optimizer)
{
    if (!readyToCompute(optimizer))
        return false;
    return acceptBestModelParam(search(optimizer));
}

// An empty vector means no closed form: its size differs from the number of parameters, so
// search() goes on from the start values.
std::vector<double> Calibration::closed_form_estimate() const
{
    return std::vector<double>();
}

// When this holds and the clamped estimate has a usable value, search() skips the optimizer and
// goes straight to its final local check.
bool Calibration::closed_form_is_maximum() const
{
    return false;
}

std::string Calibration::modelTitle() const
{
    return name_of_model();
}

void Calibration::setTitle(const std::string& title)
{
    d_ptr->title = title;
}

// boundNotice() looks at the first count parameters; 0 stands for all of them.
void Calibration::setNoticedParameters(std::size_t count)
{
    d_ptr->noticedParameters = count;
}

std::string Calibration::title() const
{
    return d_ptr->title.empty() ? modelTitle() : d_ptr->title;
}

std::vector<std::string> Calibration::parameterLabels() const
{
    return {"Mean reversion", "Mean parameter", "Volatility"};
}

// Minus infinity stands for no bound. It is also given when the two lists differ in length, since
// their entries could then belong to different parameters; upperBound() mirrors this.
double Calibration::lowerBound(std::size_t i) const
{
    const std::vector<double>& lower = d_ptr->lowerBoundModelParam;
    return i < lower.size() && lower.size() == d_ptr->upperBoundModelParam.size()
               ? lower[i]
               : -std::numeric_limits<double>::infinity();
}

double Calibration::upperBound(std::size_t i) const
{
    const std::vector<double>& upper = d_ptr->upperBoundModelParam;
    return i < upper.size() && upper.size() == d_ptr->lowerBoundModelParam.size()
               ? upper[i]
               : std::numeric_limits<double>::infinity();
}

// Fits the first nbParam parameters, or all when it is 0, and returns the best point unjudged;
// acceptBestModelParam() reads the localMaximum flag set here. The start, the closed form, the
// optimizer's point and the compass search follow one another, each taking over only with a lower
// value, except that a closed form known to be the maximum is taken at once.
std::vector<double> Calibration::search(Optimizer* optimizer, std::size_t nbParam)
{
    CalibrationPrivate* d = d_ptr.get();
    d->localMaximum = false;
    const std::size_t n = nbParam == 0 ? d->model_param.size() : std::min(nbParam, d->model_param.size());
    const Objective objective = [this](const std::vector<double>& x) { return f(x); };
    const std::function<bool()> stop = [this] { return stopRequested(); };
    std::vector<double> lower(n), upper(n);
    for (std::size_t i = 0; i < n; ++i) {
        lower[i] = lowerBound(i);
        upper[i] = upperBound(i);
    }

    std::vector<double> best(d->model_param.begin(), d->model_param.begin() + n);
    double bestValue = objective(best)[0];
    std::vector<double> estimate = closed_form_estimate();
    bool exact = false;
    if (estimate.size() == n) {
        for (std::size_t i = 0; i < n; ++i)
            estimate[i] = std::min(std::max(estimate[i], lower[i]), upper[i]);
        const double value = objective(estimate)[0];
        exact = closed_form_is_maximum() && value < outOfBounds;
        // No value compares as lower than a start that is not a number, so that case is tested by
        // name; otherwise such a start could not be replaced.
        if (exact || value < bestValue || (std::isnan(bestValue) && value < outOfBounds)) {
            best = estimate;
            bestValue = value;
        }
    }
    if (!exact && !stop()) {
        // A copy that must stay fixed while best moves: scaled measures u from it, and the point
        // found is turned back with the same start and scales.
        const std::vector<double> start = best;
        const std::vector<double> scales = curvatureScales(objective, start, bestValue, stop);
        // The optimizer works in units of one standard error, so parameters of very different
        // size, say 200 and 0.05, take steps of like effect.
        const Objective scaled = [&](const std::vector<double>& u) { return f(scaledPoint(start, scales, u)); };
        // The search draws from its own stream, seeded from what the series
        // and the fields make of its start: one answer for them, every time.
        std::vector<double> inputs = start;
        inputs.insert(inputs.end(), scales.begin(), scales.end());
        inputs.push_back(bestValue);
        optimizer->setSeed(seedOf(inputs));
        const std::vector<double> u =
            minimise(scaled, std::vector<double>(n, 0.0), optimizer, stop, optimizer->getTolerance());
        const std::vector<double> found = scaledPoint(start, scales, u);
        // A stop makes the value not a number, which beats nothing, so best stays as it was before
        // the optimizer ran.
        const double value = stop() ? notANumber : objective(found)[0];
        if (value < bestValue || (std::isnan(bestValue) && value < outOfBounds)) {
            best = found;
            bestValue = value;
        }
    }
    // The final local check, from scales measured at the best point.
    if (bestValue < outOfBounds && !stop()) {
        // Measured anew, because the scales at the start need not suit the point where the search
        // ended. localMaximum stays false when this check is not reached or not completed.
        const std::vector<double> scales = curvatureScales(objective, best, bestValue, stop);
        d->localMaximum = compassSearch(objective, best, bestValue, scales, lower, upper, stop);
    }
    return best;
}

bool Calibration::bounded_reversion(const std::vector<double>& y, const std::vector<double>& weight, double aLow,
                                    double aHigh, double& a, double& mean, double& variance) const
{
    // Centred on the weighted mean m of the older log prices, the residual
    // y[t] - y[t-1] - a (mean - y[t-1]) is s + a x - b with s the step,
    // x = y[t-1] - m and b = a (mean - m): the cross term of a and b vanishes.
    double count = 0.0, w = 0.0, wy = 0.0;
    for (std::size_t t = 1; t < y.size() && t < weight.size(); ++t) {
        if (weight[t] > 0.0) {
            count += 1.0;
            w += weight[t];
            wy += weight[t] * y[t - 1];
        }
    }
    // Without a transition there is nothing to fit, and an a of 0 would leave the mean, b / a + m,
    // undefined.
    if (count < 1.0 || !(aLow > 0.0) || !(aHigh >= aLow))
        return false;
    const double m = wy / w;
    double sxx = 0.0, ssx = 0.0, ss = 0.0;
    for (std::size_t t = 1; t < y.size() && t < weight.size(); ++t) {
        if (weight[t] > 0.0) {
            const double x = y[t - 1] - m;
            sxx += weight[t] * x * x;
            ssx += weight[t] * (y[t] - y[t - 1]) * x;
            ss += weight[t] * (y[t] - y[t - 1]);
        }
    }
    if (!(sxx > 0.0))
        return false;
    // The mean's bounds measured from m. With a above 0 they confine b to the range from a * low
    // to a * high.
    const double low = lowerBound(1) - m;
    const double high = upperBound(1) - m;
    const auto sumOfSquares = [&](double ca, double cb) {
        double sum = 0.0;
        for (std::size_t t = 1; t < y.size() && t < weight.size(); ++t) {
            if (weight[t] > 0.0) {
                const double residual = y[t] - y[t - 1] + ca * (y[t - 1] - m) - cb;
                sum += weight[t] * residual * residual;
            }
        }
        return sum;
    };
    // The free minimum when it lies inside, otherwise the best of the minima
    // along the four edges: a at either bound, b = a (either mean bound - m).
    std::vector<std::pair<double, double> > candidates;
    // With no cross term each unknown is solved alone. freeB is therefore the best b for any a,
    // which is why the edges in a only clamp it.
    const double freeA = -ssx / sxx;
    const double freeB = ss / w;
    if (freeA >= aLow && freeA <= aHigh && freeB >= freeA * low && freeB <= freeA * high)
        candidates.emplace_back(freeA, freeB);
    for (double edge : {aLow, aHigh}) {
        if (std::isfinite(edge))
            candidates.emplace_back(edge, std::min(std::max(freeB, edge * low), edge * high));
    }
    for (double edge : {low, high}) {
        if (std::isfinite(edge)) {
            // Setting b = a * edge leaves a parabola in a alone, whose minimum is this quotient;
            // clamped to a's range it is the least on that edge.
            const double along = std::min(std::max((edge * ss - ssx) / (sxx + w * edge * edge), aLow), aHigh);
            candidates.emplace_back(along, along * edge);
        }
    }
    double least = std::numeric_limits<double>::infinity();
    for (const auto& candidate : candidates) {
        const double sum = sumOfSquares(candidate.first, candidate.second);
        if (sum < least) {
            least = sum;
            a = candidate.first;
            mean = candidate.second / candidate.first + m;
        }
    }
    // On an edge of the mean's bounds the mean is that bound, not its rounding.
    mean = std::min(std::max(mean, lowerBound(1)), upperBound(1));
    // Divided by the number of transitions, not by the sum of the weights, so the weights' scale
    // matters: a weight of 2 throughout doubles the variance.
    variance = least / count;
    return std::isfinite(least) && std::isfinite(mean);
}

// Estimates mean reversion kappa, mean and volatility sigma from the log prices y. Over a step dt
// the gap to the mean shrinks by the share a = 1 - exp(-kappa dt): kappa dt = ln 2 gives a = 0.5.
// bounded_reversion() fits a and the mean, then a is turned back into kappa. An empty vector means
// no estimate.
std::vector<double> Calibration::reversion_estimate(const std::vector<double>& y) const
{
    const double dt = d_ptr->dt;
    // A lower bound of 0, or none, makes aLow 0, which bounded_reversion() refuses: the estimate
    // needs a positive lower bound.
    const double kappaLow = std::max(lowerBound(0), 0.0);
    const double kappaHigh = upperBound(0);
    std::vector<double> weight(y.size(), 0.0);
    for (std::size_t t = 1; t < y.size(); ++t)
        weight[t] = isTransition(t) ? 1.0 : 0.0;
    double a = 0.0, mean = 0.0, variance = 0.0;
    // expm1 keeps the digits of a when kappa dt is small, where 1 - exp(-kappa dt) would lose them
    // to rounding.
    const double aLow = -std::expm1(-kappaLow * dt);
    const double aHigh = -std::expm1(-kappaHigh * dt);
    if (!bounded_reversion(y, weight, aLow, aHigh, a, mean, variance))
        return std::vector<double>();
    // At an end of the range the bound itself is taken, so that rounding cannot put kappa just
    // beside it. Without an upper bound, a = 1 gives an infinite kappa, refused below.
    const double kappa = a <= aLow ? kappaLow : a >= aHigh ? kappaHigh : -std::log1p(-a) / dt;
    // The variance over one step is sigma^2 (1 - exp(-2 kappa dt)) / (2 kappa), and the bracket
    // equals a (2 - a), 0.75 for a = 0.5; this is solved for sigma.
    const double sigma = std::sqrt(2.0 * kappa * variance / (a * (2.0 - a)));
    if (!(kappa > 0.0 && sigma > 0.0 && std::isfinite(kappa) && std::isfinite(sigma)))
        return std::vector<double>();
    return {kappa, mean, std::min(std::max(sigma, lowerBound(2)), upperBound(2))};
}

// A fault of the series clears the earlier result, so that it cannot be read as this series' own;
// a missing optimizer changes only the message.
bool Calibration::readyToCompute(const Optimizer* optimizer)
{
    CalibrationPrivate* d = d_ptr.get();
    if (!optimizer) {
        d->errorMessage = "No optimizer: the " + name_of_model() + " calibration is not run";
        std::cerr << d->errorMessage << std::endl;
        return false;
    }
    if (!d->seriesError.empty()) {
        d->errorMessage = d->seriesError;
        std::cerr << d->errorMessage << std::endl;
        d->best_model_param.clear();
        return false;
    }
    return true;
}

// Keeps a search's point only if it passes the tests below; otherwise best_model_param is emptied
// and errorMessage says why. It relies on localMaximum from the latest search(). The whole of best
// is stored, while the messages and the bound notice use its first nbParam entries.
bool Calibration::acceptBestModelParam(const std::vector<double>& best, std::size_t nbParam)
{
    CalibrationPrivate* d = d_ptr.get();
    // A stopped search is no result: nothing of it is evaluated.
    const bool stopped = stopRequested();
    const double value = best.empty() || stopped ? notANumber : f(best)[0];
    const std::size_t n = nbParam == 0 ? d->model_param.size() : std::min(nbParam, d->model_param.size());
    const std::vector<double> start(d->model_param.begin(), d->model_param.begin() + n);
    const std::vector<double> fitted(best.begin(), best.begin() + std::min(n, best.size()));
    const double startValue = stopped ? notANumber : f(start)[0];
    const std::string prefix = "Unable to calibrate the " + title() + " model: ";
    // The first case that holds decides the message. outOfBounds is a finite number, so its test
    // has to come before the one for finite values. A start that is not a number cannot be
    // compared and is not held against the fit.
    d->errorMessage.clear();
    d->boundNotice.clear();
    if (stopped)
        d->errorMessage = "The " + title() + " calibration was stopped";
    else if (value >= outOfBounds)
        d->errorMessage = prefix + "the search reached no point inside the parameter bounds; change the start "
                                   "values or the bounds";
    else if (!std::isfinite(value))
        d->errorMessage = prefix + "the likelihood is not finite at the best point found ("
                          + labelled(parameterLabels(), fitted) + ")";
    else if (!d->localMaximum && !(value < startValue) && !std::isnan(startValue))
        d->errorMessage = prefix + "the search found no point better than its start ("
                          + labelled(parameterLabels(), start)
                          + ") although better points lie near it. The spot parameters are left as they were; "
                            "change the start values, the bounds or the optimizer's step";
    else if (!d->localMaximum && needsLocalMaximum())
        d->errorMessage = prefix + "the search ended before the maximum (at " + labelled(parameterLabels(), fitted)
                          + "). The spot parameters are left as they were; raise the optimizer's iterations";
    if (!d->errorMessage.empty()) {
        // A stop is asked for, not a fault.
        if (!stopped)
            std::cerr << d->errorMessage << std::endl;
        d->best_model_param.clear();
        return false;
    }
    d->best_model_param = best;
    d->boundNotice = boundNotice(fitted);
    return true;
}

// With true, a fit is accepted only when compassSearch() got down to its smallest step; with
// false, a value lower than the start's is enough.
bool Calibration::needsLocalMaximum() const
{
    return true;
}

// The reversion is the share of a gap closed per step: at 1 or more the gap is gone or changes
// sign, at 0 or less it does not shrink. Wider bounds would not cure that, so boundNotice() leaves
// a bound with a reason out of its advice.
std::string Calibration::boundReason(std::size_t i, bool upper) const
{
    const double reversion = i == 0 ? free_reversion() : notANumber;
    if (upper && reversion >= 1.0)
        return "the series shows no correlation from one price to the next, or a negative one: choose another model";
    if (!upper && reversion <= 0.0)
        return "the series shows no mean reversion: choose another model";
    return std::string();
}

// Not a number fails both comparisons in boundReason(), so no reason is given.
double Calibration::free_reversion() const
{
    return notANumber;
}

// Minus the slope of the weighted line of the steps against the older log prices, the same value
// as freeA in bounded_reversion(). Log prices 0, 1, 0 with weights of 1 give m = 0.5, sxx = 0.5,
// ssx = -1 and so 2: a series that swings across its mean.
double Calibration::unbounded_reversion(const std::vector<double>& y, const std::vector<double>& weight) const
{
    double w = 0.0, wx = 0.0;
    for (std::size_t t = 1; t < y.size() && t < weight.size(); ++t) {
        if (weight[t] > 0.0) {
            w += weight[t];
            wx += weight[t] * y[t - 1];
        }
    }
    if (!(w > 0.0))
        return notANumber;
    const double m = wx / w;
    double sxx = 0.0, ssx = 0.0;
    for (std::size_t t = 1; t < y.size() && t < weight.size(); ++t) {
        if (weight[t] > 0.0) {
            sxx += weight[t] * (y[t - 1] - m) * (y[t - 1] - m);
            ssx += weight[t] * (y[t] - y[t - 1]) * (y[t - 1] - m);
        }
    }
    return sxx > 0.0 ? -ssx / sxx : notANumber;
}

std::string Calibration::boundNotice(const std::vector<double>& x) const
{
    const std::vector<std::string> labels = parameterLabels();
    std::ostringstream notice;
    // held counts bounds that have no reason from boundReason(), pinned the parameters whose two
    // bounds are equal. The closing advice is chosen from these two counts.
    int held = 0, pinned = 0;
    const std::size_t named = d_ptr->noticedParameters == 0 ? x.size() : std::min(x.size(), d_ptr->noticedParameters);
    for (std::size_t i = 0; i < named && i < labels.size(); ++i) {
        const double low = lowerBound(i);
        const double high = upperBound(i);
        // The margin is a billionth of the bound, 1e-8 at 10; a bound of 0 has no margin. With
        // equal bounds both tests could hold, so onHigh gives way to onLow.
        const bool onLow = std::isfinite(low) && x[i] <= low + 1e-9 * std::fabs(low);
        const bool onHigh = !onLow && std::isfinite(high) && x[i] >= high - 1e-9 * std::fabs(high);
        if (!onLow && !onHigh)
            continue;
        notice << (notice.tellp() == 0 ? "The " + title() + " fit lies on a bound: " : "; ") << labels[i];
        if (low == high) {
            // Both bounds: the side where the objective falls tells where the series' maximum lies.
            ++pinned;
            const int side = pinnedSide(x, i);
            notice << " on its lower and upper bound " << low
                   << (side > 0   ? ", the series' own maximum lying above it"
                       : side < 0 ? ", the series' own maximum lying below it"
                                  : "");
            continue;
        }
        const std::string reason = boundReason(i, onHigh);
        held += reason.empty() ? 1 : 0;
        notice << " on its " << (onLow ? "lower" : "upper") << " bound " << (onLow ? low : high)
               << (reason.empty() ? "" : " (" + reason + ")");
    }
    if (held == 1 && pinned == 0)
        notice << ". That bound holds the fit, the series' own maximum lying beyond it: widen it to reach that "
                  "maximum, or choose another model";
    else if (held > 1 || (held == 1 && pinned > 0))
        notice << ". Those bounds hold the fit, the series' own maximum lying beyond them: widen them to reach that "
                  "maximum, or choose another model";
    else if (pinned == 1)
        notice << ". That bound holds the fit: widen it to reach that maximum, or choose another model";
    else if (pinned > 1)
        notice << ". Those bounds hold the fit: widen them to reach that maximum, or choose another model";
    return notice.str();
}

// Returns 1 when the objective falls above x[i], -1 when it falls below, 0 when neither. If it
// falls on both sides the lower value decides, and a tie counts as above.
int Calibration::pinnedSide(const std::vector<double>& x, std::size_t i) const
{
    // The objective with parameter i's bounds lifted for the two steps.
    std::vector<double>& lower = d_ptr->lowerBoundModelParam;
    std::vector<double>& upper = d_ptr->upperBoundModelParam;
    if (i >= lower.size() || i >= upper.size() || i >= x.size())
        return 0;
    const double low = lower[i], high = upper[i];
    // These are the calibration's own bounds, changed although the method is const, so they have
    // to be put back before it returns. The value at x is taken with them lifted as well, to
    // compare like with like.
    lower[i] = -std::numeric_limits<double>::infinity();
    upper[i] = std::numeric_limits<double>::infinity();
    // A millionth of the parameter, 5e-5 at 50; near 0 the floor makes the step 1e-12.
    const double h = 1e-6 * std::max(std::fabs(x[i]), 1e-6);
    std::vector<double> up = x, down = x;
    up[i] += h;
    down[i] -= h;
    const double here = f(x)[0], above = f(up)[0], below = f(down)[0];
    lower[i] = low;
    upper[i] = high;
    if (above < here && !(below < above))
        return 1;
    if (below < here && !(above < below))
        return -1;
    return 0;
}

std::string Calibration::get_bound_notice() const
{
    return d_ptr->boundNotice;
}

void Calibration::setStopCondition(const std::function<bool()>& condition)
{
    d_ptr->stopCondition = condition;
}

// Without a condition nothing is ever stopped. The search polls it before most of its evaluations,
// so a slow condition slows the fit.
bool Calibration::stopRequested() const
{
    return d_ptr->stopCondition && d_ptr->stopCondition();
}

// Takes effect at the next prepareObservations(), which turns it into the list of fitted
// transitions. An empty regime means the whole series.
void Calibration::setRegime(const std::map<int, std::string>& regimes, const std::string& regime)
{
    d_ptr->regimes = regimes;
    d_ptr->regime = regime;
}

// One hour per price, newest first. It is used only without a regime; a clock whose length differs
// from the series' is passed over, and each step then counts as a transition.
void Calibration::setClock(const std::vector<int>& clock)
{
    d_ptr->clock = clock;
}

bool Calibration::consecutiveHours(int older, int newer)
{
    // Taken in long long, where the difference cannot overflow. Hours 25 and 27 pass, 25 being
    // hour 1 of its day, while 26 and 28 do not. Adding 24 serves negative hours: -23 is hour 1.
    const long long step = static_cast<long long>(newer) - older;
    // Two hours only from the hour of the day 1, before the hour the clock skips.
    return step == 0 || step == 1 || (step == 2 && (older % 24 + 24) % 24 == 1);
}

// t names the step from log price t - 1 to t, oldest first; 0 has no older price and so is no
// transition.
bool Calibration::isTransition(std::size_t t) const
{
    const std::vector<bool>& fitted = d_ptr->fitted;
    return t >= 1 && (fitted.empty() ? t < d_ptr->rentability_obs.size() : t < fitted.size() && fitted[t]);
}

std::vector<double> Calibration::get_model_param() const
{
    return d_ptr->model_param;
}

std::vector<double> Calibration::get_best_model_param() const
{
    return d_ptr->best_model_param;
}

std::string Calibration::get_error_message() const
{
    return d_ptr->errorMessage;
}

void Calibration::setLowerBoundModelParam(const std::vector<double>& bounds)
{
    d_ptr->lowerBoundModelParam = bounds;
}

void Calibration::setUpperBoundModelParam(const std::vector<double>& bounds)
{
    d_ptr->upperBoundModelParam = bounds;
}

// A point exactly on a bound counts as inside, in keeping with search(), which clamps points onto
// bounds. Lists of unequal length mean no bounds.
bool Calibration::check_point(const std::vector<double>& x) const
{
    const std::vector<double>& lower = d_ptr->lowerBoundModelParam;
    const std::vector<double>& upper = d_ptr->upperBoundModelParam;
    if (lower.size() != upper.size())
        return true;
    for (std::size_t i = 0; i < lower.size() && i < x.size(); ++i) {
        if (x[i] < lower[i] || x[i] > upper[i])
            return false;
    }
    return true;
}

std::vector<double> Calibration::compute_rentability_obs(const double& scale) const
{
    const std::vector<double>& obs = d_ptr->spot_obs;
    const std::size_t n = obs.size();
    std::vector<double> result(n);
    // With a shift of 1, log1p keeps the digits of prices small against the scale.
    const double shift = d_ptr->shift;
    // Turns the order round as well: prices 60 and 50, newest first, with scale 50 and shift 0
    // give 0, then log 1.2, about 0.182.
    for (std::size_t i = 0; i < n; ++i)
        result[i] = shift == 1.0 ? std::log1p(obs[n - 1 - i] / scale) : std::log(shift + obs[n - 1 - i] / scale);
    return result;
}

void Calibration::normalize_spot_obs()
{
    d_ptr->rentability_obs = compute_rentability_obs(d_ptr->spot_scale);
}

double Calibration::compute_spot_scale(const std::vector<double>& obs, const int& type)
{
    if (type < 0 || type > 2) {
        std::cout << "Wrong choice for the spot scale: 0 (S0), 1(mean of S_t)." << std::endl;
        return notANumber;
    }
    if (obs.empty()) {
        std::cerr << "The price series is empty: it has no price scale" << std::endl;
        return notANumber;
    }
    // The last price of a newest-first series is the oldest, so the log prices then begin at
    // log(shift + 1).
    if (type == 0)
        return obs.back();
    if (type == 1) {
        double sum = 0.0;
        for (double price : obs)
            sum += price;
        return sum / static_cast<double>(obs.size());
    }
    return 0.0;
}

// Runs the optimizer on the parameters in their own units, without the scales, the seed and the
// closing check of search(), and stores nothing in the calibration. Without an optimizer the
// result is empty.
std::vector<double> velorin_solver_ES(const Calibration& calibration, Optimizer* optimizer, const int& nbParam)
{
    if (!optimizer)
        return std::vector<double>();
    const std::vector<double> p = calibration.get_model_param();
    const std::size_t n = nbParam == 0 ? p.size() : std::min<std::size_t>(nbParam, p.size());
    return minimise([&calibration](const std::vector<double>& x) { return calibration.f(x); },
                    std::vector<double>(p.begin(), p.begin() + n), optimizer,
                    [&calibration] { return calibration.stopRequested(); }, optimizer->getTolerance());
}

// Diagnostics

bool Calibration::hasParameters(const std::vector<double>& p) const
{
    // Start values must have been set: against an empty model_param even an empty vector would
    // pass the size test alone.
    return !d_ptr->model_param.empty() && p.size() >= d_ptr->model_param.size();
}

std::vector<double> Calibration::grid(const double& min, const double& max, const int& n)
{
    std::vector<double> points(std::max(n, 0));
    // Both ends are points, so n points leave n - 1 steps. The step is added up, so the last point
    // meets max only to rounding.
    const double step = (max - min) / (n - 1);
    double x = min;
    for (double& point : points) {
        point = x;
        x += step;
    }
    return points;
}

std::vector<double> Calibration::delta_rentability_obs() const
{
    const std::vector<double>& r = d_ptr->rentability_obs;
    if (r.size() < 2)
        return std::vector<double>();
    std::vector<double> residuals;
    for (std::size_t t = 1; t < r.size(); ++t) {
        if (isTransition(t))
            residuals.push_back(delta_rentability_obs(r[t - 1], r[t], d_ptr->best_model_param));
    }
    // cdf_obs() goes through the sample once and needs it ascending.
    std::sort(residuals.begin(), residuals.end());
    const std::string model = name_of_model();
    // After sorting, the extremes stand at the two ends; for these two models both are dropped, so
    // 100 residuals become 98.
    if ((model == "OU2" || model == "CIR") && residuals.size() >= 2) {
        residuals.erase(residuals.begin());
        residuals.pop_back();
    }
    return residuals;
}

std::vector<double> Calibration::rentability_model() const
{
    const std::vector<double>& r = d_ptr->rentability_obs;
    std::vector<double> path(r.size());
    if (r.empty())
        return path;
    path[0] = r[0];
    // Each value follows from the model's own previous one, not from the observed one, so only the
    // first point is taken from the series.
    for (std::size_t i = 1; i < path.size(); ++i)
        path[i] = rentability_model(path[i - 1], d_ptr->best_model_param);
    return path;
}

std::vector<double> Calibration::cdf_obs(const double& min, const double& max, const int& n,
                                         const std::vector<double>& sample) const
{
    std::vector<double> values = grid(min, max, n);
    const std::size_t size = sample.size();
    std::size_t count = 0;
    for (double& x : values) {
        // count is not reset between points: grid and sample both rise, so one pass is enough.
        // With the sample -1, 0, 2 the point 0.5 gets 2/3.
        while (count < size && x >= sample[count])
            ++count;
        x = size ? static_cast<double>(count) / size : 0.0;
    }
    return values;
}

std::vector<double> Calibration::cdf_model(const double& min, const double& max, const int& n) const
{
    std::vector<double> values = grid(min, max, n);
    for (double& x : values)
        x = cdf_nor(x);
    return values;
}

std::vector<double> Calibration::cdf_model_day_night(const double& min, const double& max, const int& n,
                                                     const std::vector<double>&, const std::vector<double>&) const
{
    return cdf_model(min, max, n);
}

void Calibration::set_spot_obs_day_night(const std::vector<double>& obs, const std::vector<int>& hours,
                                         const int& h0, std::vector<double>& day, std::vector<double>& night,
                                         std::map<int, std::string>& regimes, double& mean)
{
    if (!validHour(h0)) {
        regimes.clear();
        std::cerr << "Day/night split: four hours of the day (0 to 23) and an initial hour are needed"
                  << std::endl;
        mean = notANumber;
        return;
    }
    // One hour before the next, newest first.
    std::vector<int> clock(obs.size());
    // Hours before h0's midnight come out negative: h0 = 2 gives 2, 1, 0, -1, and the overload
    // below reads -1 as hour 23.
    for (std::size_t i = 0; i < obs.size(); ++i)
        clock[i] = h0 - static_cast<int>(i);
    set_spot_obs_day_night(obs, hours, clock, day, night, regimes, mean);
}

// Sorts the prices into day and night by hour and records in regimes the transitions that stay
// within one of them. hours holds the first and last night hour, then the first and last day hour,
// ends included. day and night are added to, not cleared, so a fresh split needs them empty. On
// refused input mean is not a number.
void Calibration::set_spot_obs_day_night(const std::vector<double>& obs, const std::vector<int>& hours,
                                         const std::vector<int>& clock, std::vector<double>& day,
                                         std::vector<double>& night, std::map<int, std::string>& regimes,
                                         double& mean)
{
    regimes.clear();
    if (hours.size() < 4 || !std::all_of(hours.begin(), hours.begin() + 4, validHour)) {
        std::cerr << "Day/night split: four hours of the day (0 to 23) are needed" << std::endl;
        mean = notANumber;
        return;
    }
    if (clock.size() != obs.size()) {
        std::cerr << "Day/night split: " << clock.size() << " hours are given for " << obs.size() << " prices"
                  << std::endl;
        mean = notANumber;
        return;
    }

    std::vector<std::string> label(24);
    auto labelRange = [&label](int first, int last, const std::string& name) {
        for (int h = 0; h < 24; ++h) {
            // A range whose last hour is the smaller runs over midnight: 20 to 7 takes 20 to 23
            // and 0 to 7.
            const bool inside = last < first ? (h <= last || h >= first) : (h >= first && h <= last);
            if (inside)
                label[h] += name;
        }
    };
    // Day has to be labelled before night: an hour in both ranges then reads daynight, the
    // spelling tested for below.
    labelRange(hours[2], hours[3], "day");
    labelRange(hours[0], hours[1], "night");

    const std::size_t n = obs.size();
    std::vector<std::string> labels(n);
    for (std::size_t i = 0; i < n; ++i) {
        labels[i] = label[(clock[i] % 24 + 24) % 24];
        if (labels[i] == "day" || labels[i] == "daynight")
            day.push_back(obs[i]);
        if (labels[i] == "night" || labels[i] == "daynight")
            night.push_back(obs[i]);
    }

    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!consecutiveHours(clock[i + 1], clock[i]))
            continue;
        std::string cur = labels[i];
        std::string nxt = labels[i + 1];
        // An hour of both ranges takes the side of its neighbour: night beside daynight is a night
        // transition.
        if (cur == "daynight")
            cur = nxt;
        else if (nxt == "daynight")
            nxt = cur;
        if (cur == nxt && !cur.empty()) {
            // The mean is over the newer price of each kept transition. The key i + 1 is the older
            // price's position, which prepareObservations() and the day/night diagnostics turn
            // back with n - key.
            sum += obs[i];
            ++count;
            regimes[static_cast<int>(i) + 1] = cur;
        }
    }
    if (count > 0) {
        mean = sum / count;
    } else {
        std::cerr << "Day/night split: no transition lies inside the day or the night hours; "
                     "the mean price of the whole series is used"
                  << std::endl;
        mean = compute_spot_scale(obs, 1);
    }
}

std::vector<double> Calibration::delta_rentability_obs_day_night(const std::vector<double>& s,
                                                                 const std::vector<double>& day,
                                                                 const std::vector<double>& night,
                                                                 const std::map<int, std::string>& regimes) const
{
    const int n = static_cast<int>(s.size());
    std::vector<double> residuals(regimes.size(), 0.0);
    std::size_t k = 0;
    for (const auto& entry : regimes) {
        // With 5 log prices, key 2 gives idx 3, the step from s[2] to s[3].
        const int idx = n - entry.first;
        if (idx >= 1 && idx < n) {
            if (entry.second == "day")
                residuals[k] = delta_rentability_obs(s[idx - 1], s[idx], day);
            else if (entry.second == "night")
                residuals[k] = delta_rentability_obs(s[idx - 1], s[idx], night);
        }
        ++k;
    }
    std::sort(residuals.begin(), residuals.end());
    return residuals;
}

std::vector<double> Calibration::rentability_model_day_night(const std::vector<double>& s,
                                                             const std::vector<double>& day,
                                                             const std::vector<double>& night,
                                                             const std::map<int, std::string>& regimes) const
{
    // One value per entry of regimes, in the order of its keys, each computed from the one before.
    // trajectory_data() goes through the map in the same order, so value k belongs to its row k.
    std::vector<double> path(regimes.size(), 0.0);
    if (regimes.empty())
        return path;
    const int first = static_cast<int>(s.size()) - regimes.begin()->first;
    if (first >= 0 && first < static_cast<int>(s.size()))
        path[0] = s[first];
    std::size_t k = 0;
    for (const auto& entry : regimes) {
        if (k > 0) {
            if (entry.second == "day")
                path[k] = rentability_model(path[k - 1], day);
            else if (entry.second == "night")
                path[k] = rentability_model(path[k - 1], night);
        }
        ++k;
    }
    return path;
}

std::vector<std::vector<double> > Calibration::cdf_data(std::vector<double> day, std::vector<double> night,
                                                        std::map<int, std::string> regimes, double scale) const
{
    // A day vector that is not empty selects the split form: both parameter sets must then be
    // complete, and the log prices are made afresh with the scale given instead of the stored one.
    const bool split = !day.empty();
    if (split ? !(hasParameters(day) && hasParameters(night)) : !hasParameters(d_ptr->best_model_param)) {
        std::cerr << "The " << name_of_model() << " calibration has no parameters to describe" << std::endl;
        return std::vector<std::vector<double> >(3);
    }
    std::vector<double> residuals;
    std::vector<double> model;
    if (split) {
        residuals = delta_rentability_obs_day_night(compute_rentability_obs(scale), day, night, regimes);
        model = cdf_model_day_night(cdfMin, cdfMax, cdfPoints, day, night);
    } else {
        residuals = delta_rentability_obs();
        model = cdf_model(cdfMin, cdfMax, cdfPoints);
    }
    return {grid(cdfMin, cdfMax, cdfPoints), cdf_obs(cdfMin, cdfMax, cdfPoints, residuals), model};
}

std::vector<std::vector<double> > Calibration::trajectory_data(std::vector<double> day, std::vector<double> night,
                                                               std::map<int, std::string> regimes,
                                                               double scale) const
{
    const CalibrationPrivate* d = d_ptr.get();
    const bool split = !day.empty();
    std::vector<std::vector<double> > columns(5);
    if (split ? !(hasParameters(day) && hasParameters(night)) : !hasParameters(d->best_model_param)) {
        std::cerr << "The " << name_of_model() << " calibration has no parameters to describe" << std::endl;
        return columns;
    }
    // The last two columns undo the logarithm, so priceScale must be the scale the log prices were
    // made with: log 1.2 with shift 0 and scale 50 gives 60 again.
    auto addRow = [&columns, d](double time, double observed, double model, double priceScale) {
        columns[0].push_back(time);
        columns[1].push_back(observed);
        columns[2].push_back(model);
        columns[3].push_back((std::exp(observed) - d->shift) * priceScale);
        columns[4].push_back((std::exp(model) - d->shift) * priceScale);
    };
    if (!split) {
        const std::vector<double> model = rentability_model();
        for (std::size_t i = 0; i < model.size(); ++i)
            addRow(d->dt * i, d->rentability_obs[i], model[i], d->spot_scale);
        return columns;
    }
    const std::vector<double> s = compute_rentability_obs(scale);
    const std::vector<double> model = rentability_model_day_night(s, day, night, regimes);
    const int n = static_cast<int>(s.size());
    std::size_t k = 0;
    for (const auto& entry : regimes) {
        const int idx = n - entry.first;
        const double observed = idx >= 0 && idx < n ? s[idx] : 0.0;
        // Time counts the kept transitions, not the hours between them: row k stands at dt * k.
        addRow(d->dt * k, observed, model[k], scale);
        ++k;
    }
    return columns;
}

void Calibration::create_data(std::string prefix, std::vector<double> day, std::vector<double> night,
                              std::map<int, std::string> regimes, double scale) const
{
    const std::string name = prefix + name_of_model();
    writeTable(name + "_path.txt", trajectory_data(day, night, regimes, scale));
    writeTable(name + "_cdf.txt", cdf_data(day, night, regimes, scale));
}

// Statistical functions

double Calibration::cdf_nor(const double& x) const
{
    // The polynomial gives the tail beyond |x|, used as it is for a negative x and as its
    // complement otherwise. At 0, t is 1, the coefficients add up to 1.2533, and times 0.39894
    // that is 0.5, so the two sides meet.
    const double t = 1.0 / (1.0 + 0.2316419 * std::fabs(x));
    const double poly =
        t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    const double phi = 0.39894228 * std::exp(-x * x / 2.0);
    return x >= 0.0 ? 1.0 - phi * poly : phi * poly;
}

double Calibration::pdf_normal(const double& x, const double& mean, const double& sd) const
{
    if (sd == 0.0)
        std::cout << "Function pdf_normal: sigma must not be 0" << std::endl;
    static const double rootTwoPi = std::sqrt(2.0 * std::acos(-1.0));
    // Below -750 the exponential is 0: it is not computed.
    const double exponent = -(x - mean) * (x - mean) / (2.0 * sd * sd);
    return (exponent < -750.0 ? 0.0 : std::exp(exponent)) / (rootTwoPi * sd);
}

double Calibration::gamma_fct(const double& x) const
{
    // Power series of 1/Gamma(z) (Abramowitz and Stegun 6.1.34), c1 to c25.
    static const double c[25] = {
        1.0,
        0.5772156649015329,
        -0.6558780715202538,
        -0.420026350340952e-1,
        0.1665386113822915,
        -0.421977345555443e-1,
        -0.96219715278770e-2,
        0.72189432466630e-2,
        -0.11651675918591e-2,
        -0.2152416741149e-3,
        0.1280502823882e-3,
        -0.201348547807e-4,
        -0.12504934821e-5,
        0.11330272320e-5,
        -0.2056338417e-6,
        0.61160950e-8,
        0.50020075e-8,
        -0.11812746e-8,
        0.1043427e-9,
        0.77823e-11,
        -0.36968e-11,
        0.51e-12,
        -0.206e-13,
        -0.54e-14,
        0.14e-14,
    };
    // 1e308 is returned in place of an overflow, and below also at the poles 0, -1, -2 and so on.
    // At 171 itself the value, 170!, about 7.3e306, still fits.
    if (x > 171.0)
        return 1e308;
    // Below -171 the function is 0 in double precision.
    if (x < -171.0)
        return x == std::trunc(x) ? 1e308 : 0.0;
    if (x == std::trunc(x)) {
        if (x <= 0.0)
            return 1e308;
        double factorial = 1.0;
        for (int k = 2; k < static_cast<int>(x); ++k)
            factorial *= k;
        return factorial;
    }
    const double ax = std::fabs(x);
    double z = x;
    double r = 1.0;
    if (ax > 1.0) {
        // Brings the argument between 0 and 1 for the series and keeps the factors passed on the
        // way: 3.5 gives m = 3, r = 2.5 * 1.5 * 0.5 = 1.875 and z = 0.5.
        const int m = static_cast<int>(ax);
        for (int k = 1; k <= m; ++k)
            r *= ax - k;
        z = ax - m;
    }
    double g = c[24];
    for (int k = 23; k >= 0; --k)
        g = c[k] + z * g;
    double gamma = 1.0 / (g * z);
    if (ax > 1.0) {
        gamma *= r;
        if (x < 0.0) {
            const double pi = std::acos(-1.0);
            // Until here gamma belongs to |x|; the reflection formula turns it into the value at
            // x: for -1.5 the value at 1.5, 0.8862, gives 2.363. The sine is not 0, as whole
            // numbers have returned above.
            gamma = -pi / (x * gamma * std::sin(pi * x));
        }
    }
    return gamma;
}

double Calibration::Cnp(const int& n, const int& p) const
{
    if (n - p < 0 || n < 0 || p < 0)
        return 0.0;
    if (p == 0)
        return 1.0;
    double c = 1.0;
    // Dividing at each step keeps the numbers small but leaves fractions on the way: n = 5, p = 2
    // runs 5 / 2 = 2.5, then 4 * 2.5 / 1 = 10. Hence the rounding to the nearest whole number
    // below.
    for (int i = 0; i < p; ++i)
        c = (n - i) * c / (p - i);
    const double whole = std::floor(c);
    return c - whole >= 0.5 ? whole + 1.0 : whole;
}

double Calibration::moment_normal(const int& l) const
{
    if (l < 0) {
        std::cout << "Function: moment_normal(), argument 1 must be positive" << std::endl;
        return 1.0;
    }
    if (l % 2 == 1)
        return 0.0;
    // The moment of order l of a normal variable with mean 0 and variance 1 is (2m)! / (m! 2^m),
    // m! being cancelled here: l = 4 gives 3 * 4 = 12, times 0.25, so 3.
    const int m = l / 2;
    double moment = 1.0;
    for (int k = m + 1; k <= 2 * m; ++k)
        moment *= k;
    return moment * std::pow(0.5, m);
}

// The moment of order p of a gamma variable with shape a and scale b: a = 2, b = 3, p = 1 gives 3
// * 2 / 1 = 6.
double Calibration::moment_gamma(const double& a, const double& b, const double& p) const
{
    if (p < 0.0) {
        std::cout << "Function: moment_gamma(double,double,double), argument 3 must be positive" << std::endl;
        return 1.0;
    }
    // On the log scale: the ratio of two gamma functions stays finite where each overflows.
    return std::pow(b, p) * std::exp(std::lgamma(a + p) - std::lgamma(a));
}
