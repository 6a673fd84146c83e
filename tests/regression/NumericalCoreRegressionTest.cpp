// Regression guard of the numerical core. Each case runs a process or a
// model on small fixed-seed inputs and compares a fingerprint of every output
// with the one recorded when the case was written. The correctness of these
// outputs is checked against independent truth by the tests of each
// component; this test only makes sure that work on speed leaves every
// result as it was, up to rounding. A failure prints the fingerprint found,
// in the form of the table below.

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

#include <velorinWallClock.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Googletest runs SetUp once before the first test and TearDown once after the last. The tests
// build their processes by identifier through createProcess, so the plugins have to be loaded by
// then; a test that created a process during static initialisation would come too early.
class PluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The counter is static because QCoreApplication keeps a reference to it for its whole
        // life, which goes on after SetUp has returned.
        static int argc = 0;
        app.reset(new QCoreApplication(argc, nullptr));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    // The application goes away here, while the test program is still running, and not later with
    // the destruction of static objects.
    void TearDown() override { app.reset(); }
    std::unique_ptr<QCoreApplication> app;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

// Number of values, their sum weighted by position (1 for the first up to
// 2 for the last, so that moved values show) and their sum of squares;
// infinite and NaN values are left out of the sums and counted apart.
//
// Sums are compared within a relative 1e-10. The outputs come from at most a
// few thousand floating-point steps and calls of the C library's exp, log,
// pow and trigonometric functions, whose last bit depends on the CPU (the
// library picks versions with or without fused multiply-add at run time):
// with the plain versions on an FMA machine, one value of one path moved by
// one unit in the last place (2e-16 relative) and no sum changed in its 17
// digits. The paths are short and mean-reverting and the solvers' iterations
// contract, so such differences stay far below 1e-10, while any change of a
// formula, a parameter or a random draw moves the sums by far more.
struct Fingerprint
{
    // Compared exactly: an output that gains or loses a value fails even if its sums happen to
    // agree.
    long long count;
    // Not a plain count: each non-finite value adds its one-based position times 1 for NaN, 2 for
    // +inf or 3 for -inf. The values {1, inf, NaN} give 2 * 2 + 3 * 1 = 7. It is zero when every
    // value is finite.
    long long nonFinite;
    // The weight of element k is 1 + k/count, so the last one is 2 - 1/count. For {3, 4} the sum
    // is 1 * 3 + 1.5 * 4 = 9 and for {4, 3} it is 8.5, while the sum of squares is 25 both times.
    double weightedSum;
    double sumOfSquares;
};

