#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class jnxComposerNodePrivate;
class jnxComposerTransmitter;

// A node of a composition. Subclasses build their ports (usually members of
// their private record, made with a null node) and attach them with
// appendReceiver() and appendEmitter(): the port index is the order of the
// calls, and compositions link ports by these indexes. The node does not own
// appended ports. The evaluator calls setInputs() then run() once per
// evaluation of the node, on the evaluation thread, after every node feeding
// it has run. values() are the items of the node's value elements in a
// composition document (data nodes interpret them).
class jnxComposerNode
{
public:
    jnxComposerNode();
    virtual ~jnxComposerNode();

    jnxComposerNode(const jnxComposerNode &) = delete;
    jnxComposerNode &operator=(const jnxComposerNode &) = delete;

    // The key under which the factory creates the node.
    virtual QString type() const = 0;
    virtual QString titleHint() const;
    // Default labels: "input <port>" and "output <port>".
    virtual QString inputLabelHint(int port) const;
    virtual QString outputLabelHint(int port) const;
    // Called before each run(); the base has nothing to prepare.
    virtual void setInputs();
    virtual void run();
    // Thread-safe: asks a run() under way to end early, leaving its outputs
    // unset, and withdraws that request before the next run(). The evaluator
    // calls them; long runs poll stopRequested(), and a node that runs a
    // process passes them on to it as well.
    virtual void requestStop();
    virtual void clearStopRequest();
    bool stopRequested() const;
    // Whether input, one of the node's, reads the content a file node keeps
    // as ASCII bytes from that node (jnxComposerNodeFile::asciiContent()),
    // not from the text the port carries; the base reads none so.
    virtual bool readsAsciiContent(const jnxComposerTransmitter *input) const;

    void appendReceiver(jnxComposerTransmitter *receiver);
    void appendEmitter(jnxComposerTransmitter *emitter);
    QList<jnxComposerTransmitter *> receivers() const;
    QList<jnxComposerTransmitter *> emitters() const;

    QStringList values() const;
    void setValues(const QStringList &values);

private:
    jnxComposerNodePrivate *d;
};
