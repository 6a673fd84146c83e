// What messages carry of a document: texts quoted by a bounded prefix, and
// messages of one kind written a few times, the rest counted.
#include "jnxLogger.h"
#include "jnxQuote.h"
#include "jnxRepeatedMessages.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>

namespace {
const QChar ellipsis(0x2026);

// Lengths are in UTF-16 units, as QString::size() counts them, and the ellipsis counts towards
// maximum.
struct PrefixCase
{
    const char *name;
    QString text;
    int maximum;
    QString expected;
};

TEST(jnxPrefix, KeepsAShortTextAndCutsALongOneToItsBound)
{
    // U+1F600 as a surrogate pair: a cut never leaves half of one.
    const QString face = QString::fromUcs4(U"\U0001F600");
    // "abcdef" at 5 keeps four units and the ellipsis. With the pair after "abc", the fourth unit
    // would be its first half, so it is dropped and the result has four units; after "ab" the pair
    // fits, 2 + 2 + 1 = 5.
    const PrefixCase cases[] = {
        {"empty", QString(), 5, QString()},
        {"shorter", "abc", 5, "abc"},
        {"at the bound", "abcde", 5, "abcde"},
        {"one over", "abcdef", 5, QStringLiteral("abcd") + ellipsis},
        {"far over", QString(1 << 20, 'x'), 8, QString(7, 'x') + ellipsis},
        {"pair across the cut", "abc" + face + "defg", 5, QStringLiteral("abc") + ellipsis},
        {"pair before the cut", "ab" + face + "defg", 5, "ab" + face + ellipsis},
        {"bound of one", "abc", 1, QString(ellipsis)},
        {"bound of none", "abc", 0, QString()},
    };
    for (const PrefixCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = jnxPrefix(c.text, c.maximum);
        EXPECT_EQ(prefix, c.expected);
        EXPECT_LE(prefix.size(), c.maximum);
    }
}

TEST(jnxQuoted, QuotesAShortTextWholeAndALongOneByAPrefixAndItsLength)
{
    EXPECT_EQ(jnxQuoted(QString()), "\"\"");
    EXPECT_EQ(jnxQuoted("loop"), "\"loop\"");
    const QString bound(jnxQuotedLength, 'b');
    EXPECT_EQ(jnxQuoted(bound), '"' + bound + '"');
    // The bound covers the prefix and its ellipsis; the quotes and the length of the whole text
    // come on top.
    const QString quoted = jnxQuoted(QString(100000, 't'));
    EXPECT_EQ(quoted, '"' + QString(jnxQuotedLength - 1, 't') + ellipsis + "\" (100000 characters)");
}

TEST(jnxBounded, KeepsAShortTextAsItIsAndQuotesALongOne)
{
    EXPECT_EQ(jnxBounded("1e300"), "1e300");
    const QString bound(jnxQuotedLength, 'v');
    EXPECT_EQ(jnxBounded(bound), bound);
    // One character over the bound switches from the bare text to the quoted form.
    EXPECT_EQ(jnxBounded(bound + 'v'), jnxQuoted(bound + 'v'));
}

TEST(jnxFirstItems, ShowsTheFirstItemsAndCountsTheOthers)
{
    const QStringList few = {"a", "b", "c"};
    // The lists below are written for three shown items: of five, three are kept and the added
    // entry counts the other 5 - 3 = 2.
    ASSERT_EQ(jnxShownItems, 3);
    EXPECT_EQ(jnxFirstItems(few, "files"), few);
    EXPECT_EQ(jnxFirstItems(few + QStringList{"d", "e"}, "files"),
              QStringList({"a", "b", "c", QString(ellipsis) + " and 2 more files"}));
}

TEST(jnxMessage, KeepsAMessageUpToTheBoundAndCutsALongerOneGivingItsLength)
{
    const QString bound(jnxMessageLength, 'm');
    EXPECT_EQ(jnxMessage(bound), bound);
    // The number given is the length of the uncut message, and it stands after the bounded part,
    // so the result is somewhat longer than jnxMessageLength.
    const QString cut = jnxMessage(QString(10000000, 'm'));
    EXPECT_EQ(cut, QString(jnxMessageLength - 1, 'm') + ellipsis + " (10000000 characters)");
}

// Records what the logger writes while it lives, at the level given.
class Written
{
public:
    explicit Written(int level) : saved(jnxLogger::instance()->level())
    {
        jnxLogger::instance()->setLevel(level);
        // Drops what would go to Qt's output; the messages are recorded by the subscriber alone.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        key = jnxLogger::instance()->subscribe([this](int, const QString &message) {
            QMutexLocker locker(&mutex);
            messages << message;
        });
    }
    ~Written()
    {
        // The callback holds this object's address, so it must be unsubscribed before the members
        // go.
        jnxLogger::instance()->unsubscribe(key);
        qInstallMessageHandler(previous);
        jnxLogger::instance()->setLevel(saved);
    }
    QStringList taken()
    {
        QMutexLocker locker(&mutex);
        return messages;
    }

