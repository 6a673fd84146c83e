/*
 * Makes rightLinks() of an input port empty whatever its receiver list holds; leftLinks() still
 * follows sourcePorts().
 */
#include "jnxComposerTransmitterAbstractReceiver.h"

jnxComposerTransmitterAbstractReceiver::jnxComposerTransmitterAbstractReceiver(jnxComposerNode *node)
    : jnxComposerTransmitter(node)
{
}

jnxComposerTransmitterAbstractReceiver::~jnxComposerTransmitterAbstractReceiver() = default;

jnxComposerTransmitter::LinkList jnxComposerTransmitterAbstractReceiver::rightLinks() const
{
    return LinkList();
}
