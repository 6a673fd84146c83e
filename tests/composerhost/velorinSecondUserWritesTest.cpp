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
#include "velorinAccessList.h"
#include "velorinAsUser.h"
#include "velorinFileBytes.h"

#include <jnxFirstError.h>
#include <jnxLogger.h>
#include <jnxWholeFile.h>
#include <jnxWriteTarget.h>
#include <velorinExporter.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A step run once when the program opens the file of that name (in its
// folder) for reading and writing without creating it: a write in place,
// between the check of the target's name and its opening.
struct InPlaceOpening
{
    QByteArray name;
    std::function<void()> step;
};

InPlaceOpening &inPlaceOpening()
{
    static InPlaceOpening opening;
    return opening;
}

} // namespace

// The system's call through which the program's libraries open a file in a
// folder they hold, with the step set for its name run first.
extern "C" int openat(int folder, const char *name, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    using Open = int (*)(int, const char *, int, ...);
    static const auto systemOpen = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "openat"));
    InPlaceOpening &opening = inPlaceOpening();
    if (opening.step && (flags & O_ACCMODE) == O_RDWR && !(flags & O_CREAT) && opening.name == name) {
        const std::function<void()> step = std::move(opening.step);
        opening.step = nullptr;
        step();
    }
    return systemOpen(folder, name, flags, mode);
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

// The folder and the name of path as it is written, nothing resolved.
QString folderOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, -2);
}

QString nameOf(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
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
         jnxWriteTarget::remember(velorinRunTarget::resolve(folderOf(path), nameOf(path)));
     },
     [](velorinComposer &, const QString &path) {
         return runWrite(velorinRunTarget::held(folderOf(path), nameOf(path)));
     }},
    {"value function, a name the user gives",
     [](velorinComposer &, const QString &path) {
         jnxWriteTarget::remember(velorinRunTarget::resolve(QString(), path));
     },
     [](velorinComposer &, const QString &path) { return runWrite(velorinRunTarget::held(QString(), path)); }},
};

// A row of a table of cases: what it is, and which case.
template <typename Case>
struct Row
{
    const char *what;
    Case kind;
};

