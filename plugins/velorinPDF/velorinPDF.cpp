/*
 * Estimates the densities of six end-of-period quantities by simulating paths and sorting their
 * end values into bins. update() checks the inputs, finds the step count, reserves memory, lets
 * initHistogram() fix the bins from a first batch of paths, adds the remaining paths and turns the
 * counts into curves. Each path comes from simulateConditionalMarginalCostPath(), which reads its
 * settings, step count and plant count from the private object, so update() has to set these
 * before the first draw. The setters store values and start no computation.
 */
#include "velorinPDF.h"

#include "velorinData.h"
#include "velorinProcessPlugin.h"
#include "velorinReferencePeriod.h"
#include "velorinTimeStepCount.h"

#include "jnxLogger.h"
#include "jnxMath.h"

#include "Emission.h"
#include "PowerArray.h"
#include "ProducerRates.h"
#include "Spot.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <algorithm>
#include <cmath>
#include <memory>

velorinPDFPrivate::velorinPDFPrivate(velorinPDF *q) : velorinAbstractPDFPrivate(q) {}

// No field is in the initializer list, so the copy starts without result vectors and the two
// destructors never delete the same one.
velorinPDFPrivate::velorinPDFPrivate(const velorinPDFPrivate &other) : velorinAbstractPDFPrivate(other) {}

velorinPDFPrivate::~velorinPDFPrivate()
{
    velorinReleaseProcessMemory(this);
    for (QVector<double> *&v : results) {
        delete v;
        v = nullptr;
    }
    delete outside;
}

velorinPDF::velorinPDF() : velorinAbstractPDF(*new velorinPDFPrivate(this), nullptr) {}

velorinPDF::velorinPDF(const velorinPDF &other) : velorinAbstractPDF(*new velorinPDFPrivate(*other.d_func()), other) {}

velorinPDF::~velorinPDF() = default;

// Assigns the base part; the settings and result vectors held in velorinPDFPrivate are not
// assigned here.
velorinPDF &velorinPDF::operator=(const velorinPDF &other)
{
    velorinAbstractPDF::operator=(other);
    return *this;
}

QString velorinPDF::identifier() const { return QStringLiteral("velorinPDF"); }

bool velorinPDF::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinPDF"), createVelorinPDF, QStringLiteral("velorinAbstractPDF"));
}

// Keeps the pointer, not a copy, so the data must still exist when update() runs.
void velorinPDF::setData(const velorinData *data) { d_func()->data = data; }

// Copies two numbers, so a later change of the period is not seen until it is set again. A null
// period leaves the earlier values in place.
void velorinPDF::setReferencePeriod(const velorinReferencePeriod *period)
{
    if (!period)
        return;
    d_func()->duration = period->duration();
    d_func()->scaleHour = period->scaleHour();
}

void velorinPDF::setSimulationTimeStep(const double &step) { d_func()->simulationTimeStep = step; }

void velorinPDF::setInitialSpotPrice(const double &price) { d_func()->initialSpotPrice = price; }

void velorinPDF::setNumberOfBins(const int &bins) { d_func()->numberOfBins = bins; }

void velorinPDF::setNumberOfMonteCarloSimulations(const int &count) { d_func()->numberOfMonteCarloSimulations = count; }

void velorinPDF::setNumberOfMonteCarloSimulationsPreStep(const int &count)
{
    d_func()->numberOfMonteCarloSimulationsPreStep = count;
}

// Series k has its x at index 2k and its y at 2k + 1, so wealth (3) uses 6 and 7. The pointers are
// null before the first update(); later runs refill the same vectors.
QVector<double> *velorinPDF::spotX() const { return d_func()->results[2 * SpotSeries]; }
QVector<double> *velorinPDF::spotY() const { return d_func()->results[2 * SpotSeries + 1]; }
QVector<double> *velorinPDF::totalEmissionX() const { return d_func()->results[2 * EmissionSeries]; }
QVector<double> *velorinPDF::totalEmissionY() const { return d_func()->results[2 * EmissionSeries + 1]; }
QVector<double> *velorinPDF::totalProductionX() const { return d_func()->results[2 * ProductionSeries]; }
QVector<double> *velorinPDF::totalProductionY() const { return d_func()->results[2 * ProductionSeries + 1]; }
QVector<double> *velorinPDF::wealthX() const { return d_func()->results[2 * WealthSeries]; }
QVector<double> *velorinPDF::wealthY() const { return d_func()->results[2 * WealthSeries + 1]; }
QVector<double> *velorinPDF::utilityX() const { return d_func()->results[2 * UtilitySeries]; }
QVector<double> *velorinPDF::utilityY() const { return d_func()->results[2 * UtilitySeries + 1]; }
QVector<double> *velorinPDF::penalityX() const { return d_func()->results[2 * PenaltySeries]; }
QVector<double> *velorinPDF::penalityY() const { return d_func()->results[2 * PenaltySeries + 1]; }
QVector<double> *velorinPDF::powerPlantsTotalEmission() const { return d_func()->powerPlantsTotalEmission; }
QVector<double> *velorinPDF::powerPlantsTotalProduction() const { return d_func()->powerPlantsTotalProduction; }

