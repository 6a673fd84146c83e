#pragma once

// Linking test values to a node's inputs and reading its outputs.

#include "velorinComposerPortTypes.h"

#include <jnxComposerNode.h>

#include <gtest/gtest.h>

// A value owned by the test, published on an emitter that node inputs link to.
template <typename T>
class Source
{
public:
    Source() { emitter.setData(&value); }
    explicit Source(const T &initial) : value(initial) { emitter.setData(&value); }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    T value;
    jnxComposerTransmitterEmitter<T> emitter;
};

// A vector owned by the test, published on a vector emitter.
template <typename T>
class VectorSource
{
public:
    VectorSource() { emitter.setData(&value); }
    VectorSource(const VectorSource &) = delete;
    VectorSource &operator=(const VectorSource &) = delete;

    jnxContainerVector<T> value;
    jnxComposerTransmitterEmitterVector<T> emitter;
};

// Links source to input port of node.
inline void link(jnxComposerNode &node, int port, jnxComposerTransmitter &source)
{
    ASSERT_LT(port, node.receivers().count());
    ASSERT_TRUE(node.receivers().at(port)->connect(&source)) << "input " << port;
}

template <typename T>
void link(jnxComposerNode &node, int port, Source<T> &source)
{
    link(node, port, source.emitter);
}

template <typename T>
void link(jnxComposerNode &node, int port, VectorSource<T> &source)
{
    link(node, port, source.emitter);
}

// Links output port of from to input port of to.
inline void link(jnxComposerNode &to, int port, jnxComposerNode &from, int output)
{
    ASSERT_LT(output, from.emitters().count());
    link(to, port, *from.emitters().at(output));
}

inline void unlink(jnxComposerNode &node, int port, jnxComposerTransmitter &source)
{
    ASSERT_TRUE(node.receivers().at(port)->disconnect(&source)) << "input " << port;
}

inline void unlink(jnxComposerNode &to, int port, jnxComposerNode &from, int output)
{
    unlink(to, port, *from.emitters().at(output));
}

// The value on output port of node (null when none).
template <typename T>
T *output(jnxComposerNode &node, int port = 0)
{
    auto *emitter = dynamic_cast<jnxComposerTransmitterEmitter<T> *>(node.emitters().value(port));
    EXPECT_TRUE(emitter) << "output " << port << " of another type";
    return emitter ? emitter->data() : nullptr;
}

// The vector on vector output port of node (null when none).
template <typename T>
jnxContainerVector<T> *vectorOutput(jnxComposerNode &node, int port = 0)
{
    auto *emitter = dynamic_cast<jnxComposerTransmitterEmitterVector<T> *>(node.emitters().value(port));
    EXPECT_TRUE(emitter) << "output " << port << " of another type";
    return emitter ? emitter->data() : nullptr;
}
