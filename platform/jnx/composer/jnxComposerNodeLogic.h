#pragma once

#include "jnxComposerNodeOperator.h"

class jnxComposerNodeLogicPrivate;

// "or", "and": output 0 is the boolean input 0 or / and input 1 (a number is
// true when not 0).
class jnxComposerNodeLogic : public jnxComposerNodeOperator
{
public:
    enum Operation { Or, And };

    explicit jnxComposerNodeLogic(Operation operation);
    ~jnxComposerNodeLogic() override;

    QString type() const override;
    void run() override;

private:
    jnxComposerNodeLogicPrivate *d;
};
