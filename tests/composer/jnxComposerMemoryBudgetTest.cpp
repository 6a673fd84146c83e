// What the results of the nodes hold in all: a reservation is refused, with
// the exact figures, once the total would pass the bound; a holder's new
// reservation replaces its last, and a released holder frees its share.
#include "jnxComposerMemoryBudget.h"

#include "jnxLogger.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(jnxComposerMemoryBudget, RefusesWhatWouldPassTheBoundAndSaysByHowMuch)
{
    QStringList logged;
    const int level = jnxLogger::instance()->level();
    jnxLogger::instance()->setLevel(1);
    const int key = jnxLogger::instance()->subscribe([&logged](int, const QString &message) { logged << message; });
    const int first = 0, second = 0;
    const qint64 before = jnxComposerMemoryBudget::held();
    const qint64 share = 600LL * 1024 * 1024;

    EXPECT_TRUE(jnxComposerMemoryBudget::reserve(&first, share, "vector", "first"));
    // Refilled: the new size replaces the old one.
    EXPECT_TRUE(jnxComposerMemoryBudget::reserve(&first, share, "vector", "first"));
    EXPECT_EQ(jnxComposerMemoryBudget::held(), before + share);
    EXPECT_TRUE(logged.isEmpty());

    EXPECT_FALSE(jnxComposerMemoryBudget::reserve(&second, share, "vector", "second"));
    EXPECT_EQ(jnxComposerMemoryBudget::held(), before + share);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().toStdString(),
              QStringLiteral("The vector of second node would need 629145600 bytes (600.0 MB); with the %1 bytes "
                             "(%2 MB) the results of other nodes hold, more than the 1073741824 bytes (1024.0 MB) a "
                             "run may hold in all.")
                  .arg(before + share)
                  .arg(double(before + share) / (1024.0 * 1024.0), 0, 'f', 1)
                  .toStdString());

    jnxComposerMemoryBudget::release(&first);
    EXPECT_TRUE(jnxComposerMemoryBudget::reserve(&second, share, "vector", "second"));
    jnxComposerMemoryBudget::release(&second);
    EXPECT_EQ(jnxComposerMemoryBudget::held(), before);

    jnxLogger::instance()->unsubscribe(key);
    jnxLogger::instance()->setLevel(level);
}
