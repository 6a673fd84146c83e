#pragma once

#include <QString>

class jnxComposerSceneNode;
class jnxComposerTransmitter;

// A link of the composition as the document states it: source node and port
// number with its end type ("output", or "input" for a block's input port
// seen from inside), destination node and port number with its end type
// ("input", or "output" for a block's output port seen from inside), and the
// two transmitters it connects.
class jnxComposerSceneEdge
{
public:
    struct End
    {
        jnxComposerSceneNode *node = nullptr;
        int port = 0;
        QString type;
        jnxComposerTransmitter *transmitter = nullptr;
    };

    jnxComposerSceneEdge(const End &source, const End &destination);

    End source() const;
    End destination() const;

private:
    End m_source;
    End m_destination;
};
