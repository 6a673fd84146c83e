#pragma once

#include "jnxComposerNodeOperator.h"

class jnxComposerNodeIncrementPrivate;

// "incr": output 0 is the 64-bit integer input 0 + 1 (a real input is
// truncated first). An input whose successor is no 64-bit integer (the
// largest integer, a real that is not finite or beyond the range) logs at
// level 17 and leaves the output as it was.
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