// The kind's choice of path, then its write, as the user in a run: what
// failed, empty once written.
QString chosenAndWritten(const Kind &kind, const QString &path)
{
    velorinFindings found;
    velorinComposer host;
    kind.choose(host, path);
    const QString told = kind.write(host, path);
    found.expect(told.isEmpty(), "not written: " + told);
    return found.lines;
}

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
                        found.expect(told.contains(QStringLiteral("a link of %1 to \"%2\" was put in its place")
                                                       .arg(otherName, victim))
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
            ::umask(077);
            return chosenAndWritten(kind, path);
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

namespace {

// The document of a second version, told apart from composition().
QString otherComposition()
{
    return docWrap(docLeaf(1, "count", "integer", {"4"}));
}

constexpr quint32 anyone = 0xffffffff;
enum AccessTag : quint32 { UserObject = 1, NamedUser = 2, GroupObject = 4, Mask = 16, Other = 32 };

QList<QByteArray> attributeNames(const QString &path)
{
    QByteArray names(4096, '\0');
    const ssize_t size = ::listxattr(QFile::encodeName(path).constData(), names.data(), size_t(names.size()));
    QList<QByteArray> all;
    for (const QByteArray &name : names.left(size > 0 ? int(size) : 0).split('\0')) {
        if (!name.isEmpty() && !name.startsWith("security."))
            all << name;
    }
    return all;
}

// The entries of a folder that are not name, hidden ones included.
QStringList othersThan(const QString &folder, const QString &name)
{
    QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    left.removeAll(name);
    return left;
}

// A host whose reads of a file call meanwhile once, the file open, before
// its text is parsed.
void pauseInRead(velorinComposer &host, const std::function<bool()> &meanwhile)
{
    auto paused = std::make_shared<bool>(false);
    host.setAside([meanwhile, paused](const QString &, const std::function<bool(const std::atomic<bool> &)> &work,
                                      const std::atomic<int> *) {
        if (!*paused)
            *paused = meanwhile();
        const std::atomic<bool> stop{false};
        return work(stop);
    });
}

} // namespace

// A file is held from the user's choice (open, Save As) and by every save:
// another program's rename during the open leaves nothing held for a
// content not read; a file another program replaced after Save As, or
// after the open, is not written over by the next save; a new Save As to
// the name (its "replace?" answered) writes it.
TEST_F(SecondUser, AFileIsHeldFromTheUsersChoiceAndEveryWrite)
{
    enum Case { RenameDuringTheOpen, SaveAsThenAReplacement, AReplacedNameThenSaveAsToIt, TheInodeGivenToAnother };
    const Row<Case> cases[] = {
        {"a rename during the open", RenameDuringTheOpen},
        {"Save As, then another program's replacement", SaveAsThenAReplacement},
        {"a name replaced after the open, then Save As to it", AReplacedNameThenSaveAsToIt},
        {"the file removed after the open and its inode given to the colleague's new file", TheInodeGivenToAnother},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++row;
        const QString path = user.filePath(QStringLiteral("shared/held%1.vmq").arg(row));
        const QString colleagues = user.filePath(QStringLiteral("shared/colleague%1").arg(row));
        if (c.kind != SaveAsThenAReplacement)
            ASSERT_TRUE(usersFile(path, composition().toUtf8()));
        ASSERT_TRUE(velorinWriteBytes(colleagues, otherComposition().toUtf8()));
        ASSERT_EQ(::chown(QFile::encodeName(colleagues).constData(), other, other), 0);
        // The colleague's save: their file renamed onto the name; or, the
        // user's file removed, a file the colleague made that the system gave
        // the same inode, open to all (the file given to them here).
        const auto colleaguesSave = [&] {
            if (c.kind == TheInodeGivenToAnother) {
                const QByteArray name = QFile::encodeName(path);
                static_cast<void>(::chown(name.constData(), other, other) == 0 && ::chmod(name.constData(), 0666) == 0);
                return;
            }
            ::rename(QFile::encodeName(colleagues).constData(), QFile::encodeName(path).constData());
        };
        const QString failures = user.run(
            [&](const std::function<bool()> &step) {
                velorinFindings found;
                velorinComposer host;
                const auto save = [&] {
                    return saved([&] { return bool(host.saveDocument(composition(), path, jnxComposerWriter::Ascii)); });
                };
                switch (c.kind) {
                case RenameDuringTheOpen: {
                    pauseInRead(host, step);
                    const jnxFirstError listener;
                    found.expect(!host.openChecked(path, nullptr), "the open took a file it did not read");
                    found.expect(listener.message().contains("another file took its name while it was read"),
                                 "told: " + listener.message());
                    // Opened again, the colleague's file is read and held.
                    host.setAside({});
                    found.expect(bool(host.openChecked(path, nullptr)), "the second open failed");
                    const QString told = save();
                    found.expect(told.isEmpty(), "the save of what was read failed: " + told);
                    break;
                }
                case SaveAsThenAReplacement: {
                    jnxWriteTarget::choose(path);
                    QString told = save();
                    found.expect(told.isEmpty(), "Save As failed: " + told);
                    found.expect(step(), "the other user did not answer");
                    told = save();
                    found.expect(told.contains("another file took its name"), "the save after it, told: " + told);
                    break;
                }
                case TheInodeGivenToAnother: {
                    found.expect(bool(host.openChecked(path, nullptr)), "the open failed");
                    found.expect(step(), "the other user did not answer");
                    const QString told = save();
                    found.expect(told.contains("another file took its name"), "the save, told: " + told);
                    break;
                }
                case AReplacedNameThenSaveAsToIt: {
                    found.expect(bool(host.openChecked(path, nullptr)), "the open failed");
                    found.expect(step(), "the other user did not answer");
                    QString told = save();
                    found.expect(told.contains("another file took its name"), "the save, told: " + told);
                    jnxWriteTarget::choose(path);
                    told = save();
                    found.expect(told.isEmpty(), "Save As to the name failed: " + told);
                    break;
                }
                }
                return found.lines;
            },
            colleaguesSave);
        EXPECT_EQ(failures, QString());
        EXPECT_EQ(velorinBytesOf(path),
                  c.kind == SaveAsThenAReplacement ? otherComposition().toUtf8() : composition().toUtf8());
        if (c.kind == TheInodeGivenToAnother) {
            // The colleague's file as they made it: theirs, open to all.
            struct stat status;
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
            EXPECT_EQ(status.st_uid, other);
            EXPECT_EQ(status.st_mode & 07777, mode_t(0666));
        }
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(othersThan(user.filePath("shared"), name).filter(QStringLiteral("held%1").arg(row)), QStringList());
    }
}

// A colleague's file in a sticky folder (theirs to replace) that the user
// may write is written in place, the colleague's file still theirs; one
// the user may not write, or a run's (a run's file is never written in
// place), is refused, the box saying why. The colleague's
// save (a rename onto the name) between the commit's check of the name and
// its opening of the file, or a hard link of the user's own file put there,
// is never written: the file opened is compared with the one held.
TEST_F(SecondUser, AColleaguesFileInAStickyFolderIsWrittenInPlaceAndOnlyIt)
{
    enum Case { Writable, ReadOnly, RenameBeforeTheOpen, HardLinkBeforeTheOpen };
    const Row<Case> cases[] = {
        {"a writable file", Writable},
        {"a read-only file", ReadOnly},
        {"another file renamed onto the name between the check and the open", RenameBeforeTheOpen},
        {"a hard link of the user's file put there between the check and the open", HardLinkBeforeTheOpen},
    };
    const QByteArray earlier("the colleague's notes\n");
    const QByteArray theirsToo("the colleague's other file\n");
    const QByteArray usersOwn("the user's own file\n");
    int row = 0;
    for (const Kind &kind : kinds) {
        // Run files are made beside their targets and never written in place:
        // such a file is refused with why.
        const bool run = QByteArray(kind.name).startsWith("value function");
        for (const auto &c : cases) {
            if (run && c.kind != Writable)
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
            ++row;
            const QString path = user.filePath(QStringLiteral("sticky/team%1").arg(row));
            const QString aside = user.filePath(QStringLiteral("sticky/aside%1").arg(row));
            const QString own = user.filePath(QStringLiteral("home/own%1").arg(row));
            ASSERT_TRUE(velorinWriteBytes(path, earlier));
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other, other), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.kind == ReadOnly ? 0644 : 0666), 0);
            ASSERT_TRUE(velorinWriteBytes(aside, theirsToo));
            ASSERT_EQ(::chown(QFile::encodeName(aside).constData(), other, other), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(aside).constData(), 0666), 0);
            ASSERT_TRUE(usersFile(own, usersOwn));
            struct stat before;
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
            const QString failures = user.run(
                [&](const std::function<bool()> &step) {
                    velorinFindings found;
                    velorinComposer host;
                    kind.choose(host, path);
                    if (c.kind == RenameBeforeTheOpen || c.kind == HardLinkBeforeTheOpen)
                        inPlaceOpening() = {QFile::encodeName(QFileInfo(path).fileName()),
                                            [&] { found.expect(step(), "the other user did not answer"); }};
                    const QString told = kind.write(host, path);
                    inPlaceOpening() = {};
                    switch (c.kind) {
                    case Writable:
                        found.expect(run ? told.contains("another user's file in a folder whose sticky bit lets only "
                                                         "them replace it")
                                         : told.isEmpty(),
                                     "told: " + told);
                        break;
                    case ReadOnly:
                        found.expect(told.contains("another user's file in a folder whose sticky bit lets only them "
                                                   "replace it, and you may not write it either"),
                                     "told: " + told);
                        break;
                    case RenameBeforeTheOpen:
                    case HardLinkBeforeTheOpen:
                        found.expect(told.contains("another file took its name")
                                         && told.contains("the file was left as it was"),
                                     "told: " + told);
                        break;
                    }
                    return found.lines;
                },
                [&] {
                    if (c.kind == RenameBeforeTheOpen) {
                        ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
                    } else if (c.kind == HardLinkBeforeTheOpen) {
                        ::unlink(QFile::encodeName(path).constData());
                        ::link(QFile::encodeName(own).constData(), QFile::encodeName(path).constData());
                    }
                });
            EXPECT_EQ(failures, QString());
            struct stat after;
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
            switch (c.kind) {
            case Writable:
                EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
                EXPECT_EQ(after.st_uid, other);
                EXPECT_EQ(velorinBytesOf(path) == earlier, run);
                break;
            case ReadOnly:
                EXPECT_EQ(velorinBytesOf(path), earlier);
                break;
            case RenameBeforeTheOpen:
                EXPECT_EQ(velorinBytesOf(path), theirsToo);
                break;
            case HardLinkBeforeTheOpen:
                EXPECT_EQ(velorinBytesOf(own), usersOwn);
                break;
            }
            const QString name = QFileInfo(path).fileName();
            EXPECT_EQ(othersThan(user.filePath("sticky"), name).filter(name), QStringList());
            EXPECT_EQ(user.leftAside(), QStringList());
        }
    }
}

