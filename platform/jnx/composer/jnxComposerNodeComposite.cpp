#include "jnxComposerNodeComposite.h"

#include "jnxComposerTransmitterVariant.h"

class jnxComposerNodeCompositePrivate
{
public:
    static jnxComposerTransmitterVariant *find(const QList<jnxComposerNodeComposite::Port> &ports, int id)
    {
        for (const auto &p : ports)
            if (p.id == id)
                return p.transmitter;
        return nullptr;
    }

    QList<jnxComposerNodeComposite::Port> inputs;
    QList<jnxComposerNodeComposite::Port> outputs;
};

jnxComposerNodeComposite::jnxComposerNodeComposite() : d(new jnxComposerNodeCompositePrivate) {}

jnxComposerNodeComposite::~jnxComposerNodeComposite()
{
    for (const Port &p : qAsConst(d->inputs))
        delete p.transmitter;
    for (const Port &p : qAsConst(d->outputs))
        delete p.transmitter;
    delete d;
}

QString jnxComposerNodeComposite::type() const
{
    return QStringLiteral("composite");
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::addInputPort(Port port)
{
    port.transmitter = new jnxComposerTransmitterVariant;
    port.transmitter->setPassThrough(true);
    appendReceiver(port.transmitter);
    d->inputs.append(port);
    return port.transmitter;
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::addOutputPort(Port port)
{
    port.transmitter = new jnxComposerTransmitterVariant;
    port.transmitter->setPassThrough(true);
    appendEmitter(port.transmitter);
    d->outputs.append(port);
    return port.transmitter;
}

QList<jnxComposerNodeComposite::Port> jnxComposerNodeComposite::inputPorts() const
{
    return d->inputs;
}

QList<jnxComposerNodeComposite::Port> jnxComposerNodeComposite::outputPorts() const
{
    return d->outputs;
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::inputPort(int id) const
{
    return jnxComposerNodeCompositePrivate::find(d->inputs, id);
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::outputPort(int id) const
{
    return jnxComposerNodeCompositePrivate::find(d->outputs, id);
}
