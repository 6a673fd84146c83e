#include "velorinComposerNodePlotSupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace {
// A call queued to the GUI thread, shared with it: dropped, it never runs.
struct GuiCall
{
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    bool dropped = false;
};
const unsigned long stopPollMs = 20;
}

void velorinComposerNodePlotSupport::onGuiThread(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        work();
    else
        QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

bool velorinComposerNodePlotSupport::onGuiThread(const std::function<void()> &work,
                                                  const std::function<bool()> &stopped)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return true;
    }
    // The GUI thread may itself wait for the end of the run (after a cancel):
    // the call is then dropped instead of waited for.
    const auto call = std::make_shared<GuiCall>();
    QMetaObject::invokeMethod(
        application,
        [call, work] {
            QMutexLocker locker(&call->mutex);
            if (call->dropped)
                return;
            work();
            call->finished = true;
            call->done.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker locker(&call->mutex);
    while (!call->finished) {
        if (stopped()) {
            call->dropped = true;
            return false;
        }
        call->done.wait(&call->mutex, stopPollMs);
    }
    return true;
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
