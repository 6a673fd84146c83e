#pragma once

#include "jnxComposerTransmitter.h"

// Base of the input ports. A receiver may have several linked sources of
// which one (or none) is active; isEmpty() tells whether any is linked.
class jnxComposerTransmitterAbstractReceiver : public jnxComposerTransmitter
{
public:
    explicit jnxComposerTransmitterAbstractReceiver(jnxComposerNode *node = nullptr);
    ~jnxComposerTransmitterAbstractReceiver() override;

    virtual bool isEmpty() const = 0;
    // Values end at a receiver: it hands them to its node only.
    LinkList rightLinks() const override;
};
