#include "velorinComposerNodePlotSupport.h"
#include "velorinComposerNodeCommon.h"

#include <jnxLineReader.h>
#include <jnxLogger.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <exception>
#include <memory>

namespace {
// Lines read between two looks at the stop request.
const int linesPerSlice = 1 << 12;

// A call queued to the GUI thread, shared with it: dropped, it never runs.
struct GuiCall
{
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    bool dropped = false;
    // What the work threw, thrown again on the waiting thread.
    std::exception_ptr failure;
};
// How often a wait for the GUI thread looks at the stop request.
const unsigned long stopPollMs = 10;
}

bool velorinComposerNodePlotSupport::onGuiThread(const jnxComposerNode &node, const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return true;
    }
    const auto call = std::make_shared<GuiCall>();
    QMetaObject::invokeMethod(
        application,
        [call, work] {
            QMutexLocker locker(&call->mutex);
            if (call->dropped)
                return;
            try {
                work();
            } catch (...) {
                call->failure = std::current_exception();
            }
            call->finished = true;
            call->done.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker locker(&call->mutex);
    while (!call->finished) {
        if (node.stopRequested()) {
            call->dropped = true;
            return false;
        }
        call->done.wait(&call->mutex, stopPollMs);
    }
    if (call->failure)
        std::rethrow_exception(call->failure);
    return true;
}

void velorinComposerNodePlotSupport::postToGuiThread(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        work();
    else
        QMetaObject::invokeMethod(application, work, Qt::QueuedConnection);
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

bool velorinComposerNodePlotSupport::readLine(jnxLineReader &in, QString &line, const jnxComposerNode &node,
                                              const char *nodeName)
{
    if (in.lineNumber() % linesPerSlice == 0 && node.stopRequested())
        return false;
    return in.readLine(line) || refuse(in, nodeName);
}

bool velorinComposerNodePlotSupport::refuse(const jnxLineReader &in, const char *nodeName)
{
    jnxLog(velorinComposerNodeCommon::Warning, in.error() + QStringLiteral(" in %1 node!").arg(QLatin1String(nodeName)));
    return false;
}
