#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addHJBToComposition(unsigned int &)
{
}

