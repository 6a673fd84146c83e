#include "jnxComposerNodeLeafProcess.h"

#include "jnxAbstractProcess.h"
#include "jnxAbstractProcessFactory.h"

#include <QThread>

class jnxComposerNodeLeafProcessPrivate
{
public:
    QString implementation;
    QString created;
    bool hasCreated = false;
    jnxAbstractProcess *process = nullptr;
    QThread *thread = QThread::currentThread();
};

jnxComposerNodeLeafProcess::jnxComposerNodeLeafProcess() : d(new jnxComposerNodeLeafProcessPrivate) {}

jnxComposerNodeLeafProcess::~jnxComposerNodeLeafProcess()
{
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
    return !d->hasCreated || d->created != d->implementation;
}

jnxAbstractProcess *jnxComposerNodeLeafProcess::process()
{
    if (implementationHasChanged()) {
        if (d->hasCreated)
            delete d->process;
        d->process = d->implementation.isEmpty()
            ? nullptr : jnxAbstractProcessFactory::instance()->create(d->implementation);
        // Made on the evaluating (pooled) thread, it belongs to the node's.
        if (d->process && d->process->thread() != d->thread)
            d->process->moveToThread(d->thread);
        d->created = d->implementation;
        d->hasCreated = true;
    }
    return d->process;
}
