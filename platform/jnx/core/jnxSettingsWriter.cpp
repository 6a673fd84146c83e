#include "jnxSettingsWriter.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QThreadPool>
#include <QVector>

#include <algorithm>

namespace {
// A value waiting for its write, with the application whose settings it goes to.
struct Entry
{
    QString organization;
    QString application;
    QString key;
    QVariant value;

    bool sameSetting(const Entry &other) const
    {
        return key == other.key && organization == other.organization && application == other.application;
    }
    void write() const { QSettings(organization, application).setValue(key, value); }
};
} // namespace

class jnxSettingsWriterPrivate
{
public:
    jnxSettingsWriterPrivate() { thread.setMaxThreadCount(1); }
    // Writes the values waiting; on the writing thread.
    void writeWaiting();

    QMutex mutex;
    QVector<Entry> waiting;
    QThreadPool thread;
    // Whether flushAtEnd() is to run at the application's end (the running
    // application's or, without one, the next one's).
    bool waitedForAtEnd = false;
};

Q_GLOBAL_STATIC(jnxSettingsWriterPrivate, writer)

namespace {
// Run as the application ends. A value set from here on is waited for
// again: by this end or, should it come too late for it, by the next one's.
void flushAtEnd()
{
    if (jnxSettingsWriterPrivate *d = writer()) {
        QMutexLocker locker(&d->mutex);
        d->waitedForAtEnd = false;
    }
    jnxSettingsWriter::flush();
}
} // namespace

void jnxSettingsWriterPrivate::writeWaiting()
{
    QVector<Entry> entries;
    {
        QMutexLocker locker(&mutex);
        entries.swap(waiting);
    }
    for (const Entry &entry : qAsConst(entries))
        entry.write();
}

void jnxSettingsWriter::setValue(const QString &key, const QVariant &value)
{
    const Entry entry{QCoreApplication::organizationName(), QCoreApplication::applicationName(), key, value};
    jnxSettingsWriterPrivate *d = writer();
    // Without the writing thread (the program ending) the value is written here.
    if (!d) {
        entry.write();
        return;
    }
    {
        QMutexLocker locker(&d->mutex);
        d->waiting.erase(std::remove_if(d->waiting.begin(), d->waiting.end(),
                                        [&entry](const Entry &waiting) { return waiting.sameSetting(entry); }),
                         d->waiting.end());
        d->waiting.append(entry);
        if (!d->waitedForAtEnd) {
            qAddPostRoutine(flushAtEnd);
            d->waitedForAtEnd = true;
        }
    }
    d->thread.start([d] { d->writeWaiting(); });
}

void jnxSettingsWriter::flush()
{
    if (writer.exists())
        writer()->thread.waitForDone();
}
