/*
 * Emits the successor of one integer input: run() passes the input through two checks, first the
 * base's number() for any number at all, then a 64-bit read with room for one more, and touches
 * the output only after both.
 */
#include "jnxComposerNodeIncrement.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxLogger.h"

#include <limits>

class jnxComposerNodeIncrementPrivate
{
public:
    long long result = 0;
    jnxComposerTransmitterEmitter<long long> emitter;
};

jnxComposerNodeIncrement::jnxComposerNodeIncrement() : jnxComposerNodeOperator(1), d(new jnxComposerNodeIncrementPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeIncrement::~jnxComposerNodeIncrement()
{
    delete d;
}

QString jnxComposerNodeIncrement::type() const
{
    return QStringLiteral("incr");
}

void jnxComposerNodeIncrement::run()
{
    // Only the check and its "missing input" message matter here; the double is dropped because it
    // can't hold every 64-bit integer exactly.
    double unused = 0.0;
    if (!number(0, unused))
        return;
    const QVariant &input0 = input(0)->variant();
    long long value = 0;
    // The largest integer is refused before the addition, since signed overflow is undefined. For
    // example 41 passes and gives 42.
    if (!jnxComposerScalar::read(input0, value) || value == std::numeric_limits<long long>::max()) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Input" << jnxComposerScalar::text(input0)
                                      << "refused in incr node: its successor is no 64-bit integer";
        return;
    }
    d->result = value + 1;
    d->emitter.setData(&d->result);
}
