// Bit-for-bit guard of the numerical core. Each case runs a process or a
// model on small fixed-seed inputs and compares every output, bit pattern by
// bit pattern, with the fingerprint recorded when the case was written. The
// correctness of these outputs is checked against independent truth by the
// tests of each component; this test only makes sure that work on speed
// leaves every result exactly as it was. A failure prints the fingerprint
// found, in the form of the table below.

#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxPluginManager.h"
#include "velorinAbstractPDF.h"
#include "velorinAbstractSimulateControlPath.h"
#include "velorinAbstractSimulateSpot.h"
#include "velorinAbstractSparseSystemSolver.h"
#include "velorinData.h"
#include "velorinHJBAbstractDiscreteScheme.h"
#include "velorinReferencePeriod.h"
#include "velorinSparseMatrix.h"
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridBoundary.h"
#include "velorinValueFunctionFile.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "PowerPlant.h"
#include "RandomStuff.h"
#include "Spot.h"
#include "SpotDayNight.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class PluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 0;
        app.reset(new QCoreApplication(argc, nullptr));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QCoreApplication> app;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

// Number of values and 64-bit FNV-1a hash of their bit patterns.
struct Fingerprint
{
    long long count;
    std::uint64_t hash;
};

const std::map<std::string, Fingerprint> recorded = {
    {"blackScholes.coefficients", {12, 0x2a516a1a7fa9993bULL}},
    {"blackScholes.path0", {97, 0x47a8d6bdb8b63375ULL}},
    {"blackScholes.path1", {97, 0x00353f967ac2665dULL}},
    {"blackScholes.path2", {97, 0xd79bf8f88a90563eULL}},
    {"cir.coefficients", {12, 0x977463795220ae9dULL}},
    {"cir.path0", {97, 0x38beeb15c72b19ecULL}},
    {"cir.path1", {97, 0x23ea7296a7754c7cULL}},
    {"cir.path2", {97, 0x050bfcbd8ff1f64bULL}},
    {"dayNight.coefficients", {12, 0xb9b82a2605222090ULL}},
    {"dayNight.path", {75, 0x4dd00fc95608e96aULL}},
    {"hjb.dayNight.full.implicit.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.dayNight.full.implicit.values", {326, 0x35dd226cebd578ceULL}},
    {"hjb.dayNight.full.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.dayNight.full.rhs", {72, 0xf3f0cdbc0b5d0ec8ULL}},
    {"hjb.dayNight.full.values", {326, 0x4dd0ebc3fa6b2e4dULL}},
    {"hjb.dayNight.inserted.implicit.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.dayNight.inserted.implicit.values", {432, 0x1e37d5d364372afaULL}},
    {"hjb.dayNight.inserted.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.dayNight.inserted.rhs", {72, 0xf3f0cdbc0b5d0ec8ULL}},
    {"hjb.dayNight.inserted.values", {432, 0x475c095e81573a3dULL}},
    {"hjb.ornsteinUhlenbeck.full.implicit.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.ornsteinUhlenbeck.full.implicit.values", {326, 0x0e9757746604a0efULL}},
    {"hjb.ornsteinUhlenbeck.full.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.ornsteinUhlenbeck.full.rhs", {72, 0xc8b8c30ccf90ee7dULL}},
    {"hjb.ornsteinUhlenbeck.full.values", {326, 0xbff1ef8153089b9bULL}},
    {"hjb.ornsteinUhlenbeck.inserted.implicit.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.ornsteinUhlenbeck.inserted.implicit.values", {432, 0xc96361b54c871f77ULL}},
    {"hjb.ornsteinUhlenbeck.inserted.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.ornsteinUhlenbeck.inserted.rhs", {72, 0xc8b8c30ccf90ee7dULL}},
    {"hjb.ornsteinUhlenbeck.inserted.values", {432, 0x6ffeb4983771f2b3ULL}},
    {"hjb.ou.full.implicit.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.ou.full.implicit.values", {326, 0x38cc3d4e78993c81ULL}},
    {"hjb.ou.full.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.ou.full.rhs", {72, 0x876c21660f90b719ULL}},
    {"hjb.ou.full.values", {326, 0xe886416beb73241bULL}},
    {"hjb.ou.inserted.implicit.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.ou.inserted.implicit.values", {432, 0x5494e7b0b07a1075ULL}},
    {"hjb.ou.inserted.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.ou.inserted.rhs", {72, 0x876c21660f90b719ULL}},
    {"hjb.ou.inserted.values", {432, 0x589d094f246508bbULL}},
    {"hjb.ou2.full.implicit.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.ou2.full.implicit.values", {326, 0x1111f2215d3adb93ULL}},
    {"hjb.ou2.full.pattern", {399, 0x3ed4b9a316f5f849ULL}},
    {"hjb.ou2.full.rhs", {72, 0x819b02594d53fd33ULL}},
    {"hjb.ou2.full.values", {326, 0x9fcb2644ff46ef91ULL}},
    {"hjb.ou2.inserted.implicit.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.ou2.inserted.implicit.values", {432, 0xc87081bc42298857ULL}},
    {"hjb.ou2.inserted.pattern", {505, 0x0f9689d5cdd82081ULL}},
    {"hjb.ou2.inserted.rhs", {72, 0x819b02594d53fd33ULL}},
    {"hjb.ou2.inserted.values", {432, 0x89f2493214695081ULL}},
    {"modifiedOU.coefficients", {12, 0x28610ce88a86299eULL}},
    {"modifiedOU.path0", {97, 0xa17837745f893bbeULL}},
    {"modifiedOU.path1", {97, 0x8d6365333368537bULL}},
    {"modifiedOU.path2", {97, 0xc78aa36788f07e0fULL}},
    {"ornsteinUhlenbeck.coefficients", {12, 0x50503964af2ce998ULL}},
    {"ornsteinUhlenbeck.path0", {97, 0x5d28f69a5d1a82b6ULL}},
    {"ornsteinUhlenbeck.path1", {97, 0xec457a4c23601895ULL}},
    {"ornsteinUhlenbeck.path2", {97, 0xf751f449276e5839ULL}},
    {"ornsteinUhlenbeckNoReversion.coefficients", {12, 0xcfd8d5c071461f03ULL}},
    {"ornsteinUhlenbeckNoReversion.path0", {97, 0x52d48356712f2e94ULL}},
    {"ornsteinUhlenbeckNoReversion.path1", {97, 0x37bd3b4ce7a36715ULL}},
    {"ornsteinUhlenbeckNoReversion.path2", {97, 0x2aaa178d3a25731cULL}},
    {"ou.coefficients", {12, 0x9a09417989bef9e2ULL}},
    {"ou.path0", {97, 0x7bdc0cbb59bc4cdeULL}},
    {"ou.path1", {97, 0xaf53ee645a9b7335ULL}},
    {"ou.path2", {97, 0x6110e165f519d3bdULL}},
    {"ou2.coefficients", {12, 0xf4e026dd0c1a292eULL}},
    {"ou2.path0", {97, 0x6db7441e8d1f2e53ULL}},
    {"ou2.path1", {97, 0x62bc09bda76f99bfULL}},
    {"ou2.path2", {97, 0xf985f8ea4edd5a9eULL}},
    {"ouVg.coefficients", {12, 0x3843016dc1aae192ULL}},
    {"ouVg.path0", {97, 0x973b13435e26d5cbULL}},
    {"ouVg.path1", {97, 0x5f1b64a788a819d6ULL}},
    {"ouVg.path2", {97, 0x21e3fee10a44390dULL}},
    {"ouVgNoJumps.coefficients", {12, 0xd0dd9deee6c5ab6bULL}},
    {"ouVgNoJumps.path0", {97, 0x07d0d4b560e668ffULL}},
    {"ouVgNoJumps.path1", {97, 0xfb70129ed4b1716cULL}},
    {"ouVgNoJumps.path2", {97, 0x07d0d4b560e668ffULL}},
    {"ouVgSmallShape.coefficients", {12, 0x3ffe4dc1f01f2f75ULL}},
    {"ouVgSmallShape.path0", {97, 0xb72174cf5a0cfa62ULL}},
    {"ouVgSmallShape.path1", {97, 0xb8118e625ac6f6feULL}},
    {"ouVgSmallShape.path2", {97, 0x331278671e8b14edULL}},
    {"pdf.alwaysProducing.emissionX", {18, 0xa7d56ff3b12ed3ebULL}},
    {"pdf.alwaysProducing.emissionY", {18, 0xe731aa7d23f70483ULL}},
    {"pdf.alwaysProducing.penaltyX", {18, 0x162ff9bd66a26c6cULL}},
    {"pdf.alwaysProducing.penaltyY", {18, 0xe731aa7d23f70483ULL}},
    {"pdf.alwaysProducing.productionX", {18, 0x428394807448ac49ULL}},
    {"pdf.alwaysProducing.productionY", {18, 0xe731aa7d23f70483ULL}},
    {"pdf.alwaysProducing.spotX", {18, 0x0cb8fe2576945488ULL}},
    {"pdf.alwaysProducing.spotY", {18, 0xf5bf8748c04f2ac3ULL}},
    {"pdf.alwaysProducing.utilityX", {18, 0x704ed73947db7a01ULL}},
    {"pdf.alwaysProducing.utilityY", {18, 0xe731aa7d23f70483ULL}},
    {"pdf.alwaysProducing.wealthX", {18, 0x976ee2de9868b508ULL}},
    {"pdf.alwaysProducing.wealthY", {18, 0xbac354bdcc0cb923ULL}},
    {"pdf.ornsteinUhlenbeck.emissionX", {14, 0x96e2503f4d95d476ULL}},
    {"pdf.ornsteinUhlenbeck.emissionY", {14, 0xeb2a8b81cd6d5467ULL}},
    {"pdf.ornsteinUhlenbeck.penaltyX", {14, 0xc38fc6760488cabbULL}},
    {"pdf.ornsteinUhlenbeck.penaltyY", {14, 0x64dd885916ce1313ULL}},
    {"pdf.ornsteinUhlenbeck.productionX", {14, 0x70d3fbd6501c7bd4ULL}},
    {"pdf.ornsteinUhlenbeck.productionY", {14, 0xbf86de02222ecfe7ULL}},
    {"pdf.ornsteinUhlenbeck.spotX", {14, 0xc4acc59357831b0aULL}},
    {"pdf.ornsteinUhlenbeck.spotY", {14, 0x4cecb29702a2881fULL}},
    {"pdf.ornsteinUhlenbeck.utilityX", {14, 0x554600d605096f92ULL}},
    {"pdf.ornsteinUhlenbeck.utilityY", {14, 0x6cce1a667bcc19d7ULL}},
    {"pdf.ornsteinUhlenbeck.wealthX", {14, 0x96810dd0149eb23cULL}},
    {"pdf.ornsteinUhlenbeck.wealthY", {14, 0x00ece52164fa550bULL}},
    {"pdf.ou.emissionX", {24, 0x17b99d210974bf1aULL}},
    {"pdf.ou.emissionY", {24, 0x4bc409dd950920b3ULL}},
    {"pdf.ou.penaltyX", {24, 0x7e72cf5e4a5409c0ULL}},
    {"pdf.ou.penaltyY", {24, 0x5247dc21de30039bULL}},
    {"pdf.ou.productionX", {24, 0x5179879aa3fd851aULL}},
    {"pdf.ou.productionY", {24, 0xe68c1b7554ac7e8fULL}},
    {"pdf.ou.spotX", {24, 0xf1d8a298505bd742ULL}},
    {"pdf.ou.spotY", {24, 0x05718dce2fec685bULL}},
    {"pdf.ou.utilityX", {24, 0x43db01a94f9f7ce7ULL}},
    {"pdf.ou.utilityY", {24, 0xb2f2b4ff21ca4b07ULL}},
    {"pdf.ou.wealthX", {24, 0x11ab1a5f19dcc468ULL}},
    {"pdf.ou.wealthY", {24, 0xbfccb74d65f6ee3bULL}},
    {"product.controls", {300, 0x4d2877edcca5bf43ULL}},
    {"product.emissions", {160, 0xf7bf1cd4b0c567dbULL}},
    {"product.wealths", {40, 0xdf5b98399d0b1503ULL}},
    {"simulateSpot.ornsteinUhlenbeck.price", {97, 0x08e812824b299894ULL}},
    {"simulateSpot.ornsteinUhlenbeck.time", {97, 0xf0caa6bed289509bULL}},
    {"simulateSpot.ou.price", {97, 0x06893c00ceef7d32ULL}},
    {"simulateSpot.ou.time", {97, 0xf0caa6bed289509bULL}},
    {"velorinSimulateConditionalMarginalCostPath.cumulatedProduction", {73, 0xf5d7b69e7fdd853eULL}},
    {"velorinSimulateConditionalMarginalCostPath.emission", {73, 0x27ad984cb99ff7acULL}},
    {"velorinSimulateConditionalMarginalCostPath.plant0", {73, 0xb93fbe531cbc8fe3ULL}},
    {"velorinSimulateConditionalMarginalCostPath.plant1", {73, 0xff9a1c263f2d8be3ULL}},
    {"velorinSimulateConditionalMarginalCostPath.plant2", {73, 0x656c0bd4d4a1f563ULL}},
    {"velorinSimulateConditionalMarginalCostPath.plantMean", {3, 0xe9cdd5746aa48768ULL}},
    {"velorinSimulateConditionalMarginalCostPath.production", {73, 0x046ff917f28f2be3ULL}},
    {"velorinSimulateConditionalMarginalCostPath.time", {73, 0x90dac1b2c830eee6ULL}},
    {"velorinSimulateConditionalMarginalCostPath.utility", {73, 0xcfbeb2f3503f99deULL}},
    {"velorinSimulateConditionalMarginalCostPath.wealth", {73, 0x69c3937961b60f39ULL}},
    {"velorinSimulateMarginalCostPath.cumulatedProduction", {73, 0x4e85bee237a5fe6bULL}},
    {"velorinSimulateMarginalCostPath.emission", {73, 0x57f0e35393973886ULL}},
    {"velorinSimulateMarginalCostPath.plant0", {73, 0xef4016b3ed159fd7ULL}},
    {"velorinSimulateMarginalCostPath.plant1", {73, 0x7c7ab2a3ce7aaae3ULL}},
    {"velorinSimulateMarginalCostPath.plant2", {73, 0x10f7e59ec440de33ULL}},
    {"velorinSimulateMarginalCostPath.plantMean", {3, 0xc22861ea74c2d989ULL}},
    {"velorinSimulateMarginalCostPath.production", {73, 0x2cf62a1ecd36dbf1ULL}},
    {"velorinSimulateMarginalCostPath.time", {73, 0x90dac1b2c830eee6ULL}},
    {"velorinSimulateMarginalCostPath.utility", {73, 0xca3d9899d4b027e7ULL}},
    {"velorinSimulateMarginalCostPath.wealth", {73, 0x8879864227977412ULL}},
    {"velorinSimulateOptimalHJBPath.cumulatedProduction", {73, 0x23b3b65e04ce5241ULL}},
    {"velorinSimulateOptimalHJBPath.emission", {73, 0xebce3e21250b12f9ULL}},
    {"velorinSimulateOptimalHJBPath.plant0", {73, 0xef4016b3ed159fd7ULL}},
    {"velorinSimulateOptimalHJBPath.plant1", {73, 0x7c7ab2a3ce7aaae3ULL}},
    {"velorinSimulateOptimalHJBPath.plant2", {73, 0x6e4e448093536ee3ULL}},
    {"velorinSimulateOptimalHJBPath.plantMean", {3, 0x5b7c9343e2d75012ULL}},
    {"velorinSimulateOptimalHJBPath.production", {73, 0xd1199a410c4e1897ULL}},
    {"velorinSimulateOptimalHJBPath.time", {73, 0x90dac1b2c830eee6ULL}},
    {"velorinSimulateOptimalHJBPath.utility", {73, 0xca3d9899d4b027e7ULL}},
    {"velorinSimulateOptimalHJBPath.wealth", {73, 0x47d5f419dbe94c10ULL}},
    {"velorinSparseSystemSolverGaussSeidel.1000", {101, 0x8784c1fd0330cc1eULL}},
    {"velorinSparseSystemSolverGaussSeidel.3", {101, 0xe54c2a33217a6f0cULL}},
    {"velorinSparseSystemSolverJacobi.1000", {101, 0xab05a9e96a2a1642ULL}},
    {"velorinSparseSystemSolverJacobi.3", {101, 0x9b06c5e7bba98431ULL}},
};

