#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxLogger.h"
#include "jnxPlugin.h"
#include "jnxPluginManager.h"
#include "velorinHJBAbstractIndifferencePrice.h"
#include "velorinPlot3DView.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>

namespace {

const QString processName = "velorinHJBIndifferencePriceLinearInterpol";
const double eps = DBL_EPSILON;

class PluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "indifferencetest";
        static char *argv[] = {name, nullptr};
        app.reset(new QApplication(argc, argv));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    void TearDown() override
    {
        jnxPluginManager::instance()->uninitialize();
        app.reset();
    }
    std::unique_ptr<QApplication> app;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

// A data vector that counts reads outside its range instead of making them,
// so a read beyond the end of an emission row shows up.
class CheckedVector : public jnxContainerVector<double>
{
public:
    static int outOfRange;

    const double &at(long long index) const override { return checked(index); }
    const double &operator[](long long index) const override { return checked(index); }

private:
    const double &checked(long long index) const
    {
        static const double nan = std::numeric_limits<double>::quiet_NaN();
        if (index < 0 || index >= count()) {
            ++outOfRange;
            return nan;
        }
        return jnxContainerVector<double>::at(index);
    }
};
int CheckedVector::outOfRange = 0;

// n evenly spaced values from min to max, as the grid reader makes them.
CheckedVector axis(double min, double max, int n)
{
    CheckedVector v;
    const double step = (max - min) / double(n - 1);
    for (int j = 0; j < n; ++j)
        v.append(double(j) * step + min);
    return v;
}

// Collects the messages written while alive, the logger at level 17.
class LogCapture
{
public:
    LogCapture() : m_level(jnxLogger::instance()->level())
    {
        messages().clear();
        jnxLogger::instance()->setLevel(17);
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        jnxLogger::instance()->setLevel(m_level);
    }
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { messages() << message; }

    int m_level;
    QtMessageHandler m_previous;
};

std::unique_ptr<velorinHJBAbstractIndifferencePrice> createProcess()
{
    return std::unique_ptr<velorinHJBAbstractIndifferencePrice>(
        dynamic_cast<velorinHJBAbstractIndifferencePrice *>(jnxAbstractProcessFactory::instance()->create(processName)));
}

// A value function shown in a 3-D view, and the process reading it.
class IndifferencePrice : public ::testing::Test
{
public:
    void SetUp() override
    {
        process = createProcess();
        ASSERT_TRUE(process);
        process->setView(&view);
        CheckedVector::outOfRange = 0;
    }

    // Shows V(e, s) on the emission axis e and the spot axis s (emission fastest).
    void show(const CheckedVector &e, const CheckedVector &s, const std::function<double(double, double)> &v)
    {
        x = e;
        y = s;
        z = CheckedVector();
        for (int k = 0; k < y.count(); ++k)
            for (int i = 0; i < x.count(); ++i)
                z.append(v(x.at(i), y.at(k)));
        view.setData(&x, &y, &z);
    }

    int run(double quota, double gamma)
    {
        process->setQuota(quota);
        process->setElasticityOfTheUtilityFunction(gamma);
        return process->update();
    }

    // Checks the result layout: n emissions e[i0], ..., the spot vector is the
    // view's y, and calls check(price, e, s) at every result point.
    void checkPrices(int i0, const std::function<void(double, double, double)> &check)
    {
        const int n = x.count() - i0;
        ASSERT_TRUE(process->emissionVector() && process->indifferencePrice());
        ASSERT_EQ(process->emissionVector()->count(), n);
        ASSERT_EQ(process->indifferencePrice()->count(), n * y.count());
        EXPECT_EQ(process->spotVector(), &y);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(process->emissionVector()->at(j), x.at(i0 + j));
            for (int k = 0; k < y.count(); ++k)
                check(process->indifferencePrice()->at(n * k + j), x.at(i0 + j), y.at(k));
        }
    }

    velorinPlot3DView view;
    CheckedVector x, y, z;
    std::unique_ptr<velorinHJBAbstractIndifferencePrice> process;
};

// V = exp(gamma a e + c s) has the indifference price a everywhere.
struct ExponentialCase
{
    double min, max;
    int nX;
    double quota, gamma, a, c;
    int i0; // first emission with e - q >= min
};

void PrintTo(const ExponentialCase &p, std::ostream *os)
{
    *os << "emissions " << p.min << ".." << p.max << " (" << p.nX << "), q " << p.quota << ", gamma " << p.gamma
        << ", a " << p.a << ", c " << p.c;
}

