// Throughput of the market processes in path-steps per second, each beside
// the plain loop of the Ornstein-Uhlenbeck spot step (the same random draws,
// the constants of the step computed once):
// - spot simulation: one year of hourly steps of the Ornstein-Uhlenbeck price;
// - marginal-cost and conditional marginal-cost control paths along one
//   year of hourly spot values;
// - optimal-HJB control path along ten days of hourly spot values, read from
//   a value-function file of 201 x 201 points per slice;
// - distributions: 1000 paths over one year of hourly steps (the first 100
//   fix the histograms), also beside a plain loop of the same paths: the
//   exponential Ornstein-Uhlenbeck step (a logarithm and an exponential per
//   step, which the plain spot loop does not have) and the conditional
//   marginal-cost law over plain arrays.

#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxPluginManager.h"
#include "velorinAbstractPDF.h"
#include "velorinAbstractSimulateControlPath.h"
#include "velorinAbstractSimulateSpot.h"
#include "velorinBenchRatio.h"
#include "velorinData.h"
#include "velorinReferencePeriod.h"
#include "velorinStructuredGrid.h"
#include "velorinValueFunctionFile.h"
#include "velorinWallClock.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "PowerPlant.h"
#include "RandomStuff.h"
#include "Spot.h"
#include "SpotFactory.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Counter key written by countPathSteps and named in each ratio of main; a benchmark without it
// could not be compared.
const char *const pathSteps = "path-steps/s";

// Hourly Ornstein-Uhlenbeck price in days: mean 40, reversion 3 per day,
// volatility 9 per square-root day.
const double mu = 40.0, kappa = 3.0, sigma = 9.0, hourInDays = 1.0 / 24.0;

// The caller owns the model. The simulated spot benchmark and the spot input of the control paths
// both take it from here, so they share one set of parameters.
std::unique_ptr<Spot> priceModel()
{
    std::unique_ptr<Spot> spot(new Spot(Spot::ORNSTEIN_UHLENBECK));
    spot->set_mean(mu);
    spot->set_mean_reversion(kappa);
    spot->set_volatility(sigma);
    return spot;
}

// The period starts on 1 January 2011 at midnight. An end of 1 January 2012 gives 365 days, or
// 8760 hours. The unit has to match the time unit of the model's rates: the callers pass Day for
// reversion per day and Year for reversion per year.
void setPeriod(velorinReferencePeriod &period, const QDate &end, const QString &unit)
{
    period.setStartDate(velorinWallClock::dateText(QDate(2011, 1, 1)));
    period.setStartHour("00:00:00");
    period.setEndDate(velorinWallClock::dateText(end));
    period.setEndHour("00:00:00");
    period.setUnitOfTime(unit);
}

