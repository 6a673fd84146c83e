#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

void velorinComposerTab::addCalibrationToComposition(unsigned int &)
{
}

void velorinComposerTab::addCalibrationDayNightToComposition(unsigned int &)
{
}