// A replaced file has exactly the earlier one's access, never wider: in a
// folder whose default access control list lets another user read and
// write, the user's 0640 file without a list of its own comes back without
// one; the user's file with a list keeps it; a colleague's set-id file with
// a list in a team folder becomes the user's without the set-id bits, the
// list or the colleague's attributes, its owning group limited as the list
// limited it and others to that (the colleague's group, whose members are
// others now, had no more), and the group it could not take over is told.
TEST_F(SecondUser, AReplacedFilesAccessIsNeverWidened)
{
    const QString team = user.filePath("home/acl");
    ASSERT_TRUE(QDir().mkpath(team));
    ASSERT_EQ(::chown(QFile::encodeName(team).constData(), user.userId(), user.groupId()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(team).constData(), 0755), 0);
    const QByteArray folderDefault = velorinAccessList({{UserObject, 7, anyone},
                                                 {NamedUser, 6, quint32(other)},
                                                 {GroupObject, 5, anyone},
                                                 {Mask, 7, anyone},
                                                 {Other, 0, anyone}});
    if (::setxattr(QFile::encodeName(team).constData(), "system.posix_acl_default", folderDefault.constData(),
                   size_t(folderDefault.size()), 0)
        != 0)
        GTEST_SKIP() << "the file system takes no access control list: " << std::strerror(errno);
    const QByteArray ownList = velorinAccessList({{UserObject, 6, anyone},
                                           {NamedUser, 4, quint32(other)},
                                           {GroupObject, 0, anyone},
                                           {Mask, 4, anyone},
                                           {Other, 0, anyone}});
    const QByteArray colleaguesList = velorinAccessList({{UserObject, 7, anyone},
                                                  {NamedUser, 7, quint32(other) - 1},
                                                  {GroupObject, 5, anyone},
                                                  {Mask, 7, anyone},
                                                  {Other, 7, anyone}});
    enum Case { DefaultListOwnFileWithout, DefaultListOwnFileWith, ColleaguesSetIdFile };
    const Row<Case> cases[] = {
        {"the user's 0640 file without a list, in a folder of a default list", DefaultListOwnFileWithout},
        {"the user's file with a list of its own, in a folder of a default list", DefaultListOwnFileWith},
        {"a colleague's 04777 file with a list and an attribute, in a team folder", ColleaguesSetIdFile},
    };
    int row = 0;
    for (const Kind &kind : kinds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
            ++row;
            const QString path = c.kind == ColleaguesSetIdFile
                                     ? user.filePath(QStringLiteral("shared/setid%1").arg(row))
                                     : QDir(team).filePath(QStringLiteral("kept%1").arg(row));
            const QByteArray file = QFile::encodeName(path);
            ASSERT_TRUE(velorinWriteBytes(path, composition().toUtf8()));
            ::removexattr(file.constData(), "system.posix_acl_access");
            if (c.kind == ColleaguesSetIdFile) {
                ASSERT_EQ(::chown(file.constData(), other, other), 0);
                ASSERT_EQ(::chmod(file.constData(), 04777), 0);
                ASSERT_EQ(::setxattr(file.constData(), "system.posix_acl_access", colleaguesList.constData(),
                                     size_t(colleaguesList.size()), 0),
                          0);
                ::setxattr(file.constData(), "user.velorin.colleague", "theirs", 6, 0);
            } else {
                ASSERT_EQ(::chown(file.constData(), user.userId(), user.groupId()), 0);
                ASSERT_EQ(::chmod(file.constData(), 0640), 0);
                if (c.kind == DefaultListOwnFileWith)
                    ASSERT_EQ(::setxattr(file.constData(), "system.posix_acl_access", ownList.constData(),
                                         size_t(ownList.size()), 0),
                              0);
            }
            struct stat before;
            ASSERT_EQ(::stat(file.constData(), &before), 0);
            const QString failures = user.run([&] {
                velorinFindings found;
                velorinComposer host;
                kind.choose(host, path);
                QStringList logged;
                const int key = jnxLogger::instance()->subscribe(
                    [&logged](int, const QString &message) { logged << message; });
                const QString told = kind.write(host, path);
                jnxLogger::instance()->unsubscribe(key);
                found.expect(told.isEmpty(), "not written: " + told);
                // The colleague's group is not the user's to give: that is told.
                if (c.kind == ColleaguesSetIdFile)
                    found.expect(logged.filter("was written, but it did not take over its group of the earlier file")
                                         .size()
                                     == 1,
                                 "logged: " + logged.join(" | "));
                return found.lines;
            });
            EXPECT_EQ(failures, QString());
            struct stat after;
            ASSERT_EQ(::stat(file.constData(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino) << "the file was not replaced";
            QByteArray list(256, '\0');
            const ssize_t listed =
                ::getxattr(file.constData(), "system.posix_acl_access", list.data(), size_t(list.size()));
            list.truncate(listed > 0 ? int(listed) : 0);
            switch (c.kind) {
            case DefaultListOwnFileWithout:
                EXPECT_EQ(after.st_mode & 07777, mode_t(0640));
                EXPECT_EQ(attributeNames(path), QList<QByteArray>());
                break;
            case DefaultListOwnFileWith:
                EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
                EXPECT_EQ(list, ownList);
                break;
            case ColleaguesSetIdFile:
                EXPECT_EQ(after.st_uid, user.userId());
                // No set-id bit; the owning group had r-x under the list.
                EXPECT_EQ(after.st_mode & 07777, mode_t(0755));
                EXPECT_EQ(attributeNames(path), QList<QByteArray>());
                break;
            }
        }
    }
}

// Names as the system resolves them, and what killed saves leave: "x/../y"
// after a link of the user's (agreed to) is the y beside where the link
// leads, never the y beside the link; a save killed mid-write leaves its
// temporary file, which the next save of the name removes, never a file of
// the user's of a like name; a name of 250
// bytes, more than a temporary's name could add to, is saved.
TEST_F(SecondUser, NamesResolveAsTheSystemResolvesThemAndKilledSavesLeaveNothing)
{
    const QString home = user.filePath("home");
    ASSERT_TRUE(QDir(home).mkpath("real/deep"));
    for (const QString &folder : {home + "/real", home + "/real/deep"})
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user.userId(), user.groupId()), 0);
    ASSERT_TRUE(QFile::link(home + "/real/deep", home + "/link"));
    ASSERT_EQ(::lchown(QFile::encodeName(home + "/link").constData(), user.userId(), user.groupId()), 0);
    int row = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        ++row;
        // "x/../y" after a link.
        const QString dotted = QStringLiteral("%1/link/../dotted%2").arg(home).arg(row);
        QString failures = user.run([&] {
            velorinFindings found;
            velorinComposer host;
            jnxWriteTarget::remember(jnxWriteTarget::resolve(dotted).withLinksAccepted());
            const QString told = kind.write(host, dotted);
            found.expect(told.isEmpty(), "not written: " + told);
            return found.lines;
        });
        EXPECT_EQ(failures, QString());
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral("%1/real/dotted%2").arg(home).arg(row)));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("%1/dotted%2").arg(home).arg(row)));

        // A save killed mid-write, then a save.
        const QString path = QStringLiteral("%1/killed%2").arg(home).arg(row);
        ASSERT_TRUE(usersFile(path, composition().toUtf8()));
        // A file of the user's of a like name is theirs, never swept.
        const QString backup = QStringLiteral(".killed%1.backup").arg(row);
        ASSERT_TRUE(usersFile(QDir(home).filePath(backup), "kept"));
        failures = user.run([&] {
            jnxWholeFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write("half a document") > 0)
                ::_exit(0);
            return QStringLiteral("the killed save did not start: ") + file.errorString();
        });
        EXPECT_EQ(failures, QString());
        const QStringList left = othersThan(home, QFileInfo(path).fileName());
        EXPECT_EQ(left.filter(QStringLiteral(".killed%1.save-").arg(row)).size(), 1)
            << "the killed save left no temporary file";
        failures = user.run([&] { return chosenAndWritten(kind, path); });
        EXPECT_EQ(failures, QString());
        EXPECT_EQ(othersThan(home, QFileInfo(path).fileName()).filter(QStringLiteral("killed%1").arg(row)),
                  QStringList(backup));

        // A long name.
        const QString longName = QStringLiteral("%1/%2%3")
                                     .arg(home, QString(248, QLatin1Char('n')))
                                     .arg(row % 10, 2, 10, QLatin1Char('0'));
        failures = user.run([&] { return chosenAndWritten(kind, longName); });
        EXPECT_EQ(failures, QString());
        EXPECT_TRUE(QFileInfo::exists(longName));
        EXPECT_EQ(othersThan(home, QFileInfo(longName).fileName()).filter(QString(200, QLatin1Char('n'))),
                  QStringList());
        ASSERT_TRUE(QFile::remove(longName));
    }
}

