/*
 * Extends jnxAbstractObject with a recompute slot for data classes to override, and pairs it with
 * a private class that they can extend in parallel.
 */
#pragma once

#include "jnxAbstractObject.h"

class jnxAbstractData;

class jnxAbstractDataPrivate : public jnxAbstractObjectPrivate
{
public:
    explicit jnxAbstractDataPrivate(jnxAbstractData *q = nullptr);
    jnxAbstractDataPrivate(const jnxAbstractDataPrivate &other);
    ~jnxAbstractDataPrivate() override;
};

// Base of the framework's data objects.
class jnxAbstractData : public jnxAbstractObject
{
    Q_OBJECT

public:
    explicit jnxAbstractData(QObject *parent = nullptr);
    jnxAbstractData(const jnxAbstractData &other);
    ~jnxAbstractData() override;

    jnxAbstractData &operator=(const jnxAbstractData &other);

public slots:
    // Recomputes derived state; nothing by default.
    virtual void update();

protected:
    // For derived classes: dd is their own private object, so this level does not allocate a
    // second one.
    jnxAbstractData(jnxAbstractDataPrivate &dd, QObject *parent);
    jnxAbstractData(jnxAbstractDataPrivate &dd, const jnxAbstractData &other);

private:
    JNX_DECLARE_PRIVATE(jnxAbstractData)
};
