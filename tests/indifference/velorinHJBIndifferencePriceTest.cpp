#include "jnxAbstractProcessFactory.h"
#include "jnxContainerVector.h"
#include "jnxLogger.h"
#include "jnxPlugin.h"
#include "jnxPluginManager.h"
#include "velorinHJBAbstractIndifferencePrice.h"
#include "velorinPlot3DView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVector>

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

QVector<double> values(const jnxContainerVector<double> &vector)
{
    QVector<double> all;
    for (long long k = 0; k < vector.count(); ++k)
        all << vector.at(k);
    return all;
}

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

// ln V = gamma a e + c s is linear in e: interpolated linearly between grid
// emissions it is exact wherever e - q falls, however coarse the grid.
TEST_P(ExponentialBetweenGridPoints, PriceIsExactWhereverTheShiftedEmissionFalls)
{
    const ExponentialCase p = GetParam();
    showExponential(p);
    ASSERT_EQ(run(p.quota, p.gamma), 0);
    const double tolerance = roundOff(p);
    checkPrices(p.i0, [&](double price, double, double) { EXPECT_NEAR(price, p.a, tolerance); });
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExponentialBetweenGridPoints,
                         ::testing::Values(ExponentialCase{0.0, 4.0, 5, 0.5, 1e-5, 40.0, 0.0, 1},
                                           ExponentialCase{0.0, 1000.0, 101, 15.0, 1e-5, 40.0, 0.01, 2},
                                           ExponentialCase{0.0, 1000.0, 101, 3.0, 1e-5, 40.0, 0.0, 1},
                                           ExponentialCase{-50.0, 150.0, 17, 30.0, 1e-3, -25.0, 0.02, 3},
                                           ExponentialCase{0.0, 2.0, 9, 0.4, 0.5, 3.0, 0.01, 2},
                                           ExponentialCase{0.0, 1.0, 4, 0.9, 2.0, 1.5, 0.0, 3}));

// A value linear in e, V = A + B e, is no exponential: ln V is concave, so
// its interpolant between grid emissions lies below it, and by at most
// h^2 / 8 max |(ln V)''| = h^2 B^2 / (8 min V^2) over the cell. The price
// therefore lies in [P, P + h^2 B^2 / (8 min V^2 q gamma)], P the price of the
// exact V(e - q); exact where e - q is a grid emission. Rows of different
// slopes catch values taken from the wrong row or the wrong cell.
TEST_F(IndifferencePrice, ValueLinearInEmissionIsBoundedByTheInterpolationError)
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
        // V ranges over [1, 9]: the logarithms carry an error of a few ulps.
        const double roundOff = 16.0 * eps * 9.0 / (c.quota * gamma);
        const bool onGrid = c.quota == std::floor(c.quota);
        checkPrices(c.i0, [&](double price, double e, double s) {
            const double exact = std::log(v(e, s) / v(e - c.quota, s)) / (c.quota * gamma);
            const double slope = 0.5 + 0.25 * s;
            const double lowest = v(std::floor(e - c.quota), s);
            const double interpolation =
                onGrid ? 0.0 : slope * slope / (8.0 * lowest * lowest) / (c.quota * gamma);
            EXPECT_GE(price, exact - roundOff);
            EXPECT_LE(price, exact + interpolation + roundOff);
        });
    }
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

