#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

// How long a test waits for what must come: far above anything a loaded
// machine makes slow, so that only what never comes fails.
constexpr int velorinWaitDeadlineMs = 120000;

// Processes events (deferred deletions included) until done() holds; false
// when it still does not at the deadline. Assert the result, so that a wait
// that runs out fails the test:
//     ASSERT_TRUE(velorinWaitUntil([&] { return ...; })) << "what did not happen";
inline bool velorinWaitUntil(const std::function<bool()> &done, int timeoutMs = velorinWaitDeadlineMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
