// Residuals, model paths, distribution functions, the day/night split and
// the statistical functions.
#include "Calibration.h"
#include "CalibrationEXP_OU.h"
#include "CalibrationFactory.h"
#include "Optimizer_ES_CMA.h"
#include "SimulatedPrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the calibration classes on short price series and compares their residuals, path and
// distribution tables, day/night split and statistical functions with values worked out
// separately. Tests that need fitted parameters build a Calibrated and go on only if its ok is
// true; the others use a plain CalibrationEXP_OU or the static split. Prices are held newest
// first, and a Regimes map refers to them by transition: key k is the step from obs[k] to the
// newer obs[k - 1], and the text is the regime it belongs to.
typedef std::map<int, std::string> Regimes;

const double pi = std::acos(-1.0);
// One hour, with the day as unit of time.
const double dt = 1.0 / 24.0;

// A short path of the model, calibrated briefly: enough for diagnostics.
struct Calibrated
{
    explicit Calibrated(Spot::Model model)
        : calibration(CalibrationFactory::createCalibration(model))
    {
        Spot spot(model);
        spot.set_mean_reversion(1.0);
        spot.set_mean(model == Spot::OU ? 0.1 : 0.8);
        spot.set_volatility(0.3);
        spot.set_spot_scale(40.0);
        obs = simulatedPrices(spot, 200, dt, 3);
        // The parameters used to simulate lie inside these bounds: 1.0 in 0.1 to 20, 0.1 or 0.8 in
        // -2 to 2, and 0.3 in 0.01 to 3.
        const std::map<std::string, double> bounds = {{"minMeanReversion", 0.1}, {"maxMeanReversion", 20.0},
                                                      {"minMeanParameter", -2.0}, {"maxMeanParameter", 2.0},
                                                      {"minVolatility", 0.01}, {"maxVolatility", 3.0}};
        calibration->initParametersFromSpot(&spot, bounds, obs, dt, 40.0);
        // Seeded before the optimizer is built, so that whatever is drawn from std::rand repeats
        // from run to run.
        std::srand(4);
        Optimizer_ES_CMA optimizer(0.1, 0.0, 30);
        ok = calibration->compute(&optimizer);
    }

    std::unique_ptr<Calibration> calibration;
    // Newest first: obs[0] is the last price in time.
    std::vector<double> obs;
    // Stays false unless compute succeeds; a test asserts it before it reads any result.
    bool ok = false;
};

TEST(CalibrationDiagnostics, residualCountsByModel)
{
    for (Spot::Model model : {Spot::OU, Spot::OU2, Spot::CIR}) {
        Calibrated c(model);
        ASSERT_TRUE(c.ok) << c.calibration->get_error_message();
        const std::vector<double> residuals = c.calibration->delta_rentability_obs();
        // 200 prices make 199 steps, and OU has one residual for each; the other two models give
        // two fewer.
        EXPECT_EQ(residuals.size(), model == Spot::OU ? 199u : 197u) << c.calibration->name_of_model();
        // The residuals come back in ascending order, not in the order of time.
        EXPECT_TRUE(std::is_sorted(residuals.begin(), residuals.end()));
    }
}

