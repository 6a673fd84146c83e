// A save in a folder that takes no new file, as a user who is not root meets
// it: the file is written in place only once the new document is whole, its
// earlier content kept aside meanwhile; a save that fails before (cancelled,
// past a file-size limit, past the writer's bounds, no room for the copy)
// leaves the file byte for byte and says so, and nothing stays behind.
#include "jnxComposerTestDocuments.h"
#include "jnxComposerTestNodes.h"

#include "jnxComposerGraph.h"
#include "jnxComposerReader.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneNode.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerWriter.h"
#include "velorinAsUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <cerrno>
#include <csignal>

#include <ostream>

#include <sys/stat.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

const char *const untouched = "; the file was left as it was";

// Set as a write passes the limit on the size of files: a Cancel that comes
// just as the commit fails, past every look of the writer at its flag.
std::atomic<bool> stopAtLimit{false};

extern "C" void stopOnLimit(int)
{
    stopAtLimit.store(true);
}

class WriterInPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!user.isValid())
            GTEST_SKIP() << user.failure().toStdString();
        scene.setFactory(&factory);
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        writer.setScene(&scene);
        // About 6 kB of document.
        ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, "value", "string", {QString(6000, QLatin1Char('7'))}))));
    }

    // In the child: the folder "closed" holding project.vmq of these bytes,
    // 0644, the folder then 0555; false when it cannot be made so.
    bool closedFolderHolding(const QByteArray &earlier) const
    {
        const QString closed = user.filePath("closed");
        return QDir(user.path()).mkpath("closed") && writeBytes(project(), earlier)
            && ::chmod(QFile::encodeName(project()).constData(), 0644) == 0
            && ::chmod(QFile::encodeName(closed).constData(), 0555) == 0;
    }

    QString project() const { return user.filePath("closed/project.vmq"); }

    void TearDown() override
    {
        if (user.isValid())
            ::chmod(QFile::encodeName(user.filePath("closed")).constData(), 0755);
    }

    velorinAsUser user;
    TestFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerWriter writer;
};

// Both forms are written in place, the file keeping its inode, and read
// back as the document; nothing stays in the folders the copies went to.
TEST_F(WriterInPlace, AWholeDocumentIsWrittenInPlace)
{
    const QString failures = user.run([this] {
        velorinFindings found;
        found.expect(closedFolderHolding(QByteArray(45, 'e')), "set-up of the closed folder");
        QFile probe(user.filePath("closed/probe"));
        found.expect(!probe.open(QIODevice::WriteOnly), "the closed folder takes new files");
        const ino_t inode = inodeOf(project());
        for (const jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
            const QString form = type == jnxComposerWriter::Ascii ? "ascii" : "binary";
            found.expect(writer.write(project(), type), form + ": not written: " + writer.errorString());
            found.expect(inodeOf(project()) == inode, form + ": the file was replaced, not written in place");
            jnxComposerScene other;
            jnxComposerGraph otherGraph;
            jnxComposerReader otherReader;
            other.setFactory(&factory);
            other.setGraph(&otherGraph);
            otherReader.setFactory(&factory);
            otherReader.setScene(&other);
            otherReader.setGraph(&otherGraph);
            jnxComposerWriter otherWriter;
            otherWriter.setScene(&other);
            found.expect(otherReader.read(project()) && otherWriter.toString() == writer.toString(),
                         form + ": the file does not read back as the document");
        }
        found.expect(QDir(user.filePath("closed")).entryList(QDir::Files | QDir::Hidden)
                         == QStringList("project.vmq"),
                     "files beside the project");
        return found.lines;
    });
    EXPECT_EQ(failures, QString());
    EXPECT_EQ(user.leftAside(), QStringList());
}

// A save that fails before the file is written leaves it byte for byte and
// says so, whatever stopped it.
TEST_F(WriterInPlace, AFailedSaveLeavesTheFileByteForByteAndSaysSo)
{
    const std::atomic<bool> stop{true};
    const QByteArray small(45, 'e');
    const QByteArray large(64 << 10, 'e');
    // The system's words for EFBIG, in the test's language.
    const QString tooLarge = qt_error_string(EFBIG);
    const struct
    {
        const char *name;
        QByteArray earlier;
        // The child's limit on the size of files; negative for none.
        qint64 limit;
        bool stopped;
        bool pastBounds;
        QString reason;
        // The stop flag is set by the first write past the limit.
        bool stopAtCommit = false;
    } cases[] = {
        {"cancelled", small, -1, true, false, "the save was cancelled"},
        // The new document does not fit: its copy fails as it is made.
        {"a full disk for the new document", small, 4096, false, false, tooLarge},
        // The new document fits, the copy of the earlier content does not:
        // the file is still untouched when that is found.
        {"a full disk for the earlier content", large, 16 << 10, false, false,
         "no copy of its earlier content could be kept: " + tooLarge},
        // Cancelled as the commit fails: a failure, told with what became of
        // the file, not a cancel.
        {"a cancel as the commit fails", large, 16 << 10, false, false,
         "no copy of its earlier content could be kept: " + tooLarge, true},
        {"past the bounds", small, -1, false, true,
         "the composition would not read back: it holds more than 1048576 elements, more than a composition "
         "document may hold"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pastBounds) {
            QStringList values;
            values.reserve(int(jnxComposerReader::maximumElements));
            while (values.size() < jnxComposerReader::maximumElements)
                values << QStringLiteral("a");
            scene.root()->nodes().first()->wrapee()->setValues(values);
        }
        writer.setStopFlag(c.stopped ? &stop : c.stopAtCommit ? &stopAtLimit : nullptr);
        const QString failures = user.run([&] {
                velorinFindings found;
                found.expect(closedFolderHolding(c.earlier), "set-up of the closed folder");
                found.expect(c.limit < 0 || velorinAsUser::limitFileSize(c.limit), "no limit on the size of files");
                found.expect(!c.stopAtCommit || ::signal(SIGXFSZ, stopOnLimit) != SIG_ERR, "no handler of the limit");
                found.expect(!writer.write(project()), "written");
                found.expect(writer.errorString() == c.reason + untouched,
                             "told: " + writer.errorString());
                found.expect(writer.stopped() == c.stopped, "stopped: " + QString::number(writer.stopped()));
                found.expect(!c.stopAtCommit || stopAtLimit.load(), "the commit passed no limit");
                found.expect(contents(project()) == c.earlier, "the file changed");
                found.expect(QDir(user.filePath("closed")).entryList(QDir::Files | QDir::Hidden)
                                 == QStringList("project.vmq"),
                             "files beside the project");
                return found.lines;
            });
        EXPECT_EQ(failures, QString());
        EXPECT_EQ(user.leftAside(), QStringList());
        ::chmod(QFile::encodeName(user.filePath("closed")).constData(), 0755);
        ASSERT_TRUE(QDir(user.filePath("closed")).removeRecursively());
    }
}

} // namespace
