#include "jnxBackgroundRun.h"

#include <gtest/gtest.h>

#include <QPair>
#include <QThread>

#include <algorithm>
#include <atomic>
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
// More runs than the pool has threads, so that threads are reused: each
// run's thread is as much nicer than the caller as it should be, never more
// (a reused thread is not lowered twice) nor less. A run the caller waited
// for before it began ran on the caller, at the caller's priority.
TEST(jnxBackgroundRunTest, RunsBelowTheCallersPriorityOnEveryThreadOfThePool)
{
    QThread *self = QThread::currentThread();
    const int caller = threadNiceness();
    const int lowered = std::min(caller + jnxBackgroundRun::niceness, 19);
    const int runs = 4 * std::max(1, QThread::idealThreadCount());
    std::vector<QFuture<QPair<QThread *, int>>> started;
    for (int k = 0; k < runs; ++k)
        started.push_back(jnxBackgroundRun::start([] {
            QThread::msleep(1);
            return qMakePair(QThread::currentThread(), threadNiceness());
        }));
    int aside = 0;
    for (int k = 0; k < runs; ++k) {
        const QPair<QThread *, int> ran = started[size_t(k)].result();
        aside += ran.first != self ? 1 : 0;
        EXPECT_EQ(ran.second, ran.first != self ? lowered : caller) << "run " << k;
    }
    EXPECT_GT(aside, 0);
    EXPECT_EQ(threadNiceness(), caller);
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
