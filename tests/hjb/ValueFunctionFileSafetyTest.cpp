#include "velorinValueFunctionFile.h"

#include "InChild.h"
#include "MessageCapture.h"

#include <jnxLineReader.h>
#include <jnxWriteTarget.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Messages shown as text when a check fails.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <typename T>
QByteArray raw(T value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
}

// A file of a run on the 3 x 2 grid emission 0, 5, 10 and spot 20, 40, laid
// out by hand: slice t holds 100 t + k at point k.
QByteArray runFile(qint32 slices)
{
    QByteArray bytes = raw<qint32>(3) + raw(0.0) + raw(5.0) + raw(10.0) + raw<qint32>(2) + raw(20.0) + raw(40.0)
                       + raw<qint32>(slices);
    for (int t = 0; t < slices; ++t)
        for (int k = 0; k < 6; ++k)
            bytes += raw(100.0 * t + k);
    return bytes;
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file whose header promises nx x ny points and that many slices, of the
// size it promises but holding only the three counts: the rest is a hole.
bool writeSparseFile(const QString &fileName, qint64 nx, qint64 ny, qint32 slices)
{
    QFile file(fileName);
    const qint64 header = 12 + 8 * (nx + ny);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(raw(qint32(nx))) == 4
           && file.seek(4 + 8 * nx) && file.write(raw(qint32(ny))) == 4 && file.seek(header - 4)
           && file.write(raw(slices)) == 4 && file.resize(header + 8 * nx * ny * slices);
}

struct Findings
{
    QString lines;
    void expect(bool holds, const QString &what)
    {
        if (!holds)
            lines += what + QLatin1Char('\n');
    }
};

} // namespace

