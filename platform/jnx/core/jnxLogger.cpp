/*
 * Filters, formats and distributes log messages. An engine collects the text through its stream
 * and does the work in its destructor: it checks the level, bounds the text, and hands it either
 * to the thread's innermost diversion or to the subscribers and then Qt's message handler. The
 * level is one atomic shared by all threads, the subscribers are guarded by a mutex, and the
 * diversion and the warning mark belong to each thread.
 */
#include "jnxLogger.h"
#include "jnxQuote.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace {
QAtomicInt loggerLevel(17);
// Set while jnxLogWarning() writes its message in this thread.
thread_local bool writingWarning = false;
// The diversion that keeps this thread's messages, if any.
thread_local jnxLogDiversion *diversion = nullptr;

// An unset or non-numeric variable gives 17; 256 silences notices and warnings.
int defaultLevel()
{
    bool ok = false;
    const int level = qEnvironmentVariableIntValue("JNX_LOG_LEVEL", &ok);
    return ok ? level : 17;
}
}

class jnxLoggerPrivate
{
public:
    mutable QMutex mutex;
    QMap<int, jnxLogger::Subscriber> subscribers;
    int next = 0;
};

jnxLogger::jnxLogger() : d(new jnxLoggerPrivate)
{
    loggerLevel.storeRelaxed(defaultLevel());
}

jnxLogger::~jnxLogger()
{
    delete d;
}

jnxLogger *jnxLogger::instance()
{
    static jnxLogger logger;
    return &logger;
}

int jnxLogger::level() const
{
    return loggerLevel.loadRelaxed();
}

void jnxLogger::setLevel(int level)
{
    loggerLevel.storeRelaxed(level);
}

int jnxLogger::subscribe(const Subscriber &subscriber)
{
    QMutexLocker locker(&d->mutex);
    // Keys start at 1, and the map's key order makes subscribers run in the order they subscribed.
    d->subscribers.insert(++d->next, subscriber);
    return d->next;
}

void jnxLogger::unsubscribe(int key)
{
    QMutexLocker locker(&d->mutex);
    d->subscribers.remove(key);
}

void jnxLogger::publish(int level, const QString &message) const
{
    // The calls run on a copy, outside the lock, so a subscriber may itself log or unsubscribe
    // without deadlock. One just removed by another thread may therefore still be called.
    QList<Subscriber> subscribers;
    {
        QMutexLocker locker(&d->mutex);
        subscribers = d->subscribers.values();
    }
    for (const Subscriber &subscriber : qAsConst(subscribers))
        subscriber(level, message);
}

bool jnxLogger::publishingWarning()
{
    return writingWarning;
}

// Diversions form a stack through m_outer, so they must end in reverse order, in the thread that
// made them.
jnxLogDiversion::jnxLogDiversion() : m_outer(diversion)
{
    diversion = this;
}

jnxLogDiversion::~jnxLogDiversion()
{
    diversion = m_outer;
}

QString jnxLogDiversion::lastWarning() const
{
    return m_lastWarning;
}

void jnxLogDiversion::keep(const QString &message)
{
    // Other diverted messages are dropped without a trace.
    if (writingWarning)
        m_lastWarning = message;
}

jnxLogEngine::jnxLogEngine(int level) : m_level(level), m_stream(&m_text)
{
    m_stream.noquote();
}

jnxLogEngine::~jnxLogEngine()
{
    if (jnxLogger::instance()->level() > m_level)
        return;
    // A line of the log is bounded, whatever text it was given.
    const QString text = jnxMessage(m_text.trimmed());
    if (diversion) {
        diversion->keep(text);
        return;
    }
    jnxLogger::instance()->publish(m_level, text);
    QMessageLogger logger;
    if (m_level >= 256)
        logger.critical().noquote() << text;
    else if (m_level >= 17)
        logger.warning().noquote() << text;
    else
        logger.debug().noquote() << text;
}

QDebug &jnxLogEngine::stream()
{
    return m_stream;
}

void jnxLog(int level, const QString &message)
{
    if (jnxLogger::instance()->level() <= level)
        jnxLogEngine(level).stream() << message;
}

void jnxLogWarning(int level, const QString &message)
{
    // The engine is a temporary inside jnxLog(), so the message is published before the mark is
    // cleared.
    writingWarning = true;
    jnxLog(level, message);
    writingWarning = false;
}
