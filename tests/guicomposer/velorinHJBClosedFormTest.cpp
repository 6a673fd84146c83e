#include "hjbCompositionTestSupport.h"
#include "guimarketTestSupport.h"
#include "velorinWaitUntil.h"

#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinValueFunctionFile.h"
#include "velorinPluginTestSuite.h"

#include <velorinWallClock.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include <gtest/gtest.h>

// HJB runs from the tabs, as a user starts them (the tabs filled through
// their setters, the composer tab's HJB run, the surfaces read after it),
// against closed forms of the scheme.
//
// One plant of capacity K = 100, cost c = 30 and emission rate eps = 0.9;
// the grid holds the emissions 0 .. 4000 (dx = 100) and the spot prices
// 0 .. 100 (dy = 2.5), 41 values each. The time step is theta-weighted:
//   (I - (1 - theta) dt A) U1 = (I + theta dt A) U0,
// A's row at a point being cE (V(E) - V) + cS (V(S) - V) + cN (V(N) - V)
// - rho V, with cE = K eps / dx where the plant runs, cS and cN from the
// spot's drift and diffusion, and rho = g K (s - c) (g the utility's
// elasticity). The plant runs where g (s - c) V > eps dV/de.
namespace {

// Whether a run showed nothing but the warning of its measured error: these
// cases check the scheme against its own discrete solution, whose hourly
// steps may stand more than 5 % from the model's.
bool atMostItsMeasuredError(const QStringList &messages)
{
    return messages.isEmpty()
           || (messages.size() == 1
               && messages.first().startsWith(
                   "The run ended with these warnings:\nAs measured against a companion run")
               && messages.first().count(QLatin1Char('\n')) == 1);
}

const int points = 41;
const double capacity = 100.0, cost = 30.0, emissionRate = 0.9;
const double emissionMax = 4000.0, spotMax = 100.0;
const double dx = emissionMax / (points - 1);

class HJBClosedForm : public velorinPluginTestSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        tabs.spot->setStartDate(velorinWallClock::dateText(QDate(2010, 1, 4)));
        tabs.spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 5)));
        tabs.spot->setStartHour(velorinWallClock::hourText(QTime(0, 0)));
        tabs.spot->setEndHour(velorinWallClock::hourText(QTime(0, 0)));
        // The spot frozen: a geometric model without drift or volatility.
        tabs.spot->setSpotModel(1);
        tabs.spot->setInitialSpotPrice(50);
        tabs.spot->setMeanParameter(0);
        tabs.spot->setVolatility(0);
        tabs.portfolio->setPowerPlantCapacity(0, capacity);
        tabs.portfolio->setPowerPlantCost(0, cost);
        tabs.portfolio->setPowerPlantEmission(0, emissionRate);
        tabs.portfolio->setWealth(0);
        tabs.portfolio->setUtility(1e-5);
        tabs.portfolio->setEmission(0);
        tabs.portfolio->setTaxState(0);
        tabs.portfolio->setTaxType(0);
        tabs.portfolio->setTaxRate(0);
        tabs.portfolio->setAllocation(0);
        tabs.portfolio->setOtcElectricityProduction(0);
        tabs.portfolio->setOtcPrice(0);
        tabs.hjb->setEmissionMinValue(0);
        tabs.hjb->setEmissionMaxValue(emissionMax);
        tabs.hjb->setEmissionNumberOfValues(points);
        tabs.hjb->setSpotMinValue(0);
        tabs.hjb->setSpotMaxValue(spotMax);
        tabs.hjb->setSpotNumberOfValues(points);
        tabs.hjb->resize(1300, 900);
        tabs.hjb->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.hjb.get(), velorinWaitDeadlineMs));
    }

    // Runs the HJB tab's composition; the messages shown are returned.
    QStringList run()
    {
        DialogAnswerer answerer;
        tabs.composer->onHJBClicked();
        return answerer.messages();
    }

    // The values of a surface after the run; empty when it is missing.
    std::vector<double> values(const char *name) const
    {
        std::vector<double> out;
        const auto *surface = qobject_cast<velorinPlot3DView *>(tabs.hjb->hjbView()->views().value(name));
        if (!surface || !surface->dataZ())
            return out;
        const jnxContainerVector<double> &z = *surface->dataZ();
        for (long long k = 0; k < z.count(); ++k)
            out.push_back(z[k]);
        return out;
    }

    double smallestValue() const
    {
        const std::vector<double> v = values("HJBValueFunctionSurface");
        return v.size() == size_t(points * points) ? *std::min_element(v.begin(), v.end()) : std::nan("");
    }

    QTemporaryDir directory;
    HJBTabs tabs;
};

