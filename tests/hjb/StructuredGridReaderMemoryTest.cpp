/*
 * Writes small grid files whose headers ask for up to 100000000 points and reads them under a
 * lowered address space limit. For each case the parent writes the file, then the function given
 * to inChild builds a reader and a grid, sets the limit and reads. That function reports by
 * returning text: a line for each thing that went wrong, or nothing, which is what the parent
 * expects.
 */
#include "velorinStructuredGrid.h"
#include "velorinStructuredGridReader.h"

#include "InChild.h"
#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include <sys/resource.h>

namespace {

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A few words may ask for more coordinates than the process can still take:
// the read is refused with that cause and the grid keeps what it held, never
// a bad_alloc that ends the process. A grid whose points multiply to the
// bound but whose coordinates are few reads within the same room.
TEST(StructuredGridReaderMemory, CoordinatesBeyondTheRoomLeftAreRefused)
{
    struct Case
    {
        const char *name;
        const char *content;
        const char *message; // nullptr: read
    };
    // At 8 bytes a double, 100000000 coordinates on one axis take 800000000 bytes, well beyond the
    // room. Two axes of 10000 give the same 100000000 points from 20000 coordinates, 160000 bytes,
    // so that file must read.
    const Case cases[] = {
        {"tenToTheEightOnOneAxis", "e 0 1 100000000\n",
         "Not enough memory for the coordinates in file of StructuredGridReader node. Nothing is done"},
        {"tenToTheEightOnTwoAxes", "e 0 1 10000\ns 0 1 10000\n", nullptr},
    };
    // 2^30 / 4 = 268435456 bytes that the process may still map on top of what it holds.
    const qint64 room = (qint64(1) << 30) / 4;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const QString fileName = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(fileName, c.content)) << c.name;
        const QString found = inChild([&] {
            std::unique_ptr<jnxAbstractDataReader> created(createVelorinStructuredGridReader());
            auto *reader = qobject_cast<velorinStructuredGridReader *>(created.get());
            velorinStructuredGrid grid;
            grid.setNumberOfDimensions(3);
            grid.setDimensionName(0, QStringLiteral("old"));
            reader->setStructuredGrid(&grid);
            MessageCapture capture;
            // Measured after the reader, grid and capture exist, so the room is left for the read
            // itself. Both soft and hard limits are lowered, which would hamper whatever ran later
            // in the same process.
            const qint64 now = addressSpace();
            const rlimit limit{rlim_t(now + room), rlim_t(now + room)};
            if (now == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                return QStringLiteral("no limit on the address space");
            const bool read = reader->read(fileName);
            QString wrong;
            if (read != (c.message == nullptr))
                wrong += QStringLiteral("read: %1\n").arg(read);
            const QStringList expected = c.message ? QStringList(QString::fromLatin1(c.message)) : QStringList();
            if (MessageCapture::messages() != expected)
                wrong += QStringLiteral("messages: %1\n").arg(MessageCapture::messages().join(QLatin1Char('|')));
            if (!read && (grid.numberOfDimensions() != 3 || grid.dimensionName(0) != QLatin1String("old")))
                wrong += QStringLiteral("the grid changed\n");
            // Index 9999 is the last of the 10000 points on the second axis, so it must hold the
            // maximum, 1.
            if (read && (grid.numberOfDimensions() != 2 || grid.coordinates(1).count() != 10000
                         || std::abs(grid.coordinates(1).at(9999) - 1.0) > 1e-12))
                wrong += QStringLiteral("the grid read is not the one written\n");
            return wrong;
        });
        EXPECT_EQ(found.toStdString(), "") << c.name;
    }
}
