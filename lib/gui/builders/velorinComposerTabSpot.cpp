#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addSimulateSpotToComposition(unsigned int &, QString)
{
}

void velorinComposerTab::addSpotDayNightToComposition(unsigned int &)
{
}