// The keys are the names the tests put together at run time, such as a SpotCase name followed by
// ".path0", so renaming a case or a suffix asks for the same change here. A name without an entry
// fails its check; an entry that no test asks for goes unnoticed. The initialisers follow the
// field order of Fingerprint, which is also the order expectRecorded prints, so a printed line can
// be pasted as it is.
const std::map<std::string, Fingerprint> recorded = {
    {"blackScholes.coefficients", {12, 0, 2842.8887500000001, 1415273.3151499999}},
    {"blackScholes.path0", {97, 0, 2307.3837964762638, 53066.354400667195}},
    {"blackScholes.path1", {97, 0, 8303.2351286777321, 317499.13834232179}},
    {"blackScholes.path2", {97, 0, 31663.784846179846, 7020235.4996479843}},
    {"cir.coefficients", {12, 0, 16657.95643789757, 44149496.391364098}},
    {"cir.path0", {97, 0, 6669.724240694477, 224427.83575512125}},
    {"cir.path1", {97, 0, 8258.918708325331, 345258.46365683002}},
    {"cir.path2", {97, 0, 8909.0119652729481, 551267.44074096135}},
    {"dayNight.coefficients", {12, 0, 9541.4293862268423, 21024677.816901561}},
    {"dayNight.path", {75, 0, 5505.2474603087576, 193303.58525987575}},
    {"hjb.dayNight.full.implicit.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.dayNight.full.implicit.values", {326, 0, 164.89934298895434, 18027.867401381161}},
    {"hjb.dayNight.full.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.dayNight.full.rhs", {72, 0, 38407.708357153911, 44478859.637686096}},
    {"hjb.dayNight.full.values", {326, 0, -459.19474391163493, 1062891.46373125}},
    {"hjb.dayNight.inserted.implicit.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.dayNight.inserted.implicit.values", {432, 0, 151.01508237524627, 18027.867401381161}},
    {"hjb.dayNight.inserted.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.dayNight.inserted.rhs", {72, 0, 38407.708357153911, 44478859.637686096}},
    {"hjb.dayNight.inserted.values", {432, 0, -412.25028863159957, 1062891.4637312498}},
    {"hjb.ornsteinUhlenbeck.full.implicit.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.ornsteinUhlenbeck.full.implicit.values", {326, 0, 167.99564877300622, 531.2236868291011}},
    {"hjb.ornsteinUhlenbeck.full.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.ornsteinUhlenbeck.full.rhs", {72, 0, -133.28506944444445, 1272.8007812500002}},
    {"hjb.ornsteinUhlenbeck.full.values", {326, 0, -483.96519018404928, 16035.431957062508}},
    {"hjb.ornsteinUhlenbeck.inserted.implicit.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.ornsteinUhlenbeck.inserted.implicit.values", {432, 0, 154.30010243055554, 531.2236868291011}},
    {"hjb.ornsteinUhlenbeck.inserted.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.ornsteinUhlenbeck.inserted.rhs", {72, 0, -133.28506944444445, 1272.8007812500002}},
    {"hjb.ornsteinUhlenbeck.inserted.values", {432, 0, -438.53044907407411, 16035.431957062512}},
    {"hjb.ou.full.implicit.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.ou.full.implicit.values", {326, 0, 163.61950015363914, 30996.277775372273}},
    {"hjb.ou.full.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.ou.full.rhs", {72, 0, 18607.968055555561, 10473201.100000003}},
    {"hjb.ou.full.values", {326, 0, -448.9560012291131, 1866672.8225810046}},
    {"hjb.ou.inserted.implicit.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.ou.inserted.implicit.values", {432, 0, 149.7695077212025, 30996.277775372277}},
    {"hjb.ou.inserted.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.ou.inserted.rhs", {72, 0, 18607.968055555561, 10473201.100000003}},
    {"hjb.ou.inserted.values", {432, 0, -402.28569139924923, 1866672.8225810046}},
    {"hjb.ou2.full.implicit.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.ou2.full.implicit.values", {326, 0, 165.77056116528132, 13012.19687048764}},
    {"hjb.ou2.full.pattern", {399, 0, 33232.513784461153, 3193298}},
    {"hjb.ou2.full.rhs", {72, 0, 82321.374968739896, 203910463.68887809}},
    {"hjb.ou2.full.values", {326, 0, -466.16448932225074, 751059.70138663147}},
    {"hjb.ou2.inserted.implicit.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.ou2.inserted.implicit.values", {432, 0, 151.36489111508197, 13012.196870487638}},
    {"hjb.ou2.inserted.pattern", {505, 0, 31972.853465346514, 3324130}},
    {"hjb.ou2.inserted.rhs", {72, 0, 82321.374968739896, 203910463.68887809}},
    {"hjb.ou2.inserted.values", {432, 0, -415.04875855028524, 751059.70138663147}},
    {"modifiedOU.coefficients", {12, 0, 4087.2221874999991, 2722573.5193765615}},
    {"modifiedOU.path0", {97, 0, 4545.4061109872646, 99469.950303713253}},
    {"modifiedOU.path1", {97, 0, 5830.0879081997809, 168752.04412875662}},
    {"modifiedOU.path2", {97, 0, 6035.1200535352009, 221029.32614323281}},
    {"ornsteinUhlenbeck.coefficients", {12, 0, 667.5, 74508.75}},
    {"ornsteinUhlenbeck.path0", {97, 0, 5564.0931435047842, 143398.31936449901}},
    {"ornsteinUhlenbeck.path1", {97, 0, 6101.6530907506876, 173116.15957485465}},
    {"ornsteinUhlenbeck.path2", {97, 0, 5956.0987148509039, 172570.88544910518}},
    {"ornsteinUhlenbeckNoReversion.coefficients", {12, 0, 364.5, 9841.5}},
    {"ornsteinUhlenbeckNoReversion.path0", {97, 0, 3778.683984122225, 83115.616881106049}},
    {"ornsteinUhlenbeckNoReversion.path1", {97, 0, 6722.7486430663585, 206841.94853755279}},
    {"ornsteinUhlenbeckNoReversion.path2", {97, 0, 9590.1900089934115, 427463.58134253114}},
    {"ou.coefficients", {12, 0, 2424.9023345561154, 10678338.836196361}},
    {"ou.path0", {97, 0, 6337.8292719081646, 186182.61162950567}},
    {"ou.path1", {97, 0, 6527.474166676504, 197846.10575639113}},
    {"ou.path2", {97, 0, 6464.3853990974649, 195950.46272767556}},
    {"ou2.coefficients", {12, 0, 20951.109301899687, 66670245.939060412}},
    {"ou2.path0", {97, 0, 12710.795491934805, 818690.94041018083}},
    {"ou2.path1", {97, 0, 15832.40999455876, 1225136.7225959476}},
    {"ou2.path2", {97, 0, 18423.319835150796, 2609729.2372088884}},
    {"ouVg.coefficients", {12, 0, 91.32762826689077, 1451310.475806688}},
    {"ouVg.path0", {97, 0, 6167.1765066014023, 176090.85313743775}},
    {"ouVg.path1", {97, 0, 5980.8592988910141, 165664.55774304888}},
    {"ouVg.path2", {97, 0, 6199.4683489222871, 176914.99071710007}},
    {"ouVgNoJumps.coefficients", {12, 0, -1241.7163995108872, 1106743.8821117545}},
    {"ouVgNoJumps.path0", {97, 0, 6186.2767873272433, 176477.10124446012}},
    {"ouVgNoJumps.path1", {97, 0, 6175.9243566686309, 175649.11902366314}},
    {"ouVgNoJumps.path2", {97, 0, 6186.2767873272433, 176477.10124446012}},
    {"ouVgSmallShape.coefficients", {12, 0, 622.80610048911308, 1747347.3128571978}},
    {"ouVgSmallShape.path0", {97, 0, 6168.0589197920644, 177121.16438363062}},
    {"ouVgSmallShape.path1", {97, 0, 6023.6601279818906, 168904.41642519188}},
    {"ouVgSmallShape.path2", {97, 0, 6178.0461996355398, 176150.54994570403}},
    {"pdf.alwaysProducing.emissionX", {18, 0, 5254.9823412698415, 707812.02070578269}},
    {"pdf.alwaysProducing.emissionY", {18, 0, 1236.6666666666667, 50400}},
    {"pdf.alwaysProducing.penaltyX", {18, 0, 148108.53234126986, 562264578.00070596}},
    {"pdf.alwaysProducing.penaltyY", {18, 0, 1236.6666666666667, 50400}},
    {"pdf.alwaysProducing.productionX", {18, 0, 7314.0323412698417, 1371168.0007057821}},
    {"pdf.alwaysProducing.productionY", {18, 0, 1236.6666666666667, 50400}},
    {"pdf.alwaysProducing.spotX", {18, 0, 10604.841315575946, 2881418.1820802055}},
    {"pdf.alwaysProducing.spotY", {18, 0, 16.894301662023949, 10.42488392094924}},
    {"pdf.alwaysProducing.utilityX", {18, 0, 2650.0323412698413, 180000.00070578227}},
    {"pdf.alwaysProducing.utilityY", {18, 0, 1236.6666666666667, 50400}},
    {"pdf.alwaysProducing.wealthX", {18, 0, 2491007.5510910442, 158990442088.11163}},
    {"pdf.alwaysProducing.wealthY", {18, 0, 0.079444773280971492, 0.00032660349265567013}},
    {"pdf.ornsteinUhlenbeck.emissionX", {14, 0, 2715.3428571428572, 237530.84714285718}},
    {"pdf.ornsteinUhlenbeck.emissionY", {14, 0, 0.42301094350783797, 0.011339754553365142}},
    {"pdf.ornsteinUhlenbeck.penaltyX", {14, 0, 74080.28571428571, 176537202.4285714}},
    {"pdf.ornsteinUhlenbeck.penaltyY", {14, 0, 0.014100364783594596, 1.2599727281516819e-05}},
    {"pdf.ornsteinUhlenbeck.productionX", {14, 0, 5270.7857142857138, 894562.42857142841}},
    {"pdf.ornsteinUhlenbeck.productionY", {14, 0, 0.21150547175391898, 0.0028349386383412856}},
    {"pdf.ornsteinUhlenbeck.spotX", {14, 0, 835.14611765022562, 22631.073684664138}},
    {"pdf.ornsteinUhlenbeck.spotY", {14, 0, 1.7504820659874565, 0.10835323851184475}},
    {"pdf.ornsteinUhlenbeck.utilityX", {14, 0, 2049.9999948525765, 139999.99920559447}},
    {"pdf.ornsteinUhlenbeck.utilityY", {14, 0, 44498688.688759387, 189764445623283.62}},
    {"pdf.ornsteinUhlenbeck.wealthX", {14, 0, 132632.45360741238, 565190536.33436143}},
    {"pdf.ornsteinUhlenbeck.wealthY", {14, 0, 0.0062612765171326419, 1.6023774598904279e-06}},
    {"pdf.ou.emissionX", {24, 0, 6718.1791666666668, 853942.5700000003}},
    {"pdf.ou.emissionY", {24, 0, 3.0007493608392823, 1.8245712897509985}},
    {"pdf.ou.penaltyX", {24, 0, 188765.375, 673888473}},
    {"pdf.ou.penaltyY", {24, 0, 0.10002497869464282, 0.0020273014330566674}},
    {"pdf.ou.productionX", {24, 0, 13064.625, 3233193}},
    {"pdf.ou.productionY", {24, 0, 2.0009771077610274, 0.73185581733345695}},
    {"pdf.ou.spotX", {24, 0, 1646.2144245186209, 49985.704095678484}},
    {"pdf.ou.spotY", {24, 0, 1.8232142700916758, 0.09572059442042688}},
    {"pdf.ou.utilityX", {24, 0, 3549.9999999999995, 239999.99999999994}},
    {"pdf.ou.utilityY", {24, 0, 1599481555158303, 3.031903323095868e+29}},
    {"pdf.ou.wealthX", {24, 0, 332177.31080934271, 2082019498.4940002}},
    {"pdf.ou.wealthY", {24, 0, 0.04252523842135518, 4.7202347401855526e-05}},
    {"product.controls", {300, 0, 1534.7233333333334, 7910}},
    {"product.emissions", {160, 0, 638.82249999999999, 3435.0400000000004}},
    {"product.wealths", {40, 0, 10658.4, 1854334}},
    {"simulateSpot.ornsteinUhlenbeck.price", {97, 0, 5362.7401213437679, 133560.30707075569}},
    {"simulateSpot.ornsteinUhlenbeck.time", {97, 0, 187620739200.00003, 1.6240181652224069e+20}},
    {"simulateSpot.ou.price", {97, 0, 6318.249629669871, 184329.99208843228}},
    {"simulateSpot.ou.time", {97, 0, 187620739200.00003, 1.6240181652224069e+20}},
    {"velorinSimulateConditionalMarginalCostPath.cumulatedProduction", {73, 0, 28382.732876712325, 5241714.5}},
    {"velorinSimulateConditionalMarginalCostPath.emission", {73, 0, 19558.446575342463, 2480681.9799999981}},
    {"velorinSimulateConditionalMarginalCostPath.plant0", {73, 0, 342.39726027397268, 1150}},
    {"velorinSimulateConditionalMarginalCostPath.plant1", {73, 0, 110.89041095890413, 187.5}},
    {"velorinSimulateConditionalMarginalCostPath.plant2", {73, 0, 224.7123287671233, 608}},
    {"velorinSimulateConditionalMarginalCostPath.plantMean", {3, 0, 7.9908675799086755, 15.317883280165137}},
    {"velorinSimulateConditionalMarginalCostPath.production", {73, 0, 678, 4815.5}},
    {"velorinSimulateConditionalMarginalCostPath.time", {73, 0, 141044284800, 1.2222808519792321e+20}},
    {"velorinSimulateConditionalMarginalCostPath.utility", {73, 0, 10856.887948192551, 722784.39488974097}},
    {"velorinSimulateConditionalMarginalCostPath.wealth", {73, 0, 1636511.5602957003, 17663040159.788776}},
    {"velorinSimulateMarginalCostPath.cumulatedProduction", {73, 0, 33099.205479452066, 7204090}},
    {"velorinSimulateMarginalCostPath.emission", {73, 0, 23254.816438356149, 3546802.3999999976}},
    {"velorinSimulateMarginalCostPath.plant0", {73, 0, 382.80821917808225, 1275}},
    {"velorinSimulateMarginalCostPath.plant1", {73, 0, 149.3150684931507, 250}},
    {"velorinSimulateMarginalCostPath.plant2", {73, 0, 279.78082191780817, 752}},
    {"velorinSimulateMarginalCostPath.plantMean", {3, 0, 9.6118721461187207, 20.711015199849879}},
    {"velorinSimulateMarginalCostPath.production", {73, 0, 811.90410958904113, 5957}},
    {"velorinSimulateMarginalCostPath.time", {73, 0, 141044284800, 1.2222808519792321e+20}},
    {"velorinSimulateMarginalCostPath.utility", {73, 0, 10856.887948192551, 722784.39488974086}},
    {"velorinSimulateMarginalCostPath.wealth", {73, 0, 1688211.4980901675, 18831562047.057819}},
    {"velorinSimulateOptimalHJBPath.cumulatedProduction", {73, 0, 32829.945205479453, 7080842}},
    {"velorinSimulateOptimalHJBPath.emission", {73, 0, 23039.408219178073, 3477712.4799999981}},
    {"velorinSimulateOptimalHJBPath.plant0", {73, 0, 382.80821917808225, 1275}},
    {"velorinSimulateOptimalHJBPath.plant1", {73, 0, 149.3150684931507, 250}},
    {"velorinSimulateOptimalHJBPath.plant2", {73, 0, 273.91780821917803, 736}},
    {"velorinSimulateOptimalHJBPath.plantMean", {3, 0, 9.5205479452054789, 20.431788328016513}},
    {"velorinSimulateOptimalHJBPath.production", {73, 0, 806.04109589041104, 5901}},
    {"velorinSimulateOptimalHJBPath.time", {73, 0, 141044284800, 1.2222808519792321e+20}},
    {"velorinSimulateOptimalHJBPath.utility", {73, 0, 10856.887948192551, 722784.39488974086}},
    {"velorinSimulateOptimalHJBPath.wealth", {73, 0, 1688126.0110241382, 18829552511.242641}},
    {"velorinSparseSystemSolverGaussSeidel.1000", {101, 0, 408.99929688744021, 781.8860397953739}},
    {"velorinSparseSystemSolverGaussSeidel.3", {101, 0, 387.19921764561821, 699.15123943497565}},
    {"velorinSparseSystemSolverJacobi.1000", {101, 0, 408.99929675060378, 781.88603928483155}},
    {"velorinSparseSystemSolverJacobi.3", {101, 0, 330.19080081789627, 503.63448080200578}},
};

