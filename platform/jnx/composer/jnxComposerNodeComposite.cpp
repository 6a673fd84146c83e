/*
 * Keeps the numbered input and output ports of a node with an inner scope. Adding a port creates
 * its transmitter, registers it with the node base and stores the port in a list, with a hash from
 * id to list position beside it. Lookups by id go through the hash, while the lists keep the order
 * of adding. List and hash must change together, and the positions stay right because ports are
 * only appended.
 */
#include "jnxComposerNodeComposite.h"

#include "jnxComposerTransmitterVariant.h"

#include <QHash>

class jnxComposerNodeCompositePrivate
{
public:
    typedef jnxComposerNodeComposite::Port Port;

    // Appends port and indexes it by id unless a port of that id came first.
    static void add(QList<Port> &ports, QHash<int, int> &index, const Port &port)
    {
        // For ids 4, 7, 4 the list gets three ports and the index maps 4 to 0 and 7 to 1; the
        // second port 4 is reachable through the list alone.
        if (!index.contains(port.id))
            index.insert(port.id, ports.size());
        ports.append(port);
    }

    static const Port *find(const QList<Port> &ports, const QHash<int, int> &index, int id)
    {
        const auto it = index.constFind(id);
        return it == index.constEnd() ? nullptr : &ports.at(it.value());
    }

    QList<Port> inputs;
    QList<Port> outputs;
    // Port id -> position of its first port.
    QHash<int, int> inputIndex;
    QHash<int, int> outputIndex;
};

jnxComposerNodeComposite::jnxComposerNodeComposite() : d(new jnxComposerNodeCompositePrivate) {}

jnxComposerNodeComposite::~jnxComposerNodeComposite()
{
    // The lists are walked, not the index, so that ports with a repeated id have their
    // transmitters freed too.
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
    // A transmitter set by the caller is replaced in this copy of the port: the composite deletes
    // only those it made itself.
    port.transmitter = new jnxComposerTransmitterVariant;
    port.transmitter->setPassThrough(true);
    appendReceiver(port.transmitter);
    jnxComposerNodeCompositePrivate::add(d->inputs, d->inputIndex, port);
    return port.transmitter;
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::addOutputPort(Port port)
{
    port.transmitter = new jnxComposerTransmitterVariant;
    port.transmitter->setPassThrough(true);
    appendEmitter(port.transmitter);
    jnxComposerNodeCompositePrivate::add(d->outputs, d->outputIndex, port);
    return port.transmitter;
}

const QList<jnxComposerNodeComposite::Port> &jnxComposerNodeComposite::inputPorts() const
{
    return d->inputs;
}

const QList<jnxComposerNodeComposite::Port> &jnxComposerNodeComposite::outputPorts() const
{
    return d->outputs;
}

const jnxComposerNodeComposite::Port *jnxComposerNodeComposite::input(int id) const
{
    return jnxComposerNodeCompositePrivate::find(d->inputs, d->inputIndex, id);
}

const jnxComposerNodeComposite::Port *jnxComposerNodeComposite::output(int id) const
{
    return jnxComposerNodeCompositePrivate::find(d->outputs, d->outputIndex, id);
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::inputPort(int id) const
{
    const Port *port = input(id);
    return port ? port->transmitter : nullptr;
}

jnxComposerTransmitterVariant *jnxComposerNodeComposite::outputPort(int id) const
{
    const Port *port = output(id);
    return port ? port->transmitter : nullptr;
}