TEST(CalibrationDiagnostics, wholeSeriesTablesReproduceTheObservations)
{
    Calibrated c(Spot::OU);
    ASSERT_TRUE(c.ok) << c.calibration->get_error_message();
    // Empty day and night parameters with an empty regime map ask for the whole series, using the
    // fitted parameters.
    const std::vector<std::vector<double> > path = c.calibration->trajectory_data({}, {}, {}, 0.0);
    ASSERT_EQ(path.size(), 5u);
    ASSERT_EQ(path[0].size(), 200u);
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_DOUBLE_EQ(path[0][i], dt * i);
        // The table runs oldest first, so row 0 holds obs[199] and row 199 holds obs[0].
        EXPECT_NEAR(path[3][i], c.obs[199 - i], 1e-9 * c.obs[199 - i]);
        EXPECT_NEAR(path[4][i], 40.0 * std::exp(path[2][i]), 1e-9 * path[4][i]);
    }
    // The model's series starts from the very value of the observed one, hence the exact
    // comparison.
    EXPECT_EQ(path[2][0], path[1][0]);

    const std::vector<std::vector<double> > cdf = c.calibration->cdf_data({}, {}, {}, 0.0);
    ASSERT_EQ(cdf.size(), 3u);
    ASSERT_EQ(cdf[0].size(), 1000u);
    EXPECT_EQ(cdf[0][0], -6.0);
    // The grid has 1000 points with both ends included, a step of 12 / 999, so the last point may
    // carry rounding.
    EXPECT_NEAR(cdf[0][999], 6.0, 1e-12);
    EXPECT_TRUE(std::is_sorted(cdf[1].begin(), cdf[1].end()));
    EXPECT_EQ(cdf[1][999], 1.0);
    // Steps of 111 visit ten points, from 0 to 999, so both ends are checked against the standard
    // normal law.
    for (std::size_t i = 0; i < 1000; i += 111)
        EXPECT_NEAR(cdf[2][i], 0.5 * std::erfc(-cdf[0][i] / std::sqrt(2.0)), 1e-7);
}

// A sample equal to a grid point counts at that point: on the grid -1, 0, 1 the first value is
// already 1/3. No samples give zeros, not a division by zero.
TEST(CalibrationDiagnostics, empiricalDistributionCountsEqualValues)
{
    CalibrationEXP_OU ou;
    EXPECT_EQ(ou.cdf_obs(-1.0, 1.0, 3, {-1.0, 0.0, 1.0}), std::vector<double>({1.0 / 3.0, 2.0 / 3.0, 1.0}));
    EXPECT_EQ(ou.cdf_obs(-1.0, 1.0, 3, {}), std::vector<double>(3, 0.0));
}

struct SplitCase
{
    const char* name;
    // First and last hour of the night, then of the day, both included; a range may run past
    // midnight, as 22 to 5 does.
    std::vector<int> hours;
    // Hour of the newest price; each following price is one hour earlier.
    int h0;
    std::vector<double> obs;
    std::vector<double> day;
    std::vector<double> night;
    Regimes regimes;
    // Mean of the newer price of each transition: in "overlapping" keys 1 to 4 take prices 1, 2,
    // 3, 4, which gives 2.5.
    double mean;
};

class DayNightSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(DayNightSplit, labelsSeriesAndTransitions)
{
    const SplitCase c = GetParam();
    std::vector<double> day, night;
    // The stale entry shows that the split empties the map it is given, even when it refuses the
    // hours.
    Regimes regimes = {{99, "stale"}};
    double mean = 0.0;
    Calibration::set_spot_obs_day_night(c.obs, c.hours, c.h0, day, night, regimes, mean);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(night, c.night);
    EXPECT_EQ(regimes, c.regimes);
    // NaN compares unequal to itself, so it needs its own check.
    if (std::isnan(c.mean))
        EXPECT_TRUE(std::isnan(mean));
    else
        EXPECT_DOUBLE_EQ(mean, c.mean);
}