namespace {

// Whether the identity uid, of the group gid alone, opens path with flags:
// 'y' or 'n', tried for real in a child; another character when the child
// could not become it or did not answer within a minute.
char opens(const QString &path, uid_t uid, gid_t gid, int flags)
{
    int answer[2];
    if (::pipe(answer) != 0)
        return 'p';
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(answer[0]);
        const bool became = ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        const int fd = became ? ::open(QFile::encodeName(path).constData(), flags | O_NOCTTY | O_NONBLOCK) : -1;
        const char told = !became ? 'b' : fd >= 0 ? 'y' : 'n';
        ::_exit(::write(answer[1], &told, 1) == 1 ? 0 : 1);
    }
    ::close(answer[1]);
    pollfd wait{answer[0], POLLIN, 0};
    char told = 't';
    if (pid < 0 || ::poll(&wait, 1, 60000) != 1 || ::read(answer[0], &told, 1) != 1)
        told = 't';
    ::close(answer[0]);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return told;
}

} // namespace

// A save removes what saves of its name killed mid-write left, and nothing
// else: not the user's hidden files of a like name, another program's file
// of that shape held under a record lock or merely open, a hard link the
// user made to their file, nor a temporary file of the program's another
// process holds open or the user gave a second name, nor one of another
// file whose long name shares the part a temporary's name keeps.
TEST_F(SecondUser, ASaveRemovesOnlyWhatTheProgramAbandoned)
{
    const QString lookAlikes[] = {".x.vmq.save-backup", ".x.vmq.run-latest", ".x.vmq.save-POSIXL",
                                  ".x.vmq.run-OPENED"};
    const QString shared(242, QLatin1Char('l'));
    int row = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = user.filePath(QStringLiteral("home/sweep%1").arg(++row));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user.userId(), user.groupId()), 0);
        const QDir here(folder);
        const QString path = here.filePath("x.vmq");
        const QString first = here.filePath(shared + "-first.vmq");
        const QString second = here.filePath(shared + "-second.vmq");
        ASSERT_TRUE(usersFile(path, composition().toUtf8()));
        ASSERT_TRUE(usersFile(second, composition().toUtf8()));
        ASSERT_TRUE(usersFile(here.filePath("keep.txt"), "kept"));
        for (const QString &name : lookAlikes)
            ASSERT_TRUE(usersFile(here.filePath(name), name.toUtf8()));
        ASSERT_EQ(::link(QFile::encodeName(here.filePath("keep.txt")).constData(),
                         QFile::encodeName(here.filePath(".x.vmq.save-HLINK1")).constData()),
                  0);
        // A save of the name killed mid-write: the temporary file it left.
        const auto killedSave = [&](const QString &of) {
            const QStringList before = othersThan(folder, QString());
            EXPECT_EQ(user.run([&] {
                jnxWholeFile file(of);
                if (file.open(QIODevice::WriteOnly) && file.write("half a document") > 0)
                    ::_exit(0);
                return QStringLiteral("the killed save did not start: ") + file.errorString();
            }),
                      QString());
            QStringList left = othersThan(folder, QString());
            for (const QString &name : before)
                left.removeAll(name);
            EXPECT_EQ(left.size(), 1) << "the killed save left no temporary file";
            return here.filePath(left.value(0));
        };
        // Each killed save's open sweeps what the ones before it left and
        // no one holds: another process holds the first, the user gives the
        // second another name.
        const QString heldOpen = killedSave(path);
        QFile holding(heldOpen);
        ASSERT_TRUE(holding.open(QIODevice::ReadOnly));
        const QString linked = killedSave(path);
        ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(here.filePath("named.txt")).constData()),
                  0);
        const QString abandoned = killedSave(path);
        const QString secondsOwn = killedSave(second);
        // Another process: one file under a record lock, one merely open.
        QFile locked(here.filePath(".x.vmq.save-POSIXL")), opened(here.filePath(".x.vmq.run-OPENED"));
        ASSERT_TRUE(locked.open(QIODevice::ReadWrite) && opened.open(QIODevice::ReadOnly));
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(locked.handle(), F_SETLK, &lock), 0);

        EXPECT_EQ(user.run([&] { return chosenAndWritten(kind, path) + chosenAndWritten(kind, first); }),
                  QString());
        EXPECT_FALSE(QFileInfo::exists(abandoned)) << "the abandoned temporary file was kept";
        for (const QString &name : lookAlikes)
            EXPECT_EQ(velorinBytesOf(here.filePath(name)), name.toUtf8());
        struct stat kept;
        ASSERT_EQ(::stat(QFile::encodeName(here.filePath(".x.vmq.save-HLINK1")).constData(), &kept), 0);
        EXPECT_EQ(kept.st_nlink, nlink_t(2));
        EXPECT_EQ(velorinBytesOf(here.filePath("keep.txt")), QByteArray("kept"));
        EXPECT_TRUE(QFileInfo::exists(heldOpen)) << "a temporary file another process holds was removed";
        EXPECT_TRUE(QFileInfo::exists(linked)) << "a temporary file of two names was removed";
        EXPECT_EQ(velorinBytesOf(here.filePath("named.txt")), QByteArray("half a document"));
        EXPECT_TRUE(QFileInfo::exists(secondsOwn)) << "a save of the first long name removed the second's";

        // Let go, the program's own go with the next save of their name.
        holding.close();
        EXPECT_EQ(user.run([&] { return chosenAndWritten(kind, path) + chosenAndWritten(kind, second); }),
                  QString());
        EXPECT_FALSE(QFileInfo::exists(heldOpen));
        EXPECT_FALSE(QFileInfo::exists(secondsOwn));
        EXPECT_TRUE(QFileInfo::exists(linked));
    }
}

