#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addSpotGraphsDataToComposition(unsigned int &, int &, int &)
{
}

void velorinComposerTab::addControlPathGraphsDataToComposition(unsigned int &, int &, int &)
{
}

void velorinComposerTab::addPDFGraphsDataToComposition(unsigned int &, int &, int &)
{
}

void velorinComposerTab::addHJBGraphsDataToComposition(unsigned int &, int &, int &)
{
}