// One pass over the values. With a count of zero the loop does not run, so there is no division by
// zero and the result is all zeros.
Fingerprint fingerprint(const double *values, long long count)
{
    Fingerprint f{count, 0, 0.0, 0.0};
    for (long long k = 0; k < count; ++k) {
        const double v = values[k];
        if (!std::isfinite(v)) {
            // Which value and which kind: NaN, +inf or -inf.
            f.nonFinite += (k + 1) * (std::isnan(v) ? 1 : v > 0 ? 2 : 3);
            continue;
        }
        // Both operands are converted before the division: in integers k / count would be 0 for
        // every k and the weights would no longer show a change of order.
        f.weightedSum += (1.0 + double(k) / double(count)) * v;
        f.sumOfSquares += v * v;
    }
    return f;
}

// Looks the name up and compares: the count and the non-finite mark exactly, the two sums within
// the tolerance. The other overloads end here, so the rule of comparison is in one place. The
// check does not stop the test, so a single run can report several changed outputs.
void expectRecorded(const std::string &name, const double *values, long long count)
{
    const Fingerprint found = fingerprint(values, count);
    // The scale of the weighted sum, which may cancel: the same sum of magnitudes.
    double magnitude = 0.0;
    // For {6, -4} the weighted sum is 6 - 1.5 * 4 = 0 and a tolerance relative to it would allow
    // no rounding at all; the sum of magnitudes is 12 and allows 1.2e-9. The weights must stay
    // those of fingerprint, and non-finite values are left out here as they are there.
    for (long long k = 0; k < count; ++k)
        if (std::isfinite(values[k]))
            magnitude += (1.0 + double(k) / double(count)) * std::fabs(values[k]);
    const double tolerance = 1e-10;
    std::ostringstream line;
    // Seventeen significant digits are enough to read back the same double, so a line pasted into
    // the table loses nothing.
    line.precision(17);
    line << "    {\"" << name << "\", {" << found.count << ", " << found.nonFinite << ", " << found.weightedSum << ", "
         << found.sumOfSquares << "}},";
    // The table is const, so it is searched with find; operator[] would insert an empty entry for
    // an unknown name and does not compile on a const map.
    const auto it = recorded.find(name);
    // The test against end() comes first since the terms after it dereference the iterator. The
    // comparisons use <= so that an output of zeros only, whose allowed difference is 0, still
    // passes. The sum of squares has no terms that cancel and serves as its own scale.
    const bool same = it != recorded.end() && it->second.count == found.count
                      && it->second.nonFinite == found.nonFinite
                      && std::fabs(found.weightedSum - it->second.weightedSum) <= tolerance * magnitude
                      && std::fabs(found.sumOfSquares - it->second.sumOfSquares) <= tolerance * found.sumOfSquares;
    // The line is printed for a missing name as well, which is how the entry of a new case is
    // obtained.
    EXPECT_TRUE(same) << "outputs changed; found\n" << line.str();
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
    // toArray sets count through its reference argument, so it has to be called in a statement of
    // its own: inside the argument list of the next call, count could be read before it is set.
    const double *data = values.toArray(count);
    expectRecorded(name, data, count);
}

