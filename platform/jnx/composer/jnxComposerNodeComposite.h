#pragma once

#include "jnxComposerNode.h"

#include <QList>

class jnxComposerNodeCompositePrivate;
class jnxComposerTransmitterVariant;

// A node with an inner scope: a block of a loop, or a remote composite. Its
// ports are variant ports that a document numbers by id. An input port is
// fed from outside and read inside; an output port is fed inside. A port
// carries what the document says of it: label, loop number (0 = none), twin
// (-1 = none), kind ("variant" or "proxy"); implicit ports are made by the
// loop itself and are not written.
class jnxComposerNodeComposite : public jnxComposerNode
{
public:
    struct Port
    {
        int id = 0;
        QString label;
        int loop = 0;
        int twin = -1;
        QString kind;
        bool implicit = false;
        jnxComposerTransmitterVariant *transmitter = nullptr;
    };

    jnxComposerNodeComposite();
    ~jnxComposerNodeComposite() override;

    QString type() const override;

    // Creates the port's transmitter; the composite owns it.
    jnxComposerTransmitterVariant *addInputPort(Port port);
    jnxComposerTransmitterVariant *addOutputPort(Port port);
    // The ports in the order they were added.
    const QList<Port> &inputPorts() const;
    const QList<Port> &outputPorts() const;
    // The first port added with that id, or null; found in constant time,
    // valid until a port is added.
    const Port *input(int id) const;
    const Port *output(int id) const;
    // The transmitter of that port, or null.
    jnxComposerTransmitterVariant *inputPort(int id) const;
    jnxComposerTransmitterVariant *outputPort(int id) const;

private:
    jnxComposerNodeCompositePrivate *d;
};
