/*
 * Runs a composition to its end while the calling thread keeps handling events, then lets a
 * benchmark look up its nodes and judge the run by its messages. The run passes through the host's
 * future and a local event loop, so control returns only once the work is over. Node lookups read
 * the scene the host holds at that moment. A velorinBenchLog collects from its construction on, so
 * it must exist before the run it is to judge.
 */
#include "velorinCompositionBenchSupport.h"

#include "velorinComposer.h"

#include <jnxComposerEvaluator.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeControl.h>
#include <jnxLogger.h>

#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutexLocker>
#include <QtConcurrent>

#include <cstdio>

namespace {
QtMessageHandler previousHandler = nullptr;

void dropDebugMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

namespace {
const jnxComposerSceneNode *findNode(const jnxComposerSceneNodeComposite *scope, const QString &title)
{
    for (const jnxComposerSceneNode *node : scope->nodes()) {
        // Depth first, in scene order: a match inside a loop's blocks wins over a node of the same
        // title that comes after the loop.
        if (node->title() == title)
            return node;
        if (const auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node))
            for (const jnxComposerSceneNodeComposite *block : loop->blocks())
                if (const jnxComposerSceneNode *found = findNode(block, title))
                    return found;
    }
    return nullptr;
}
} // namespace

const jnxComposerSceneNode *velorinSceneNode(const velorinComposerTab &tab, const QString &title)
{
    const velorinComposer *host = tab.findChild<velorinComposer *>();
    return host && host->scene() ? findNode(host->scene()->root(), title) : nullptr;
}

void velorinRunComposition(velorinComposerTab &tab, velorinComposerTab::CompositionType kind, bool logRuns)
{
    tab.updateComposition(kind);
    velorinComposer *host = tab.findChild<velorinComposer *>();
    if (!host)
        return;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    if (logRuns) {
        previousHandler = qInstallMessageHandler(dropDebugMessages);
        jnxComposerEvaluator *evaluator = host->evaluator();
        watcher.setFuture(QtConcurrent::run([evaluator] { evaluator->run(true); }));
    } else {
        watcher.setFuture(host->run());
    }
    // A run that ends between this check and exec() still quits the loop, because the watcher
    // signals finished through this thread's event queue.
    if (!watcher.isFinished())
        loop.exec();
    watcher.waitForFinished();
    // Put back only after the wait, so the run's debug output is dropped to its end.
    if (logRuns)
        qInstallMessageHandler(previousHandler);
}

velorinBenchLog::velorinBenchLog() : m_level(jnxLogger::instance()->level())
{
    m_subscription = jnxLogger::instance()->subscribe([this](int, const QString &message) {
        QMutexLocker lock(&m_mutex);
        m_messages << message;
    });
    jnxLogger::instance()->setLevel(1);
}

velorinBenchLog::~velorinBenchLog()
{
    jnxLogger::instance()->unsubscribe(m_subscription);
    jnxLogger::instance()->setLevel(m_level);
}

QStringList velorinBenchLog::messages() const
{
    // Returns a copy taken under the lock, so failures() and count() can walk it unlocked while
    // other threads keep logging.
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList velorinBenchLog::failures() const
{
    QStringList found;
    // Matching is case-sensitive: "othing is done" catches both "Nothing" and "nothing". A message
    // holding several of the texts is listed once.
    for (const QString &message : messages())
        if (message.contains("abort") || message.contains("othing is done") || message.contains("missing")
            || message.contains("Unable") || message.contains("refused") || message.contains("limit reached")
            || message.contains("failed") || message.contains("No price"))
            found << message;
    return found;
}

int velorinBenchLog::count(const QString &text) const
{
    int n = 0;
    // Counts messages, not occurrences: a text found twice in one message adds 1.
    for (const QString &message : messages())
        n += message.contains(text) ? 1 : 0;
    return n;
}

void velorinBenchLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

void velorinReportFailures(benchmark::State &state, const velorinBenchLog &log)
{
    const QStringList failures = log.failures();
    state.counters["failures"] = failures.size();
    if (!failures.isEmpty())
        std::fprintf(stderr, "%d failure message(s), first: %s\n", int(failures.size()),
                     qPrintable(failures.first()));
}
