/*
 * Keeps the private record that framework objects share and bases copying, assignment and
 * comparison on the object name. Each constructor leaves the record owned by the object and
 * pointing back to it, whether it was made here or by a subclass.
 */
#include "jnxAbstractObject.h"

#include "jnxLogger.h"


jnxAbstractObjectPrivate::jnxAbstractObjectPrivate(jnxAbstractObject *q) : q_ptr(q) {}

// Starts without an owner, so the copy never points at the source object; the constructor that
// receives it sets q_ptr.
jnxAbstractObjectPrivate::jnxAbstractObjectPrivate(const jnxAbstractObjectPrivate &) : q_ptr(nullptr) {}

jnxAbstractObjectPrivate::~jnxAbstractObjectPrivate() = default;

jnxAbstractObject::jnxAbstractObject(QObject *parent)
    : QObject(parent), d_ptr(new jnxAbstractObjectPrivate(this))
{
}

// A QObject cannot be copied, so a new one is built under the same parent.
jnxAbstractObject::jnxAbstractObject(const jnxAbstractObject &other)
    : QObject(other.parent()), d_ptr(new jnxAbstractObjectPrivate(*other.d_ptr))
{
    d_ptr->q_ptr = this;
    setObjectName(other.objectName());
}

// Takes ownership of dd, which must come from new because the destructor deletes it.
jnxAbstractObject::jnxAbstractObject(jnxAbstractObjectPrivate &dd, QObject *parent)
    : QObject(parent), d_ptr(&dd)
{
    d_ptr->q_ptr = this;
}

jnxAbstractObject::jnxAbstractObject(jnxAbstractObjectPrivate &dd, const jnxAbstractObject &other)
    : QObject(other.parent()), d_ptr(&dd)
{
    d_ptr->q_ptr = this;
    setObjectName(other.objectName());
}

jnxAbstractObject::~jnxAbstractObject()
{
    delete d_ptr;
    d_ptr = nullptr;
}

jnxAbstractObject &jnxAbstractObject::operator=(const jnxAbstractObject &other)
{
    if (this != &other)
        setObjectName(other.objectName());
    return *this;
}

// metaObject() is virtual, so a subclass reports its own name if it declares Q_OBJECT, otherwise
// that of its nearest base that does.
QString jnxAbstractObject::identifier() const
{
    return QString::fromLatin1(metaObject()->className());
}

QString jnxAbstractObject::description() const
{
    return identifier();
}

jnxAbstractObject *jnxAbstractObject::clone() const
{
    if (jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << "clone() is not available for" << identifier();
    return nullptr;
}

void jnxAbstractObject::copy(const jnxAbstractObject &other)
{
    if (this != &other)
        setObjectName(other.objectName());
}

bool jnxAbstractObject::isEqual(const jnxAbstractObject &other) const
{
    if (this == &other)
        return true;
    return identifier() == other.identifier() && objectName() == other.objectName();
}

// Only for objects made with new; the caller must not touch the object afterwards.
void jnxAbstractObject::release()
{
    delete this;
}
