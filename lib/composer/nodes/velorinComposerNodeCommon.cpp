#include "velorinComposerNodeCommon.h"

#include <jnxComposerNode.h>
#include <jnxComposerTransmitter.h>
#include <jnxLogger.h>

void velorinComposerNodeCommon::attach(jnxComposerNode *node, std::initializer_list<jnxComposerTransmitter *> receivers,
                                       std::initializer_list<jnxComposerTransmitter *> byReference,
                                       std::initializer_list<jnxComposerTransmitter *> emitters)
{
    for (jnxComposerTransmitter *receiver : receivers)
        node->appendReceiver(receiver);
    for (jnxComposerTransmitter *receiver : byReference)
        receiver->setDataTransmission(jnxComposerTransmitter::ByReference);
    for (jnxComposerTransmitter *emitter : emitters)
        node->appendEmitter(emitter);
}

void velorinComposerNodeCommon::log(Level level, const char *message)
{
    if (jnxLogger::instance()->level() <= level)
        jnxLogEngine(level).stream() << message;
}

bool velorinComposerNodeCommon::required(const void *value, Level level, const char *message)
{
    if (value)
        return true;
    log(level, message);
    return false;
}

QString velorinComposerNodeCommon::label(int port, std::initializer_list<const char *> literals, const QString &fallback)
{
    if (port < 0 || port >= int(literals.size()))
        return fallback;
    return QString::fromUtf8(literals.begin()[port]);
}