bool velorinPDF::simulateConditionalMarginalCostPath(Values &values, std::vector<double> &plantProduction,
                                                     std::vector<double> &plantEmission) const
{
    const velorinPDFPrivate *d = d_func();
    const velorinData &data = *d->data;
    const int n = d->numberOfSteps;
    const int plants = d->numberOfPlants;
    const double dt = d->simulationTimeStep;

    // n steps have n + 1 end points; entry j - 1 is the price at the start of step j and entry n
    // the final price.
    std::vector<double> path(size_t(n) + 1, d->initialSpotPrice);
    // The path is simulated on a duplicate, which the unique_ptr frees on each way out of the
    // method.
    const std::unique_ptr<Spot> spot(data.spot()->duplicate());
    if (!spot->simulate_path(dt * d->scaleHour, path, [this] { return stopRequested(); }))
        return false;

    // The models' plants and parameters, read once for the path; the
    // control and the emission rates go into buffers reused from step to step.
    const ProducerRates rates(*data.control(), *data.emission(), *data.wealth());
    double e = data.emission()->getInitialEmission();
    double w = data.wealth()->getInitialWealth();
    plantProduction.assign(size_t(plants), 0.0);
    plantEmission.assign(size_t(plants), 0.0);

    // The smaller count keeps the loops inside both buffers. With 5 plants and 3 controls, plants
    // 3 and 4 keep a production of 0.
    const int controlled = std::min(plants, rates.controlCount());
    const int emitting = std::min(plants, rates.emissionCount());
    std::vector<double> control(size_t(rates.controlCount())), emissionRates(size_t(rates.emissionCount()));
    double *u = control.data();
    double *r = emissionRates.data();
    for (int j = 1; j <= n; ++j) {
        // Asking for a stop at intervals keeps the check cheap: a path of 10000 steps asks at
        // steps 4096 and 8192.
        if (j % 4096 == 0 && stopRequested())
            return false;
        // Price and emission are both taken at the start of the step. The control must therefore
        // be computed before e is advanced below, or the step would mix two points in time.
        const double s = path[size_t(j) - 1];
        rates.conditionalMarginalCost(s, e, u);
        for (int m = 0; m < controlled; ++m)
            plantProduction[size_t(m)] += dt * u[m];
        e += dt * rates.totalEmission(u);
        rates.emissionDrift(u, r);
        for (int m = 0; m < emitting; ++m)
            plantEmission[size_t(m)] += dt * r[m];
        w += dt * rates.wealthDrift(s, u);
    }

    // The tax is taken once, on the emission accumulated over the whole path. It lowers the
    // utility, but the wealth series keeps w before the penalty.
    const double penalty = data.tax()->getTax(e);
    values[SpotSeries] = path[size_t(n)];
    values[EmissionSeries] = e;
    values[ProductionSeries] = 0.0;
    for (double p : plantProduction)
        values[ProductionSeries] += p;
    values[WealthSeries] = w;
    values[UtilitySeries] = data.utility()->getUtility(w - penalty);
    values[PenaltySeries] = penalty;
    return true;
}

// Turns the values of each path into one row per quantity. With 3 plants, row 1 of plantSeries is
// the production of plant 1 and row 4 its emission.
void velorinPDF::preProcess(SeriesValues &series, std::vector<std::vector<double>> &plantSeries) const
{
    const velorinPDFPrivate *d = d_func();
    const int paths = d->numberOfMonteCarloSimulationsPreStep;
    const size_t plants = size_t(d->numberOfPlants);
    // Rows are zero-filled at full length, so after an early stop the undrawn entries are finite
    // zeros that checkResult() accepts. The caller has to ask stopRequested() itself.
    for (std::vector<double> &s : series)
        s.assign(size_t(paths), 0.0);
    plantSeries.assign(2 * plants, std::vector<double>(size_t(paths), 0.0));

    Values values;
    std::vector<double> production, emission;
    for (int r = 0; r < paths && !stopRequested(); ++r) {
        if (!simulateConditionalMarginalCostPath(values, production, emission))
            return;
        for (int k = 0; k < numberOfSeries; ++k)
            series[size_t(k)][size_t(r)] = values[size_t(k)];
        for (size_t m = 0; m < plants; ++m) {
            plantSeries[m][size_t(r)] = production[m];
            plantSeries[plants + m][size_t(r)] = emission[m];
        }
    }
}

