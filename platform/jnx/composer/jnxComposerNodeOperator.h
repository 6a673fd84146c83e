#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeOperatorPrivate;
class jnxComposerTransmitterVariant;

// Base of the framework's operator nodes: their inputs are variant ports, so
// they take integers, reals and booleans from any scalar output or loop port.
// A run with an input that holds no number logs at level 17 and leaves the
// output as it was.
class jnxComposerNodeOperator : public jnxComposerNodeLeaf
{
public:
    explicit jnxComposerNodeOperator(int inputCount);
    ~jnxComposerNodeOperator() override;

protected:
    jnxComposerTransmitterVariant *input(int port) const;
    // Reads input port; logs "missing input <port> in <type> node" on failure.
    bool number(int port, double &value, bool *isInteger = nullptr) const;

private:
    jnxComposerNodeOperatorPrivate *d;
};
