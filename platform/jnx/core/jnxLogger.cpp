#include "jnxLogger.h"

#include <QAtomicInt>
#include <QByteArray>

namespace {
QAtomicInt loggerLevel(17);

int defaultLevel()
{
    bool ok = false;
    const int level = qEnvironmentVariableIntValue("JNX_LOG_LEVEL", &ok);
    return ok ? level : 17;
}
}

jnxLogger::jnxLogger() : m_level(0)
{
    loggerLevel.storeRelaxed(defaultLevel());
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

jnxLogEngine::jnxLogEngine(int level) : m_level(level), m_stream(&m_text)
{
    m_stream.noquote();
}

jnxLogEngine::~jnxLogEngine()
{
    if (jnxLogger::instance()->level() > m_level)
        return;
    const QString text = m_text.trimmed();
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
