#include "velorinHJBBenchCase.h"

#include "hjbCompositionTestSupport.h"
#include "velorinHJBTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <QTest>

#include <cstdio>

void velorinSetHJBBenchCase(HJBTabs &tabs, int n)
{
    tabs.spot->setSpotModel(1);
    tabs.spot->setInitialSpotPrice(40);
    tabs.spot->setVolatility(0.02);
    tabs.portfolio->setWealth(0);
    tabs.portfolio->setUtility(1e-4);
    tabs.portfolio->setEmission(0);
    tabs.portfolio->setTaxState(0);
    tabs.portfolio->setTaxType(0);
    tabs.portfolio->setTaxRate(5);
    tabs.portfolio->setAllocation(0);
    tabs.portfolio->setOtcElectricityProduction(0);
    tabs.portfolio->setOtcPrice(0);
    tabs.hjb->setTheta(0);
    tabs.hjb->setEmissionMinValue(0);
    tabs.hjb->setEmissionMaxValue(4000);
    tabs.hjb->setSpotMinValue(0);
    tabs.hjb->setSpotMaxValue(100);
    tabs.hjb->setEmissionNumberOfValues(n);
    tabs.hjb->setSpotNumberOfValues(n);
    tabs.hjb->setNumberOfPolicyIterations(10);
    tabs.hjb->setTolerance(1e-7);
    tabs.hjb->resize(1300, 900);
    tabs.hjb->show();
    if (!QTest::qWaitForWindowExposed(tabs.hjb.get()))
        std::fprintf(stderr, "the HJB tab was not shown\n");
}