// Expected mean when the hours are refused, for a wrong count or an hour outside 0 to 23.
const double noMean = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Cases, DayNightSplit,
    testing::Values(
        // Day 8-19, night 22-5; hours 9, 8, 7, 6, 5.
        SplitCase{"separate", {22, 5, 8, 19}, 9, {10, 11, 12, 13, 14}, {10, 11}, {14}, {{1, "day"}}, 10.0},
        // Day 10-23, night 0-12: 10, 11, 12 are both; hours 13, 12, 11, 10, 9.
        SplitCase{"overlapping", {0, 12, 10, 23}, 13, {1, 2, 3, 4, 5}, {1, 2, 3, 4}, {2, 3, 4, 5},
                  {{1, "day"}, {2, "daynight"}, {3, "daynight"}, {4, "night"}}, 2.5},
        // Midnight: the second price belongs to hour 23.
        SplitCase{"midnight", {22, 5, 8, 19}, 0, {7, 9}, {}, {7, 9}, {{1, "night"}}, 7.0},
        // No transition inside one regime: the whole series' mean is used.
        SplitCase{"noTransition", {22, 5, 8, 19}, 7, {4, 6}, {}, {}, {}, 5.0},
        SplitCase{"threeHours", {22, 5, 8}, 7, {4, 6}, {}, {}, {}, noMean},
        SplitCase{"hourOutOfRange", {22, 5, 8, 24}, 7, {4, 6}, {}, {}, {}, noMean}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(CalibrationDiagnostics, dayNightTablesFollowTheRegimeMap)
{
    // Prices newest first at hours 9, 8, ..., 0, 23, ... 22 .. 5 night, 8 .. 19 day.
    std::vector<double> obs;
    for (int i = 0; i < 30; ++i)
        obs.push_back(40.0 + 3.0 * std::sin(0.7 * i));
    std::vector<double> dayObs, nightObs;
    Regimes regimes;
    double mean = 0.0;
    Calibration::set_spot_obs_day_night(obs, {22, 5, 8, 19}, 9, dayObs, nightObs, regimes, mean);
    ASSERT_FALSE(regimes.empty());

    CalibrationEXP_OU ou;
    Spot spot(Spot::OU);
    ou.initParametersFromSpot(&spot, {}, obs, dt, 40.0);
    // The two sets differ in every value, so that a transition given the wrong regime's parameters
    // changes the result.
    const std::vector<double> day = {1.0, 0.1, 0.3}, night = {2.0, -0.1, 0.5};

    const std::vector<std::vector<double> > path = ou.trajectory_data(day, night, regimes, mean);
    ASSERT_EQ(path[0].size(), regimes.size());
    // Rows follow the ascending keys, so this table starts with the newest transition, and its
    // times count rows without the gaps between regimes.
    std::size_t k = 0;
    for (const auto& entry : regimes) {
        EXPECT_DOUBLE_EQ(path[0][k], dt * k);
        // The observed price of entry k is the newer price of its transition.
        EXPECT_NEAR(path[3][k], obs[entry.first - 1], 1e-9 * obs[entry.first - 1]);
        ++k;
    }

    const std::vector<double> s = ou.compute_rentability_obs(mean);
    const int n = static_cast<int>(s.size());
    std::vector<double> expected;
    for (const auto& entry : regimes) {
        // The series s runs oldest first, so keys count back from its end: key 1 gives n - 1, the
        // step from s[n - 2] to s[n - 1].
        const int idx = n - entry.first;
        // Whatever is not "day" takes the night's parameters; 22 to 5 and 8 to 19 share no hour,
        // so no "daynight" entry arises here.
        expected.push_back(ou.delta_rentability_obs(s[idx - 1], s[idx], entry.second == "day" ? day : night));
    }
    // The method returns its residuals sorted, so the expected ones are sorted before the exact
    // comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ou.delta_rentability_obs_day_night(s, day, night, regimes), expected);

    const std::vector<std::vector<double> > cdf = ou.cdf_data(day, night, regimes, mean);
    // The model's column does not depend on the regimes; only the observed one is built from their
    // residuals.
    EXPECT_EQ(cdf[2], ou.cdf_model(-6.0, 6.0, 1000));
    EXPECT_EQ(cdf[1], ou.cdf_obs(-6.0, 6.0, 1000, expected));
}

TEST(CalibrationDiagnostics, createDataWritesPathAndDistributionFiles)
{
    Calibrated c(Spot::OU);
    ASSERT_TRUE(c.ok);
    const std::string prefix = testing::TempDir() + "calibration_";
    c.calibration->create_data(prefix, {}, {}, {}, 0.0);
    const struct
    {
        const char* suffix;
        std::size_t lines;
        std::size_t fields;
    } files[] = {{"OU_path.txt", 200, 5}, {"OU_cdf.txt", 1000, 3}};
    for (const auto& file : files) {
        std::ifstream in(prefix + file.suffix);
        ASSERT_TRUE(in.good()) << file.suffix;
        std::string line;
        std::size_t lines = 0;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::size_t fields = 0;
            double value;
            // Reading stops at the first text that is no number, so a heading line would fail the
            // count of fields.
            while (row >> value)
                ++fields;
            EXPECT_EQ(fields, file.fields);
            ++lines;
        }
        EXPECT_EQ(lines, file.lines);
        std::remove((prefix + file.suffix).c_str());
    }
}

