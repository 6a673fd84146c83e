#pragma once

#include "jnxQuote.h"

#include <QString>

// Messages that a read may write once per element of a document (an edge
// refused, a node of an unknown type): the first few of each kind are
// written, the others counted, and finish() ends each kind that had more
// with one line, "… and 4999 more edges refused: no such destination port".
// Written through jnxLog() at the level given.
class jnxRepeatedMessages
{
public:
    // The messages of a kind written in full.
    static constexpr int shownPerKind = jnxShownItems;

    explicit jnxRepeatedMessages(int level);
    // Calls finish().
    ~jnxRepeatedMessages();

    jnxRepeatedMessages(const jnxRepeatedMessages &) = delete;
    jnxRepeatedMessages &operator=(const jnxRepeatedMessages &) = delete;

    // Writes message, or counts it once shownPerKind of its kind were
    // written. kind names the messages in the plural, as the closing line
    // gives it. Nothing is built when the logger's level leaves the message
    // out: message is called only for a message written.
    template <typename Message>
    void write(const QString &kind, const Message &message)
    {
        if (take(kind))
            writeNow(message());
    }
    // Writes, kind by kind in the order first met, the count of the
    // messages not written, and forgets them all.
    void finish();

private:
    // True when the message of that kind is to be written.
    bool take(const QString &kind);
    void writeNow(const QString &message);

    class jnxRepeatedMessagesPrivate *d;
};
