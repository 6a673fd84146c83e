#pragma once

#include "jnxComposerNodeOperator.h"

class jnxComposerNodeComparisonPrivate;

// "lt", "equal", "gte": output 0 is the boolean input 0 <, == or >= input 1
// (integers compared exactly, otherwise as reals).
class jnxComposerNodeComparison : public jnxComposerNodeOperator
{
public:
    enum Operation { LowerThan, Equal, GreaterOrEqual };

    explicit jnxComposerNodeComparison(Operation operation);
    ~jnxComposerNodeComparison() override;

    QString type() const override;
    void run() override;

private:
    jnxComposerNodeComparisonPrivate *d;
};