// A link put under a table's name is never written through: the file it
// leads to keeps its bytes, and the other table is written.
TEST(CalibrationDiagnostics, createDataWritesNoTableThroughALink)
{
    Calibrated c(Spot::OU);
    ASSERT_TRUE(c.ok);
    std::string folder = testing::TempDir() + "velorinCalibrationXXXXXX";
    // mkdtemp writes the folder's final name over the six X in place, so it needs a writable
    // string.
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    const std::string prefix = folder + "/run_";
    const std::string victim = folder + "/victim.txt";
    const std::string kept = "the user's own file\n";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the tables are written.
    std::ofstream(victim) << kept;
    std::filesystem::create_symlink(victim, prefix + "OU_path.txt");

    c.calibration->create_data(prefix, {}, {}, {}, 0.0);
    std::ifstream in(victim);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kept);
    // The link must also stay a link, not be replaced by a table.
    EXPECT_TRUE(std::filesystem::is_symlink(prefix + "OU_path.txt"));
    std::ifstream cdf(prefix + "OU_cdf.txt");
    std::size_t lines = 0;
    for (std::string line; std::getline(cdf, line);)
        ++lines;
    EXPECT_EQ(lines, 1000u);
    std::filesystem::remove_all(folder);
}

TEST(CalibrationStatistics, normalLaw)
{
    CalibrationEXP_OU c;
    for (double x = -6.0; x <= 6.0; x += 0.25)
        EXPECT_NEAR(c.cdf_nor(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 7.5e-8) << x;
    // The third argument is the standard deviation, not the variance: (1 - 0.5)^2 / (2 x 2^2) =
    // 0.25 / 8.
    EXPECT_NEAR(c.pdf_normal(1.0, 0.5, 2.0), std::exp(-0.25 / 8.0) / (2.0 * std::sqrt(2.0 * pi)), 1e-15);
    // Odd moments vanish and even ones are products of odd numbers: order 8 gives 7 x 5 x 3 x 1 =
    // 105. A negative order gives 1.
    const double moments[] = {1, 0, 1, 0, 3, 0, 15, 0, 105};
    for (int l = 0; l <= 8; ++l)
        EXPECT_EQ(c.moment_normal(l), moments[l]) << l;
    EXPECT_EQ(c.moment_normal(-2), 1.0);
}

TEST(CalibrationStatistics, gammaFunctionAndMoments)
{
    CalibrationEXP_OU c;
    for (double x : {0.5, 1.5, 2.5, 0.01, 0.999, 7.3, 30.2, 120.7, -0.5, -1.5, -2.7, -5.25})
        EXPECT_NEAR(c.gamma_fct(x), std::tgamma(x), 1e-10 * std::fabs(std::tgamma(x))) << x;
    EXPECT_NEAR(c.gamma_fct(0.5), std::sqrt(pi), 1e-12);
    // By the recurrence, gamma(0.5) / ((-1.5) x (-0.5)) = sqrt(pi) / 0.75.
    EXPECT_NEAR(c.gamma_fct(-1.5), 4.0 * std::sqrt(pi) / 3.0, 1e-12);
    EXPECT_EQ(c.gamma_fct(5.0), 24.0);
    EXPECT_EQ(c.gamma_fct(1.0), 1.0);
    EXPECT_EQ(c.gamma_fct(2.0), 1.0);
    // 1e308 stands for the poles at zero and the negative integers, and for large arguments:
    // gamma(172) = 171! is about 1.2e309, beyond a double.
    EXPECT_EQ(c.gamma_fct(0.0), 1e308);
    EXPECT_EQ(c.gamma_fct(-3.0), 1e308);
    EXPECT_EQ(c.gamma_fct(172.0), 1e308);
    EXPECT_EQ(c.gamma_fct(171.5), 1e308);

    // Shape a and scale b: the first moment is 0.3 x 2 = 0.6, the second 0.3 x 1.3 x 4 = 1.56.
    const double a = 0.3, b = 2.0;
    EXPECT_NEAR(c.moment_gamma(a, b, 1.0), a * b, 1e-12);
    EXPECT_NEAR(c.moment_gamma(a, b, 2.0), a * (a + 1.0) * b * b, 1e-12);
    EXPECT_NEAR(c.moment_gamma(a, b, 1.5), std::pow(b, 1.5) * std::tgamma(a + 1.5) / std::tgamma(a), 1e-10);
    EXPECT_EQ(c.moment_gamma(a, b, -1.0), 1.0);
}

TEST(CalibrationStatistics, binomialCoefficients)
{
    CalibrationEXP_OU c;
    // Choices of p among n; p above n, or a negative argument, gives 0.
    EXPECT_EQ(c.Cnp(4, 2), 6.0);
    EXPECT_EQ(c.Cnp(2, 4), 0.0);
    EXPECT_EQ(c.Cnp(5, 0), 1.0);
    EXPECT_EQ(c.Cnp(30, 15), 155117520.0);
    EXPECT_EQ(c.Cnp(-1, 0), 0.0);
    EXPECT_EQ(c.Cnp(3, -1), 0.0);
    const std::vector<double> row = {c.Cnp(4, 0), c.Cnp(4, 1), c.Cnp(4, 2), c.Cnp(4, 3), c.Cnp(4, 4)};
    EXPECT_EQ(row, std::vector<double>({1, 4, 6, 4, 1}));
}

} // namespace