// A file written in place is staged in the user's data folder: what a save
// killed mid-write staged there goes with the next save of the name, a file
// of the user's there of a like name stays.
TEST_F(SecondUser, WhatASaveInPlaceStagedIsSweptByTheSameRule)
{
    int row = 0;
    for (const Kind &kind : kinds) {
        // A run's file is never written in place.
        if (QByteArray(kind.name).startsWith("value function"))
            continue;
        SCOPED_TRACE(kind.name);
        const QString path = user.filePath(QStringLiteral("sticky/staged%1").arg(++row));
        ASSERT_TRUE(velorinWriteBytes(path, composition().toUtf8()));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other, other), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        EXPECT_EQ(user.run([&] {
            jnxWholeFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.inPlace() && file.write("half a document") > 0)
                ::_exit(0);
            return QStringLiteral("the killed save in place did not start: ") + file.errorString();
        }),
                  QString());
        const QStringList staged = user.leftAside();
        ASSERT_EQ(staged.size(), 1) << "the killed save staged nothing";
        const QString usersOwn = staged.first().chopped(6) + QStringLiteral("backup");
        ASSERT_TRUE(usersFile(usersOwn, "the user's own"));
        EXPECT_EQ(user.run([&] { return chosenAndWritten(kind, path); }), QString());
        EXPECT_EQ(user.leftAside(), QStringList(usersOwn));
        ASSERT_TRUE(QFile::remove(usersOwn));
    }
}

