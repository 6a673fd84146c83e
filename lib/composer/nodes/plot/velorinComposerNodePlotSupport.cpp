#include "velorinComposerNodePlotSupport.h"
#include "velorinComposerNodeCommon.h"

#include <jnxComposerNodeFile.h>
#include <jnxLineReader.h>
#include <jnxLogger.h>
#include <jnxNumberText.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <exception>
#include <memory>

namespace {
// Lines read between two looks at the stop request.
const int linesPerSlice = 1 << 12;

// The longest path file systems take, in UTF-16 units (Linux takes 4095
// bytes).
const int longestPath = 32767;

// The longest number converted without toDouble: a stored sample, 12
// decimals after a large integral part, with room to spare.
const int plainNumberLength = 40;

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
    const jnxComposerNode *const waiting = &node;
    QMetaObject::invokeMethod(
        application,
        [call, work, waiting] {
            QMutexLocker locker(&call->mutex);
            // Not dropped yet, the node still waits for the call. Once asked
            // to stop, it takes no more work, which the GUI thread, free
            // while the run winds down, would otherwise do first.
            if (!call->dropped && waiting->stopRequested())
                call->dropped = true;
            if (call->dropped) {
                call->done.wakeAll();
                return;
            }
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

QByteArray velorinComposerNodePlotSupport::asciiContent(jnxComposerTransmitterReceiver<QString> &input)
{
    const QString *value = input.isEmpty() ? nullptr : input.activeData();
    if (!value)
        return QByteArray();
    for (const jnxComposerTransmitter::Link &link : input.leftLinks())
        if (const auto *file = dynamic_cast<const jnxComposerNodeFile *>(link.first->parentNode()))
            if (file->emitsContent(value))
                return file->asciiContent();
    return QByteArray();
}

bool velorinComposerNodePlotSupport::namesFile(const QString &text)
{
    return text.size() <= longestPath && QFileInfo::exists(text);
}

QStringList velorinComposerNodePlotSupport::fields(const QString &line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringRef velorinComposerNodePlotSupport::nextField(const QStringRef &line, int &at)
{
    const QChar *c = line.unicode();
    const int size = line.size();
    while (at < size && c[at] == QLatin1Char(' '))
        ++at;
    if (at == size)
        return QStringRef();
    const int from = at;
    while (at < size && c[at] != QLatin1Char(' '))
        ++at;
    return QStringRef(line.string(), line.position() + from, at - from);
}

double velorinComposerNodePlotSupport::toDouble(const QStringRef &text, bool *ok)
{
    const int size = text.size();
    if (size > plainNumberLength)
        return text.toDouble(ok);
    // Copied byte by byte, then handed to toDouble at once if a unit was not ASCII.
    char plain[plainNumberLength];
    const ushort *const units = reinterpret_cast<const ushort *>(text.unicode());
    ushort all = 0;
    for (int i = 0; i < size; ++i) {
        all |= units[i];
        plain[i] = char(units[i]);
    }
    if (all >= 0x80)
        return text.toDouble(ok);
    double value = 0.0;
    const bool read = jnxNumberText::toDouble(plain, plain + size, value);
    if (ok)
        *ok = read;
    return value;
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
