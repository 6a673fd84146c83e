#include "jnxReleaseAside.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Where and how the values released went: the threads that freed them, how
// many were freed at once at most.
struct Frees
{
    QMutex mutex;
    QSet<QThread *> threads;
    std::atomic<int> freed{0};
    std::atomic<int> active{0};
    std::atomic<int> mostAtOnce{0};
};

// A value whose end Frees records.
struct Probe
{
    explicit Probe(Frees &frees) : frees(frees) {}
    ~Probe()
    {
        const int now = ++frees.active;
        int most = frees.mostAtOnce;
        while (now > most && !frees.mostAtOnce.compare_exchange_weak(most, now)) {
        }
        {
            QMutexLocker locker(&frees.mutex);
            frees.threads.insert(QThread::currentThread());
        }
        --frees.active;
        ++frees.freed;
    }
    Frees &frees;
};

// A shared value with copies and no moves, as some implicitly shared types
// are: a move leaves the source holding its reference.
struct CopiedOnly
{
    CopiedOnly() = default;
    explicit CopiedOnly(Frees &frees) : probe(std::make_shared<Probe>(frees)) {}
    CopiedOnly(const CopiedOnly &other) = default;
    CopiedOnly &operator=(const CopiedOnly &other) = default;
    ~CopiedOnly() {}
    std::shared_ptr<Probe> probe;
};

// Waits for count values to be freed; false if they are not by a deadline
// far above what a loaded machine needs.
bool waitForFrees(const Frees &frees, int count)
{
    const QDeadlineTimer deadline(120000);
    while (frees.freed < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

// Values released from several threads at once are each freed once, all on
// one thread that is none of the callers', one after the other; each caller
// is left an empty value.
TEST(jnxReleaseAsideTest, FreesEveryValueOnceOnOneOtherThreadOneAfterTheOther)
{
    Frees frees;
    const int callers = 4;
    const int each = 50;
    QSet<QThread *> callerThreads{QThread::currentThread()};
    std::atomic<int> leftFull{0};
    QList<QThread *> threads;
    for (int c = 0; c < callers; ++c)
        threads << QThread::create([&frees, &leftFull] {
            for (int k = 0; k < each; ++k) {
                CopiedOnly value(frees);
                jnxReleaseAside::release(value);
                leftFull += value.probe ? 1 : 0;
            }
        });
    for (QThread *thread : threads) {
        callerThreads.insert(thread);
        thread->start();
    }
    for (QThread *thread : threads)
        thread->wait();
    ASSERT_TRUE(waitForFrees(frees, callers * each)) << frees.freed << " of " << callers * each << " freed";
    EXPECT_EQ(leftFull, 0);
    EXPECT_EQ(frees.freed, callers * each);
    EXPECT_EQ(frees.mostAtOnce, 1);
    EXPECT_EQ(frees.threads.size(), 1);
    EXPECT_FALSE(callerThreads.contains(*frees.threads.begin()));
    qDeleteAll(threads);
}

// A long text held elsewhere too is left whole to its other holder, a text
// held nowhere else is handed back; the caller's is empty at once.
TEST(jnxReleaseAsideTest, ALongTextHeldElsewhereStaysWholeThere)
{
    const int size = 3 * (1 << 21) + 12345;
    QString shared = QString(size - 3, QLatin1Char('x')) + QStringLiteral("end");
    const QString kept = shared;
    QString alone = kept;
    alone.detach();
    jnxReleaseAside::release(shared);
    jnxReleaseAside::release(alone);
    EXPECT_TRUE(shared.isNull());
    EXPECT_TRUE(alone.isNull());
    // Released after the texts, the probe is freed once they are.
    Frees frees;
    auto last = std::make_shared<Probe>(frees);
    jnxReleaseAside::release(last);
    ASSERT_TRUE(waitForFrees(frees, 1));
    EXPECT_EQ(kept.size(), size);
    EXPECT_EQ(kept.count(QLatin1Char('x')), size - 3);
    EXPECT_TRUE(kept.endsWith(QLatin1String("end")));
}