std::string hexFloat(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

void expectRecorded(const std::string &name, const double *values, long long count)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (long long k = 0; k < count; ++k) {
        unsigned char bytes[sizeof(double)];
        std::memcpy(bytes, &values[k], sizeof(double));
        for (unsigned char b : bytes) {
            hash ^= b;
            hash *= 1099511628211ULL;
        }
    }
    char line[256];
    std::snprintf(line, sizeof line, "    {\"%s\", {%lld, 0x%016llxULL}},", name.c_str(), count,
                  static_cast<unsigned long long>(hash));
    const auto found = recorded.find(name);
    const bool same = found != recorded.end() && found->second.count == count && found->second.hash == hash;
    EXPECT_TRUE(same) << "outputs changed; found\n"
                      << line << "\nfirst " << (count ? hexFloat(values[0]) : "-") << ", last "
                      << (count ? hexFloat(values[count - 1]) : "-");
}

void expectRecorded(const std::string &name, const std::vector<double> &values)
{
    expectRecorded(name, values.data(), static_cast<long long>(values.size()));
}

void expectRecorded(const std::string &name, const QVector<double> &values)
{
    expectRecorded(name, values.constData(), values.size());
}

void expectRecorded(const std::string &name, const jnxContainerVector<double> &values)
{
    long long count = 0;
    const double *data = values.toArray(count);
    expectRecorded(name, data, count);
}

