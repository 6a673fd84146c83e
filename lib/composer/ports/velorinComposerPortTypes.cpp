/*
 * Compiles once the port template instances that the header declares extern.
 */
#include "velorinComposerPortTypes.h"

VELORIN_COMPOSER_PORT_INSTANCES()
