#include "jnxComposerTransmitterAbstractReceiver.h"

jnxComposerTransmitterAbstractReceiver::jnxComposerTransmitterAbstractReceiver(jnxComposerNode *node)
    : jnxComposerTransmitter(node)
{
}

jnxComposerTransmitterAbstractReceiver::~jnxComposerTransmitterAbstractReceiver() = default;