template <typename Interface>
std::unique_ptr<Interface> createProcess(const QString &identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    Interface *typed = dynamic_cast<Interface *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<Interface>(typed);
}

void setPeriod(velorinReferencePeriod &period, double hours, const QString &unit)
{
    const QDateTime start(QDate(2011, 1, 1), QTime(0, 0));
    const QDateTime end = start.addSecs(qint64(hours * 3600.0));
    period.setStartDate(start.date().toString(Qt::TextDate));
    period.setStartHour(start.time().toString(Qt::TextDate));
    period.setEndDate(end.date().toString(Qt::TextDate));
    period.setEndHour(end.time().toString(Qt::TextDate));
    period.setUnitOfTime(unit);
}

struct SpotCase
{
    const char *name;
    Spot::Model model;
    double volatility, mean, meanReversion, scale, vgDrift, brownian, gamma;
};

const SpotCase spotCases[] = {
    {"blackScholes", Spot::BLACK_SCHOLES, 0.6, 0.05, 0.0, 1.0, 0.0, 0.0, 0.0},
    {"ornsteinUhlenbeck", Spot::ORNSTEIN_UHLENBECK, 9.0, 40.0, 3.0, 1.0, 0.0, 0.0, 0.0},
    {"ornsteinUhlenbeckNoReversion", Spot::ORNSTEIN_UHLENBECK, 9.0, 40.0, 0.0, 1.0, 0.0, 0.0, 0.0},
    {"modifiedOU", Spot::MODIFIED_OU, 0.7, 35.0, 4.0, 1.0, 0.0, 0.0, 0.0},
    {"ou", Spot::OU, 0.8, 0.1, 50.0, 40.0, 0.0, 0.0, 0.0},
    {"ou2", Spot::OU2, 0.5, 1.2, 6.0, 30.0, 0.0, 0.0, 0.0},
    {"cir", Spot::CIR, 0.9, 1.1, 7.0, 25.0, 0.0, 0.0, 0.0},
    {"ouVg", Spot::OU_VG, 0.4, 0.05, 20.0, 40.0, 0.3, -0.2, 3.0},
    {"ouVgSmallShape", Spot::OU_VG, 0.4, 0.05, 20.0, 40.0, 0.3, -0.2, 0.5},
    {"ouVgNoJumps", Spot::OU_VG, 0.4, 0.05, 20.0, 40.0, 0.3, -0.2, 0.0},
};