// Creates a process by identifier and hands it to the caller as the wanted interface. The result
// is empty when the factory gives nothing or gives a process of another kind, so callers test the
// pointer before they use it.
template <typename Interface>
std::unique_ptr<Interface> createProcess(const QString &identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    // A null pointer from the factory stays null through the cast, and deleting it afterwards does
    // nothing. A process of the wrong type is deleted through its base pointer, as no one else
    // would own it.
    Interface *typed = dynamic_cast<Interface *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<Interface>(typed);
}

// Sets a period that starts at midnight of a fixed day and lasts the given number of hours. The
// start never depends on the clock, which the recorded time series need, as they hold the instants
// themselves.
void setPeriod(velorinReferencePeriod &period, double hours, const QString &unit)
{
    const QDateTime start = velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0));
    // Whole seconds are kept and a fraction is cut off. For 36 hours 129600 seconds are added, so
    // the period ends at noon of the following day; date and hour are then passed on as separate
    // texts.
    const QDateTime end = start.addSecs(qint64(hours * 3600.0));
    period.setStartDate(velorinWallClock::dateText(start.date()));
    period.setStartHour(velorinWallClock::hourText(start.time()));
    period.setEndDate(velorinWallClock::dateText(end.date()));
    period.setEndHour(velorinWallClock::hourText(end.time()));
    period.setUnitOfTime(unit);
}