// The model's separable value function V = exp(gamma tau e+) Phi(s) has the
// price (e+ - (e - q)+) tau / q, which is tau wherever e - q >= 0, on grids
// however coarse against the exponential (gamma tau dx from 0.1 to 10), for
// quotas at grid points and between them. The kink at e = 0 is a grid point:
// ln V is linear in every cell.
TEST_F(IndifferencePrice, SeparableValueGivesTheTaxOnCoarseGrids)
{
    LogCapture log;
    struct Case
    {
        double gamma, tau, dx;
        int below, above; // grid emissions below and above 0
    } cases[] = {{1e-3, 10.0, 10.0, 0, 20},   {1e-4, 30.0, 1000.0, 0, 10}, {1e-2, 10.0, 10.0, 3, 12},
                 {1e-3, 100.0, 30.0, 2, 15},   {1e-2, 100.0, 10.0, 0, 7},  {1e-5, 100.0, 1e4, 1, 10}};
    const auto phi = [](double s) { return std::exp(-0.02 * s) / (1.0 + 1e-3 * s * s); };
    for (const Case &c : cases) {
        const double gammaTauDx = c.gamma * c.tau * c.dx;
        SCOPED_TRACE(gammaTauDx);
        const auto v = [&c, &phi](double e, double s) { return std::exp(c.gamma * c.tau * std::max(e, 0.0)) * phi(s); };
        show(axis(-c.below * c.dx, c.above * c.dx, c.below + c.above + 1), axis(0.0, 150.0, 6), v);
        for (double steps : {1.0, 2.0, 0.3, 1.5, 2.7}) {
            const double q = steps * c.dx;
            SCOPED_TRACE(steps);
            ASSERT_EQ(run(q, c.gamma), 0);
            // V(e) and V(e - q) each hold the rounding of exp of an argument
            // up to gamma tau e_max, a relative error of that many epsilons.
            const double largest = c.gamma * c.tau * c.above * c.dx;
            const double tolerance = 8.0 * eps * (1.0 + largest) / (q * c.gamma) + 8.0 * eps * c.tau;
            const int i0 = int(std::ceil(steps - 1e-12));
            checkPrices(i0, [&](double price, double e, double) {
                EXPECT_NEAR(price, (std::max(e, 0.0) - std::max(e - q, 0.0)) * c.tau / q, tolerance);
            });
        }
    }
    EXPECT_EQ(CheckedVector::outOfRange, 0);
    EXPECT_TRUE(LogCapture::messages().isEmpty()) << LogCapture::messages().join('\n').toStdString();
}

