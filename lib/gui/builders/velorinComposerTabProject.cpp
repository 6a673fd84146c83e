#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addDataOnlyToComposition(unsigned int &)
{
}

