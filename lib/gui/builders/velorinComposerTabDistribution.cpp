#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addPDFToComposition(unsigned int &)
{
}

