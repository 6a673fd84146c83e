/*
 * Holds what all nodes share: the port lists, the value items and the stop flag. Subclasses fill
 * the lists through appendReceiver() and appendEmitter(), and override the hooks, whose base
 * versions do nothing or give defaults. The stop flag is set from one thread and polled from
 * another, while the lists and values have no lock.
 */
#include "jnxComposerNode.h"

#include "jnxComposerTransmitter.h"

#include <atomic>

class jnxComposerNodePrivate
{
public:
    QList<jnxComposerTransmitter *> receivers;
    QList<jnxComposerTransmitter *> emitters;
    QStringList values;
    // Atomic because requestStop() may come from another thread while run() polls it.
    std::atomic_bool stopRequest{false};
};

jnxComposerNode::jnxComposerNode() : d(new jnxComposerNodePrivate) {}

jnxComposerNode::~jnxComposerNode()
{
    delete d;
}

QString jnxComposerNode::titleHint() const
{
    return type();
}

QString jnxComposerNode::inputLabelHint(int port) const
{
    return QStringLiteral("input %1").arg(port);
}

QString jnxComposerNode::outputLabelHint(int port) const
{
    return QStringLiteral("output %1").arg(port);
}

void jnxComposerNode::setInputs() {}

void jnxComposerNode::run() {}

void jnxComposerNode::requestStop()
{
    // Relaxed order is enough: the flag publishes no other data, it only has to be seen
    // eventually.
    d->stopRequest.store(true, std::memory_order_relaxed);
}

void jnxComposerNode::clearStopRequest()
{
    d->stopRequest.store(false, std::memory_order_relaxed);
}

bool jnxComposerNode::stopRequested() const
{
    return d->stopRequest.load(std::memory_order_relaxed);
}

bool jnxComposerNode::readsAsciiContent(const jnxComposerTransmitter *) const
{
    return false;
}

void jnxComposerNode::appendReceiver(jnxComposerTransmitter *receiver)
{
    // The parent is set before the port is listed, so each port in the list knows its node.
    receiver->setParentNode(this);
    d->receivers.append(receiver);
}

void jnxComposerNode::appendEmitter(jnxComposerTransmitter *emitter)
{
    emitter->setParentNode(this);
    d->emitters.append(emitter);
}

QList<jnxComposerTransmitter *> jnxComposerNode::receivers() const
{
    return d->receivers;
}

QList<jnxComposerTransmitter *> jnxComposerNode::emitters() const
{
    return d->emitters;
}

QStringList jnxComposerNode::values() const
{
    return d->values;
}

void jnxComposerNode::setValues(const QStringList &values)
{
    d->values = values;
}
