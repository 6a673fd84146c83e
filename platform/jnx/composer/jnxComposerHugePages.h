#pragma once

#include <QVector>
#include <QtGlobal>

// Large buffers backed by huge pages where the system offers them on request
// (Linux's transparent huge pages): a page of 2 MiB mapped at its first
// touch in place of 512 pages of 4 KiB, each a fault of its own. On some
// machines these faults cost many times the writing of the memory: a read
// of a document of many megabytes, which fills buffers as large, went most
// of its time in them.
class jnxComposerHugePages
{
public:
    // Asks for huge pages on the whole ones within [begin, begin + bytes),
    // memory of the caller's own allocation not yet touched; nothing for a
    // smaller range, on another system, or when the system refuses.
    static void advise(const void *begin, qint64 bytes);

    // Maps the pages of [begin, begin + bytes) for writing, a huge page at a
    // time on computation threads side by side with the calling thread:
    // memory first touched costs on some machines far more than its
    // writing, and the cores share that cost. Nothing is written: other
    // threads may write the memory meanwhile. Nothing on a system that maps
    // no pages on request (the first writes map them).
    static void touch(const void *begin, qint64 bytes);

    // A vector of size values, value-initialised, its storage advised and
    // touched (see touch()) before it is first written.
    template <typename T>
    static QVector<T> vector(int size)
    {
        QVector<T> made;
        made.reserve(size);
        const qint64 bytes = qint64(size) * qint64(sizeof(T));
        advise(made.constData(), bytes);
        touch(made.constData(), bytes);
        made.resize(size);
        return made;
    }
};
