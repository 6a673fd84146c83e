#pragma once

#include "jnxAbstractObject.h"

#include <atomic>

class jnxAbstractProcess;

class jnxAbstractProcessPrivate : public jnxAbstractObjectPrivate
{
public:
    explicit jnxAbstractProcessPrivate(jnxAbstractProcess *q = nullptr);
    jnxAbstractProcessPrivate(const jnxAbstractProcessPrivate &other);
    ~jnxAbstractProcessPrivate() override;

    // Set from any thread while update() runs; never copied.
    std::atomic_bool stopRequest{false};
};

// Base of the framework's processes: configured by setters, run by update().
class jnxAbstractProcess : public jnxAbstractObject
{
    Q_OBJECT

public:
    explicit jnxAbstractProcess(QObject *parent = nullptr);
    jnxAbstractProcess(const jnxAbstractProcess &other);
    ~jnxAbstractProcess() override;

    jnxAbstractProcess &operator=(const jnxAbstractProcess &other);

    // Cancellation, safe from any thread: requestStop() asks a running update()
    // to end early; long loops poll stopRequested() and return without results.
    // The request stays until clearStopRequest().
    void requestStop();
    void clearStopRequest();
    bool stopRequested() const;

public slots:
    // Runs the process; 0 on success. The default has nothing to run.
    virtual int update();

protected:
    jnxAbstractProcess(jnxAbstractProcessPrivate &dd, QObject *parent);
    jnxAbstractProcess(jnxAbstractProcessPrivate &dd, const jnxAbstractProcess &other);

private:
    JNX_DECLARE_PRIVATE(jnxAbstractProcess)
};
