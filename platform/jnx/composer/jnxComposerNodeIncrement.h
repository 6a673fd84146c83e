#pragma once

#include "jnxComposerNodeOperator.h"

class jnxComposerNodeIncrementPrivate;

// "incr": output 0 is the 64-bit integer input 0 + 1 (a real input is
// truncated first).
class jnxComposerNodeIncrement : public jnxComposerNodeOperator
{
public:
    jnxComposerNodeIncrement();
    ~jnxComposerNodeIncrement() override;

    QString type() const override;
    void run() override;

private:
    jnxComposerNodeIncrementPrivate *d;
};
