// Every kind of file the program writes, as a user who shares folders with
// another user meets it (the tests run as root in CI: the user is nobody in
// a forked child, the other user a third account whose links the test
// process plants). Nothing is written through a link that user put in the
// file's place, before or after the open, nor through a dangling one, nor
// through one in a sticky folder; the reason names the file's link. A file
// the user's write replaces keeps its group, mode and attributes.
#include "velorinComposer.h"
#include "velorinRunFile.h"
#include "velorinRunFiles.h"
#include "velorinRunTarget.h"

#include "jnxComposerTestDocuments.h"
#include "velorinAsUser.h"
#include "velorinFileBytes.h"

#include <jnxFirstError.h>
#include <jnxWriteTarget.h>
#include <velorinExporter.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString composition()
{
    return docWrap(docLeaf(1, "count", "integer", {"3"}));
}

// One kind of file the program writes: what happens when the user opens or
// chooses its name (the resolution the write goes by), and the write, which
// gives why it wrote nothing (empty once it wrote). Run files are granted
// and committed, a relative name taken against the project's folder for a
// name the project gives.
struct Kind
{
    const char *name;
    std::function<void(velorinComposer &host, const QString &path)> choose;
    std::function<QString(velorinComposer &host, const QString &path)> write;
};

QString runWrite(const velorinRunTarget &target)
{
    velorinRunFiles run(QFileInfo(target.name()).absolutePath());
    QString error;
    if (!run.grant(target, &error))
        return error;
    const std::shared_ptr<velorinRunFile> working = run.workingFile(target.name());
    QFile file;
    if (!working || !working->open(file) || file.write("value function") != 14 || !file.flush())
        return QStringLiteral("the run's file was not written");
    working->setWhole(true);
    file.close();
    QMap<QString, QString> refused;
    run.commit(&refused);
    return refused.value(target.landing());
}

// A save's result: empty, else what it logged, as the window shows it.
QString saved(const std::function<bool()> &save)
{
    const jnxFirstError listener;
    return save() ? QString() : listener.message() + QStringLiteral(" (not saved)");
}

const Kind kinds[] = {
    {"project save", [](velorinComposer &host, const QString &path) { host.open(path); },
     [](velorinComposer &host, const QString &path) {
         return saved([&] { return bool(host.saveDocument(composition(), path, jnxComposerWriter::Ascii)); });
     }},
    {"composition save",
     [](velorinComposer &host, const QString &path) {
         if (!host.open(path))
             host.read(composition());
     },
     [](velorinComposer &host, const QString &path) {
         return saved([&] { return bool(host.save(path, jnxComposerWriter::Binary)); });
     }},
    {"export", [](velorinComposer &, const QString &) {},
     [](velorinComposer &, const QString &path) {
         QLabel label(QStringLiteral("exported"));
         label.resize(40, 20);
         QString reason;
         return velorinExporter::exportWidgetAsImage(path, &label, "PNG", &reason) ? QString() : reason;
     }},
    {"graphs data", [](velorinComposer &, const QString &) {},
     [](velorinComposer &host, const QString &path) {
         return saved([&] { return bool(host.saveDocument(composition(), path, jnxComposerWriter::Ascii)); });
     }},
    {"value function, a name the project gives",
     [](velorinComposer &, const QString &path) {
         jnxWriteTarget::remember(velorinRunTarget::resolve(QFileInfo(path).absolutePath(), QFileInfo(path).fileName()));
     },
     [](velorinComposer &, const QString &path) {
         return runWrite(velorinRunTarget::held(QFileInfo(path).absolutePath(), QFileInfo(path).fileName()));
     }},
    {"value function, a name the user gives",
     [](velorinComposer &, const QString &path) {
         jnxWriteTarget::remember(velorinRunTarget::resolve(QString(), path));
     },
     [](velorinComposer &, const QString &path) { return runWrite(velorinRunTarget::held(QString(), path)); }},
};

class SecondUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::getuid() != 0)
            GTEST_SKIP() << "a second user's links need the test to run as root";
        ASSERT_TRUE(user.isValid()) << user.failure().toStdString();
        other = user.userId() - 1;
        const QDir here(user.path());
        ASSERT_TRUE(here.mkdir("home") && here.mkdir("shared") && here.mkdir("sticky"));
        ASSERT_EQ(::chmod(QFile::encodeName(user.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(user.filePath("home")).constData(), user.userId(), user.groupId()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("home")).constData(), 0700), 0);
        // A folder everybody may write, and the system's kind: sticky, root's.
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("shared")).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(user.filePath("sticky")).constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(user.filePath("sticky")).constData(), 01777), 0);
    }

    // As the other user, a link at path to target.
    bool plantLink(const QString &path, const QString &target) const
    {
        return QFile::link(target, path) && ::lchown(QFile::encodeName(path).constData(), other, other) == 0;
    }

    // A file of the user's.
    bool usersFile(const QString &path, const QByteArray &bytes) const
    {
        return velorinWriteBytes(path, bytes)
               && ::chown(QFile::encodeName(path).constData(), user.userId(), user.groupId()) == 0;
    }

    velorinAsUser user;
    uid_t other = 0;
};

