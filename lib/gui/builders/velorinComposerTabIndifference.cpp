#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addHJBIndifferencePriceToComposition(unsigned int &)
{
}

