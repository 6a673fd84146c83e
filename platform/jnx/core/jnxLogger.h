#pragma once

#include <QDebug>

#include <functional>

// The framework's logger. A message of level L is written only when
// level() <= L. Levels in use: 1 (notices), 17 (warnings), 256 (errors).
// Messages go through Qt's message handler (debug, warning and critical
// messages for the three ranges), so an installed handler captures them,
// and to every subscriber (a log view, a test), called in the thread that
// logs, unless a jnxLogDiversion of that thread keeps them. Thread-safe.
class jnxLogger
{
public:
    typedef std::function<void(int level, const QString &message)> Subscriber;

    static jnxLogger *instance();

    int level() const;
    void setLevel(int level);

    // Returns the subscription's key for unsubscribe().
    int subscribe(const Subscriber &subscriber);
    void unsubscribe(int key);
    // Hands a written message to the subscribers.
    void publish(int level, const QString &message) const;
    // True in a subscriber called for a message written by jnxLogWarning():
    // one that leaves its writer's result valid, not a failure.
    static bool publishingWarning();

private:
    jnxLogger();
    ~jnxLogger();
    class jnxLoggerPrivate *d;
};

// Keeps the messages written in the thread that made it, while it lives,
// instead of writing them: no subscriber and no message handler sees them.
// Messages of other threads are written as ever. A caller that runs code
// for its result alone, not as a run the user sees, keeps its log quiet so.
// Diversions nest: the innermost one of a thread keeps the messages.
class jnxLogDiversion
{
public:
    jnxLogDiversion();
    ~jnxLogDiversion();

    jnxLogDiversion(const jnxLogDiversion &) = delete;
    jnxLogDiversion &operator=(const jnxLogDiversion &) = delete;

    // The last message kept that was written by jnxLogWarning(); null when
    // none was.
    QString lastWarning() const;

private:
    friend class jnxLogEngine;
    void keep(const QString &message);

    jnxLogDiversion *m_outer;
    QString m_lastWarning;
};

// One message: jnxLogEngine(17).stream() << "Unable to read file" << name;
// Items are joined by single blanks and never quoted. The message is written
// when the engine is destroyed, if the logger's level allows it.
class jnxLogEngine
{
public:
    explicit jnxLogEngine(int level);
    ~jnxLogEngine();

    jnxLogEngine(const jnxLogEngine &) = delete;
    jnxLogEngine &operator=(const jnxLogEngine &) = delete;

    QDebug &stream();

private:
    int m_level;
    QString m_text;
    QDebug m_stream;
};

// Writes one message of the given level when the logger's level allows it.
void jnxLog(int level, const QString &message);

// As jnxLog, for a message that leaves the writer's result valid (lines left
// out, a fit on a bound): a run that logs it is no failed run.
void jnxLogWarning(int level, const QString &message);