// One row of spotCases. It is filled by position, so the order of the fields is part of the table:
// a field moved here silently swaps parameters there, all of them being doubles after the model.
struct SpotCase
{
    const char *name;
    Spot::Model model;
    // makeSpot passes all seven numbers to every model, whatever the model does with them.
    double volatility, mean, meanReversion, scale, vgDrift, brownian, gamma;
};

// Other tests pick rows by index: 1 (ornsteinUhlenbeck), 4 (ou), 5 (ou2) and 6 (cir). A row
// inserted in front of these would change the inputs of those tests, so a new one belongs at the
// end, with its four entries in the recorded table.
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

// Each call builds a new object owned by the caller. Tests change the parameters of what they get,
// such as the mean or the volatility, without touching spotCases or another test.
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
    // Two values are kept for each of the six states, the drift and the diffusion, which makes the
    // 12 values of each ".coefficients" entry.
    const double states[] = {-5.0, 0.0, 0.5, 20.0, 40.0, 80.0};
    for (const SpotCase &c : spotCases) {
        const std::unique_ptr<Spot> spot = makeSpot(c);
        // Seeding for each case keeps its paths independent of the cases before it, so a row added
        // to the table leaves the others as they were. Within a case the three paths share one
        // stream of draws, and their order therefore matters.
        randomStuff::set_seed(11);
        // The first step size comes back after another one, so anything the object kept from the
        // 1/96 run would show in path2. That path continues the random stream and so differs from
        // path0, except for ouVgNoJumps, whose two entries are equal.
        const double steps[] = {1.0 / 24.0, 1.0 / 96.0, 1.0 / 24.0};
        for (int k = 0; k < 3; ++k) {
            // The vector gives the length of the path. All of it is filled with 40, so the input
            // is fixed whichever elements the model reads.
            std::vector<double> path(97, 40.0);
            spot->simulate_path(steps[k], path);
            expectRecorded(std::string(c.name) + ".path" + std::to_string(k), path);
        }
        std::vector<double> coefficients;
        for (double s : states) {
            // The state has to be set before the two calls below, which take no state of their own
            // and answer for the current one.
            spot->set_state({s});
            coefficients.push_back(spot->drift_at_state()[0]);
            coefficients.push_back(spot->diffusion()[0][0]);
        }
        expectRecorded(std::string(c.name) + ".coefficients", coefficients);
    }

    // The two models are handed over as plain pointers. Declared before dayNight, they are
    // destroyed after it.
    const std::unique_ptr<Spot> day = makeSpot(spotCases[4]);
    const std::unique_ptr<Spot> night = makeSpot(spotCases[6]);
    SpotDayNight dayNight(day.get(), night.get(), 8, 20);
    // A new seed, so that this path does not depend on how many numbers the loop above has drawn.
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
        // 48 hours in steps of 0.5 give 48 / 0.5 + 1 = 97 values, both ends included, the count
        // recorded for the time and the price.
        setPeriod(period, 48.0, "Day");
        auto process = createProcess<velorinAbstractSimulateSpot>("velorinSimulateSpot");
        ASSERT_TRUE(process);
        process->setSpot(spot.get());
        process->setReferencePeriod(&period);
        process->setSimulationTimeStep(0.5);
        process->setInitialSpotPrice(40.0);
        // The seed is set last before update, so that nothing done while the process was set up
        // can shift the draws.
        randomStuff::set_seed(5);
        // The outputs are read only after an update that returned 0; any other status ends the
        // test here.
        ASSERT_EQ(process->update(), 0);
        const std::string name = std::string("simulateSpot.") + spotCases[c].name;
        expectRecorded(name + ".time", *process->time());
        expectRecorded(name + ".price", *process->price());
    }
}

