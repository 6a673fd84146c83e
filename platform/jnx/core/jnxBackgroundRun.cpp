#include "jnxBackgroundRun.h"

#include <QThread>

#include <algorithm>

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