void countPathSteps(benchmark::State &state, double stepsPerIteration)
{
    // The library multiplies the value by the iteration count and divides by time: 8760 steps, 100
    // iterations and 2 s give 438000 path-steps per second.
    state.counters[pathSteps] = benchmark::Counter(stepsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

// The exact Ornstein-Uhlenbeck step of the spot model, written out.
void plainSpotLoop(benchmark::State &state)
{
    const int n = 8760;
    // One more value than steps: path[0] holds the start price mu and is not overwritten, so each
    // iteration starts from the same price.
    std::vector<double> path(size_t(n) + 1, mu);
    // Over one hour the distance to the mean shrinks by exp(-3 / 24) = 0.8825.
    const double decay = std::exp(-kappa * hourInDays);
    // Standard deviation of the exact step, sigma * sqrt((1 - exp(-2 kappa dt)) / (2 kappa)): 9 *
    // sqrt(0.2212 / 6) = 1.728. expm1 avoids the cancellation of 1 - exp(x) for small x.
    const double sd = sigma * std::sqrt(-std::expm1(-2.0 * kappa * hourInDays) / (2.0 * kappa));
    // Seeded once before timing, with the same seed as spotSimulation; later iterations go on in
    // the random stream.
    randomStuff::set_seed(1);
    for (auto _ : state) {
        for (int i = 1; i <= n; ++i)
            path[size_t(i)] = randomStuff::normal_distribution_by_rejection(decay * (path[size_t(i) - 1] - mu) + mu, sd);
        benchmark::DoNotOptimize(path.data());
    }
    countPathSteps(state, n);
}
BENCHMARK(plainSpotLoop)->Unit(benchmark::kMillisecond);

// Gives an owned process, or null if the identifier yields no object of the Interface type. An
// object of another type is deleted here, and deleting a null pointer does nothing.
template <typename Interface>
std::unique_ptr<Interface> create(const char *identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    Interface *typed = qobject_cast<Interface *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<Interface>(typed);
}

void spotSimulation(benchmark::State &state)
{
    // The model and the period are declared before the process that gets their addresses, so they
    // outlive it.
    const std::unique_ptr<Spot> spot = priceModel();
    velorinReferencePeriod period;
    setPeriod(period, QDate(2012, 1, 1), "Day");
    auto process = create<velorinAbstractSimulateSpot>("velorinSimulateSpot");
    if (!process) {
        state.SkipWithError("velorinSimulateSpot plug-in not loaded");
        return;
    }
    process->setSpot(spot.get());
    process->setReferencePeriod(&period);
    process->setSimulationTimeStep(1.0);
    process->setInitialSpotPrice(mu);
    randomStuff::set_seed(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(process->update());
    // The step count comes from the period, not from the process, so the period must describe the
    // path that update() runs.
    countPathSteps(state, period.duration());
}
BENCHMARK(spotSimulation)->Unit(benchmark::kMillisecond);

// Three plants, a tax above an allocation, an OTC sale and a utility.
struct Portfolio
{
    // The members are wired together by address and data points at them, so a copy of a Portfolio
    // would still refer to the original. The powerArray must precede emission, wealth and control,
    // and tax and utility must precede control. No spot is set in data; distributions adds its
    // own. Beyond the allocation the tax of 20 lifts the running costs 30, 20 and 60 to 38, 38 and
    // 72.
    Portfolio()
        : plants{PowerPlant(400.0, 30.0, 0.4, "gas"), PowerPlant(600.0, 20.0, 0.9, "coal"),
                 PowerPlant(200.0, 60.0, 0.6, "peak")},
          powerArray(&plants), tax(2.0e6, 20.0), utility(1.0e-7), emission(&powerArray, 0.0),
          wealth(&powerArray, 100.0, 45.0, 0.0), control(&powerArray, &utility, &tax)
    {
        data.setEmission(&emission);
        data.setWealth(&wealth);
        data.setControl(&control);
        data.setUtility(&utility);
        data.setTax(&tax);
        data.setPowerArray(&powerArray);
    }

    std::vector<PowerPlant> plants;
    PowerArray powerArray;
    Tax tax;
    Utility utility;
    Emission emission;
    Wealth wealth;
    Control control;
    velorinData data;
};

// n hourly values of the Ornstein-Uhlenbeck price.
jnxContainerVector<double> spotValues(int n)
{
    const std::unique_ptr<Spot> spot = priceModel();
    std::vector<double> path(size_t(n), mu);
    // A fixed seed gives the same prices for the same n, so the control-path processes and their
    // plain loop read identical input.
    randomStuff::set_seed(2);
    spot->simulate_path(hourInDays, path);
    jnxContainerVector<double> values;
    for (double s : path)
        values.append(s);
    return values;
}

// Common body of the three control-path benchmarks. The portfolio, period and spot values are
// declared before the process that holds their addresses. The period stays a full year whatever n
// is, so the length of the input is set by the spot values.
void controlPath(benchmark::State &state, const char *identifier, int n, const QString &valueFunctionFile)
{
    Portfolio portfolio;
    velorinReferencePeriod period;
    setPeriod(period, QDate(2012, 1, 1), "Day");
    const jnxContainerVector<double> spot = spotValues(n);
    auto process = create<velorinAbstractSimulateControlPath>(identifier);
    if (!process) {
        state.SkipWithError("control-path plug-in not loaded");
        return;
    }
    process->setData(&portfolio.data);
    process->setReferencePeriod(&period);
    process->setSimulationTimeStep(1.0);
    process->setSpotData(&spot);
    process->setValueFunctionHJBFile(valueFunctionFile);
    // A nonzero result of update() means failure. SkipWithError does not leave a range-based loop
    // by itself, hence the break.
    for (auto _ : state)
        if (process->update() != 0) {
            state.SkipWithError("the control path failed");
            break;
        }
    // Of n values the first is the starting state, which leaves n - 1 steps.
    countPathSteps(state, n - 1);
}

// The conditional marginal-cost path written out over plain arrays: the
// same law, rates, results and utility as the process.
void plainControlPathLoop(benchmark::State &state)
{
    const int n = 8760;
    const Portfolio portfolio;
    const jnxContainerVector<double> spotData = spotValues(n);
    long long values = 0;
    const double *spot = spotData.toArray(values);
    struct Plant
    {
        double capacity, cost, emission;
    };
    // The plant figures are copied into plain structs before timing, so the loop makes no calls
    // into the model classes for them.
    std::vector<Plant> plants;
    for (const PowerPlant &p : portfolio.plants)
        plants.push_back({p.capacity(), p.cost(), p.emission()});
    const size_t count = plants.size();
    const double allocation = portfolio.tax.getInitialAllocation(), taxRate = portfolio.tax.getTaxRate();
    const double g = portfolio.utility.getElasticity();
    const double otc = portfolio.wealth.getOtcProduction(), otcPrice = portfolio.wealth.getOtcPrice();
    // dt is in hours, while the time array is written in seconds: step k is stamped 3600 * k.
    const double dt = 1.0, startHour = 0.0;
    std::vector<double> time(n), emission(n), wealth(n), utility(n), production(n), cumulated(n), mean(count);
    std::vector<std::vector<double>> plantSteps(count, std::vector<double>(n));
    // Utility of wealth after the tax on emissions above the allocation: at e = 2.1e6 the tax is
    // 20 * 1e5 = 2e6. The exponential form (1 - exp(-g x)) / g gives about 951626 for g = 1e-7 and
    // x = 1e6. At g = 0 it would be 0 / 0, so its limit x is used.
    const auto utilityOf = [&](double w, double e) {
        const double x = w - (e >= allocation ? taxRate * (e - allocation) : 0.0);
        return g == 0.0 ? x : -std::expm1(-g * x) / g;
    };
    for (auto _ : state) {
        // Index 0 holds the initial state. It is written anew in each iteration, and mean is
        // cleared because the loop adds to it.
        time[0] = 3600.0 * startHour;
        emission[0] = portfolio.emission.getInitialEmission();
        wealth[0] = portfolio.wealth.getInitialWealth();
        production[0] = cumulated[0] = 0.0;
        utility[0] = utilityOf(wealth[0], emission[0]);
        std::fill(mean.begin(), mean.end(), 0.0);
        for (size_t m = 0; m < count; ++m)
            plantSteps[m][0] = 0.0;
        for (int k = 1; k < n; ++k) {
            time[k] = 3600.0 * (startHour + k);
            // An explicit step: price, emission and tax rate are those at the start of the hour,
            // so entry k depends only on entries k - 1.
            const double s = spot[k - 1], e = emission[k - 1];
            // The tax enters the running cost once cumulated emission has reached the allocation.
            // With the first two plants running, 400 * 0.4 + 600 * 0.9 = 700 per hour, that takes
            // about 2857 of the 8759 steps, so the path covers both regimes.
            const double rate = e >= allocation ? taxRate : 0.0;
            double total = 0.0, emissionRate = 0.0, wealthRate = otc * (otcPrice - s);
            for (size_t m = 0; m < count; ++m) {
                const Plant &plant = plants[m];
                // Full capacity if the price exceeds cost plus tax, otherwise none. The plant with
                // cost 20 and emission 0.9 runs at a price of 35 before the allocation is reached,
                // but not after, when its threshold is 38.
                const double u = s - (plant.cost + rate * plant.emission) > 0.0 ? plant.capacity : 0.0;
                const double p = u * dt;
                plantSteps[m][k] = p;
                total += p;
                mean[m] += p;
                emissionRate += u * plant.emission;
                wealthRate += u * (s - plant.cost);
            }
            production[k] = total;
            cumulated[k] = cumulated[k - 1] + total;
            emission[k] = e + emissionRate * dt;
            wealth[k] = wealth[k - 1] + wealthRate * dt;
            utility[k] = utilityOf(wealth[k], emission[k]);
        }
        // Divides by n rather than n - 1 because the zero production of index 0 counts as an
        // entry.
        for (double &m : mean)
            m /= n;
        benchmark::DoNotOptimize(utility.data());
    }
    countPathSteps(state, n - 1);
}
BENCHMARK(plainControlPathLoop)->Unit(benchmark::kMillisecond);

void marginalCostPath(benchmark::State &state)
{
    controlPath(state, "velorinSimulateMarginalCostPath", 8760, QString());
}
BENCHMARK(marginalCostPath)->Unit(benchmark::kMillisecond);

void conditionalMarginalCostPath(benchmark::State &state)
{
    controlPath(state, "velorinSimulateConditionalMarginalCostPath", 8760, QString());
}
BENCHMARK(conditionalMarginalCostPath)->Unit(benchmark::kMillisecond);

// A value-function file of 201 x 201 points and `slices` slices over
// emissions 0 .. 2e5 and prices 0 .. 120.
QString writeValueFunction(const QTemporaryDir &dir, int slices)
{
    // Gives the file name, or an empty string if opening, the header or a slice fails; the caller
    // tests for that.
    const int n = 201;
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    const double highs[2] = {2.0e5, 120.0};
    for (int d = 0; d < 2; ++d) {
        grid.setNumberOfPoints(d, n);
        jnxContainerVector<double> x;
        for (int k = 0; k < n; ++k)
            x.append(k * highs[d] / (n - 1));
        grid.setCoordinates(d, x);
    }
    const QString name = dir.filePath("value.bin");
    QFile file(name);
    // The header goes first and announces the number of slices, so the loop below must append
    // exactly that many.
    if (!file.open(QIODevice::ReadWrite) || !velorinValueFunctionFile::writeHeader(file, grid, slices))
        return QString();
    jnxContainerVector<double> slice(n * n);
    for (int t = 0; t < slices; ++t) {
        // Emission runs fastest in a slice. The values stay positive, rise with emission by up to
        // exp(0.4) = 1.49 and fall with price to 0.88 of their level at price 0; each later slice
        // is slightly larger.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                slice[n * j + i] = std::exp(2.0e-6 * grid.coordinate(0, i)) * (1.0 - 1.0e-3 * grid.coordinate(1, j))
                                   * (1.0 + 1.0e-4 * t);
        if (!velorinValueFunctionFile::appendSlice(file, slice))
            return QString();
    }
    return name;
}

void optimalHJBPath(benchmark::State &state)
{
    // Written once for every run of the benchmark.
    const int n = 240;
    // QTemporaryDir removes its directory when destroyed. Being static, it keeps the file in place
    // while the library calls this function repeatedly to settle the iteration count.
    static const QTemporaryDir dir;
    static const QString file = writeValueFunction(dir, n);
    if (file.isEmpty()) {
        state.SkipWithError("the value-function file cannot be written");
        return;
    }
    controlPath(state, "velorinSimulateOptimalHJBPath", n, file);
}
BENCHMARK(optimalHJBPath)->Unit(benchmark::kMillisecond);

// The exponential Ornstein-Uhlenbeck model of the distributions: volatility
// 0.8, mean 0 and mean reversion 50 per year of the log price over the scale 40.
const double ouVolatility = 0.8, ouMean = 0.0, ouReversion = 50.0, ouScale = 40.0;

void distributions(benchmark::State &state)
{
    Portfolio portfolio;
    std::unique_ptr<Spot> spot(
        SpotFactory::spotCreate(Spot::OU, ouVolatility, ouMean, ouReversion, ouScale, 0.0, 0.0, 0.0));
    // Fills the one entry that Portfolio leaves out. The spot is declared before pdf and so
    // outlives it.
    portfolio.data.setSpot(spot.get());
    velorinReferencePeriod period;
    // The unit is a year because this model's reversion and volatility are yearly.
    setPeriod(period, QDate(2012, 1, 1), "Year");

    auto pdf = create<velorinAbstractPDF>("velorinPDF");
    if (!pdf) {
        state.SkipWithError("velorinPDF plug-in not loaded");
        return;
    }
    const int paths = 1000;
    pdf->setData(&portfolio.data);
    pdf->setReferencePeriod(&period);
    pdf->setSimulationTimeStep(1.0);
    pdf->setInitialSpotPrice(40.0);
    pdf->setNumberOfBins(50);
    pdf->setNumberOfMonteCarloSimulations(paths);
    pdf->setNumberOfMonteCarloSimulationsPreStep(100);
    randomStuff::set_seed(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf->update());
    // 1000 paths of 8760 hours make 8.76 million path-steps per iteration.
    countPathSteps(state, double(paths) * period.duration());
}
BENCHMARK(distributions)->Unit(benchmark::kMillisecond);

// The paths of the distributions written out: the same draws, the same law,
// the same final values per path (without the histograms).
void plainDistributionLoop(benchmark::State &state)
{
    const Portfolio portfolio;
    velorinReferencePeriod period;
    setPeriod(period, QDate(2012, 1, 1), "Year");
    const int paths = 1000, n = int(period.duration());
    // One hour in the unit of the period. At 1 / 8760 of a year, decay is exp(-50 / 8760) = 0.9943
    // and sd about 0.0085 in the log price.
    const double h = period.scaleHour();
    const double decay = std::exp(-ouReversion * h);
    const double sd = ouVolatility * std::sqrt(-std::expm1(-2.0 * ouReversion * h) / (2.0 * ouReversion));
    struct Plant
    {
        double capacity, cost, emission;
    };
    std::vector<Plant> plants;
    for (const PowerPlant &p : portfolio.plants)
        plants.push_back({p.capacity(), p.cost(), p.emission()});
    const size_t count = plants.size();
    const double allocation = portfolio.tax.getInitialAllocation(), taxRate = portfolio.tax.getTaxRate();
    const double g = portfolio.utility.getElasticity();
    const double otc = portfolio.wealth.getOtcProduction(), otcPrice = portfolio.wealth.getOtcPrice();
    const double dt = 1.0;
    // One path buffer serves all paths, as only the final utility of each is kept.
    std::vector<double> path(size_t(n) + 1), production(count), emitted(count), finals(static_cast<size_t>(paths));
    randomStuff::set_seed(1);
    for (auto _ : state) {
        for (int r = 0; r < paths; ++r) {
            // The same start price as in distributions, and at index 0 so that every path begins
            // there.
            path[0] = 40.0;
            for (int i = 1; i <= n; ++i) {
                const double s = path[size_t(i) - 1];
                // The step acts on log(s / ouScale) and is mapped back by the exponential. The
                // logarithm needs a positive price, so a price of 0 stays at 0.
                path[size_t(i)] = s > 0.0 ? ouScale
                                                * std::exp(randomStuff::normal_distribution_by_rejection(
                                                    decay * (std::log(s / ouScale) - ouMean) + ouMean, sd))
                                          : 0.0;
            }
            // Emission, wealth and the totals per plant start afresh for each path.
            double e = portfolio.emission.getInitialEmission(), w = portfolio.wealth.getInitialWealth();
            std::fill(production.begin(), production.end(), 0.0);
            std::fill(emitted.begin(), emitted.end(), 0.0);
            for (int j = 1; j <= n; ++j) {
                const double s = path[size_t(j) - 1];
                // The rate is fixed for the whole step: e is updated after the plant loop, so the
                // order of the plants does not affect who runs.
                const double rate = e >= allocation ? taxRate : 0.0;
                double emissionRate = 0.0, wealthRate = otc * (otcPrice - s);
                for (size_t m = 0; m < count; ++m) {
                    const Plant &plant = plants[m];
                    const double u = s - (plant.cost + rate * plant.emission) > 0.0 ? plant.capacity : 0.0;
                    production[m] += dt * u;
                    emissionRate += u * plant.emission;
                    emitted[m] += dt * (u * plant.emission);
                    wealthRate += u * (s - plant.cost);
                }
                e += dt * emissionRate;
                w += dt * wealthRate;
            }
            // The tax is charged once, on the emission at the end of the path; within the path it
            // only shifts the switching price.
            const double penalty = e >= allocation ? taxRate * (e - allocation) : 0.0;
            const double x = w - penalty;
            finals[size_t(r)] = g == 0.0 ? x : -std::expm1(-g * x) / g;
        }
        benchmark::DoNotOptimize(finals.data());
    }
    countPathSteps(state, double(paths) * n);
}
BENCHMARK(plainDistributionLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt gets an empty argument list of its own, and the real arguments go to the benchmark
    // runner. qtArgc is declared before app because QCoreApplication keeps a reference to it.
    int qtArgc = 0;
    QCoreApplication app(qtArgc, nullptr);
    // The path must be set before initialize(), and both must run before any benchmark asks the
    // factory for a process.
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    // Each entry names a process, its plain loop and the counter to compare. Two processes appear
    // twice: against the bare spot step, and against a loop doing their own work. The names must
    // equal the registered functions.
    return velorinBenchRatioMain(argc, argv,
                                 {{"spotSimulation", "plainSpotLoop", pathSteps},
                                  {"marginalCostPath", "plainSpotLoop", pathSteps},
                                  {"conditionalMarginalCostPath", "plainSpotLoop", pathSteps},
                                  {"conditionalMarginalCostPath", "plainControlPathLoop", pathSteps},
                                  {"optimalHJBPath", "plainSpotLoop", pathSteps},
                                  {"distributions", "plainSpotLoop", pathSteps},
                                  {"distributions", "plainDistributionLoop", pathSteps}});
}