namespace {

// On hours of a clock, newest first: a step of two hours is a transition
// only from the hour of the day 1 (the hour the clock skips lies between);
// elsewhere it leaves a price out.
TEST(DayNightSplit, aStepOfTwoHoursIsATransitionOnlyAcrossTheSkippedHour)
{
    const struct
    {
        // Hours counted on across days, so 25 is hour 1 of the second day: 49 to 51 is a
        // transition, 52 to 54 is not. The repeated 25 is a step of zero hours and still counts.
        std::vector<int> clock;
        std::vector<int> transitions;
    } cases[] = {{{4, 3, 1, 0}, {1, 2, 3}},     {{7, 6, 4, 3}, {1, 3}},       {{54, 52, 51, 50}, {2, 3}},
                 {{51, 49, 48, 47}, {1, 2, 3}}, {{27, 26, 25, 25}, {1, 2, 3}}};
    for (const auto& c : cases) {
        std::vector<double> day, night;
        std::map<int, std::string> regimes;
        double mean = 0.0;
        // Night 0 to 12 and day 12 to 0 cover every hour and share their ends, so only the clock's
        // steps decide which transitions are left out.
        Calibration::set_spot_obs_day_night({40.0, 41.0, 42.0, 43.0}, {0, 12, 12, 0}, c.clock, day, night, regimes,
                                            mean);
        std::vector<int> keys;
        for (const auto& entry : regimes)
            keys.push_back(entry.first);
        EXPECT_EQ(keys, c.transitions) << "clock " << c.clock[0] << " " << c.clock[1] << " " << c.clock[2] << " "
                                       << c.clock[3];
    }
}

} // namespace
