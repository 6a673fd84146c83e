/*
 * Makes leftLinks() of an output port empty without asking sourcePorts(); rightLinks() still lists
 * the receivers.
 */
#include "jnxComposerTransmitterAbstractEmitter.h"

jnxComposerTransmitterAbstractEmitter::jnxComposerTransmitterAbstractEmitter(jnxComposerNode *node)
    : jnxComposerTransmitter(node)
{
}

jnxComposerTransmitterAbstractEmitter::~jnxComposerTransmitterAbstractEmitter() = default;

jnxComposerTransmitter::LinkList jnxComposerTransmitterAbstractEmitter::leftLinks() const
{
    return LinkList();
}
