/*
 * Combines two numeric inputs into one boolean, with a single class serving both operators through
 * the operation fixed at construction.
 */
#include "jnxComposerNodeLogic.h"

#include "jnxComposerTransmitterEmitter.h"

class jnxComposerNodeLogicPrivate
{
public:
    jnxComposerNodeLogic::Operation operation;
    bool result = false;
    jnxComposerTransmitterEmitter<bool> emitter;
};

jnxComposerNodeLogic::jnxComposerNodeLogic(Operation operation)
    : jnxComposerNodeOperator(2), d(new jnxComposerNodeLogicPrivate)
{
    d->operation = operation;
    appendEmitter(&d->emitter);
}

jnxComposerNodeLogic::~jnxComposerNodeLogic()
{
    delete d;
}

QString jnxComposerNodeLogic::type() const
{
    return d->operation == Or ? QStringLiteral("or") : QStringLiteral("and");
}

void jnxComposerNodeLogic::run()
{
    double a = 0.0, b = 0.0;
    // Both inputs must hold numbers even when the first would settle the result. If input 0 fails,
    // input 1 isn't read, so one message is logged.
    if (!number(0, a) || !number(1, b))
        return;
    // With 0 and 2.5, "or" gives true and "and" gives false.
    d->result = d->operation == Or ? (a != 0.0 || b != 0.0) : (a != 0.0 && b != 0.0);
    d->emitter.setData(&d->result);
}