std::unique_ptr<Spot> makeSpot(const SpotCase &c)
{
    std::unique_ptr<Spot> spot(new Spot(c.model));
    spot->set_volatility(c.volatility);
    spot->set_mean(c.mean);
    spot->set_mean_reversion(c.meanReversion);
    spot->set_spot_scale(c.scale);
    spot->set_vg_drift(c.vgDrift);
    spot->set_brownian_coefficient(c.brownian);
    spot->set_gamma_coefficient(c.gamma);
    return spot;
}

// Paths of every model for two step sizes, one object reused across the
// steps, and the drift and diffusion at states inside and outside each
// model's domain.
TEST(NumericalCoreRegression, spotModels)
{
    const double states[] = {-5.0, 0.0, 0.5, 20.0, 40.0, 80.0};
    for (const SpotCase &c : spotCases) {
        const std::unique_ptr<Spot> spot = makeSpot(c);
        randomStuff::set_seed(11);
        const double steps[] = {1.0 / 24.0, 1.0 / 96.0, 1.0 / 24.0};
        for (int k = 0; k < 3; ++k) {
            std::vector<double> path(97, 40.0);
            spot->simulate_path(steps[k], path);
            expectRecorded(std::string(c.name) + ".path" + std::to_string(k), path);
        }
        std::vector<double> coefficients;
        for (double s : states) {
            spot->set_state({s});
            coefficients.push_back(spot->drift_at_state()[0]);
            coefficients.push_back(spot->diffusion()[0][0]);
        }
        expectRecorded(std::string(c.name) + ".coefficients", coefficients);
    }

    const std::unique_ptr<Spot> day = makeSpot(spotCases[4]);
    const std::unique_ptr<Spot> night = makeSpot(spotCases[6]);
    SpotDayNight dayNight(day.get(), night.get(), 8, 20);
    randomStuff::set_seed(12);
    std::vector<double> path(75, 40.0);
    dayNight.simulate_path(1.0 / 24.0, path);
    expectRecorded("dayNight.path", path);
    std::vector<double> coefficients;
    for (double s : states) {
        dayNight.set_state({s});
        coefficients.push_back(dayNight.drift_at_state()[0]);
        coefficients.push_back(dayNight.diffusion()[0][0]);
    }
    expectRecorded("dayNight.coefficients", coefficients);
}