class ExponentialValue : public IndifferencePrice, public ::testing::WithParamInterface<ExponentialCase>
{
protected:
    void showExponential(const ExponentialCase &p)
    {
        show(axis(p.min, p.max, p.nX), axis(20.0, 80.0, 4),
             [p](double e, double s) { return std::exp(p.gamma * p.a * e + p.c * s); });
    }

    // The price is ln(V / V(e - q)) / (q gamma): a relative error of a few ulps
    // on each of V(e) and V(e - q) (exp of an argument rounded to |arg| ulps,
    // the interpolation, the division) becomes an absolute error of that many
    // epsilons divided by q gamma, plus the logarithm's own rounding.
    static double roundOff(const ExponentialCase &p)
    {
        const double largestArgument = std::fabs(p.gamma * p.a) * std::max(std::fabs(p.min), std::fabs(p.max)) +
                                       std::fabs(p.c) * 80.0;
        return 8.0 * eps * (1.0 + largestArgument) / (p.quota * p.gamma) + 4.0 * eps * std::fabs(p.a);
    }
};

class ExponentialOnGridShift : public ExponentialValue
{
};

TEST_P(ExponentialOnGridShift, PriceIsExactWhereTheShiftedEmissionIsAGridPoint)
{
    const ExponentialCase p = GetParam();
    showExponential(p);
    ASSERT_EQ(run(p.quota, p.gamma), 0);
    const double tolerance = roundOff(p);
    checkPrices(p.i0, [&](double price, double, double) { EXPECT_NEAR(price, p.a, tolerance); });
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExponentialOnGridShift,
                         ::testing::Values(ExponentialCase{0.0, 4.0, 5, 1.0, 1e-5, 40.0, 0.0, 1},
                                           ExponentialCase{0.0, 1000.0, 101, 30.0, 1e-5, 40.0, 0.01, 3},
                                           ExponentialCase{-50.0, 150.0, 17, 25.0, 1e-3, -25.0, 0.02, 2},
                                           ExponentialCase{0.0, 2.0, 9, 0.5, 0.5, 3.0, 0.01, 2},
                                           ExponentialCase{0.0, 2.0, 9, 2.0, 0.5, 3.0, 0.0, 8},
                                           // V(e) / V(e - q) = e^800, beyond the largest double.
                                           ExponentialCase{-1.0, 1.0, 3, 2.0, 1.0, 400.0, 0.0, 2}));

class ExponentialBetweenGridPoints : public ExponentialValue
{
};

// With f = exp(k e), k = gamma a, the linear interpolant L over a cell of
// width h satisfies L - f = f''(xi) (e - e_m)(e_m+1 - e) / 2, so
// 0 <= L / f - 1 <= (k h)^2 exp(|k| h) / 8 (f convex, f(xi) / f(e) <= exp(|k| h)).
// The computed price a - ln(L / f) / (q gamma) therefore lies in
// [a - (k h)^2 exp(|k| h) / (8 q gamma), a]; the spot factor cancels in a row.
TEST_P(ExponentialBetweenGridPoints, PriceIsWithinTheLinearInterpolationError)
{
    const ExponentialCase p = GetParam();
    showExponential(p);
    ASSERT_EQ(run(p.quota, p.gamma), 0);
    const double kh = p.gamma * p.a * (p.max - p.min) / (p.nX - 1);
    const double interpolation = kh * kh * std::exp(std::fabs(kh)) / (8.0 * p.quota * p.gamma);
    const double tolerance = roundOff(p);
    checkPrices(p.i0, [&](double price, double, double) {
        EXPECT_LE(price, p.a + tolerance);
        EXPECT_GE(price, p.a - interpolation - tolerance);
    });
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExponentialBetweenGridPoints,
                         ::testing::Values(ExponentialCase{0.0, 4.0, 5, 0.5, 1e-5, 40.0, 0.0, 1},
                                           ExponentialCase{0.0, 1000.0, 101, 15.0, 1e-5, 40.0, 0.01, 2},
                                           ExponentialCase{0.0, 1000.0, 101, 3.0, 1e-5, 40.0, 0.0, 1},
                                           ExponentialCase{-50.0, 150.0, 17, 30.0, 1e-3, -25.0, 0.02, 3},
                                           ExponentialCase{0.0, 2.0, 9, 0.4, 0.5, 3.0, 0.01, 2},
                                           ExponentialCase{0.0, 1.0, 4, 0.9, 2.0, 1.5, 0.0, 3}));

