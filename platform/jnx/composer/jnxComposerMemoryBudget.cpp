/*
 * Keeps one process-wide table of reserved bytes per holder, with a running sum, behind a single
 * mutex. reserve() replaces a holder's entry and release() drops it, and both adjust the sum under
 * the same lock, so that total stays equal to the sum of the entries.
 */
#include "jnxComposerMemoryBudget.h"

#include "jnxLogger.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex mutex;
// Holder -> bytes reserved, and their sum.
QHash<const void *, qint64> reserved;
qint64 total = 0;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}
}

bool jnxComposerMemoryBudget::reserve(const void *holder, qint64 bytes, const QString &what, const QString &node)
{
    QMutexLocker locker(&mutex);
    const qint64 others = total - reserved.value(holder);
    // Subtracting keeps a huge bytes from overflowing a sum. With 600 MiB held by others, 424 MiB
    // passes and one byte more is refused.
    if (bytes > maximumBytes - others) {
        // The message uses local copies only, so other threads need not wait for the logging.
        locker.unlock();
        jnxLog(256, QStringLiteral("The %1 of %2 node would need %3 bytes (%4 MB); with the %5 bytes (%6 MB) the "
                                   "results of other nodes hold, more than the %7 bytes (%8 MB) a run may hold in all.")
                        .arg(what, node, QString::number(bytes), megabytes(bytes), QString::number(others),
                             megabytes(others), QString::number(maximumBytes), megabytes(maximumBytes)));
        return false;
    }
    total = others + bytes;
    reserved.insert(holder, bytes);
    return true;
}

void jnxComposerMemoryBudget::release(const void *holder)
{
    QMutexLocker locker(&mutex);
    // take() gives 0 for an unknown holder: a second release changes nothing.
    total -= reserved.take(holder);
}

qint64 jnxComposerMemoryBudget::held()
{
    QMutexLocker locker(&mutex);
    return total;
}