TEST(NumericalCoreRegression, spotSimulation)
{
    for (int c : {1, 4}) {
        const std::unique_ptr<Spot> spot = makeSpot(spotCases[c]);
        velorinReferencePeriod period;
        setPeriod(period, 48.0, "Day");
        auto process = createProcess<velorinAbstractSimulateSpot>("velorinSimulateSpot");
        ASSERT_TRUE(process);
        process->setSpot(spot.get());
        process->setReferencePeriod(&period);
        process->setSimulationTimeStep(0.5);
        process->setInitialSpotPrice(40.0);
        randomStuff::set_seed(5);
        ASSERT_EQ(process->update(), 0);
        const std::string name = std::string("simulateSpot.") + spotCases[c].name;
        expectRecorded(name + ".time", *process->time());
        expectRecorded(name + ".price", *process->price());
    }
}

// Three plants with a tax, an OTC contract and an exponential utility.
struct Portfolio
{
    explicit Portfolio(const Spot *spotModel)
        : plants{PowerPlant(10.0, 20.0, 0.5, "A"), PowerPlant(5.0, 45.0, 1.0, "B"), PowerPlant(8.0, 32.0, 0.8, "C")},
          powerArray(&plants), tax(12.0, 30.0), utility(0.01), emission(&powerArray, 1.5),
          wealth(&powerArray, 2.0, 50.0, 100.0), control(&powerArray, &utility, &tax)
    {
        data.setSpot(spotModel);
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

void expectControlPath(const std::string &name, const velorinAbstractSimulateControlPath &p)
{
    expectRecorded(name + ".time", *p.time());
    expectRecorded(name + ".emission", *p.cumulatedTotalEmission());
    expectRecorded(name + ".wealth", *p.wealth());
    expectRecorded(name + ".utility", *p.wealthUtility());
    expectRecorded(name + ".production", *p.totalProductionCapacityUsed());
    expectRecorded(name + ".cumulatedProduction", *p.cumulatedTotalProductionCapacityUsed());
    for (int m = 0; m < p.powerPlantsProductionCapacityUsed()->size(); ++m)
        expectRecorded(name + ".plant" + std::to_string(m), p.powerPlantsProductionCapacityUsed()->at(m));
    expectRecorded(name + ".plantMean", *p.meanTimePowerPlantsProductionCapacityUsed());
}

// Spot values from below to above the value function's spot axis.
jnxContainerVector<double> spotData(int n)
{
    jnxContainerVector<double> values;
    for (int k = 0; k < n; ++k)
        values.append(45.0 + 60.0 * std::sin(0.37 * k) + 0.25 * k);
    return values;
}

TEST(NumericalCoreRegression, controlPaths)
{
    Portfolio portfolio(nullptr);
    velorinReferencePeriod period;
    setPeriod(period, 24.0, "Hour");
    const jnxContainerVector<double> spot = spotData(73);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("value.bin");
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    const int sizes[2] = {9, 7};
    const double highs[2] = {60.0, 100.0};
    for (int d = 0; d < 2; ++d) {
        grid.setNumberOfPoints(d, sizes[d]);
        jnxContainerVector<double> x;
        for (int k = 0; k < sizes[d]; ++k)
            x.append(k * highs[d] / (sizes[d] - 1));
        grid.setCoordinates(d, x);
    }
    ASSERT_TRUE(velorinValueFunctionFile::writeHeader(file, grid, spot.count()));
    for (int t = 0; t < spot.count(); ++t) {
        jnxContainerVector<double> slice;
        for (int j = 0; j < sizes[1]; ++j)
            for (int i = 0; i < sizes[0]; ++i) {
                const double e = grid.coordinate(0, i), s = grid.coordinate(1, j);
                slice.append(std::exp(0.02 * e + 0.001 * t) * (1.0 + 0.004 * s) - 0.3 * std::sin(0.1 * e * s));
            }
        ASSERT_TRUE(velorinValueFunctionFile::appendSlice(file, slice));
    }

    for (const char *identifier :
         {"velorinSimulateMarginalCostPath", "velorinSimulateConditionalMarginalCostPath",
          "velorinSimulateOptimalHJBPath"}) {
        auto process = createProcess<velorinAbstractSimulateControlPath>(identifier);
        ASSERT_TRUE(process) << identifier;
        process->setData(&portfolio.data);
        process->setReferencePeriod(&period);
        process->setSimulationTimeStep(0.5);
        process->setSpotData(&spot);
        process->setValueFunctionHJBFile(file);
        // A second run on the same process gives the same results.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(process->update(), 0) << identifier;
            expectControlPath(identifier, *process);
        }
    }
}

TEST(NumericalCoreRegression, distributions)
{
    struct Case
    {
        const char *name;
        int spotCase;
        double hours, step, initialPrice;
        int bins, paths, preStepPaths, seed;
    };
    const Case cases[] = {
        {"ou", 4, 36.0, 1.0, 40.0, 12, 200, 40, 3},
        {"ornsteinUhlenbeck", 1, 30.0, 0.5, 38.0, 7, 150, 30, 4},
        // The spot stays above every cost: every plant always produces.
        {"alwaysProducing", 1, 12.0, 1.0, 400.0, 9, 60, 20, 6},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Spot> spot = makeSpot(spotCases[c.spotCase]);
        if (c.spotCase == 1 && c.initialPrice > 100.0) {
            spot->set_mean(400.0);
            spot->set_volatility(1.0);
        }
        Portfolio portfolio(spot.get());
        velorinReferencePeriod period;
        setPeriod(period, c.hours, "Day");
        auto pdf = createProcess<velorinAbstractPDF>("velorinPDF");
        ASSERT_TRUE(pdf);
        pdf->setData(&portfolio.data);
        pdf->setReferencePeriod(&period);
        pdf->setSimulationTimeStep(c.step);
        pdf->setInitialSpotPrice(c.initialPrice);
        pdf->setNumberOfBins(c.bins);
        pdf->setNumberOfMonteCarloSimulations(c.paths);
        pdf->setNumberOfMonteCarloSimulationsPreStep(c.preStepPaths);
        randomStuff::set_seed(c.seed);
        ASSERT_EQ(pdf->update(), 0);
        const std::string name = std::string("pdf.") + c.name;
        const std::pair<const char *, QVector<double> *> series[] = {
            {"spotX", pdf->spotX()},          {"spotY", pdf->spotY()},
            {"emissionX", pdf->totalEmissionX()}, {"emissionY", pdf->totalEmissionY()},
            {"productionX", pdf->totalProductionX()}, {"productionY", pdf->totalProductionY()},
            {"wealthX", pdf->wealthX()},      {"wealthY", pdf->wealthY()},
            {"utilityX", pdf->utilityX()},    {"utilityY", pdf->utilityY()},
            {"penaltyX", pdf->penalityX()},   {"penaltyY", pdf->penalityY()}};
        for (const auto &s : series)
            expectRecorded(name + "." + s.first, *s.second);
    }
}

std::vector<double> matrixValues(const velorinSparseMatrix &a)
{
    std::vector<double> values;
    for (int k = 0; k < a.nonZeroCoefficientsNumber(); ++k)
        values.push_back(a.coefficient(k));
    return values;
}

std::vector<double> matrixPattern(const velorinSparseMatrix &a)
{
    std::vector<double> pattern;
    for (int i = 0; i <= a.lineNumber(); ++i)
        pattern.push_back(a.lineId(i));
    for (int k = 0; k < a.nonZeroCoefficientsNumber(); ++k)
        pattern.push_back(a.columnId(k));
    return pattern;
}

// The five-point pattern of an nx x ny grid with the columns of each row in
// an unsorted order, as a set would list them, and `spare` free slots.
void fivePointPattern(velorinSparseMatrix &a, int nx, int ny, int spare)
{
    QVector<qlonglong> counts, columns;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int p = nx * j + i;
            const int before = columns.size();
            columns << p;
            if (j < ny - 1)
                columns << p + nx;
            if (i > 0)
                columns << p - 1;
            if (j > 0)
                columns << p - nx;
            if (i < nx - 1)
                columns << p + 1;
            counts << columns.size() - before;
        }
    a.initialize(nx * ny, columns.size() + spare);
    a.setNonZeroCoefficientLineByLine(counts, columns);
}

