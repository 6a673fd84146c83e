/*
 * Picks page-aligned ranges out of a caller's buffer and hands them to Linux's madvise(). advise()
 * rounds the range inward, as only whole huge pages count, while touch() rounds it outward to
 * small pages so that each byte is covered. The results of madvise() are ignored, so a refusal
 * changes nothing for the caller.
 */
#include "jnxComposerHugePages.h"

#include <jnxBackgroundRun.h>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
constexpr quintptr huge = quintptr(1) << 21;
}

void jnxComposerHugePages::advise(const void *begin, qint64 bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // With 4 MiB starting at address 3 MiB, from becomes 4 MiB and to 6 MiB: one huge page is
    // advised.
    const quintptr from = (quintptr(begin) + huge - 1) & ~(huge - 1);
    const quintptr to = (quintptr(begin) + quintptr(qMax<qint64>(bytes, 0))) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin)
    Q_UNUSED(bytes)
#endif
}

void jnxComposerHugePages::touch(const void *begin, qint64 bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    if (bytes <= 0)
        return;
    const quintptr small = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr start = quintptr(begin) & ~(small - 1);
    const quintptr end = (quintptr(begin) + quintptr(bytes) + small - 1) & ~(small - 1);
    // Pieces on the bounds of huge pages: each page is mapped by one thread.
    const quintptr first = qMin(end, (start + huge) & ~(huge - 1));
    // Piece 0 runs up to the first bound. For 3 to 7 MiB, first is 4 MiB and there are three
    // pieces: 3-4, 4-6 and 6-7.
    const int pieces = int(1 + (end - first + huge - 1) / huge);
    jnxBackgroundRun::forEach(pieces, [start, end, first](int k) {
        const quintptr from = k == 0 ? start : first + quintptr(k - 1) * huge;
        const quintptr to = k == 0 ? first : qMin(end, from + huge);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    Q_UNUSED(begin)
    Q_UNUSED(bytes)
#endif
}
