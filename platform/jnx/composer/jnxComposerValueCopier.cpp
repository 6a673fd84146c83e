/*
 * Copies, compares and deletes values known only as a QVariant holding a pointer. Port types enter
 * their functions with registerType() under the metatype id of the pointer; the other methods look
 * the id up and then work on the pointer inside the variant. The table is shared by the whole
 * process and guarded by one mutex.
 */
#include "jnxComposerValueCopier.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct Functions
{
    jnxComposerValueCopier::Create create = nullptr;
    jnxComposerValueCopier::Assign assign = nullptr;
    jnxComposerValueCopier::Destroy destroy = nullptr;
    jnxComposerValueCopier::Object object = nullptr;
    jnxComposerValueCopier::Bytes bytes = nullptr;
};

// Guards the table alone; the values themselves are not locked by it.
QMutex registryMutex;

QHash<int, Functions> &registry()
{
    static QHash<int, Functions> functions;
    return functions;
}

bool lookup(int typeId, Functions &functions)
{
    QMutexLocker locker(&registryMutex);
    auto it = registry().constFind(typeId);
    if (it == registry().constEnd())
        return false;
    // The entry is copied out under the lock, so the functions run after it is released. One that
    // comes back to the registry then does not deadlock on this non-recursive mutex.
    functions = it.value();
    return true;
}

void *pointer(const QVariant &v)
{
    // constData() gives the address of the stored pointer, hence the extra dereference. It is
    // meaningful only for a variant that holds a pointer, so callers check the registration first.
    return *static_cast<void *const *>(v.constData());
}
}

void jnxComposerValueCopier::registerType(int pointerTypeId, Create create, Assign assign, Destroy destroy,
                                          Object object, Bytes bytes)
{
    QMutexLocker locker(&registryMutex);
    // Registering an id again replaces its earlier functions.
    registry().insert(pointerTypeId, Functions{create, assign, destroy, object, bytes});
}

bool jnxComposerValueCopier::isRegistered(int pointerTypeId)
{
    Functions functions;
    return lookup(pointerTypeId, functions);
}

bool jnxComposerValueCopier::hasValue(const QVariant &value)
{
    // A valid value of an unregistered type counts as a value; its content is not read as a
    // pointer.
    return value.isValid() && (!isRegistered(value.userType()) || pointer(value));
}

bool jnxComposerValueCopier::copy(const QVariant &source, QVariant &owned)
{
    Functions functions;
    if (!source.isValid() || !lookup(source.userType(), functions))
        return false;
    const void *from = pointer(source);
    if (!from)
        return false;
    if (owned.isValid() && owned.userType() == source.userType()) {
        void *to = pointer(owned);
        // When owned already points at the source's value there is nothing to assign, and the call
        // still succeeds.
        if (to != from)
            functions.assign(to, from);
        return true;
    }
    // Reached when owned is empty or of another type; the old value goes before its only pointer
    // is overwritten.
    release(owned);
    void *made = functions.create(from);
    // QVariant copies from the address it is given, so it gets the address of the pointer, not the
    // pointer.
    owned = QVariant(source.userType(), &made);
    return true;
}

bool jnxComposerValueCopier::holdsSame(const QVariant &a, const QVariant &b)
{
    return a.isValid() && a.userType() == b.userType() && isRegistered(a.userType()) && pointer(a)
        && pointer(a) == pointer(b);
}

qint64 jnxComposerValueCopier::bytes(const QVariant &value)
{
    Functions functions;
    if (!value.isValid() || !lookup(value.userType(), functions) || !pointer(value))
        return 0;
    return functions.bytes(pointer(value));
}

void jnxComposerValueCopier::release(QVariant &owned)
{
    Functions functions;
    if (owned.isValid() && lookup(owned.userType(), functions))
        functions.destroy(pointer(owned));
    owned = QVariant();
}

jnxAbstractObject *jnxComposerValueCopier::object(const QVariant &value)
{
    Functions functions;
    if (!value.isValid() || !lookup(value.userType(), functions))
        return nullptr;
    return functions.object(pointer(value));
}