struct SchemeCase
{
    const char *name;
    double theta;
    int solver; // 0 BiCGSTAB, 1 GMRES
};

void PrintTo(const SchemeCase &c, std::ostream *os)
{
    *os << c.name;
}

class HJBFrozenSpot : public HJBClosedForm, public ::testing::WithParamInterface<SchemeCase>
{
protected:
    void SetUp() override
    {
        HJBClosedForm::SetUp();
        tabs.hjb->setTheta(GetParam().theta);
        tabs.hjb->setLinearSolver(GetParam().solver);
        // theta lambda dt <= CFL with lambda = K eps / dx + rho(100) = 0.97:
        // at CFL 1 the hourly step stands for every theta.
        tabs.hjb->setCFL(1);
    }
};

// Tax 0: U0 = 1 everywhere. A constant V in e makes every emission and
// spot difference vanish (the spot is frozen: cS = cN = 0; the upper
// emission row's derivative g tau V is 0), so A V = -rho V point by point
// and each step multiplies V by (1 - theta rho dt) / (1 + (1 - theta) rho dt).
// The plant runs where s > c; the smallest value is at s = 100, where
// rho = 1e-5 x 100 x 70 = 0.07 per hour, after 24 hourly steps.
TEST_P(HJBFrozenSpot, SmallestValueWithoutTaxIsTheThetaStepToThe24th)
{
    const SchemeCase &c = GetParam();
    const QStringList messages = run();
    EXPECT_TRUE(atMostItsMeasuredError(messages)) << messages.join("\n").toStdString();
    const double rho = 0.07;
    const double expected = std::pow((1.0 - c.theta * rho) / (1.0 + (1.0 - c.theta) * rho), 24);
    EXPECT_NEAR(smallestValue(), expected, 1e-4 * expected);
}

// Tax 5: U0 = exp(k e), k = g tau = 5e-5. V = exp(k e) f(t, s) keeps its
// form through the interior rows (V(E) - V = (exp(k dx) - 1) V, the same
// ratio at every e, and so the same control along e) and the upper emission
// row's ghost V(W) + 2 dx k V = (exp(k dx) + O((k dx)^3)) V. So V(e) / V(e')
// = exp(k (e - e')) on the grid, and the price with q = 1, interpolated
// between the grid values around e - 1 with weights 0.99 on V(e) and 0.01
// on V(e - dx), is -ln(0.99 + 0.01 exp(-k dx)) / g = 4.98763 at every point.
TEST_P(HJBFrozenSpot, IndifferencePriceWithATaxIsTheTaxRate)
{
    tabs.portfolio->setTaxRate(5);
    const QStringList messages = run();
    EXPECT_TRUE(atMostItsMeasuredError(messages)) << messages.join("\n").toStdString();
    const double k = 1e-5 * 5.0;
    const double expected = -std::log(0.99 + 0.01 * std::exp(-k * dx)) / 1e-5;
    ASSERT_NEAR(expected, 4.9876, 1e-4);
    const std::vector<double> price = values("HJBIndifferencePriceSurface");
    ASSERT_EQ(price.size(), size_t((points - 1) * points));
    for (size_t p = 0; p < price.size(); ++p)
        ASSERT_NEAR(price[p], expected, 0.02) << "point " << p;
}

const SchemeCase schemeCases[] = {
    {"implicitBiCGSTAB", 0.0, 0}, {"implicitGMRES", 0.0, 1},   {"crankNicolsonBiCGSTAB", 0.5, 0},
    {"crankNicolsonGMRES", 0.5, 1}, {"explicitBiCGSTAB", 1.0, 0}, {"explicitGMRES", 1.0, 1},
};

INSTANTIATE_TEST_SUITE_P(Schemes, HJBFrozenSpot, ::testing::ValuesIn(schemeCases),
                         [](const ::testing::TestParamInfo<SchemeCase> &info) { return std::string(info.param.name); });

