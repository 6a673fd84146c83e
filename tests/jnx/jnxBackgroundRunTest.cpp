#include "jnxBackgroundRun.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QPair>
#include <QVector>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
// The calling thread's own niceness.
int threadNiceness()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}
#endif

} // namespace

TEST(jnxBackgroundRunTest, GivesTheResult)
{
    EXPECT_EQ(jnxBackgroundRun::start([] { return 6 * 7; }).result(), 42);
    bool ran = false;
    jnxBackgroundRun::start([&ran] { ran = true; }).waitForFinished();
    EXPECT_TRUE(ran);
}

#if defined(Q_OS_LINUX)
// Every computation runs at the window thread's niceness and five more
// (gtest runs the cases on the process's first thread, the window thread's
// place): those started by the window thread, by a computation (a start()
// within a start(), a forEach within a start() or within a forEach) alike,
// on threads made for them or reused; a call of forEach's work on the
// calling thread keeps that thread's niceness.
TEST(jnxBackgroundRunTest, EveryComputationRunsAtOneLevelWhateverStartedIt)
{
    ASSERT_EQ(syscall(SYS_gettid), getpid());
    const int window = threadNiceness();
    const int level = std::min(window + jnxBackgroundRun::niceness, 19);
    const int runs = 4 * std::max(1, QThread::idealThreadCount());
    using Ran = QPair<QThread *, int>;
    const auto here = [] { return qMakePair(QThread::currentThread(), threadNiceness()); };

    std::vector<QFuture<Ran>> fromWindow, fromComputation;
    for (int k = 0; k < runs; ++k) {
        fromWindow.push_back(jnxBackgroundRun::start(here));
        fromComputation.push_back(jnxBackgroundRun::start([here] { return jnxBackgroundRun::start(here).result(); }));
    }
    QMutex mutex;
    QVector<Ran> inForEach;
    const auto record = [&](int) {
        const Ran ran = here();
        QMutexLocker locker(&mutex);
        inForEach.append(ran);
    };
    jnxBackgroundRun::forEach(runs, record);
    jnxBackgroundRun::start([&] { jnxBackgroundRun::forEach(runs, record); }).waitForFinished();
    jnxBackgroundRun::forEach(2, [&](int) { jnxBackgroundRun::forEach(runs, record); });

    QThread *self = QThread::currentThread();
    const auto check = [&](const Ran &ran, const char *started, int k) {
        EXPECT_EQ(ran.second, ran.first == self ? window : level) << started << ", run " << k;
    };
    for (int k = 0; k < runs; ++k) {
        check(fromWindow[size_t(k)].result(), "by the window", k);
        check(fromComputation[size_t(k)].result(), "by a computation", k);
    }
    for (int k = 0; k < inForEach.size(); ++k)
        check(inForEach[k], "in forEach", k);
    EXPECT_EQ(threadNiceness(), window);
}

// A run its starter waits for while every thread of the pool is taken runs
// on the starter, which keeps its priority: the window thread waiting for a
// run must not be lowered for good.
TEST(jnxBackgroundRunTest, ARunItsStarterWaitsForBeforeItBeganKeepsTheStartersPriority)
{
    const int caller = threadNiceness();
    std::atomic<bool> release{false};
    std::vector<QFuture<void>> holding;
    for (int k = 0; k < std::max(1, QThread::idealThreadCount()); ++k)
        holding.push_back(jnxBackgroundRun::start([&release] {
            while (!release)
                QThread::msleep(1);
        }));
    QFuture<int> waited = jnxBackgroundRun::start([] { return threadNiceness(); });
    const int niceness = waited.result();
    release = true;
    for (QFuture<void> &future : holding)
        future.waitForFinished();
    EXPECT_EQ(niceness, caller);
    EXPECT_EQ(threadNiceness(), caller);
}
#endif

// Should first, the caller's call of work or a helper's throw, forEach hands
// out no index more and returns only once every call under way has
// returned, throwing the exception thrown. The throw comes while a helper is
// in a call that lasts a while.
TEST(jnxBackgroundRunTest, AThrowingForEachReturnsOnlyAfterItsHelpersHaveStopped)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "forEach starts no helper on one core";
    enum Thrower { First, Caller, Helper };
    for (const Thrower thrower : {First, Caller, Helper}) {
        SCOPED_TRACE(thrower);
        QThread *const caller = QThread::currentThread();
        std::atomic<int> inside{0}, helpersIn{0}, calls{0};
        std::atomic<bool> thrown{false};
        const auto untilAHelperIsIn = [&] {
            QDeadlineTimer deadline(120000);
            while (helpersIn == 0 && !deadline.hasExpired())
                QThread::msleep(1);
        };
        const auto work = [&](int) {
            ++calls;
            ++inside;
            const bool onCaller = QThread::currentThread() == caller;
            if (!onCaller)
                ++helpersIn;
            if ((thrower == Caller && onCaller) || (thrower == Helper && !onCaller && !thrown.exchange(true))) {
                if (onCaller)
                    untilAHelperIsIn();
                --inside;
                throw std::runtime_error(onCaller ? "caller" : "helper");
            }
            QThread::msleep(100);
            --inside;
        };
        const auto first = [&] {
            untilAHelperIsIn();
            throw std::runtime_error("first");
        };
        const int count = 100000;
        std::string what;
        try {
            jnxBackgroundRun::forEach(count, work, thrower == First ? std::function<void()>(first) : nullptr);
        } catch (const std::runtime_error &failure) {
            what = failure.what();
        }
        EXPECT_EQ(inside, 0) << "a call of work still runs";
        EXPECT_EQ(what, thrower == First ? "first" : thrower == Caller ? "caller" : "helper");
        EXPECT_GT(helpersIn, 0);
        EXPECT_LT(calls, count);
    }
}
