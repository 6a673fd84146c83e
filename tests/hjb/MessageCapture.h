#pragma once

#include <jnxLogger.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the messages written through Qt's message handler while alive,
// with the framework logger at the given level (restored afterwards).
class MessageCapture
{
public:
    explicit MessageCapture(int level = 17) : m_level(jnxLogger::instance()->level())
    {
        messages().clear();
        jnxLogger::instance()->setLevel(level);
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        jnxLogger::instance()->setLevel(m_level);
    }

    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { messages() << message; }

    int m_level;
    QtMessageHandler m_previous;
};