bool velorinPDF::checkResult(const std::vector<double> &series) const
{
    for (double v : series)
        if (jnxIsNan(v) || jnxIsInfinite(v))
            return false;
    return true;
}

// The series is passed by value so that sorting leaves the caller's order alone. It must not be
// empty, since front() and back() are read; update() ensures this by requiring at least one
// pre-step path.
velorinPDF::Histogram velorinPDF::buildScalarHistogramInteger(std::vector<double> series) const
{
    const int bins = d_func()->numberOfBins;
    std::sort(series.begin(), series.end());
    Histogram histogram;
    histogram.minimum = series.front();
    histogram.width = (series.back() - series.front()) / bins;
    histogram.counts.assign(size_t(bins), 0.0);
    // Equal values give width 0, which cannot be divided by; the counts then stay 0 and update()
    // draws a spike instead.
    if (histogram.width > 0.0) {
        for (double v : series) {
            const int k = int(std::floor((v - histogram.minimum) / histogram.width));
            // The largest value falls just past the last bin and is pulled back. For values from 0
            // to 10 in 5 bins the width is 2: 5 goes to bin 2, and 10 gives 5, clamped to 4.
            histogram.counts[size_t(qBound(0, k, bins - 1))] += 1.0;
        }
    }
    return histogram;
}

bool velorinPDF::initHistogram(Histograms &histograms) const
{
    SeriesValues series;
    std::vector<std::vector<double>> plantSeries;
    bool finite = false;
    // One non-finite value, in a plant row too, discards the whole batch, and each further attempt
    // draws all pre-step paths afresh.
    for (int attempt = 0; attempt < maximumPreStepAttempts && !finite; ++attempt) {
        preProcess(series, plantSeries);
        // Must come before the finite check, because a batch cut short would pass it.
        if (stopRequested())
            return false;
        finite = std::all_of(series.begin(), series.end(),
                             [this](const std::vector<double> &s) { return checkResult(s); }) &&
                 std::all_of(plantSeries.begin(), plantSeries.end(),
                             [this](const std::vector<double> &s) { return checkResult(s); });
    }
    if (!finite)
        return false;
    for (int k = 0; k < numberOfSeries; ++k)
        histograms[size_t(k)] = buildScalarHistogramInteger(series[size_t(k)]);
    return true;
}

