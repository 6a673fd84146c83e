/*
 * Computes the product or the difference of two real inputs, the operation being fixed at
 * construction. The base is built with 2 and run() reads numbers 0 and 1 through it, then
 * publishes the result on the one emitter.
 */
#include "jnxComposerNodeArithmetic.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeArithmeticPrivate
{
public:
    jnxComposerNodeArithmetic::Operation operation;
    double result = 0.0;
    jnxComposerTransmitterEmitter<double> emitter;
};

jnxComposerNodeArithmetic::jnxComposerNodeArithmetic(Operation operation)
    : jnxComposerNodeOperator(2), d(new jnxComposerNodeArithmeticPrivate)
{
    d->operation = operation;
    appendEmitter(&d->emitter);
}

jnxComposerNodeArithmetic::~jnxComposerNodeArithmetic()
{
    delete d;
}

QString jnxComposerNodeArithmetic::type() const
{
    return d->operation == Multiply ? QStringLiteral("mult") : QStringLiteral("minus");
}

void jnxComposerNodeArithmetic::run()
{
    double a = 0.0, b = 0.0;
    // When either number is missing, the run ends with result and emitter untouched.
    if (!number(0, a) || !number(1, b))
        return;
    d->result = d->operation == Multiply ? a * b : a - b;
    // The address is that of a member, so it stays valid after run() returns.
    d->emitter.setData(&d->result);
}