// The interior scheme, then the boundary scheme twice (F accumulates), then
// I - s A as the implicit-matrix node forms it, for spot models whose drift
// changes sign on the grid.
TEST(NumericalCoreRegression, hjbAssembly)
{
    const int nx = 9, ny = 8;
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    const int sizes[2] = {nx, ny};
    const double lows[2] = {0.0, 5.0}, highs[2] = {40.0, 75.0};
    for (int d = 0; d < 2; ++d) {
        grid.setNumberOfPoints(d, sizes[d]);
        jnxContainerVector<double> x;
        for (int k = 0; k < sizes[d]; ++k)
            x.append(lows[d] + k * (highs[d] - lows[d]) / (sizes[d] - 1));
        grid.setCoordinates(d, x);
    }
    const jnxContainerVector<QVector<qlonglong> > inside = grid.indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
    const jnxContainerVector<QVector<qlonglong> > edges =
        grid.indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1);
    velorinStructuredGridBoundary boundary;
    boundary.setStructuredGrid(&grid);
    boundary.initialize();
    boundary.setMinimum(0, 0.25);
    boundary.setMaximum(0, -0.5);
    boundary.setMinimum(1, 0.75);
    boundary.setMaximum(1, 1.5);
    boundary.setMaximumRate(0, 0.03);
    boundary.setMinimumRate(1, 0.01);
    jnxContainerVector<double> u;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double e = grid.coordinate(0, i), s = grid.coordinate(1, j);
            u.append(std::exp(0.03 * e) * (1.0 + 0.0002 * s * s) + 0.05 * std::cos(0.3 * e + 0.1 * s));
        }

    const std::unique_ptr<Spot> day = makeSpot(spotCases[4]);
    const std::unique_ptr<Spot> night = makeSpot(spotCases[6]);
    SpotDayNight dayNight(day.get(), night.get(), 8, 20);
    std::unique_ptr<Spot> models[] = {makeSpot(spotCases[1]), makeSpot(spotCases[4]), makeSpot(spotCases[5]),
                                      std::unique_ptr<Spot>(dayNight.duplicate())};
    models[0]->set_volatility(0.5);
    const char *names[] = {"ornsteinUhlenbeck", "ou", "ou2", "dayNight"};
    for (int m = 0; m < 4; ++m) {
        Portfolio portfolio(models[m].get());
        // A full pattern, and one whose rows lack entries that the schemes
        // then insert.
        for (int spare : {0, 6 * nx * ny}) {
            velorinSparseMatrix a;
            if (spare == 0) {
                fivePointPattern(a, nx, ny, 0);
            } else {
                a.initialize(nx * ny, spare);
                QVector<qlonglong> counts(nx * ny, 1), columns;
                for (int p = 0; p < nx * ny; ++p)
                    columns << (p % 3 == 0 ? p : (p + 1) % (nx * ny));
                a.setNonZeroCoefficientLineByLine(counts, columns);
            }
            jnxContainerVector<double> rhs(nx * ny, 0.5);
            auto interior = createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosCenter");
            auto border = createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosBoundaryNeumann");
            ASSERT_TRUE(interior && border);
            for (velorinHJBAbstractDiscreteScheme *scheme : {interior.get(), border.get()}) {
                scheme->setSystemMatrix(&a);
                scheme->setContributionRhsVector(&rhs);
                scheme->setStructuredGrid(&grid);
                scheme->setData(&portfolio.data);
                scheme->setU(&u);
                scheme->setBoundaryConditions(&boundary);
            }
            interior->setIndexesList(&inside);
            border->setIndexesList(&edges);
            ASSERT_EQ(interior->update(), 0);
            ASSERT_EQ(border->update(), 0);
            ASSERT_EQ(border->update(), 0);
            const std::string name = std::string("hjb.") + names[m] + (spare ? ".inserted" : ".full");
            expectRecorded(name + ".values", matrixValues(a));
            expectRecorded(name + ".pattern", matrixPattern(a));
            expectRecorded(name + ".rhs", rhs);

            velorinSparseMatrix implicit;
            implicit = a;
            implicit *= -0.125;
            implicit.addCoefficientDiagonal(1.0);
            expectRecorded(name + ".implicit.values", matrixValues(implicit));
            expectRecorded(name + ".implicit.pattern", matrixPattern(implicit));
        }
    }
}