// Three plants with a tax, an OTC contract and an exponential utility.
struct Portfolio
{
    // The objects point at one another: the power array at the plants, emission, wealth and
    // control at the array, and data at all of them. A copy of a Portfolio would still point into
    // the one it was copied from, so each test builds its own and keeps it in place. The spot
    // model stays with the caller, must outlive the portfolio, and is null in the tests that
    // supply spot values or states themselves.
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

    // Members are constructed in the order of declaration, not in that of the initialiser list.
    // Each one comes after those whose address it takes; the control, for instance, after the
    // array, the utility and the tax.
    std::vector<PowerPlant> plants;
    PowerArray powerArray;
    Tax tax;
    Utility utility;
    Emission emission;
    Wealth wealth;
    Control control;
    velorinData data;
};

// Reads the outputs of a finished run, so it may be called only after update has returned 0. Each
// series gets its own entry, which shows in a failure which quantity moved.
void expectControlPath(const std::string &name, const velorinAbstractSimulateControlPath &p)
{
    expectRecorded(name + ".time", *p.time());
    expectRecorded(name + ".emission", *p.cumulatedTotalEmission());
    expectRecorded(name + ".wealth", *p.wealth());
    expectRecorded(name + ".utility", *p.wealthUtility());
    expectRecorded(name + ".production", *p.totalProductionCapacityUsed());
    expectRecorded(name + ".cumulatedProduction", *p.cumulatedTotalProductionCapacityUsed());
    // One series for each plant, numbered in the order the process lists them; the three plants of
    // Portfolio give plant0 to plant2.
    for (int m = 0; m < p.powerPlantsProductionCapacityUsed()->size(); ++m)
        expectRecorded(name + ".plant" + std::to_string(m), p.powerPlantsProductionCapacityUsed()->at(m));
    expectRecorded(name + ".plantMean", *p.meanTimePowerPlantsProductionCapacityUsed());
}

// Spot values from below to above the value function's spot axis.
jnxContainerVector<double> spotData(int n)
{
    jnxContainerVector<double> values;
    // A wave of 60 around a level that rises slowly from 45. On an axis from 0 to 100 it leaves at
    // both ends: k = 4 gives about 105.8 and k = 13 about -11.5.
    for (int k = 0; k < n; ++k)
        values.append(45.0 + 60.0 * std::sin(0.37 * k) + 0.25 * k);
    return values;
}

TEST(NumericalCoreRegression, controlPaths)
{
    // No spot model is needed: the prices come from spotData.
    Portfolio portfolio(nullptr);
    velorinReferencePeriod period;
    setPeriod(period, 24.0, "Hour");
    // The recorded series have 73 values, as many as there are prices here, whereas 24 hours in
    // steps of 0.5 would make 49. A change of this number changes the length of every output and
    // also the number of slices in the file.
    const jnxContainerVector<double> spot = spotData(73);

    // The directory and the file in it are removed when this object is destroyed, at the end of
    // the test, after the last process has used them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("value.bin");
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(2);
    // Axis 0 is the emission and axis 1 the spot. The sizes differ, so that swapped axes would
    // show; the steps are 60 / 8 = 7.5 and 100 / 6, about 16.7.
    const int sizes[2] = {9, 7};
    const double highs[2] = {60.0, 100.0};
    for (int d = 0; d < 2; ++d) {
        grid.setNumberOfPoints(d, sizes[d]);
        jnxContainerVector<double> x;
        for (int k = 0; k < sizes[d]; ++k)
            x.append(k * highs[d] / (sizes[d] - 1));
        grid.setCoordinates(d, x);
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    // The header comes first and announces one slice for each spot value; the loop below then has
    // to append exactly that many, in the order of time.
    ASSERT_TRUE(velorinValueFunctionFile::writeHeader(written, grid, spot.count()));
    for (int t = 0; t < spot.count(); ++t) {
        jnxContainerVector<double> slice;
        // The emission index runs fastest, so point (i, j) is element 9 j + i of a slice, the same
        // numbering as in the assembly test.
        for (int j = 0; j < sizes[1]; ++j)
            for (int i = 0; i < sizes[0]; ++i) {
                const double e = grid.coordinate(0, i), s = grid.coordinate(1, j);
                // The value depends on time and on both coordinates, and the sine of their product
                // does not split into a factor for each. A slice, a row or a column taken from the
                // wrong place therefore gives another number.
                slice.append(std::exp(0.02 * e + 0.001 * t) * (1.0 + 0.004 * s) - 0.3 * std::sin(0.1 * e * s));
            }
        ASSERT_TRUE(velorinValueFunctionFile::appendSlice(written, slice));
    }
    // Closing writes out what is still buffered, before the processes open the file by its name.
    written.close();

    // All three processes get the same inputs, the file included, so that their entries differ by
    // the control law alone.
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
            // Both runs are compared with the same entries, so state left over from the first one,
            // such as a total that is not reset, would fail the second.
            ASSERT_EQ(process->update(), 0) << identifier;
            expectControlPath(identifier, *process);
        }
    }
}

