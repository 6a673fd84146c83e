#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addHJBIsolinesToComposition(unsigned int &)
{
}

