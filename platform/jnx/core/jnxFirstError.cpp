/*
 * Keeps the first error logged by subscribing to the logger and storing into a record guarded by a
 * mutex. The subscription lasts from constructor to destructor.
 */
#include "jnxFirstError.h"

#include "jnxLogger.h"

#include <QMutex>

#include <memory>

namespace {
struct Record
{
    QMutex mutex;
    QString message;
};
} // namespace

class jnxFirstErrorPrivate
{
public:
    // Shared with the subscriber, which a logging thread may still be
    // calling as the listener goes.
    std::shared_ptr<Record> record = std::make_shared<Record>();
    int key = 0;
};

jnxFirstError::jnxFirstError() : d(new jnxFirstErrorPrivate)
{
    std::shared_ptr<Record> shared = d->record;
    d->key = jnxLogger::instance()->subscribe([shared](int level, const QString &message) {
        if (level < 256)
            return;
        QMutexLocker locker(&shared->mutex);
        // A null message means none was kept yet, so later errors leave the first in place.
        if (shared->message.isNull())
            shared->message = message;
    });
}

jnxFirstError::~jnxFirstError()
{
    // Unsubscribing comes first because the key lives in d.
    jnxLogger::instance()->unsubscribe(d->key);
    delete d;
}

QString jnxFirstError::message() const
{
    QMutexLocker locker(&d->record->mutex);
    return d->record->message;
}