// A save that cannot give the file its earlier group (the user is not of
// it) lets no one read or write it who could not before: in a team folder
// (2775 root:team), the user's 0640 file of a group hr the user is not in,
// and a colleague's file the user may write through an entry of its access
// control list, stay closed to a member of the team.
TEST_F(SecondUser, ASaveThatCannotKeepTheGroupOpensTheFileToNoOne)
{
    const gid_t team = user.groupId() == 4242 ? 4244 : 4242;
    const gid_t hr = 4243;
    const uid_t member = other - 1;
    user.setExtraGroup(team);
    const QString folder = user.filePath("team");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, team), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
    const QByteArray colleaguesList = velorinAccessList({{UserObject, 6, anyone},
                                                  {NamedUser, 6, quint32(user.userId())},
                                                  {GroupObject, 6, anyone},
                                                  {Mask, 6, anyone},
                                                  {Other, 0, anyone}});
    enum Case { UsersFileOfAnotherGroup, ColleaguesFileThroughAList };
    const Row<Case> cases[] = {
        {"the user's 0640 file of a group the user is not in", UsersFileOfAnotherGroup},
        {"a colleague's 0660 file the user may write through its list", ColleaguesFileThroughAList},
    };
    int row = 0;
    for (const Kind &kind : kinds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
            const QString path = QDir(folder).filePath(QStringLiteral("file%1.vmq").arg(++row));
            const QByteArray file = QFile::encodeName(path);
            ASSERT_TRUE(velorinWriteBytes(path, composition().toUtf8()));
            if (c.kind == UsersFileOfAnotherGroup) {
                ASSERT_EQ(::chown(file.constData(), user.userId(), hr), 0);
                ASSERT_EQ(::chmod(file.constData(), 0640), 0);
            } else {
                ASSERT_EQ(::chown(file.constData(), other, other), 0);
                ASSERT_EQ(::chmod(file.constData(), 0660), 0);
                if (::setxattr(file.constData(), "system.posix_acl_access", colleaguesList.constData(),
                               size_t(colleaguesList.size()), 0)
                    != 0)
                    GTEST_SKIP() << "the file system takes no access control list: " << std::strerror(errno);
            }
            ASSERT_EQ(opens(path, member, team, O_RDONLY), 'n') << "a member of the team read it before";
            struct stat before;
            ASSERT_EQ(::stat(file.constData(), &before), 0);
            EXPECT_EQ(user.run([&] { return chosenAndWritten(kind, path); }), QString());
            struct stat after;
            ASSERT_EQ(::stat(file.constData(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino) << "the file was not replaced";
            EXPECT_EQ(opens(path, member, team, O_RDONLY), 'n') << "a member of the team reads it";
            EXPECT_EQ(opens(path, member, team, O_WRONLY), 'n') << "a member of the team writes it";
            EXPECT_EQ(after.st_mode & 07777, mode_t(0600));
        }
    }
}
