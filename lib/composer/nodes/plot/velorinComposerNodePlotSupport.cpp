#include "velorinComposerNodePlotSupport.h"

#include <QCoreApplication>
#include <QThread>

void velorinComposerNodePlotSupport::onGuiThread(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        work();
    else
        QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

QString velorinComposerNodePlotSupport::text(jnxComposerTransmitterReceiver<QString> &input)
{
    const QString *value = input.isEmpty() ? nullptr : input.readOnlyData();
    return value ? *value : QString();
}

QStringList velorinComposerNodePlotSupport::fields(const QString &line)
{
    return line.split(QLatin1Char(' '), QString::SkipEmptyParts);
}
