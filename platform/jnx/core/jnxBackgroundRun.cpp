#include "jnxBackgroundRun.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

Q_GLOBAL_STATIC(QThreadPool, computationThreads)

namespace {

// What the threads of one forEach call share: the next index, the helpers
// still to end and the first failure.
class ForEachRun
{
public:
    ForEachRun(int count, const std::function<void(int)> &work) : count(count), work(work) {}

    // Calls work for the indices left until none is; a failure ends the
    // handing out.
    void take()
    {
        try {
            for (int k = next++; k < count; k = next++)
                work(k);
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void fail(std::exception_ptr exception)
    {
        next = count;
        std::lock_guard<std::mutex> locker(mutex);
        if (!failure)
            failure = std::move(exception);
    }

    void helperQueued()
    {
        std::lock_guard<std::mutex> locker(mutex);
        ++helpers;
    }

    // Called by a helper as its last touch of the run, which the caller may
    // leave right after.
    void helperEnded()
    {
        std::lock_guard<std::mutex> locker(mutex);
        --helpers;
        ended.notify_all();
    }

    // Returns once every helper queued has ended or was taken back before
    // it started; throws the first failure then.
    void waitForHelpers()
    {
        std::unique_lock<std::mutex> locker(mutex);
        ended.wait(locker, [this] { return helpers == 0; });
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    std::atomic<int> next{0};
    const int count;
    const std::function<void(int)> &work;
    std::mutex mutex;
    std::condition_variable ended;
    int helpers = 0;
    std::exception_ptr failure;
};

class ForEachHelper : public QRunnable
{
public:
    ForEachHelper(ForEachRun &shared, void (*takeLevel)()) : shared(shared), takeLevel(takeLevel)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        takeLevel();
        shared.take();
        shared.helperEnded();
    }

private:
    ForEachRun &shared;
    void (*const takeLevel)();
};

} // namespace

QThreadPool *jnxBackgroundRun::pool()
{
    return computationThreads();
}

void jnxBackgroundRun::forEach(int count, const std::function<void(int)> &work, const std::function<void()> &first)
{
    ForEachRun run(count, work);
    // Made before any starts, so that none runs should making them fail.
    std::vector<std::unique_ptr<ForEachHelper>> helpers;
    for (int t = 1; t < std::min(QThread::idealThreadCount(), count); ++t)
        helpers.push_back(std::make_unique<ForEachHelper>(run, &jnxBackgroundRun::takeComputationLevel));
    for (const std::unique_ptr<ForEachHelper> &helper : helpers) {
        run.helperQueued();
        pool()->start(helper.get());
    }
    if (first) {
        try {
            first();
        } catch (...) {
            run.fail(std::current_exception());
        }
    }
    run.take();
    // A helper no thread took yet finds nothing left: it is taken back.
    for (const std::unique_ptr<ForEachHelper> &helper : helpers)
        if (pool()->tryTake(helper.get()))
            run.helperEnded();
    run.waitForHelpers();
}

void jnxBackgroundRun::endThreads()
{
    pool()->waitForDone();
}

void jnxBackgroundRun::takeComputationLevel()
{
#if defined(Q_OS_LINUX)
    // A Linux thread has a niceness of its own, which the scheduler weighs
    // against every other thread's; Qt's thread priorities do not change it.
    // A new thread takes the niceness of the thread that made it, so each is
    // set to the level whoever made it. The window thread is the process's
    // first, whose id is the process's.
    static const int level = [] {
        errno = 0;
        const int window = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return std::min((errno == 0 ? window : 0) + niceness, 19);
    }();
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    if (thread != static_cast<id_t>(getpid()))
        setpriority(PRIO_PROCESS, thread, level);
#else
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}
