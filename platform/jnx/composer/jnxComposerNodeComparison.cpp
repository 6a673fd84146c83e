/*
 * Compares two numeric inputs and emits a boolean. run() reduces both operands to one order code,
 * and the operation fixed in the constructor decides which codes count as true. The result lives
 * in the private object because the emitter is given its address.
 */
#include "jnxComposerNodeComparison.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxLogger.h"

class jnxComposerNodeComparisonPrivate
{
public:
    jnxComposerNodeComparison::Operation operation;
    bool result = false;
    jnxComposerTransmitterEmitter<bool> emitter;
};

jnxComposerNodeComparison::jnxComposerNodeComparison(Operation operation)
    : jnxComposerNodeOperator(2), d(new jnxComposerNodeComparisonPrivate)
{
    d->operation = operation;
    appendEmitter(&d->emitter);
}

jnxComposerNodeComparison::~jnxComposerNodeComparison()
{
    delete d;
}

QString jnxComposerNodeComparison::type() const
{
    switch (d->operation) {
    case LowerThan:
        return QStringLiteral("lt");
    case Equal:
        return QStringLiteral("equal");
    case GreaterOrEqual:
        break;
    }
    return QStringLiteral("gte");
}

void jnxComposerNodeComparison::run()
{
    double a = 0.0, b = 0.0;
    bool aInteger = false, bInteger = false;
    if (!number(0, a, &aInteger) || !number(1, b, &bInteger)) {
        // A condition that cannot be computed is false: a loop on it ends.
        jnxLog(1, QStringLiteral("%1 node cannot compare: its result is false").arg(type()));
        d->result = false;
        d->emitter.setData(&d->result);
        return;
    }
    // The code is -1, 0 or 1 for lower, equal or greater, and 2 when a NaN operand makes all three
    // tests fail; 2 matches no operation, so the result is then false.
    int order = 0;
    long long i = 0, j = 0;
    // Doubles hold every whole number only up to 2^53: 9007199254740993 and 9007199254740992 would
    // compare equal as reals but differ as long long. If either integer read fails, the reals
    // decide.
    if (aInteger && bInteger && jnxComposerScalar::read(input(0)->variant(), i)
        && jnxComposerScalar::read(input(1)->variant(), j))
        order = i < j ? -1 : (i > j ? 1 : 0);
    else
        order = a < b ? -1 : (a > b ? 1 : (a == b ? 0 : 2));
    switch (d->operation) {
    case LowerThan:
        d->result = order == -1;
        break;
    case Equal:
        d->result = order == 0;
        break;
    case GreaterOrEqual:
        d->result = order == 1 || order == 0;
        break;
    }
    d->emitter.setData(&d->result);
}