// Values so close to zero that they hold no digit for the price give none:
// the spot rows or the emission columns of the prices drawn from them are
// left out, whichever are fewer prices, and a warning names them. The others
// are the price tau = 4.12 of V = exp(gamma tau e) (1 + s / 100).
TEST_F(IndifferencePrice, PricesWithoutDigitAreLeftOutAndTold)
{
    const double gamma = 1e-3, tau = 4.12, tiny = std::numeric_limits<double>::denorm_min();
    const auto value = [=](double e, double s) { return std::exp(gamma * tau * e) * (1.0 + s / 100.0); };
    struct Case
    {
        const char *name;
        std::function<double(double e, double s)> v;
        double quota;
        QVector<double> emissions, spots; // those kept
        const char *told;
    } cases[] = {
        {"a spot row one ulp above zero", [=](double e, double s) { return s == 150.0 ? tiny : value(e, s); }, 10.0,
         {10, 20, 30, 40}, {0, 50, 100}, "at the spot prices 150 are left out (4 of 16 prices)"},
        {"a spot row of zeros", [=](double e, double s) { return s == 0.0 ? 0.0 : value(e, s); }, 15.0,
         {20, 30, 40}, {50, 100, 150}, "at the spot prices 0 are left out (3 of 12 prices)"},
        {"two spot rows a few ulps above zero",
         [=](double e, double s) { return s < 60.0 ? (1.0 + e / 10.0) * tiny : value(e, s); }, 10.0,
         {10, 20, 30, 40}, {100, 150}, "at the spot prices 0, 50 are left out (8 of 16 prices)"},
        // 1e4 to 1e4 + 4 times the smallest double: four digits, but values
        // q apart differ by one ulp, which their rounding may move them by.
        {"a spot row of too few digits for the price",
         [=](double e, double s) { return s == 100.0 ? (1e4 + e / 10.0) * tiny : value(e, s); }, 10.0,
         {10, 20, 30, 40}, {0, 50, 150}, "at the spot prices 100 are left out (4 of 16 prices)"},
        {"the lowest emission one ulp above zero",
         [=](double e, double s) { return e == 0.0 ? tiny : value(e, s); }, 10.0,
         {20, 30, 40}, {0, 50, 100, 150}, "at the emissions 10 are left out (4 of 16 prices)"},
        {"every value one ulp above zero", [=](double, double) { return tiny; }, 10.0, {}, {0, 50, 100, 150},
         "at the emissions 10, 20, 30, \u2026 and 1 more emissions are left out (16 of 16 prices)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(axis(0.0, 40.0, 5), axis(0.0, 150.0, 4), c.v);
        LogCapture log;
        ASSERT_EQ(run(c.quota, gamma), 0);
        ASSERT_EQ(LogCapture::messages().count(), 1);
        const QString told = LogCapture::messages().first();
        EXPECT_TRUE(told.startsWith(processName + ": the prices ")) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        const jnxContainerVector<double> *emissions = process->emissionVector();
        const jnxContainerVector<double> *spots = process->spotVector();
        ASSERT_TRUE(emissions && spots);
        EXPECT_EQ(values(*emissions), c.emissions);
        EXPECT_EQ(values(*spots), c.spots);
        EXPECT_EQ(spots == &y, c.spots.size() == y.count());
        ASSERT_EQ(process->indifferencePrice()->count(), c.emissions.size() * c.spots.size());
        for (int k = 0; k < process->indifferencePrice()->count(); ++k)
            EXPECT_NEAR(process->indifferencePrice()->at(k), tau, 1e-9) << k;
        EXPECT_EQ(CheckedVector::outOfRange, 0);
    }
}

// Quotients near 1 against closed forms. On the grid: V(0) = 3 and
// V(1) = 3 + 2^-40, whose quotient 1 + 2^-40 / 3 rounds to a double 1e-4
// off in its logarithm; the price is ln(1 + x) / (q gamma), x = 2^-40 / 3,
// ln(1 + x) = x - x^2 / 2 + O(x^3). Between grid points: V = 2^e, so that
// ln V(e) - ln V(e - q) = q ln 2 for any q, however small against the step;
// the shifted value's quotient differs from 1 by about q ln 2.
TEST_F(IndifferencePrice, QuotientsNearOneKeepTheirDigits)
{
    {
        const double tiny = std::ldexp(1.0, -40);
        show(axis(0.0, 1.0, 2), axis(0.0, 1.0, 2), [tiny](double e, double s) {
            return (3.0 + (e > 0.0 ? tiny : 0.0)) * (s > 0.0 ? 0.25 : 1.0);
        });
        const long double x = (long double)tiny / 3.0L;
        const double exact = double(x - x * x / 2.0L);
        for (double gamma : {1.0, 1e-5}) {
            ASSERT_EQ(run(1.0, gamma), 0);
            checkPrices(1, [&](double price, double, double) {
                EXPECT_NEAR(price, exact / gamma, 4.0 * eps * exact / gamma);
            });
        }
    }
    show(axis(0.0, 8.0, 9), axis(0.0, 1.0, 2), [](double e, double s) { return std::ldexp(1.0 + s, int(e)); });
    const double ln2 = 0.693147180559945309417232121458176568;
    for (double quota : {1e-3, 1e-9, 1e-15}) {
        SCOPED_TRACE(quota);
        const double gamma = 1e-3;
        ASSERT_EQ(run(quota, gamma), 0);
        checkPrices(1, [&](double price, double, double) { EXPECT_NEAR(price, ln2 / gamma, 8.0 * eps * ln2 / gamma); });
    }
    EXPECT_EQ(CheckedVector::outOfRange, 0);
}

// Values in the subnormal range keep what digits they have. V(e) = 3 2^-1060
// and V(e - q) = 5 2^10: their quotient 0.6 2^-1070 rounds to a subnormal of
// four bits, 10 % off; the price is (ln 0.6 - 1070 ln 2) / (q gamma). Rows of
// subnormal values of many digits give the price of their exponential.
TEST_F(IndifferencePrice, SubnormalValuesAndQuotientsKeepTheirDigits)
{
    show(axis(0.0, 1.0, 2), axis(0.0, 0.0, 1),
         [](double e, double) { return e > 0.0 ? std::ldexp(3.0, -1060) : std::ldexp(5.0, 10); });
    ASSERT_EQ(run(1.0, 1.0), 0);
    const long double exact = std::log(0.6L) - 1070.0L * std::log(2.0L);
    checkPrices(1, [&](double price, double, double) { EXPECT_NEAR(price, double(exact), 8.0 * eps * 741.0); });

    // exp(e / 2 - 700 - 36 s) reaches exp(-736), about 5000 times the
    // smallest double, at the bottom of the last row: each value is rounded
    // by at most half the smallest double, relative to it.
    const double a = 0.5, quota = 1.5;
    show(axis(0.0, 4.0, 5), axis(0.0, 1.0, 3), [a](double e, double s) { return std::exp(a * e - 700.0 - 36.0 * s); });
    LogCapture log;
    ASSERT_EQ(run(quota, 1.0), 0);
    const double rounding = std::numeric_limits<double>::denorm_min() / std::exp(-736.0);
    checkPrices(2, [&](double price, double, double) { EXPECT_NEAR(price, a, rounding / quota + 1e-12); });
    EXPECT_EQ(CheckedVector::outOfRange, 0);
    EXPECT_TRUE(LogCapture::messages().isEmpty()) << LogCapture::messages().join('\n').toStdString();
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
