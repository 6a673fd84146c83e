/*
 * Passes the freeing of values to a pool of one thread, which takes them in turn; a large text is
 * shrunk piece by piece there first.
 */
#include "jnxReleaseAside.h"

namespace {
struct ReleaseThread : QThreadPool
{
    ReleaseThread() { setMaxThreadCount(1); }
};
} // namespace

Q_GLOBAL_STATIC(ReleaseThread, releaseThread)

void jnxReleaseAside::release(QString &value)
{
    const auto held = std::make_shared<QString>(value);
    value = QString();
    start([held] {
        // Shortened in place, the text gives its tail back to the system.
        const int step = 1 << 21;
        // A text still shared is not cut, as truncating it would first make a copy.
        if (held->isDetached())
            while (held->size() > step) {
                held->truncate(held->size() - step);
                held->squeeze();
            }
        *held = QString();
    });
}

void jnxReleaseAside::start(const std::function<void()> &free)
{
    if (QThreadPool *pool = releaseThread())
        pool->start(free);
    else
        free();
}
