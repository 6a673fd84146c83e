#include "jnxComposerHugePages.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

void jnxComposerHugePages::advise(const void *begin, qint64 bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr huge = quintptr(1) << 21;
    const quintptr from = (quintptr(begin) + huge - 1) & ~(huge - 1);
    const quintptr to = (quintptr(begin) + quintptr(qMax<qint64>(bytes, 0))) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin)
    Q_UNUSED(bytes)
#endif
}
