#include "jnxReleaseAside.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <atomic>
#include <memory>

#include <pthread.h>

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

// The texts' blocks of memory a release takes, grows or shrinks on threads
// other than the test's, while recording: the memory calls are the
// process's own, through the C library's (a program of its own, so that no
// other test runs with them). Without the C library's entries, or with a
// sanitizer's allocator, nothing is seen.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer) && !__has_feature(memory_sanitizer)
#define JNX_SEES_ALLOCATIONS 1
#endif
#else
#define JNX_SEES_ALLOCATIONS 1
#endif
#endif

namespace {

struct Allocation
{
    bool resized;
    size_t size;
};

// Filled without allocating, from any thread.
struct Allocations
{
    std::atomic<bool> recording{false};
    std::atomic<pthread_t> test{};
    std::atomic<int> count{0};
    Allocation seen[64];

    void note(bool resized, size_t size)
    {
        // Smaller blocks are the threads' own bookkeeping.
        if (!recording || size < (size_t(1) << 16) || pthread_equal(pthread_self(), test.load()))
            return;
        const int at = count++;
        if (at < 64)
            seen[at] = {resized, size};
    }
};

Allocations allocations;

} // namespace

#if defined(JNX_SEES_ALLOCATIONS)
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_realloc(void *block, size_t size);

void *malloc(size_t size)
{
    allocations.note(false, size);
    return __libc_malloc(size);
}

void *realloc(void *block, size_t size)
{
    allocations.note(block != nullptr, size);
    return __libc_realloc(block, size);
}
}
#endif

// A long text held elsewhere too is left to its other holder untouched,
// without a copy of it made; a text held nowhere else is handed back in
// steps of a few megabytes, each a shrinking of its block; the caller's is
// empty at once.
TEST(jnxReleaseAsideTest, ALongTextHeldElsewhereStaysWholeThere)
{
    const int step = 1 << 21;
    const int size = 3 * step + 12345;
    QString shared = QString(size - 3, QLatin1Char('x')) + QStringLiteral("end");
    const QString kept = shared;
    const QChar *const keptData = kept.constData();
    QString alone = kept;
    alone.detach();
    // Released after the texts, each probe is freed once the texts are.
    Frees frees;
    const auto releasedAlone = [&](QString &text) {
        allocations.test = pthread_self();
        allocations.count = 0;
        allocations.recording = true;
        const int before = frees.freed;
        jnxReleaseAside::release(text);
        EXPECT_TRUE(text.isNull());
        auto last = std::make_shared<Probe>(frees);
        jnxReleaseAside::release(last);
        const bool released = waitForFrees(frees, before + 1);
        allocations.recording = false;
        return released && allocations.count <= 64;
    };

    ASSERT_TRUE(releasedAlone(shared));
    const int whileShared = allocations.count;
    EXPECT_EQ(kept.constData(), keptData);
    EXPECT_EQ(kept.size(), size);
    EXPECT_EQ(kept.count(QLatin1Char('x')), size - 3);
    EXPECT_TRUE(kept.endsWith(QLatin1String("end")));

    ASSERT_TRUE(releasedAlone(alone));
    const int whileAlone = allocations.count;
#if defined(JNX_SEES_ALLOCATIONS)
    EXPECT_EQ(whileShared, 0) << "a block of " << allocations.seen[0].size << " bytes taken for a text held elsewhere";
    // Shrunk to what is left after each step, the last step's rest too small
    // to be seen here.
    ASSERT_EQ(whileAlone, 2);
    for (int k = 0; k < whileAlone; ++k) {
        SCOPED_TRACE(k);
        const Allocation &seen = allocations.seen[k];
        EXPECT_TRUE(seen.resized);
        const size_t left = sizeof(QChar) * size_t(size - (k + 1) * step);
        EXPECT_GE(seen.size, left);
        EXPECT_LT(seen.size, left + 1024);
    }
#else
    GTEST_SKIP() << "the memory calls are not seen here (" << whileShared << ", " << whileAlone << ")";
#endif
}
