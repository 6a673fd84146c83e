#pragma once

#include <QString>
#include <QtGlobal>

// What the results that nodes build hold in all, in bytes. A node reserves
// the bytes of a result before it builds it (in place of what it reserved
// before: a node refills its own result) and releases them when it goes.
// A reservation that would bring the total beyond maximumBytes is refused.
// Thread-safe.
class jnxComposerMemoryBudget
{
public:
    // The most the results of the nodes may hold in all.
    static constexpr qint64 maximumBytes = qint64(1) << 30;

    // Reserves bytes for holder's result; false, with nothing changed, when
    // the total would exceed maximumBytes: then logs at level 256 that what
    // node builds would need bytes, and what the others hold, in bytes.
    static bool reserve(const void *holder, qint64 bytes, const QString &what, const QString &node);
    static void release(const void *holder);
    // What is reserved in all.
    static qint64 held();
};
