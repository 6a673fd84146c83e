#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addDataOnlyToComposition(unsigned int &id)
{
    int x = 0;
    int y = 0;
    addReferencePeriodDataToComposition(id, x, y);
    addSpotDataToComposition(id, x, y, QString());
    addSpotDataToComposition(id, x, y, QStringLiteral("Night"));
    addSpotDayNightDataToComposition(id, x, y);
    addCalibrationDataToComposition(id, x, y);
    addPortfolioDataToComposition(id, x, y);
    addPDFDataToComposition(id, x, y);
    addHJBDataToComposition(id, x, y);
    addHJBIsolinesDataToComposition(id, x, y);
    addSpotGraphsDataToComposition(id, x, y);
    addControlPathGraphsDataToComposition(id, x, y);
    addPDFGraphsDataToComposition(id, x, y);
    addHJBGraphsDataToComposition(id, x, y);
}