// An upwinded convection-diffusion system I - dt A, unsorted rows.
TEST(NumericalCoreRegression, stationarySolvers)
{
    const int m = 10, n = m * m;
    velorinSparseMatrix a;
    fivePointPattern(a, m, m, 0);
    const double dt = 0.5, west = dt * 4.0, east = dt, south = dt, north = dt * 3.0;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            a.setCoefficient(1.0 + west + east + south + north + 0.01 * p, p, p);
            if (i > 0)
                a.setCoefficient(-west, p, p - 1);
            if (i < m - 1)
                a.setCoefficient(-east, p, p + 1);
            if (j > 0)
                a.setCoefficient(-south, p, p - m);
            if (j < m - 1)
                a.setCoefficient(-north, p, p + m);
        }
    jnxContainerVector<double> b;
    for (int p = 0; p < n; ++p)
        b.append(std::sin(0.3 * p) + 0.1 * p);
    for (const char *identifier : {"velorinSparseSystemSolverJacobi", "velorinSparseSystemSolverGaussSeidel"}) {
        for (int maximum : {3, 1000}) {
            auto solver = createProcess<velorinAbstractSparseSystemSolver>(identifier);
            ASSERT_TRUE(solver);
            jnxContainerVector<double> x(n, 0.25);
            solver->setMatrix(&a);
            solver->setRightHandSide(&b);
            solver->setLeftHandSide(&x);
            solver->setMaxIterationNumber(maximum);
            solver->setMinResidualReduction(9);
            const int status = solver->update();
            long long count = 0;
            const double *values = x.toArray(count);
            std::vector<double> result(values, values + count);
            result.push_back(status);
            expectRecorded(std::string(identifier) + "." + std::to_string(maximum), result);
        }
    }
}

