#pragma once

#include <jnxLogger.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the messages written through Qt's message handler while alive,
// with the framework logger at the given level (restored afterwards), and
// for each message the logger publishes whether it is a warning (one that
// leaves its writer's result valid) or a failure.
class MessageCapture
{
public:
    explicit MessageCapture(int level = 17) : m_level(jnxLogger::instance()->level())
    {
        messages().clear();
        jnxLogger::instance()->setLevel(level);
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
        warnings().clear();
        m_key = jnxLogger::instance()->subscribe(
            [](int, const QString &) { warnings() << jnxLogger::publishingWarning(); });
    }
    ~MessageCapture()
    {
        jnxLogger::instance()->unsubscribe(m_key);
        qInstallMessageHandler(m_previous);
        jnxLogger::instance()->setLevel(m_level);
    }

    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    static QList<bool> &warnings()
    {
        static QList<bool> list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { messages() << message; }

    int m_level;
    int m_key;
    QtMessageHandler m_previous;
};
