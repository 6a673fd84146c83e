#pragma once

#include "jnxComposerTransmitter.h"

// Base of the output ports: an emitter publishes a pointer to a value that
// its node owns and never copies it.
class jnxComposerTransmitterAbstractEmitter : public jnxComposerTransmitter
{
public:
    explicit jnxComposerTransmitterAbstractEmitter(jnxComposerNode *node = nullptr);
    ~jnxComposerTransmitterAbstractEmitter() override;

    // Values start at an emitter: nothing links to it.
    LinkList leftLinks() const override;
};
