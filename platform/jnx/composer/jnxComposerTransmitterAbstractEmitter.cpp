#include "jnxComposerTransmitterAbstractEmitter.h"

jnxComposerTransmitterAbstractEmitter::jnxComposerTransmitterAbstractEmitter(jnxComposerNode *node)
    : jnxComposerTransmitter(node)
{
}

jnxComposerTransmitterAbstractEmitter::~jnxComposerTransmitterAbstractEmitter() = default;
