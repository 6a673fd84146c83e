/*
 * Keeps one process instance in step with the chosen implementation name. setImplementation() only
 * records the name; the next process() call compares it with the name last created and replaces
 * the instance if they differ. Replacement and stop requests share one mutex, so a stop can't slip
 * between them.
 */
#include "jnxComposerNodeLeafProcess.h"

#include "jnxAbstractProcess.h"
#include "jnxAbstractProcessFactory.h"

#include <QMutex>
#include <QThread>

class jnxComposerNodeLeafProcessPrivate
{
public:
    QString implementation;
    QString created;
    bool hasCreated = false;
    jnxAbstractProcess *process = nullptr;
    // Taken when the node is constructed, so it names the thread that made the node.
    QThread *thread = QThread::currentThread();
    // Guards process against a stop request from another thread.
    QMutex mutex;
};

jnxComposerNodeLeafProcess::jnxComposerNodeLeafProcess() : d(new jnxComposerNodeLeafProcessPrivate) {}

jnxComposerNodeLeafProcess::~jnxComposerNodeLeafProcess()
{
    // The process isn't deleted here, as its caller owns it.
    delete d;
}

bool jnxComposerNodeLeafProcess::isAbstractProcess() const
{
    return true;
}

QString jnxComposerNodeLeafProcess::abstractProcessType() const
{
    return type();
}

QString jnxComposerNodeLeafProcess::implementation() const
{
    return d->implementation;
}

void jnxComposerNodeLeafProcess::setImplementation(const QString &implementation)
{
    d->implementation = implementation;
}

bool jnxComposerNodeLeafProcess::implementationHasChanged() const
{
    // hasCreated marks the first request, which an empty choice would otherwise hide, since
    // created starts empty too.
    return !d->hasCreated || d->created != d->implementation;
}

jnxAbstractProcess *jnxComposerNodeLeafProcess::process()
{
    if (implementationHasChanged()) {
        QMutexLocker locker(&d->mutex);
        if (d->hasCreated)
            delete d->process;
        // An empty choice gives a null process.
        d->process = d->implementation.isEmpty()
            ? nullptr : jnxAbstractProcessFactory::instance()->create(d->implementation);
        // Made on the evaluating (pooled) thread, it belongs to the node's.
        if (d->process && d->process->thread() != d->thread)
            d->process->moveToThread(d->thread);
        // requestStop() holds the same mutex, so a stop arriving during creation either is seen
        // here or finds the new process afterwards.
        if (d->process && stopRequested())
            d->process->requestStop();
        // Recorded even when the result is null, so the factory isn't asked again until the choice
        // changes.
        d->created = d->implementation;
        d->hasCreated = true;
    }
    return d->process;
}

void jnxComposerNodeLeafProcess::requestStop()
{
    QMutexLocker locker(&d->mutex);
    jnxComposerNodeLeaf::requestStop();
    if (d->process)
        d->process->requestStop();
}

void jnxComposerNodeLeafProcess::clearStopRequest()
{
    QMutexLocker locker(&d->mutex);
    jnxComposerNodeLeaf::clearStopRequest();
    if (d->process)
        d->process->clearStopRequest();
}
