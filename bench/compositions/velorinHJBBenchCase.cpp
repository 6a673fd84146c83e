/*
 * Takes the shared taxed case, overrides its grid sizes, tolerance and window size, then waits for
 * the window; a timeout only prints a message.
 */
#include "velorinHJBBenchCase.h"

#include "hjbCompositionTestSupport.h"
#include "velorinHJBTab.h"

#include <QTest>

#include <cstdio>

void velorinSetHJBBenchCase(HJBTabs &tabs, int n)
{
    setTaxedHJBCase(tabs);
    tabs.hjb->setEmissionNumberOfValues(n);
    tabs.hjb->setSpotNumberOfValues(n);
    tabs.hjb->setTolerance(1e-7);
    tabs.hjb->resize(1300, 900);
    tabs.hjb->show();
    if (!QTest::qWaitForWindowExposed(tabs.hjb.get()))
        std::fprintf(stderr, "the HJB tab was not shown\n");
}
