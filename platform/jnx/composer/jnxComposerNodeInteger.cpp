/*
 * Turns the node's value text into a 64-bit integer and emits it. value() does the parsing and
 * reports through ok whether the text was accepted; run() relies on that flag, because 0 is both a
 * valid value and the answer for refused text. The emitter is given the address of a private
 * field, so the number outlives the run() call.
 */
#include "jnxComposerNodeInteger.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxLogger.h"
#include "jnxQuote.h"

class jnxComposerNodeIntegerPrivate
{
public:
    long long value{};
    jnxComposerTransmitterEmitter<long long> emitter;
};

jnxComposerNodeInteger::jnxComposerNodeInteger() : d(new jnxComposerNodeIntegerPrivate)
{
    appendEmitter(&d->emitter);
}

jnxComposerNodeInteger::~jnxComposerNodeInteger()
{
    delete d;
}

QString jnxComposerNodeInteger::type() const
{
    return QStringLiteral("integer");
}

QString jnxComposerNodeInteger::titleHint() const
{
    return QStringLiteral("Integer");
}

QString jnxComposerNodeInteger::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("value") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeInteger::run()
{
    bool ok = false;
    const long long v = value(&ok);
    if (!ok) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "Value" << jnxBounded(values().value(0)) << "refused in integer node:"
                                      << "a whole number of 64 bits is expected";
        return;
    }
    d->value = v;
    d->emitter.setData(&d->value);
}

long long jnxComposerNodeInteger::value(bool *ok) const
{
    const QString text = values().value(0).trimmed();
    // Empty or blank text, or no value at all, counts as valid and leaves v at 0.
    bool valid = text.isEmpty();
    long long v = 0;
    if (!valid)
        v = text.toLongLong(&valid);
    // Reals are tried only after the integer parse fails, so large integers keep all their digits:
    // 9007199254740993 would lose its last one as a double. "3.9" fails the first parse, reads as
    // 3.9 and becomes 3.
    if (!valid) {
        const double real = text.toDouble(&valid);
        valid = valid && jnxComposerScalar::toInteger(real, v);
    }
    if (ok)
        *ok = valid;
    return valid ? v : 0;
}