private:
    int saved;
    QtMessageHandler previous = nullptr;
    int key = 0;
    QMutex mutex;
    QStringList messages;
};

TEST(jnxRepeatedMessages, WritesTheFirstOfEachKindAndCountsTheRest)
{
    Written written(17);
    int built = 0;
    {
        jnxRepeatedMessages messages(256);
        for (int k = 0; k < 5000; ++k) {
            // Both kinds share one counter, so the numbers show the order of building: edge 1,
            // node 2, edge 3, node 4, edge 5. From the fourth edge on they are counted only, 5000
            // - 3 = 4997; two nodes leave nothing to count.
            messages.write("edges refused: no such port", [&] { return QStringLiteral("edge %1").arg(++built); });
            if (k < 2)
                messages.write("unknown nodes", [&] { return QStringLiteral("node %1").arg(++built); });
        }
        messages.write("duplicate ids", [] { return QStringLiteral("id"); });
        // Finished when it goes.
    }
    const int shown = jnxRepeatedMessages::shownPerKind;
    ASSERT_EQ(shown, 3);
    EXPECT_EQ(written.taken(), QStringList({"edge 1", "node 2", "edge 3", "node 4", "edge 5", "id",
                                            QString(ellipsis) + " and 4997 more edges refused: no such port"}));
    // Messages counted are never built.
    EXPECT_EQ(built, 5);
}

TEST(jnxRepeatedMessages, FinishStartsTheCountsAgain)
{
    Written written(17);
    jnxRepeatedMessages messages(256);
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 4; ++k)
            messages.write("things", [k] { return QStringLiteral("thing %1").arg(k); });
        // messages is still alive when the lines are taken, so both count lines come from finish()
        // and not from the destructor. Each round writes four, shows three and counts one.
        messages.finish();
    }
    const QStringList once = {"thing 0", "thing 1", "thing 2", QString(ellipsis) + " and 1 more things"};
    EXPECT_EQ(written.taken(), once + once);
}

// Whatever a message was given, the line written is bounded.
TEST(jnxLogger, WritesALongMessageByItsPrefixAndLength)
{
    Written written(17);
    jnxLog(17, "Value " + QString(10000000, 'v') + " refused");
    const QStringList taken = written.taken();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.first(), jnxMessage("Value " + QString(10000000, 'v') + " refused"));
    // The message has 6 + 10000000 + 8 characters, so the added " (10000014 characters)" takes 22,
    // within the 30 allowed.
    EXPECT_LT(taken.first().size(), jnxMessageLength + 30);
}

TEST(jnxRepeatedMessages, BuildsAndCountsNothingBelowTheLoggersLevel)
{
    // The logger's level is above the 256 of the messages, so no text is built, and no count line
    // follows when messages goes.
    Written written(1000);
    int built = 0;
    {
        jnxRepeatedMessages messages(256);
        for (int k = 0; k < 10; ++k)
            messages.write("things", [&] { return QString::number(++built); });
    }
    EXPECT_EQ(built, 0);
    EXPECT_EQ(written.taken(), QStringList());
}
} // namespace
