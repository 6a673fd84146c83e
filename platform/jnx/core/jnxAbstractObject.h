#pragma once

#include "jnxGlobal.h"

#include <QObject>
#include <QString>

class jnxAbstractObject;

// Private record of every framework object. The "framework part" of an object
// is its object name: copies carry it, isEqual() compares it.
class jnxAbstractObjectPrivate
{
public:
    explicit jnxAbstractObjectPrivate(jnxAbstractObject *q = nullptr);
    jnxAbstractObjectPrivate(const jnxAbstractObjectPrivate &other);
    virtual ~jnxAbstractObjectPrivate();

    jnxAbstractObject *q_ptr;
};

class jnxAbstractObject : public QObject
{
    Q_OBJECT

public:
    explicit jnxAbstractObject(QObject *parent = nullptr);
    jnxAbstractObject(const jnxAbstractObject &other);
    ~jnxAbstractObject() override;

    jnxAbstractObject &operator=(const jnxAbstractObject &other);

    // The class name of the most derived class, unless overridden.
    virtual QString identifier() const;
    virtual QString description() const;
    // A new object of the same class (see JNX_CLONEABLE); the caller owns it.
    virtual jnxAbstractObject *clone() const;
    // Copies the framework part of other (its object name).
    virtual void copy(const jnxAbstractObject &other);
    // Same object, or same identifier and same framework part.
    virtual bool isEqual(const jnxAbstractObject &other) const;
    // Destroys the object.
    virtual void release();

protected:
    jnxAbstractObject(jnxAbstractObjectPrivate &dd, QObject *parent);
    jnxAbstractObject(jnxAbstractObjectPrivate &dd, const jnxAbstractObject &other);

    jnxAbstractObjectPrivate *d_ptr;

private:
    JNX_DECLARE_PRIVATE(jnxAbstractObject)
};