// The control laws, emission and wealth on a set of states.
TEST(NumericalCoreRegression, productModels)
{
    Portfolio portfolio(nullptr);
    std::vector<double> controls, emissions, wealths;
    for (double s : {-10.0, 19.0, 20.0, 33.0, 50.0}) {
        for (double e : {0.0, 11.0, 12.0, 30.0}) {
            Control control(portfolio.control);
            control.setSpotState({s});
            control.setEmissionState({e});
            for (double dVde : {-2.0, 0.0, 0.7}) {
                const std::vector<double> u = control.control_optimalHJB(dVde, 1.3);
                controls.insert(controls.end(), u.begin(), u.end());
            }
            for (const std::vector<double> &u :
                 {control.control_marginalCost(), control.control_conditionalMarginalCost()}) {
                controls.insert(controls.end(), u.begin(), u.end());
                Emission emission(portfolio.emission);
                emission.setControl(u);
                const std::vector<double> rates = emission.drift();
                emissions.insert(emissions.end(), rates.begin(), rates.end());
                emissions.push_back(emission.totalEmission());
                Wealth wealth(portfolio.wealth);
                wealth.setSpotState({s});
                wealth.setControl(u);
                wealths.push_back(wealth.drift());
            }
        }
    }
    expectRecorded("product.controls", controls);
    expectRecorded("product.emissions", emissions);
    expectRecorded("product.wealths", wealths);
}

} // namespace
