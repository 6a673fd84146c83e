#include "velorinComposerPrivate.h"

#include <jnxComposerEvaluator.h>
#include <jnxLogger.h>

velorinComposerPrivate::velorinComposerPrivate() = default;

velorinComposerPrivate::~velorinComposerPrivate() = default;

bool velorinComposerPrivate::refuseWhileRunning(const char *operation) const
{
    if (!evaluation.isRunning() && !(evaluator && evaluator->isRunning()))
        return false;
    if (jnxLogger::instance()->level() <= 256)
        jnxLogEngine(256).stream().noquote() << QString("Unable to %1: an evaluation is running").arg(operation);
    return true;
}

void velorinComposerPrivate::stopAndWait()
{
    if (evaluator)
        evaluator->stop();
    evaluation.waitForFinished();
}