TEST(NumericalCoreRegression, distributions)
{
    // One run of the distribution process. The rows below are filled by position, and spotCase is
    // an index into spotCases.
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
        // Holds for the third row only: the second uses the same model but starts at 38. With a
        // mean of 400 and a volatility of 1 the price stays far above the plants' 20, 32 and 45.
        // What depends on production alone is then equal on all paths, and a histogram without
        // spread is covered: emissionY, productionY and penaltyY share one recorded fingerprint.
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
        // Each row has its own seed, set right before update, so the rows can be reordered or
        // extended without changing one another.
        randomStuff::set_seed(c.seed);
        ASSERT_EQ(pdf->update(), 0);
        const std::string name = std::string("pdf.") + c.name;
        // The vectors are fetched after update, when they are filled. Each is recorded with twice
        // as many values as there are bins: 24, 14 and 18 for 12, 7 and 9 bins.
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

// The values in the order of storage, not by row and column, so a change of the layout shows as
// well. The number of entries can include free slots: the matrices of the ".inserted" cases record
// 432 values, the size they were initialised with.
std::vector<double> matrixValues(const velorinSparseMatrix &a)
{
    std::vector<double> values;
    for (int k = 0; k < a.nonZeroCoefficientsNumber(); ++k)
        values.push_back(a.coefficient(k));
    return values;
}

// The row offsets followed by the column of each slot. Row i occupies the slots from lineId(i) up
// to, but not including, lineId(i + 1), so there is one offset more than there are rows and the
// loop runs to lineNumber() inclusive. The 72 rows and 326 slots of the full pattern give 73 + 326
// = 399 values.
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
            // The number of entries of a row is the growth of columns while the row is listed, so
            // it stays right whichever neighbours are left out.
            const int before = columns.size();
            columns << p;
            // Each neighbour is listed only if it lies on the grid. Without the tests on i, the
            // last point of one line would be joined to the first point of the next, as their
            // numbers differ by 1. On the 9 x 8 grid, point 0 gets the columns 0, 9 and 1.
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
    // The room is reserved before the pattern is set. An nx x ny grid has 5 nx ny - 2 nx - 2 ny
    // entries: 360 - 18 - 16 = 326 for 9 x 8.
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
    // The steps are 40 / 8 = 5 in emission and 70 / 7 = 10 in spot, so that a mix-up of the two
    // would show in the coefficients.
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
    // The grid is given before initialize, and the values and rates are set after it. The rates of
    // the lower emission end and of the upper spot end are not set here and keep what initialize
    // gave them.
    boundary.setStructuredGrid(&grid);
    boundary.initialize();
    boundary.setMinimum(0, 0.25);
    boundary.setMaximum(0, -0.5);
    boundary.setMinimum(1, 0.75);
    boundary.setMaximum(1, 1.5);
    boundary.setMaximumRate(0, 0.03);
    boundary.setMinimumRate(1, 0.01);
    jnxContainerVector<double> u;
    // Appending with i innermost puts point (i, j) at index nx j + i, the row number that
    // fivePointPattern uses.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double e = grid.coordinate(0, i), s = grid.coordinate(1, j);
            u.append(std::exp(0.03 * e) * (1.0 + 0.0002 * s * s) + 0.05 * std::cos(0.3 * e + 0.1 * s));
        }

    // Declared ahead of dayNight and of models, so that both outlive everything built from them,
    // the duplicate in models[3] included.
    const std::unique_ptr<Spot> day = makeSpot(spotCases[4]);
    const std::unique_ptr<Spot> night = makeSpot(spotCases[6]);
    SpotDayNight dayNight(day.get(), night.get(), 8, 20);
    std::unique_ptr<Spot> models[] = {makeSpot(spotCases[1]), makeSpot(spotCases[4]), makeSpot(spotCases[5]),
                                      std::unique_ptr<Spot>(dayNight.duplicate())};
    models[0]->set_volatility(0.5);
    const char *names[] = {"ornsteinUhlenbeck", "ou", "ou2", "dayNight"};
    for (int m = 0; m < 4; ++m) {
        // A portfolio for each model, as the spot pointer is fixed when it is built; the plants,
        // the tax and the utility are the same for all four.
        Portfolio portfolio(models[m].get());
        // A full pattern, and one whose rows lack entries that the schemes
        // then insert.
        for (int spare : {0, 6 * nx * ny}) {
            velorinSparseMatrix a;
            if (spare == 0) {
                fivePointPattern(a, nx, ny, 0);
            } else {
                a.initialize(nx * ny, spare);
                // One entry in each row: on the diagonal when p is a multiple of 3, otherwise in
                // the next column, with row 71 wrapping round to column 0. Two rows in three thus
                // begin without a diagonal. Row 8, the end of a grid line, begins with column 9,
                // which is no neighbour on the grid.
                QVector<qlonglong> counts(nx * ny, 1), columns;
                for (int p = 0; p < nx * ny; ++p)
                    columns << (p % 3 == 0 ? p : (p + 1) % (nx * ny));
                a.setNonZeroCoefficientLineByLine(counts, columns);
            }
            // The vector starts at 0.5 and not at 0, so that overwriting it and adding to it give
            // different results.
            jnxContainerVector<double> rhs(nx * ny, 0.5);
            auto interior = createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosCenter");
            auto border = createProcess<velorinHJBAbstractDiscreteScheme>("velorinHJB2DDiscreteSchemePosBoundaryNeumann");
            ASSERT_TRUE(interior && border);
            // Both schemes write into the same matrix and right-hand side and read the same data;
            // only the lists of points below divide the grid between them.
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
            // A boundary point whose conditions contribute G on each pass ends at 0.5 + 2 G.
            ASSERT_EQ(border->update(), 0);
            // The suffix tells the two patterns apart; without it both would be compared with one
            // entry.
            const std::string name = std::string("hjb.") + names[m] + (spare ? ".inserted" : ".full");
            expectRecorded(name + ".values", matrixValues(a));
            expectRecorded(name + ".pattern", matrixPattern(a));
            expectRecorded(name + ".rhs", rhs);

            // A separate matrix, so that the assembled one, already recorded above, is left as it
            // is.
            velorinSparseMatrix implicit;
            implicit = a;
            // Scaling has to come before the identity is added: a diagonal entry of -8 gives 1 + 1
            // = 2, while adding 1 first would give 0.875. The step s is 0.125.
            implicit *= -0.125;
            implicit.addCoefficientDiagonal(1.0);
            expectRecorded(name + ".implicit.values", matrixValues(implicit));
            // Neither operation moves an entry: the recorded implicit patterns are the same as
            // those of the assembled matrices.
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
    // The four weights come to 2, 0.5, 0.5 and 1.5. West differs from east and south from north,
    // so the matrix is not symmetric and rows taken for columns would change the solution.
    const double dt = 0.5, west = dt * 4.0, east = dt, south = dt, north = dt * 3.0;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int p = j * m + i;
            // The diagonal is 5.5 + 0.01 p and the entries beside it add up to at most 4.5 in
            // size, also at the edges, where a missing neighbour still counts in the diagonal. The
            // matrix is thus strictly diagonally dominant, which makes both the Jacobi and the
            // Gauss-Seidel iteration converge. The term in p gives each row its own diagonal, so
            // that mixed-up rows show.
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
        // After 3 iterations the methods are still far apart (weighted sums near 330 and 387),
        // which pins down the steps of each one. With up to 1000 they agree to about nine digits,
        // which pins down the solution and the stopping rule.
        for (int maximum : {3, 1000}) {
            auto solver = createProcess<velorinAbstractSparseSystemSolver>(identifier);
            ASSERT_TRUE(solver);
            // Each run starts from a new vector, since the solver puts its solution there: one
            // that was reused would give the next solver a head start.
            jnxContainerVector<double> x(n, 0.25);
            solver->setMatrix(&a);
            solver->setRightHandSide(&b);
            solver->setLeftHandSide(&x);
            solver->setMaxIterationNumber(maximum);
            solver->setMinResidualReduction(9);
            // The status is recorded and not required to be 0, as the limit of 3 iterations is
            // part of the test. It becomes the last of the 101 values.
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
    // The spots lie around the plants' 20, 32 and 45: below them all, just under and exactly at
    // the first, just above the second, and above all three. The value of 20 fixes what the laws
    // do on a tie.
    for (double s : {-10.0, 19.0, 20.0, 33.0, 50.0}) {
        // The emissions do the same around the 12 given to the tax: one unit below it, at it, and
        // well beyond.
        for (double e : {0.0, 11.0, 12.0, 30.0}) {
            // States are set on a copy, so the control of the portfolio stays as it was built and
            // no pass depends on the one before.
            Control control(portfolio.control);
            control.setSpotState({s});
            control.setEmissionState({e});
            // A negative, a zero and a positive derivative, all with the same value 1.3.
            for (double dVde : {-2.0, 0.0, 0.7}) {
                const std::vector<double> u = control.control_optimalHJB(dVde, 1.3);
                controls.insert(controls.end(), u.begin(), u.end());
            }
            // Both laws are evaluated before the first pass of the loop, from the states set
            // above; the derivatives tried just before are arguments and not part of those states.
            for (const std::vector<double> &u :
                 {control.control_marginalCost(), control.control_conditionalMarginalCost()}) {
                controls.insert(controls.end(), u.begin(), u.end());
                Emission emission(portfolio.emission);
                // The control must be set before the rates are read. Each control adds four
                // numbers to emissions: one rate for each of the three plants, then their total.
                emission.setControl(u);
                const std::vector<double> rates = emission.drift();
                emissions.insert(emissions.end(), rates.begin(), rates.end());
                emissions.push_back(emission.totalEmission());
                Wealth wealth(portfolio.wealth);
                // The wealth needs both the spot and the control before its drift is read.
                wealth.setSpotState({s});
                wealth.setControl(u);
                wealths.push_back(wealth.drift());
            }
        }
    }
    // The counts follow from the loops: 5 spots by 4 emissions by 5 controls by 3 plants make 300
    // controls, 20 states by 2 laws by 4 numbers make 160 emissions, and 20 by 2 make 40 wealth
    // drifts. A state added above changes all three entries.
    expectRecorded("product.controls", controls);
    expectRecorded("product.emissions", emissions);
    expectRecorded("product.wealths", wealths);
}

} // namespace
