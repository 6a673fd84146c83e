#pragma once

#include "jnxComposerNodeOperator.h"

class jnxComposerNodeArithmeticPrivate;

// "mult", "minus": output 0 is the real input 0 x input 1 or input 0 - input 1.
class jnxComposerNodeArithmetic : public jnxComposerNodeOperator
{
public:
    enum Operation { Multiply, Subtract };

    explicit jnxComposerNodeArithmetic(Operation operation);
    ~jnxComposerNodeArithmetic() override;

    QString type() const override;
    void run() override;

private:
    jnxComposerNodeArithmeticPrivate *d;
};
