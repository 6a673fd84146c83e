#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

// Processes events (deferred deletions included) until done() holds; false
// when it still does not after timeoutMs. Assert the result, so that a wait
// that runs out fails the test:
//     ASSERT_TRUE(velorinWaitUntil([&] { return ...; })) << "what did not happen";
inline bool velorinWaitUntil(const std::function<bool()> &done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