// A week, explicit at the tab's CFL number 0.7: theta lambda dt <= 0.7 with
// lambda = 0.97 bounds the step to 0.7216 hours, so the run takes
// n = ceil(168 x 0.97 / 0.7) = 233 steps of 168 / 233 hours, the last one
// ending on the week's end, and the smallest value is (1 - 0.07 dt)^n.
// The value-function file holds the initial slice and one per step.
TEST_F(HJBClosedForm, ExplicitRunCoversTheWholeWeekInSteps)
{
    tabs.spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 11)));
    tabs.hjb->setTheta(1);
    tabs.hjb->setValueFunctionHJBFileName(directory.filePath("week.hjb"));
    tabs.hjb->setWriteValueFunctionHJBFile(0);
    const QStringList messages = run();
    EXPECT_TRUE(atMostItsMeasuredError(messages)) << messages.join("\n").toStdString();

    const double lambda = capacity * emissionRate / dx + 0.07;
    const int n = int(std::ceil(168.0 * lambda / 0.7));
    ASSERT_EQ(n, 233);
    const double dt = 168.0 / n;
    const double expected = std::pow(1.0 - 0.07 * dt, n);
    EXPECT_NEAR(smallestValue(), expected, 1e-4 * expected);
    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(tabs.hjb->valueFunctionHJBFileName()));
    EXPECT_EQ(file.numberOfSlices(), n + 1);
}

// A cap below the steps the period needs refuses the run with both figures,
// and leaves the value-function file of an earlier run as it was.
TEST_F(HJBClosedForm, CapBelowTheStepsNeededIsRefused)
{
    tabs.spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 11)));
    tabs.hjb->setTheta(1);
    tabs.hjb->setNumberOfTimeStepsImposed(0);
    tabs.hjb->setMaximumNumberOfTimeSteps(168);
    const QString earlier = directory.filePath("earlier.hjb");
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("an earlier run") == 14);
    file.close();
    tabs.hjb->setValueFunctionHJBFileName(earlier);
    tabs.hjb->setWriteValueFunctionHJBFile(0);
    const QStringList messages = run();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("233 time steps") && messages.first().contains("168 hours")
                && messages.first().contains("maximum number of time steps 168"))
        << messages.first().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("an earlier run"));
}

// An exponential O-U spot reverting to 50 over a week.
class HJBOrnsteinUhlenbeck : public HJBClosedForm
{
protected:
    void SetUp() override
    {
        HJBClosedForm::SetUp();
        tabs.spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 11)));
        tabs.spot->setSpotModel(4);
        tabs.spot->setSpotScale(50);
        tabs.spot->setMeanParameter(0);
        tabs.spot->setMeanReversion(0.05);
        tabs.hjb->setSpotMinValue(10);
    }
};

// Without a tax U0 = 1 and every row keeps V constant in e (the emission
// differences vanish, the upper emission row's derivative is 0), so
// V(e) / V(e - q) = 1 and the price is 0 at every point, however small V
// gets: what is left is the error of the solves, divided by q g.
TEST_F(HJBOrnsteinUhlenbeck, PriceWithoutTaxVanishesOnALargeGrid)
{
    tabs.spot->setVolatility(0.05);
    tabs.portfolio->setUtility(1e-4);
    tabs.hjb->setEmissionNumberOfValues(101);
    tabs.hjb->setSpotNumberOfValues(101);
    for (int solver : {0, 1}) {
        SCOPED_TRACE(solver);
        tabs.hjb->setLinearSolver(solver);
        const QStringList messages = run();
        EXPECT_TRUE(atMostItsMeasuredError(messages)) << messages.join("\n").toStdString();
        const std::vector<double> price = values("HJBIndifferencePriceSurface");
        ASSERT_EQ(price.size(), size_t(100 * 101));
        double largest = 0.0;
        for (double p : price)
            largest = std::max(largest, std::fabs(p));
        std::printf("largest |price| without tax, solver %d: %.3g\n", solver, largest);
        EXPECT_LE(largest, 1e-3);
    }
}

// Explicit and implicit steps approximate one solution: over the whole week
// their smallest values agree up to the first-order time error.
TEST_F(HJBOrnsteinUhlenbeck, ExplicitAndImplicitAgreeOverTheWeek)
{
    tabs.spot->setVolatility(0.02);
    tabs.hjb->setTheta(0);
    ASSERT_TRUE(atMostItsMeasuredError(run()));
    const double implicit = smallestValue();
    tabs.hjb->setTheta(1);
    ASSERT_TRUE(atMostItsMeasuredError(run()));
    const double explicitValue = smallestValue();
    ASSERT_GT(implicit, 0.0);
    std::printf("smallest value over the week: implicit %.6g, explicit %.6g\n", implicit, explicitValue);
    EXPECT_NEAR(explicitValue / implicit, 1.0, 0.3) << explicitValue << " " << implicit;
}

} // namespace
