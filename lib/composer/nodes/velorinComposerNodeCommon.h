#pragma once

#include "velorinComposerPortTypes.h"

#include <jnxComposerNodeLeafProcess.h>

#include <QString>

#include <initializer_list>

class jnxComposerNode;
class jnxComposerTransmitter;
class velorinStructuredGrid;

// What every node class shares: attaching the ports of its private record in
// index order, reading inputs, logging its messages and labelling its ports.
//
// A null value from a linked input (its upstream node failed or has not run)
// is the same as an unlinked input: required() logs the class's message and
// value() gives the default, so nothing is ever dereferenced through a null.
class velorinComposerNodeCommon
{
public:
    // Logger levels of node messages: a message of level L is written only
    // when the logger's level is at most L.
    enum Level { Notice = 1, Warning = 17, Error = 256 };

    // Appends the receivers in input-index order, marks the listed receivers
    // ByReference (their node reads the upstream object itself, never a
    // copy), then appends the emitters in output-index order.
    static void attach(jnxComposerNode *node, std::initializer_list<jnxComposerTransmitter *> receivers,
                       std::initializer_list<jnxComposerTransmitter *> byReference,
                       std::initializer_list<jnxComposerTransmitter *> emitters);

    // Writes message at level when the logger's level allows it.
    static void log(Level level, const char *message);

    // The most memory (bytes) a node builds for one grid.
    static constexpr double maximumBytes = 256.0 * 1024 * 1024;

    // True when bytes, what node builds for grid, stay within maximumBytes
    // and are reserved for holder in what a run may hold in all
    // (jnxComposerMemoryBudget; the node releases them when it goes);
    // otherwise logs at level Error what would be built for the grid's size,
    // and the bound, and returns false. Checked before anything is built.
    static bool fits(const void *holder, const velorinStructuredGrid &grid, double bytes, const char *what,
                     const char *node);

    // True when bytes, what node builds, stay within maximumBytes and are
    // reserved for holder in what a run may hold in all (as fits() does);
    // otherwise logs at level Error what would be built, and the bound, and
    // returns false. For what is not sized by a grid.
    static bool reserve(const void *holder, double bytes, const char *what, const char *node);

    // True when value is set; otherwise logs message and returns false.
    static bool required(const void *value, Level level, const char *message);

    // The linked value of an optional input, else fallback.
    template <typename T>
    static T value(jnxComposerTransmitterReceiver<T> &receiver, const T &fallback)
    {
        const T *linked = receiver.readOnlyData();
        return linked ? *linked : fallback;
    }

    // The process that a process node drives: taken from the framework when
    // the chosen implementation has changed, as the interface P (null when
    // there is none or it is no P). held is the node's process member.
    template <typename P>
    static P *process(jnxComposerNodeLeafProcess *node, P *&held)
    {
        if (node->implementationHasChanged())
            held = dynamic_cast<P *>(node->process());
        return held;
    }

    // object as a T; an object of another class is deleted (null then).
    // For what a factory creates by identifier.
    template <typename T, typename Base>
    static T *as(Base *object)
    {
        T *typed = dynamic_cast<T *>(object);
        if (!typed)
            delete object;
        return typed;
    }

    // literals[port], or fallback for a port without a literal of its own.
    static QString label(int port, std::initializer_list<const char *> literals, const QString &fallback);
};
