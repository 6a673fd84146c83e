/*
 * Gives processes an update() that succeeds at once, and a stop flag in the private record through
 * which one thread can ask a run on another to end. The flag stays raised until cleared, so a
 * stopped process needs clearStopRequest() before it can run through again.
 */
#include "jnxAbstractProcess.h"

jnxAbstractProcessPrivate::jnxAbstractProcessPrivate(jnxAbstractProcess *q) : jnxAbstractObjectPrivate(q) {}

// The flag is not taken from other, so a copy of a stopped process starts unstopped.
jnxAbstractProcessPrivate::jnxAbstractProcessPrivate(const jnxAbstractProcessPrivate &other) : jnxAbstractObjectPrivate(other) {}

jnxAbstractProcessPrivate::~jnxAbstractProcessPrivate() = default;

jnxAbstractProcess::jnxAbstractProcess(QObject *parent) : jnxAbstractObject(*new jnxAbstractProcessPrivate(this), parent) {}

jnxAbstractProcess::jnxAbstractProcess(const jnxAbstractProcess &other) : jnxAbstractObject(*new jnxAbstractProcessPrivate(*other.d_func()), other) {}

jnxAbstractProcess::jnxAbstractProcess(jnxAbstractProcessPrivate &dd, QObject *parent) : jnxAbstractObject(dd, parent) {}

jnxAbstractProcess::jnxAbstractProcess(jnxAbstractProcessPrivate &dd, const jnxAbstractProcess &other) : jnxAbstractObject(dd, other) {}

jnxAbstractProcess::~jnxAbstractProcess() = default;

jnxAbstractProcess &jnxAbstractProcess::operator=(const jnxAbstractProcess &other)
{
    jnxAbstractObject::operator=(other);
    return *this;
}

int jnxAbstractProcess::update()
{
    return 0;
}

void jnxAbstractProcess::requestStop()
{
    // Relaxed order is enough for a lone flag, but a thread that sees it raised must not conclude
    // that other writes made before it are visible too.
    d_func()->stopRequest.store(true, std::memory_order_relaxed);
}

void jnxAbstractProcess::clearStopRequest()
{
    d_func()->stopRequest.store(false, std::memory_order_relaxed);
}

bool jnxAbstractProcess::stopRequested() const
{
    return d_func()->stopRequest.load(std::memory_order_relaxed);
}
