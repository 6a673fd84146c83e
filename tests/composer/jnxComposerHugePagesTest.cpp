// Large buffers asked to be backed by huge pages: the advice lands on the
// whole huge pages inside the buffer, and only there (the mapping that holds
// them is marked, as the system shows it in /proc/self/smaps), and a vector
// made so holds its values as any other. Touched, a range has every page it
// lies on mapped, no other, and keeps its contents.
#include "jnxComposerHugePages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPointF>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The flags of the mapping that holds address, as /proc/self/smaps gives
// them (its VmFlags line); empty when none is found.
QByteArray mappingFlags(quintptr address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return QByteArray();
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int blank = line.indexOf(' ');
        if (dash > 0 && blank > dash && !line.startsWith("VmFlags")) {
            bool from = false, to = false;
            const quintptr start = line.left(dash).toULongLong(&from, 16);
            const quintptr end = line.mid(dash + 1, blank - dash - 1).toULongLong(&to, 16);
            if (from && to)
                inside = start <= address && address < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return QByteArray();
}

bool hugePagesOnRequest()
{
    return QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
}

constexpr quintptr huge = quintptr(1) << 21;

} // namespace

TEST(jnxComposerHugePages, AVectorIsAdvisedOnItsWholeHugePagesAndHoldsItsValues)
{
    const int size = 3 << 20;
    QVector<QPointF> points = jnxComposerHugePages::vector<QPointF>(size);
    ASSERT_EQ(points.size(), size);
    EXPECT_EQ(points.first(), QPointF());
    EXPECT_EQ(points.last(), QPointF());
    points[size / 2] = QPointF(1.5, -2.5);
    EXPECT_EQ(points.at(size / 2), QPointF(1.5, -2.5));
    if (!hugePagesOnRequest())
        GTEST_SKIP() << "the system offers no huge pages on request";
    const quintptr begin = quintptr(points.constData());
    const quintptr firstWhole = (begin + huge - 1) & ~(huge - 1);
    EXPECT_TRUE(mappingFlags(firstWhole).split(' ').contains("hg")) << mappingFlags(firstWhole).constData();
    // What lies before the first whole huge page is not advised.
    if (firstWhole - begin >= 4096)
        EXPECT_FALSE(mappingFlags(firstWhole - 1).split(' ').contains("hg"))
            << mappingFlags(firstWhole - 1).constData();
}

TEST(jnxComposerHugePages, ARangeWithoutAWholeHugePageIsLeftAsItIs)
{
    if (!hugePagesOnRequest())
        GTEST_SKIP() << "the system offers no huge pages on request";
    // A mapping of its own, never advised before (the heap may hand out
    // memory an earlier test advised), four huge pages long from a huge page on.
    void *const mapping = mmap(nullptr, 5 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    const quintptr aligned = (quintptr(mapping) + huge - 1) & ~(huge - 1);
    const struct
    {
        const char *name;
        quintptr from;
        qint64 bytes;
    } cases[] = {
        {"less than a huge page", aligned, qint64(huge) - 1},
        {"across a boundary, no page whole", aligned + huge / 2, qint64(huge)},
        {"nothing", aligned, 0},
        {"a negative length", aligned, -1},
    };
    for (const auto &c : cases) {
        jnxComposerHugePages::advise(reinterpret_cast<const void *>(c.from), c.bytes);
        EXPECT_FALSE(mappingFlags(aligned).split(' ').contains("hg")) << c.name;
        EXPECT_FALSE(mappingFlags(aligned + huge).split(' ').contains("hg")) << c.name;
    }
    jnxComposerHugePages::advise(reinterpret_cast<const void *>(aligned + huge / 2), qint64(2 * huge));
    EXPECT_FALSE(mappingFlags(aligned).split(' ').contains("hg"));
    EXPECT_TRUE(mappingFlags(aligned + huge).split(' ').contains("hg"));
    EXPECT_FALSE(mappingFlags(aligned + 2 * huge).split(' ').contains("hg"));
    munmap(mapping, 5 * huge);
}

TEST(jnxComposerHugePages, ATouchedRangeHasThePagesItLiesOnMappedAndItsContentsKept)
{
    const qint64 small = sysconf(_SC_PAGESIZE);
    // A mapping of its own, five huge pages long, from a huge page on; none
    // of its pages mapped yet.
    const size_t length = 6 * huge;
    void *const mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    const quintptr aligned = (quintptr(mapping) + huge - 1) & ~(huge - 1);
    // Small pages only, whatever the system's default: each maps alone.
    madvise(mapping, length, MADV_NOHUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    const bool mapsOnRequest = madvise(mapping, size_t(small), MADV_POPULATE_WRITE) == 0;
#else
    const bool mapsOnRequest = false;
#endif
    const auto mapped = [small, aligned](qint64 page) {
        unsigned char resident = 0;
        return mincore(reinterpret_cast<void *>(aligned + quintptr(page * small)), size_t(small), &resident) == 0
            && (resident & 1);
    };
    const qint64 pagesPerHuge = qint64(huge) / small;
    const struct
    {
        const char *name;
        qint64 from;
        qint64 bytes;
    } cases[] = {
        {"a byte", 3 * small + 5, 1},
        {"across two small pages", 10 * small - 1, 2},
        {"across huge pages, neither end on a page", 20 * small + 7, 2 * qint64(huge)},
        {"whole huge pages", qint64(huge) * 3, qint64(huge)},
        {"nothing", 4 * small, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        madvise(reinterpret_cast<void *>(aligned), 5 * huge, MADV_DONTNEED);
        jnxComposerHugePages::touch(reinterpret_cast<const void *>(aligned + quintptr(c.from)), c.bytes);
        if (!mapsOnRequest)
            continue;
        const qint64 first = c.from / small;
        const qint64 last = c.bytes > 0 ? (c.from + c.bytes - 1) / small : first - 1;
        for (qint64 page = 0; page < 5 * pagesPerHuge; ++page)
            ASSERT_EQ(mapped(page), page >= first && page <= last) << "page " << page;
    }
    munmap(mapping, length);

    // Written values stay as they are, in whole pages and in the pages the
    // range only starts or ends within.
    QByteArray values(int(3 * huge), Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        values[i] = char(i * 7 + i / 4099);
    const QByteArray before = values;
    jnxComposerHugePages::touch(values.constData() + 100, values.size() - 200);
    EXPECT_TRUE(values == before);
    if (!mapsOnRequest)
        GTEST_SKIP() << "the system maps no pages on request";
}
