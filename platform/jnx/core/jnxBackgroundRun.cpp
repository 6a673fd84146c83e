#include "jnxBackgroundRun.h"

#include <QThread>

#include <algorithm>
#include <atomic>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
struct ComputationThreads : QThreadPool
{
    ComputationThreads() { setExpiryTimeout(0); }
};
} // namespace

Q_GLOBAL_STATIC(ComputationThreads, computationThreads)

QThreadPool *jnxBackgroundRun::pool()
{
    return computationThreads();
}

void jnxBackgroundRun::forEach(int count, const std::function<void(int)> &work, const std::function<void()> &first)
{
    // Every thread takes the next index left until none is.
    std::atomic<int> next{0};
    const auto take = [&next, count, &work] {
        for (int k = next++; k < count; k = next++)
            work(k);
    };
    QVector<QFuture<void>> helpers;
    for (int t = 1; t < std::min(QThread::idealThreadCount(), count); ++t)
        helpers.append(start(take));
    if (first)
        first();
    take();
    for (QFuture<void> &helper : helpers)
        helper.waitForFinished();
}

void jnxBackgroundRun::lowerPriority()
{
    // A thread that is given another computation before it ended is
    // lowered once only.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#if defined(Q_OS_LINUX)
    // A Linux thread has a niceness of its own, which the scheduler weighs
    // against every other thread's; Qt's thread priorities do not change it.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(current + niceness, 19));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}
