/*
 * Creates the requested number of variant inputs for operator nodes and reads them as doubles,
 * logging the port and node type when one holds no number.
 */
#include "jnxComposerNodeOperator.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxLogger.h"

#include <vector>
#include <memory>

class jnxComposerNodeOperatorPrivate
{
public:
    // Held by pointer so that the addresses given to appendReceiver() stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<jnxComposerTransmitterVariant>> inputs;
};

jnxComposerNodeOperator::jnxComposerNodeOperator(int inputCount) : d(new jnxComposerNodeOperatorPrivate)
{
    for (int i = 0; i < inputCount; ++i) {
        d->inputs.emplace_back(new jnxComposerTransmitterVariant);
        appendReceiver(d->inputs.back().get());
    }
}

jnxComposerNodeOperator::~jnxComposerNodeOperator()
{
    delete d;
}

jnxComposerTransmitterVariant *jnxComposerNodeOperator::input(int port) const
{
    // at() throws std::out_of_range for a port outside the count given to the constructor; a
    // negative port becomes a huge index and throws too.
    return d->inputs.at(size_t(port)).get();
}

bool jnxComposerNodeOperator::number(int port, double &value, bool *isInteger) const
{
    if (jnxComposerScalar::read(input(port)->variant(), value, isInteger))
        return true;
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << "missing input" << port << "in" << type() << "node";
    return false;
}
