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

    // A vector of size values, value-initialised, its storage advised
    // before it is first touched.
    template <typename T>
    static QVector<T> vector(int size)
    {
        QVector<T> made;
        made.reserve(size);
        advise(made.constData(), qint64(size) * qint64(sizeof(T)));
        made.resize(size);
        return made;
    }
};
