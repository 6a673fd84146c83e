#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addControlPathToComposition(unsigned int &)
{
}

