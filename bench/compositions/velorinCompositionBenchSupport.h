#pragma once

// Shared pieces of the composition benchmarks: a composition built by the
// composer tab and run by its host to the end, the objects its root nodes
// emitted (the inputs the plug-ins called directly are given), and the
// messages logged meanwhile.

#include "velorinComposerTab.h"

#include <jnxComposerNode.h>
#include <jnxComposerSceneNode.h>
#include <jnxComposerTransmitterEmitter.h>
#include <jnxComposerTransmitterEmitterVector.h>

#include <QMutex>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

// Builds the composition of that kind from the tabs, loads it and runs it
// on the host's worker thread, handling the GUI thread's events (the view
// nodes' work) until the run ends. With logRuns, the evaluator logs every
// node run (level 1) and the debug output of the run is dropped.
void velorinRunComposition(velorinComposerTab &tab, velorinComposerTab::CompositionType kind, bool logRuns = false);

// The node of that title in the loaded composition, at its root or in the
// blocks of its loops; null when there is none.
const jnxComposerSceneNode *velorinSceneNode(const velorinComposerTab &tab, const QString &title);

// The object that output of the loaded composition's node holds, or null
// (no such node, port or type).
template <typename T>
T *velorinEmitted(const velorinComposerTab &tab, const char *title, int port = 0)
{
    const jnxComposerSceneNode *node = velorinSceneNode(tab, QString::fromLatin1(title));
    if (!node || !node->wrapee() || port >= node->wrapee()->emitters().size())
        return nullptr;
    auto *emitter = dynamic_cast<jnxComposerTransmitterEmitter<T> *>(node->wrapee()->emitters().at(port));
    return emitter ? emitter->data() : nullptr;
}

template <typename T>
jnxContainerVector<T> *velorinEmittedVector(const velorinComposerTab &tab, const char *title, int port = 0)
{
    const jnxComposerSceneNode *node = velorinSceneNode(tab, QString::fromLatin1(title));
    if (!node || !node->wrapee() || port >= node->wrapee()->emitters().size())
        return nullptr;
    auto *emitter = dynamic_cast<jnxComposerTransmitterEmitterVector<T> *>(node->wrapee()->emitters().at(port));
    return emitter ? emitter->data() : nullptr;
}

// Records, while it lives, every logged message (level 1 and up) from any
// thread; the logger's level is restored at the end.
class velorinBenchLog
{
public:
    velorinBenchLog();
    ~velorinBenchLog();

    QStringList messages() const;
    // Messages of a node or plug-in that could not do its work.
    QStringList failures() const;
    // Messages that contain the text.
    int count(const QString &text) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_messages;
    int m_subscription;
    int m_level;
};

// Sets the "failures" counter and prints the first failure once per benchmark.
void velorinReportFailures(benchmark::State &state, const velorinBenchLog &log);