int velorinPDF::update()
{
    JNX_D(velorinPDF);

    // Emptying the results before any check means that each early return below leaves them empty
    // rather than holding the previous run's curves.
    for (QVector<double> *&v : d->results) {
        if (!v)
            v = new QVector<double>;
        v->clear();
    }
    if (!d->outside)
        d->outside = new QVector<double>;
    d->outside->clear();
    d->pathsDrawn = 0;

    const velorinData *data = d->data;
    if (!data || !data->spot() || !data->emission() || !data->control() || !data->wealth() || !data->tax() ||
        !data->utility() || !data->powerArray()) {
        jnxLog(17, identifier() + QStringLiteral(": Inputs not specified. Nothing is done"));
        return 1;
    }
    const int bins = d->numberOfBins;
    const int paths = d->numberOfMonteCarloSimulations;
    const int preStepPaths = d->numberOfMonteCarloSimulationsPreStep;
    if (bins < 1 || paths < 1 || preStepPaths < 1) {
        jnxLog(17,
               identifier() + QStringLiteral(": the numbers of bins and of Monte-Carlo simulations must be positive. "
                                             "Nothing is done"));
        return 1;
    }
    // Fills numberOfSteps, which the memory estimate and each simulated path depend on.
    if (!velorinTimeStepCount(identifier(), d->duration, d->simulationTimeStep, d->numberOfSteps))
        return 1;
    d->numberOfPlants = data->powerArray()->number_of_plants();
    // Reserved before any is built: a path of the spot; the pre-step values
    // of the series and plants, and the sorted copy of one series; per bin,
    // the counts of the series, one density and two points of each result.
    const double perBin = (numberOfSeries + 1 + 2 * numberOfSeries * 2) * double(sizeof(double));
    const double preStep = (numberOfSeries + 1 + 2.0 * d->numberOfPlants) * preStepPaths * double(sizeof(double));
    const double path = (double(d->numberOfSteps) + 1.0) * sizeof(double);
    if (!velorinReserveProcessMemory(d, perBin * bins + preStep + path, "bins, paths and densities", identifier()))
        return 1;

    Histograms histograms;
    if (!initHistogram(histograms)) {
        if (stopRequested())
            return 1;
        jnxLog(17,
               identifier() + QStringLiteral(": the simulated paths hold values that are not finite. Nothing is done"));
        return 1;
    }

    Values values;
    std::vector<double> production, emission;
    // Counted in a local vector and published after the last path, so a stop halfway leaves
    // pathsOutsideRange() empty.
    QVector<double> outside(numberOfSeries, 0.0);
    // The pre-step paths are already in the histograms and count towards the total: 1000 paths
    // with 100 in the pre-step leave 900 to draw, and none are drawn if the pre-step is as large
    // as the total.
    for (int r = preStepPaths; r < paths; ++r) {
        if (stopRequested() || !simulateConditionalMarginalCostPath(values, production, emission))
            return 1;
        for (int k = 0; k < numberOfSeries; ++k) {
            Histogram &h = histograms[size_t(k)];
            const double v = values[size_t(k)];
            // A single pre-step value is a range of width 0.
            const bool inside = h.minimum <= v && v <= h.minimum + bins * h.width;
            // A NaN fails both comparisons and is counted as outside, so it never reaches the
            // conversion to a bin index.
            if (!inside) {
                outside[k] += 1.0;
            } else if (h.width > 0.0) {
                const int bin = int(std::floor((v - h.minimum) / h.width));
                // No lower bound is needed as v is at least the minimum here; a value on the upper
                // edge goes into the last bin.
                h.counts[size_t(qMin(bin, bins - 1))] += 1.0;
            }
        }
    }
    *d->outside = outside;
    // A pre-step larger than the requested total is drawn in full: 50 paths with a pre-step of 100
    // give 100.
    d->pathsDrawn = std::max(paths, preStepPaths);

    for (int k = 0; k < numberOfSeries; ++k) {
        Histogram &h = histograms[size_t(k)];
        // The starting height, paths, is kept only by the spike; a range with width overwrites
        // each bin.
        std::vector<double> density(static_cast<size_t>(bins), double(paths));
        if (h.width > 0.0) {
            // The total covers in-range values only, so the area is 1 whatever fell outside. It
            // cannot be 0, as the pre-step values are all counted. A count of 30 out of 100 with
            // width 2 gives 0.15.
            double total = 0.0;
            for (double c : h.counts)
                total += c;
            for (int b = 0; b < bins; ++b)
                density[size_t(b)] = h.counts[size_t(b)] / total / h.width;
        } else {
            // A single value: a spike of area 1 centred on it, its outer bins
            // empty when there are more than two.
            const int inner = bins > 2 ? bins - 2 : bins;
            // With 10 bins and 1000 paths, 8 inner bins of width 1/8000 and height 1000 have area
            // 1. Moving the minimum down by 5 widths then centres them on the value.
            h.width = 1.0 / (double(inner) * paths);
            h.minimum -= bins * h.width / 2.0;
            if (bins > 2)
                density.front() = density.back() = 0.0;
        }
        QVector<double> &x = *d->results[size_t(2 * k)];
        QVector<double> &y = *d->results[size_t(2 * k + 1)];
        x.reserve(2 * bins);
        y.reserve(2 * bins);
        for (int b = 0; b < bins; ++b)
            for (int edge = 0; edge < 2; ++edge) {
                // Neighbouring bins share an edge: minimum 0 and width 2 give x = 0, 2, 2, 4, and
                // the repeated x draws the vertical jump.
                x.append(h.minimum + edge * h.width + b * h.width);
                y.append(density[size_t(b)]);
            }
    }
    return 0;
}

// Indexed by Series; null before the first update() and empty after a run that failed or was
// stopped.
QVector<double> *velorinPDF::pathsOutsideRange() const { return d_func()->outside; }

// Reads 0 until a run has drawn all its paths, since update() resets it at the start.
int velorinPDF::numberOfPathsDrawn() const { return d_func()->pathsDrawn; }

// Factory that registered() passes on with the process name; each call allocates a new object.
jnxAbstractProcess *createVelorinPDF() { return new velorinPDF; }
