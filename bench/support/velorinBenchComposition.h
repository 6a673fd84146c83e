#pragma once

#include <jnxComposerEvaluator.h>
#include <jnxComposerFactory.h>
#include <jnxComposerGraph.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>

#include <QString>

// A composition read with the framework alone, then run by its evaluator.
struct velorinBenchComposition
{
    velorinBenchComposition()
    {
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
    }

    // Reads the document's text, or the file at path, and gives the graph to
    // the evaluator afterwards (a graph changed under it stops its run).
    bool readString(const QString &text) { return ready(reader.readString(text)); }
    bool read(const QString &path) { return ready(reader.read(path)); }

    jnxComposerFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerEvaluator evaluator;

private:
    bool ready(bool read)
    {
        evaluator.setGraph(&graph);
        return read;
    }
};