TEST_F(SecondUser, NothingIsWrittenThroughAnotherUsersLink)
{
    const QByteArray precious("the user's own file\n");
    const QString otherName = QStringLiteral("user %1's").arg(other);
    enum Plant { SwappedAfterTheOpen, PlantedBefore, Dangling, InAStickyFolder };
    const struct
    {
        const char *what;
        Plant plant;
        const char *folder;
    } ways[] = {
        {"a link swapped in after the open or the choice", SwappedAfterTheOpen, "shared"},
        {"a link planted before", PlantedBefore, "shared"},
        {"a dangling link", Dangling, "shared"},
        {"the other user's link in a sticky folder", InAStickyFolder, "sticky"},
    };
    int row = 0;
    for (const Kind &kind : kinds) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.what);
            ++row;
            const QString path = user.filePath(QStringLiteral("%1/file%2").arg(way.folder).arg(row));
            const QString victim = user.filePath(QStringLiteral("home/victim%1").arg(row));
            if (way.plant == Dangling) {
                ASSERT_TRUE(plantLink(path, victim));
            } else {
                ASSERT_TRUE(usersFile(victim, precious));
                if (way.plant == SwappedAfterTheOpen)
                    ASSERT_TRUE(usersFile(path, composition().toUtf8()));
                else
                    ASSERT_TRUE(plantLink(path, victim));
            }
            const QString failures = user.run(
                [&](const std::function<bool()> &step) {
                    velorinFindings found;
                    velorinComposer host;
                    kind.choose(host, path);
                    found.expect(step(), "the other user did not answer");
                    // The user agreed to no link: nothing goes through one,
                    // and another user's in a sticky folder not even then.
                    if (way.plant == InAStickyFolder)
                        jnxWriteTarget::remember(jnxWriteTarget::held(path).withLinksAccepted());
                    const QString told = kind.write(host, path);
                    const QString link = QStringLiteral("\"%1\" is a link of %2 to \"%3\"").arg(path, otherName, victim);
                    switch (way.plant) {
                    case SwappedAfterTheOpen:
                        // A name chosen for the write alone is resolved by it:
                        // the link is found there.
                        found.expect(told.contains("a link was put in its place")
                                         || (told.contains(link) && told.contains("a link you did not agree to")),
                                     "told: " + told);
                        break;
                    case PlantedBefore:
                    case Dangling:
                        found.expect(told.contains(link) && told.contains("a link you did not agree to"),
                                     "told: " + told);
                        break;
                    case InAStickyFolder:
                        found.expect(told.contains(link) && told.contains("in a folder others may write"),
                                     "told: " + told);
                        break;
                    }
                    return found.lines;
                },
                [&] {
                    if (way.plant == SwappedAfterTheOpen) {
                        QFile::remove(path);
                        plantLink(path, victim);
                    }
                });
            EXPECT_EQ(failures, QString());
            if (way.plant == Dangling)
                EXPECT_FALSE(QFileInfo::exists(victim));
            else
                EXPECT_EQ(velorinBytesOf(victim), precious);
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), victim);
            EXPECT_EQ(QDir(user.filePath(way.folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                  | QDir::NoDotAndDotDot)
                          .filter(QStringLiteral("file%1.").arg(row)),
                      QStringList());
        }
    }
}

TEST_F(SecondUser, AReplacedFileKeepsItsGroupModeAndAttributes)
{
    const gid_t group = user.groupId() == 4242 ? 4243 : 4242;
    user.setExtraGroup(group);
    int row = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = user.filePath(QStringLiteral("home/kept%1").arg(++row));
        ASSERT_TRUE(usersFile(path, composition().toUtf8()));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user.userId(), group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const bool tagged = ::setxattr(QFile::encodeName(path).constData(), "user.velorin.note", "kept", 4, 0) == 0;
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        const QString failures = user.run([&] {
            velorinFindings found;
            ::umask(077);
            velorinComposer host;
            kind.choose(host, path);
            const QString told = kind.write(host, path);
            found.expect(told.isEmpty(), "not written: " + told);
            return found.lines;
        });
        EXPECT_EQ(failures, QString());
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_NE(status.st_ino, before.st_ino) << "the file was not replaced";
        EXPECT_EQ(status.st_gid, group);
        EXPECT_EQ(status.st_mode & 07777, mode_t(0640));
        if (tagged) {
            char value[16] = {};
            EXPECT_EQ(::getxattr(QFile::encodeName(path).constData(), "user.velorin.note", value, sizeof value), 4);
            EXPECT_EQ(QByteArray(value), QByteArray("kept"));
        }
    }
}

} // namespace