// Another program cuts the file short while a page holds it: what was read
// stays readable, and the next read says why it refuses, never a signal.
TEST(ValueFunctionFileUnderOtherPrograms, FileCutShortIsRefusedWithoutASignal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("value.bin");
    const QString found = inChild([&name] {
        Findings findings;
        velorinValueFunctionFile file;
        if (!writeFile(name, runFile(3)) || !file.readHeader(name))
            return QStringLiteral("the file of three slices does not read");
        if (::truncate(QFile::encodeName(name).constData(), 0) != 0)
            return QStringLiteral("truncate: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        findings.expect(file.value(2, 5) == 205.0, QStringLiteral("value (2, 5) after the cut: %1").arg(file.value(2, 5)));
        findings.expect(file.value(0, 1) == 1.0, QStringLiteral("value (0, 1) after the cut: %1").arg(file.value(0, 1)));
        findings.expect(!file.readHeader(name) && file.error() == QLatin1String("is truncated or is not a value function file"),
                        QStringLiteral("read of the empty file: ") + file.error());

        // The header read, the file cut to one slice of three before a slice is read.
        if (!writeFile(name, runFile(3)) || !file.readHeader(name, velorinValueFunctionFile::CountsOnly))
            return findings.lines + QStringLiteral("the header does not read");
        if (::truncate(QFile::encodeName(name).constData(), 52 + 48) != 0)
            return findings.lines + QStringLiteral("truncate: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        jnxContainerVector<double> values;
        findings.expect(file.readSlice(0, values) == false
                            && file.error()
                                   == QLatin1String("was changed by another program since its header was read: it "
                                                    "holds 100 bytes, 196 then"),
                        QStringLiteral("slice of the cut file: ") + file.error());
        return findings.lines;
    });
    EXPECT_EQ(found.toStdString(), "");
}

// A header asks for what the file's size allows, in a file that is mostly a
// hole: a read within the budget takes what it asks, one beyond it is refused
// with the figures before anything is had, whatever the process may still
// take; no bad_alloc ends the process.
TEST(ValueFunctionFileUnderOtherPrograms, HeadersAreWeighedBeforeAnythingIsAllocated)
{
    struct Case
    {
        const char *name;
        qint64 nx, ny;
        qint32 slices;
        velorinValueFunctionFile::Content content;
        qint64 room; // bytes the process may take beyond what it takes
        QString error;
    };
    const qint64 GiB = qint64(1) << 30;
    const Case cases[] = {
        {"tenToTheEightPoints", 100000000, 1, 0, velorinValueFunctionFile::HeaderAndValues, GiB + GiB / 4, ""},
        {"threeTimesTenToTheEightPoints", 300000000, 1, 0, velorinValueFunctionFile::HeaderAndValues, 3 * GiB,
         "is not read: it asks for 2400000008 bytes (300000001 coordinates and 0 values), more than the 1073741824 "
         "bytes a read may take"},
        {"valuesBeyondTheBudget", 8192, 8192, 3, velorinValueFunctionFile::HeaderAndValues, 3 * GiB,
         "is not read: it asks for 1610743808 bytes (16384 coordinates and 201326592 values), more than the "
         "1073741824 bytes a read may take"},
        {"countsOfValuesBeyondTheBudget", 8192, 8192, 3, velorinValueFunctionFile::CountsOnly, GiB / 4, ""},
        {"countsOfThreeTimesTenToTheEightPoints", 300000000, 1, 0, velorinValueFunctionFile::CountsOnly, GiB / 4, ""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const QString name = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeSparseFile(name, c.nx, c.ny, c.slices)) << c.name;
        const QString found = inChild([&] {
            const qint64 now = addressSpace();
            const rlimit limit{rlim_t(now + c.room), rlim_t(now + c.room)};
            if (now == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                return QStringLiteral("no limit on the address space");
            Findings findings;
            velorinValueFunctionFile file;
            const bool read = file.readHeader(name, c.content);
            findings.expect(read == c.error.isEmpty(), QStringLiteral("read: %1").arg(read));
            findings.expect(file.error() == c.error, QStringLiteral("error: ") + file.error());
            if (read)
                findings.expect(file.nx() == c.nx && file.ny() == c.ny && file.numberOfSlices() == c.slices
                                    && file.xCoordinates().count()
                                           == (c.content == velorinValueFunctionFile::HeaderAndValues ? c.nx : 0),
                                QStringLiteral("header: %1 x %2, %3 slices").arg(file.nx()).arg(file.ny()).arg(file.numberOfSlices()));
            return findings.lines;
        });
        EXPECT_EQ(found.toStdString(), "") << c.name;
        QFile::remove(name);
    }
}

namespace {

// The bytes this process has read so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// Whether a file is a run's is told of a header whose grid no read may take
// without reading its coordinates (a window asking would be held up while
// billions of them are read): it is no run's file. A small grid of the same
// holes is.
TEST(ValueFunctionFileUnderOtherPrograms, AGridNoReadMayTakeIsNoRunsFileAndItsCoordinatesAreNotRead)
{
    const struct
    {
        qint64 nx, ny;
        bool runs;
    } cases[] = {{2147483647, 2147483647, false}, {2147483647, 1, false}, {100000000, 2, false}, {21, 21, true}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.nx).arg(c.ny).toStdString());
        const QString name = dir.filePath(QStringLiteral("grid"));
        ASSERT_TRUE(writeSparseFile(name, c.nx, c.ny, 0));
        const qint64 before = bytesRead();
        ASSERT_GE(before, 0) << "no count of the bytes read";
        EXPECT_EQ(velorinValueFunctionFile::isValueFunctionFile(name), c.runs);
        EXPECT_LT(bytesRead() - before, qint64(1) << 20);
        QFile::remove(name);
    }
}

// A slice read after only the counts of the header asks for what the header
// tells: beyond the budget it is refused with the figures, within it but
// beyond what the process may still take it is refused as not had; no
// bad_alloc ends the process. A slice that fits reads as laid out.
TEST(ValueFunctionFileUnderOtherPrograms, SlicesAfterTheCountsAreWeighedBeforeAnythingIsAllocated)
{
    struct Case
    {
        const char *name;
        qint64 nx, ny;
        QString error;
    };
    const Case cases[] = {
        {"sliceBeyondTheBudget", 16384, 8193,
         "is not read: it asks for 1073872896 bytes (0 coordinates and 134234112 values), more than the "
         "1073741824 bytes a read may take"},
        {"sliceBeyondTheRoomLeft", 8192, 8192, "is not read: the 536870912 bytes it asks for could not be had"},
    };
    const qint64 room = (qint64(1) << 30) / 4;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const QString name = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeSparseFile(name, c.nx, c.ny, 1)) << c.name;
        const QString found = inChild([&] {
            const qint64 now = addressSpace();
            const rlimit limit{rlim_t(now + room), rlim_t(now + room)};
            if (now == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                return QStringLiteral("no limit on the address space");
            Findings findings;
            velorinValueFunctionFile file;
            findings.expect(file.readHeader(name, velorinValueFunctionFile::CountsOnly),
                            QStringLiteral("counts: ") + file.error());
            jnxContainerVector<double> values;
            findings.expect(!file.readSlice(0, values), QStringLiteral("slice read"));
            findings.expect(file.error() == c.error, QStringLiteral("error: ") + file.error());
            return findings.lines;
        });
        EXPECT_EQ(found.toStdString(), "") << c.name;
        QFile::remove(name);
    }

    const QString name = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(writeFile(name, runFile(2)));
    velorinValueFunctionFile file;
    ASSERT_TRUE(file.readHeader(name, velorinValueFunctionFile::CountsOnly));
    jnxContainerVector<double> values;
    ASSERT_TRUE(file.readSlice(1, values)) << file.error().toStdString();
    ASSERT_EQ(values.count(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(values.at(k), 100.0 + k) << k;
}

// A file held under its name that another program replaced (an editor, a
// sync tool, mv) is refused as replaced, and what to do is said.
TEST(ValueFunctionFileUnderOtherPrograms, ReplacedFileIsToldAsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("value.bin");
    const QString other = dir.filePath("other.bin");
    MessageCapture capture;
    velorinValueFunctionFile file;

    // A socket that no read opens, put in the file's place, is told as the
    // replacement it is, not by what its open failed with.
    ASSERT_TRUE(writeFile(name, runFile(2)));
    jnxWriteTarget::choose(name);
    ASSERT_TRUE(QFile::remove(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    if (size_t(path.size()) >= sizeof address.sun_path)
        GTEST_SKIP() << "the temporary folder's path is too long for a socket: " << path.constData();
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const std::unique_ptr<int, void (*)(int *)> socket(new int(::socket(AF_UNIX, SOCK_STREAM, 0)), [](int *fd) {
        if (*fd >= 0)
            ::close(*fd);
        delete fd;
    });
    ASSERT_GE(*socket, 0);
    ASSERT_EQ(::bind(*socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    EXPECT_FALSE(file.readHeader(name));
    EXPECT_TRUE(file.wasReplaced());
    EXPECT_TRUE(file.error().startsWith(QStringLiteral("was replaced by another program since it was chosen")))
        << file.error().toStdString();
    ASSERT_TRUE(QFile::remove(name));

    ASSERT_TRUE(writeFile(name, runFile(2)));
    jnxWriteTarget::choose(name);
    ASSERT_TRUE(writeFile(other, runFile(3)));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()), 0);

    EXPECT_FALSE(file.readHeader(name));
    EXPECT_TRUE(file.wasReplaced());
    EXPECT_EQ(file.error(), QStringLiteral("was replaced by another program since it was chosen (another file took "
                                           "its name): choose it again to read the file that lies under its name now"));
    EXPECT_EQ(file.numberOfSlices(), 0);

    // Chosen again, the file now there reads.
    jnxWriteTarget::choose(name);
    EXPECT_TRUE(file.readHeader(name));
    EXPECT_FALSE(file.wasReplaced());
    EXPECT_EQ(file.numberOfSlices(), 3);
}

// In a sticky folder others may write, a link is read through as the system
// follows one there: not when another user owns it, unless the folder is
// theirs. Checked as root, who can give a link away.
TEST(ValueFunctionFileUnderOtherPrograms, AnotherUsersLinkInAStickyFolderIsNotRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user's";
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "there is no user nobody to own the link";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QDir(dir.path()).canonicalPath();
    const QString real = base + QStringLiteral("/real.bin");
    ASSERT_TRUE(writeFile(real, runFile(2)));
    struct Case
    {
        const char *name;
        uid_t linkOwner;
        uid_t folderOwner;
        bool refused;
    };
    const Case cases[] = {
        {"anotherUsersLink", nobody->pw_uid, 0, true},
        {"ownLink", 0, 0, false},
        {"linkOfTheFoldersOwner", nobody->pw_uid, nobody->pw_uid, false},
    };
    for (const Case &c : cases) {
        const QString shared = base + QLatin1Char('/') + QLatin1String(c.name);
        const QString link = shared + QStringLiteral("/value.bin");
        ASSERT_TRUE(QDir().mkdir(shared)) << c.name;
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0) << c.name;
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), c.folderOwner, 0), 0) << c.name;
        ASSERT_TRUE(QFile::link(real, link)) << c.name;
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, 0), 0) << c.name;

        const QString refusal =
            QStringLiteral("\"%1\" is a link of nobody's to \"%2\", in a folder others may write: nothing is read or "
                           "written through another user's link there")
                .arg(link, real);
        MessageCapture capture;
        velorinValueFunctionFile file;
        EXPECT_EQ(file.readHeader(link), !c.refused) << c.name;
        EXPECT_EQ(file.error(), c.refused ? QStringLiteral("is refused: ") + refusal : QString()) << c.name;
        jnxLineReader lines;
        EXPECT_EQ(lines.open(link), !c.refused) << c.name;
        if (c.refused) {
            EXPECT_TRUE(lines.refused()) << c.name;
            EXPECT_TRUE(lines.error().contains(refusal)) << lines.error().toStdString();
        }
    }
}