// Linear interpolation reproduces a value linear in e exactly, whatever the
// position of e - q in its cell; rows of different slopes catch values taken
// from the wrong row or the wrong cell.
TEST_F(IndifferencePrice, ValueLinearInEmissionIsInterpolatedExactly)
{
    const auto v = [](double e, double s) { return 1.0 + s + (0.5 + 0.25 * s) * e; };
    show(axis(0.0, 4.0, 5), axis(0.0, 3.0, 4), v);
    const double gamma = 0.7;
    struct Case
    {
        double quota;
        int i0;
    } cases[] = {{1.0, 1}, {0.5, 1}, {0.3, 1}, {1.75, 2}, {3.9, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quota);
        ASSERT_EQ(run(c.quota, gamma), 0);
        // V ranges over [1, 9]: the interpolated V(e - q) carries a relative
        // error of a few ulps times that spread.
        const double tolerance = 16.0 * eps * 9.0 / (c.quota * gamma);
        checkPrices(c.i0, [&](double price, double e, double s) {
            EXPECT_NEAR(price, std::log(v(e, s) / v(e - c.quota, s)) / (c.quota * gamma), tolerance);
        });
    }
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

// The result vectors keep their addresses and follow the number of emissions
// that admit a price; a quota beyond the emission span leaves them empty.
TEST_F(IndifferencePrice, ResultsAreResizedInPlace)
{
    show(axis(0.0, 4.0, 5), axis(0.0, 2.0, 3), [](double e, double s) { return std::exp(0.1 * e + s); });
    ASSERT_EQ(run(1.0, 0.1), 0);
    jnxContainerVector<double> *emission = process->emissionVector();
    jnxContainerVector<double> *price = process->indifferencePrice();
    EXPECT_EQ(emission->count(), 4);
    EXPECT_EQ(price->count(), 12);

    ASSERT_EQ(run(2.5, 0.1), 0);
    EXPECT_EQ(process->emissionVector(), emission);
    EXPECT_EQ(process->indifferencePrice(), price);
    EXPECT_EQ(emission->count(), 2);
    EXPECT_EQ(price->count(), 6);
    EXPECT_EQ(emission->at(0), 3.0);

    ASSERT_EQ(run(4.5, 0.1), 0);
    EXPECT_EQ(process->emissionVector(), emission);
    EXPECT_EQ(emission->count(), 0);
    EXPECT_EQ(price->count(), 0);
    EXPECT_EQ(process->spotVector(), &y);
}

// For a quota far below the emission step, e - q of the last emission rounds
// into (or onto) the last grid emission: its cell must stay the row's last.
TEST_F(IndifferencePrice, SmallQuotaStaysInsideTheRow)
{
    show(axis(0.0, 1.0, 4), axis(20.0, 80.0, 3), [](double e, double s) { return std::exp(2.0 * e + 0.01 * s); });
    for (double quota : {1e-16, 1e-17}) {
        SCOPED_TRACE(quota);
        CheckedVector::outOfRange = 0;
        ASSERT_EQ(run(quota, 1.0), 0);
        checkPrices(1, [](double price, double, double) { EXPECT_TRUE(std::isfinite(price)); });
        EXPECT_EQ(CheckedVector::outOfRange, 0);
    }
}

// A copy starts with the defaults q = 1 and gamma = 0.00001 and without view.
TEST_F(IndifferencePrice, CopyStartsWithTheDefaults)
{
    const double a = 40.0;
    show(axis(0.0, 4.0, 5), axis(20.0, 80.0, 2), [a](double e, double) { return std::exp(0.00001 * a * e); });
    process->setQuota(2.0);
    process->setElasticityOfTheUtilityFunction(0.5);
    std::unique_ptr<velorinHJBAbstractIndifferencePrice> copy(
        dynamic_cast<velorinHJBAbstractIndifferencePrice *>(process->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->identifier(), processName);
    EXPECT_FALSE(copy->emissionVector());
    EXPECT_FALSE(copy->spotVector());
    EXPECT_FALSE(copy->indifferencePrice());

    {
        LogCapture log;
        EXPECT_NE(copy->update(), 0);
        EXPECT_EQ(LogCapture::messages().count(), 1);
    }

    copy->setView(&view);
    ASSERT_EQ(copy->update(), 0);
    ASSERT_EQ(copy->emissionVector()->count(), 4);
    for (int j = 0; j < copy->indifferencePrice()->count(); ++j)
        EXPECT_NEAR(copy->indifferencePrice()->at(j), a, 64.0 * eps / 0.00001); // a few ulps over q gamma
}

// Inputs the price cannot be computed from: a level-17 message, failure, and
// no prices left over from the previous run.
class IndifferencePriceBadInput;
struct BadInput
{
    const char *name;
    std::function<void(IndifferencePriceBadInput &)> spoil;
};

class IndifferencePriceBadInput : public IndifferencePrice, public ::testing::WithParamInterface<BadInput>
{
public:
    void setQuota(double quota) { process->setQuota(quota); }
    void setView(const jnxAbstractView *v) { process->setView(v); }
    // Shows x, y and z on the fixture's view, where null stands for its own vector.
    void showVectors(const CheckedVector *e, const CheckedVector *values)
    {
        view.setData(e ? e : &x, &y, values ? values : &z);
    }

    CheckedVector spare;
    velorinPlot3DView emptyView;
    jnxAbstractView plainView;
};

TEST_P(IndifferencePriceBadInput, IsReportedAndLeavesNoPrices)
{
    show(axis(0.0, 4.0, 5), axis(0.0, 2.0, 3), [](double e, double s) { return std::exp(0.1 * e + s); });
    ASSERT_EQ(run(1.0, 0.1), 0);
    GetParam().spoil(*this);

    LogCapture log;
    EXPECT_NE(process->update(), 0);
    const QStringList &messages = LogCapture::messages();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.first().startsWith(processName)) << messages.first().toStdString();
    EXPECT_EQ(process->emissionVector()->count(), 0);
    EXPECT_EQ(process->indifferencePrice()->count(), 0);
    EXPECT_FALSE(process->spotVector());
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndifferencePriceBadInput,
    ::testing::Values(
        BadInput{"NoView", [](IndifferencePriceBadInput &t) { t.setView(nullptr); }},
        BadInput{"DeletedView",
                 [](IndifferencePriceBadInput &t) {
                     auto *gone = new velorinPlot3DView;
                     t.setView(gone);
                     delete gone;
                 }},
        BadInput{"NotASurfaceView", [](IndifferencePriceBadInput &t) { t.setView(&t.plainView); }},
        BadInput{"ViewWithoutData", [](IndifferencePriceBadInput &t) { t.setView(&t.emptyView); }},
        BadInput{"OneEmission",
                 [](IndifferencePriceBadInput &t) {
                     t.spare = axis(0.0, 0.0, 1);
                     t.view.setData(&t.spare, &t.y, &t.y);
                 }},
        BadInput{"ValuesMissing",
                 [](IndifferencePriceBadInput &t) {
                     t.spare = axis(1.0, 14.0, 14);
                     t.showVectors(nullptr, &t.spare);
                 }},
        BadInput{"ValuesInExcess",
                 [](IndifferencePriceBadInput &t) {
                     t.spare = axis(1.0, 16.0, 16);
                     t.showVectors(nullptr, &t.spare);
                 }},
        // Values an expected utility never takes: no price is taken from them.
        BadInput{"NegativeAndZeroValues",
                 [](IndifferencePriceBadInput &t) {
                     t.spare = axis(-1.0, 13.0, 15);
                     t.showVectors(nullptr, &t.spare);
                 }},
        BadInput{"InfiniteValue",
                 [](IndifferencePriceBadInput &t) {
                     t.spare = axis(1.0, 15.0, 15);
                     t.spare.array()[7] = std::numeric_limits<double>::infinity();
                     t.showVectors(nullptr, &t.spare);
                 }},
        BadInput{"DecreasingEmissions",
                 [](IndifferencePriceBadInput &t) {
                     t.spare = axis(4.0, 0.0, 5);
                     t.showVectors(&t.spare, nullptr);
                 }},
        BadInput{"ZeroQuota", [](IndifferencePriceBadInput &t) { t.setQuota(0.0); }},
        BadInput{"NegativeQuota", [](IndifferencePriceBadInput &t) { t.setQuota(-1.0); }},
        BadInput{"QuotaNotANumber",
                 [](IndifferencePriceBadInput &t) { t.setQuota(std::numeric_limits<double>::quiet_NaN()); }}),
    [](const ::testing::TestParamInfo<BadInput> &info) { return std::string(info.param.name); });

TEST(IndifferencePricePlugin, LoadsAndRegistersItsIdentifier)
{
    jnxPlugin *found = nullptr;
    for (jnxPlugin *plugin : jnxPluginManager::instance()->plugins())
        if (plugin->name() == processName + "Plugin")
            found = plugin;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->types(), QStringList{processName});
    EXPECT_TRUE(jnxAbstractProcessFactory::instance()
                    ->implementations("velorinHJBAbstractIndifferencePrice")
                    .contains(processName));

    std::unique_ptr<velorinHJBAbstractIndifferencePrice> process = createProcess();
    ASSERT_TRUE(process);
    EXPECT_EQ(process->identifier(), processName);
    EXPECT_FALSE(process->emissionVector());
    EXPECT_FALSE(process->spotVector());
    EXPECT_FALSE(process->indifferencePrice());
}

} // namespace
