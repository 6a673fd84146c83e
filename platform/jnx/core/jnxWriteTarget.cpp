/*
 * Resolves a file name once into a record of its links, landing path and the identities found
 * there, and later compares the file system against that record. resolve() walks the path itself
 * and fills a jnxWriteTargetPrivate, which targets then share as const, so a change is made on a
 * copy. remember(), choose() and rememberWritten() put targets into one table, guarded by a mutex
 * and keyed by absolute name, from which held() answers. The checks meet in changed(), which looks
 * at the folder, then the links, then the last entry; openToRead() and changedSince() open the
 * landing folder before they call it.
 */
#include "jnxWriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Filled by resolve() and read-only once a target holds it. The file entry means something only
// while exists is true, and links and linkEntries must stay the same length, because changed()
// reads them by one index.
class jnxWriteTargetPrivate
{
public:
    QString name;
    // After a walk that stops at a missing part, this still carries the rest of the path, so it
    // can name a file in a folder that does not exist yet.
    QString landing;
    QList<jnxWriteTarget::Link> links;
    // The links' own entries, in the order of links.
    QList<struct stat> linkEntries;
    bool exists = false;
    // True when the folder that would hold the last part was reached. With it false, folder holds
    // merely the last folder the walk got to, and folderChanged() reports a change whatever it is
    // given.
    bool folderExists = false;
    bool loop = false;
    bool linksAccepted = false;
    struct stat file = {};
    struct stat folder = {};
};

namespace {

// As many links as the system follows in one path.
constexpr int mostLinks = 40;

// The targets the user opened or chose, by name.
struct heldTargets
{
    QMutex mutex;
    // Keyed by jnxWriteTarget::name(), so lookups must pass through absolute() first. Entries are
    // replaced but never removed, and last as long as the process.
    QHash<QString, jnxWriteTarget> targets;
};

heldTargets &allHeld()
{
    // Built at the first call, which C++ guards against two threads arriving together; the mutex
    // inside covers the uses after that.
    static heldTargets all;
    return all;
}

// The same entry: its device and inode, and, since a removed file's inode
// may go to the next file made, of the same kind and owner.
bool sameEntry(const struct stat &a, const struct stat &b)
{
    // S_IFMT leaves the permission bits out, so a chmod does not make the file another one, while
    // a change of owner does.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT)
           && a.st_uid == b.st_uid;
}

QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A slash at 0 or none at all gives the root: "/etc" has "/" as its parent, "/etc/fstab" has
    // "/etc".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString child(const QString &folder, const QString &name)
{
    // The root already ends in a slash; without this case "etc" under "/" would become "//etc".
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

QStringList parts(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString ownerName(uid_t owner)
{
    if (owner == ::geteuid())
        return QStringLiteral("yours");
    // An owner without an entry in the user database is named by number, as in "user 1001's".
    const passwd *user = ::getpwuid(owner);
    return (user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("user %1").arg(owner))
           + QStringLiteral("'s");
}

// Whether the system's rule for sticky folders refuses to follow a link of
// owner in folder: one others may write, sticky, of another owner, and the
// link not the user's.
bool foreignLink(uid_t owner, const struct stat &folder)
{
    // With a folder of mode 1777 owned by user 0, and the program run by user 1000, a link of user
    // 1001 is foreign; a link of user 0 or of user 1000 is not.
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && owner != ::geteuid()
           && owner != folder.st_uid;
}

} // namespace

jnxWriteTarget::jnxWriteTarget() = default;

QString jnxWriteTarget::absolute(const QString &name)
{
    // The path is split by hand because a cleaning function would fold ".." as text. In /home/u,
    // "a/./b//../c" becomes "/home/u/a/b/../c", and resolve() settles the ".." once it knows
    // whether b is a link.
    const QStringList all = QDir::current().absoluteFilePath(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : all) {
        if (part != QLatin1String("."))
            kept << part;
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

jnxWriteTarget jnxWriteTarget::resolve(const QString &name)
{
    auto d = std::make_shared<jnxWriteTargetPrivate>();
    d->name = absolute(name);
    // Component by component from the root, each link followed as the
    // system follows it; done is always a folder's resolved path.
    QStringList todo = parts(d->name);
    // doneStatus must describe done at each turn, since it becomes the folder's identity and
    // decides whether a link is foreign.
    QString done = QStringLiteral("/");
    struct stat doneStatus = {};
    ::stat("/", &doneStatus);
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == QLatin1String(".")) {
            continue;
        } else if (part == QLatin1String("..")) {
            // done holds no links by now, so cutting its last part gives the real parent; at the
            // root it stays the root.
            done = parentOf(done);
            ::stat(QFile::encodeName(done).constData(), &doneStatus);
            continue;
        }
        const QString next = child(done, part);
        struct stat status;
        if (::lstat(QFile::encodeName(next).constData(), &status) != 0) {
            // Nothing lies there: the rest is taken as it is written.
            d->landing = QDir::cleanPath(next + QLatin1Char('/') + todo.join(QLatin1Char('/')));
            d->folderExists = todo.isEmpty();
            d->folder = doneStatus;
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (todo.isEmpty()) {
                d->landing = next;
                d->exists = true;
                d->file = status;
                d->folderExists = true;
                // Taken before doneStatus moves on to the entry itself, while it still describes
                // the folder that holds it.
                d->folder = doneStatus;
            }
            done = next;
            doneStatus = status;
            continue;
        }
        // Forty links are followed and the next one ends the walk. exists and folderExists stay
        // false, and refusal() turns the target down.
        if (d->links.size() == mostLinks) {
            d->loop = true;
            d->landing = next;
            break;
        }
        const QByteArray held = QFile::encodeName(next);
        QByteArray target(int(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        const ssize_t length = ::readlink(held.constData(), target.data(), size_t(target.size()));
        target.truncate(length > 0 ? int(length) : 0);
        Link link;
        link.path = next;
        link.leadsTo = QFile::decodeName(target);
        link.owner = status.st_uid;
        // doneStatus is still the folder the link lies in; it has to be used before an absolute
        // link sets it back to the root.
        link.foreign = foreignLink(status.st_uid, doneStatus);
        d->links << link;
        d->linkEntries << status;
        todo = parts(link.leadsTo) + todo;
        if (link.leadsTo.startsWith(QLatin1Char('/'))) {
            done = QStringLiteral("/");
            ::stat("/", &doneStatus);
        }
        if (todo.isEmpty()) {
            // A link to the root.
            d->landing = done;
            d->exists = true;
            d->file = doneStatus;
            d->folderExists = ::stat("/", &d->folder) == 0;
        }
    }
    // No landing was set if the walk ended on a ".." or had no parts to take, as for "/". The name
    // then stands for it, with exists left false.
    if (d->landing.isEmpty())
        d->landing = d->name;
    jnxWriteTarget target;
    target.d = std::move(d);
    return target;
}

void jnxWriteTarget::remember(const jnxWriteTarget &target)
{
    if (target.isNull())
        return;
    heldTargets &all = allHeld();
    const QMutexLocker lock(&all.mutex);
    all.targets.insert(target.name(), target);
}

jnxWriteTarget jnxWriteTarget::choose(const QString &name)
{
    const jnxWriteTarget chosen = resolve(name);
    remember(chosen);
    return chosen;
}

void jnxWriteTarget::rememberWritten(const jnxWriteTarget &written, const struct stat *file)
{
    // Resolved before the lock is taken, so other threads do not wait on the file system for the
    // table.
    jnxWriteTarget now = resolve(written.name());
    if (file && now.landing() == written.landing() && !(now.exists() && sameEntry(now.d->file, *file))) {
        // Another file took the name right after the write: the one written is held.
        auto d = std::make_shared<jnxWriteTargetPrivate>(*now.d);
        d->exists = true;
        d->file = *file;
        now.d = std::move(d);
    }
    // The agreement was given for one destination; if the links now land elsewhere, it is dropped
    // and has to be asked for again.
    if (written.linksAccepted() && now.landing() == written.landing())
        now = now.withLinksAccepted();
    heldTargets &all = allHeld();
    const QMutexLocker lock(&all.mutex);
    const auto held = all.targets.find(now.name());
    // Only an existing hold is brought up to date; a name nobody opened or chose gets none from
    // being written.
    if (held != all.targets.end())
        held.value() = now;
}

jnxWriteTarget jnxWriteTarget::held(const QString &name)
{
    {
        // The inner block releases the mutex before resolve() goes to the disk.
        heldTargets &all = allHeld();
        const QMutexLocker lock(&all.mutex);
        const auto target = all.targets.constFind(absolute(name));
        if (target != all.targets.cend())
            return target.value();
    }
    return resolve(name);
}

jnxWriteTarget jnxWriteTarget::heldForReading(const QString &name)
{
    const jnxWriteTarget target = held(name);
    // A hold made while the name was still free has no file identity to read by, so the name is
    // looked up afresh.
    return target.exists() ? target : resolve(name);
}

bool jnxWriteTarget::isNull() const
{
    return !d;
}

QString jnxWriteTarget::name() const
{
    return d ? d->name : QString();
}

QString jnxWriteTarget::landing() const
{
    return d ? d->landing : QString();
}

bool jnxWriteTarget::exists() const
{
    return d && d->exists;
}

QList<jnxWriteTarget::Link> jnxWriteTarget::links() const
{
    return d ? d->links : QList<Link>();
}

// Agreement to the links plays no part here: a foreign link is refused even when linksAccepted()
// is true. The text lists the whole chain of links, not just the foreign one.
QString jnxWriteTarget::refusal(const std::function<QString(const QString &)> &quote) const
{
    if (!d)
        return QStringLiteral("no file was named");
    if (d->loop)
        return QStringLiteral("it leads through a loop of links");
    for (const Link &link : d->links) {
        if (link.foreign)
            return QStringLiteral("%1, in a folder others may write: nothing is read or written through another "
                                  "user's link there")
                .arg(linkText(quote));
    }
    return QString();
}

QString jnxWriteTarget::linkText(const std::function<QString(const QString &)> &quote) const
{
    const auto quoted = [&quote](const QString &path) {
        return quote ? quote(path) : QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
    };
    QStringList words;
    // The three texts go in with one arg() call, so a path that itself contains "%2" is not taken
    // for a place to fill.
    for (const Link &link : links())
        words << QStringLiteral("%1 is a link of %2 to %3")
                     .arg(quoted(link.path), ownerName(link.owner), quoted(link.leadsTo));
    return words.join(QStringLiteral("; "));
}

bool jnxWriteTarget::linksAccepted() const
{
    return d && d->linksAccepted;
}

jnxWriteTarget jnxWriteTarget::withLinksAccepted() const
{
    if (!d)
        return *this;
    // Copied because other targets may share the record; the one this is called on stays without
    // the agreement.
    auto accepted = std::make_shared<jnxWriteTargetPrivate>(*d);
    accepted->linksAccepted = true;
    jnxWriteTarget target;
    target.d = std::move(accepted);
    return target;
}

QString jnxWriteTarget::linkQuestion(const QString &what, const std::function<QString(const QString &)> &quote) const
{
    const auto quoted = [&quote](const QString &path) {
        return quote ? quote(path) : QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
    };
    return QStringLiteral("The %1 %2 leads through a link: %3. Writing it would write %4. Write through the link?")
        .arg(what, quoted(name()), linkText(quote), quoted(landing()));
}

QString jnxWriteTarget::changedSince() const
{
    if (!d)
        return QStringLiteral("no file was named");
    const int folder =
        ::open(QFile::encodeName(parentOf(d->landing)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder was missing at resolution too, nothing has changed. If it has appeared since,
    // the open succeeds and folderChanged() reports it.
    if (folder < 0)
        return d->folderExists ? QStringLiteral("its folder was moved or replaced") : QString();
    const QString changes = changed(folder, QFileInfo(d->landing).fileName());
    ::close(folder);
    return changes;
}

bool jnxWriteTarget::isFile(int fd) const
{
    struct stat open;
    // Asks the descriptor, not the path, so a rename after the open cannot alter the answer.
    return d && d->exists && ::fstat(fd, &open) == 0 && sameEntry(open, d->file);
}

bool jnxWriteTarget::openToRead(QFile &file, QString *reason) const
{
    file.close();
    if (reason)
        reason->clear();
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Links are read through by the rule they are written through by.
    const QString refused = refusal();
    if (!refused.isEmpty())
        return refuse(refused);
    const int folder =
        ::open(QFile::encodeName(parentOf(d->landing)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    // What the name now stands for is told when the file found is not the
    // one resolved.
    const QString name = QFileInfo(d->landing).fileName();
    // O_NOFOLLOW makes a link at the last step fail with ELOOP, and O_NONBLOCK keeps the open from
    // waiting for a writer if a FIFO lies there.
    const int fd =
        ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Saved at once, because the calls that find the reason and close the folder can overwrite
    // errno before the caller reads it.
    const int error = errno;
    struct stat status;
    QString why;
    if (fd < 0 && error == ELOOP) {
        why = changed(folder, name);
        if (why.isEmpty())
            why = QStringLiteral("a link was put in its place while it was opened");
    } else if (fd >= 0 && !isFile(fd)) {
        why = changed(folder, name);
        if (why.isEmpty())
            why = QStringLiteral("another file took its name while it was opened");
    } else if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        why = QStringLiteral("it is not a regular file");
    } else if (fd < 0 && error != ENOENT) {
        // What cannot be opened (a socket, a device) may have taken the file's place.
        why = changed(folder, name);
    }
    ::close(folder);
    // From here the QFile owns the descriptor and closes it; if it was not handed over, it is
    // closed below.
    if (fd >= 0 && why.isEmpty() && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    if (fd >= 0 && !file.isOpen())
        ::close(fd);
    errno = error;
    return why.isEmpty() ? false : refuse(why);
}

QString jnxWriteTarget::folderChanged(int folderHandle) const
{
    // The open folder is the one resolved, and its path still leads to it.
    struct stat open, named;
    // Both comparisons are needed: when the folder is renamed while open, the handle still
    // matches, but its old path leads nowhere or to another folder.
    if (!d || !d->folderExists || ::fstat(folderHandle, &open) != 0 || !sameEntry(open, d->folder)
        || ::stat(QFile::encodeName(parentOf(d->landing)).constData(), &named) != 0 || !sameEntry(named, d->folder))
        return QStringLiteral("its folder was moved or replaced");
    return QString();
}

QString jnxWriteTarget::changed(int folderHandle, const QString &fileName, bool goneIsSame) const
{
    const QString folder = folderChanged(folderHandle);
    if (!folder.isEmpty())
        return folder;
    for (int i = 0; i < d->links.size(); ++i) {
        struct stat now;
        // Comparing the entry is enough to notice a new destination, since a symbolic link's text
        // cannot be edited in place; pointing it elsewhere means making a new link.
        if (::lstat(QFile::encodeName(d->links.at(i).path).constData(), &now) != 0 || !sameEntry(now, d->linkEntries.at(i)))
            return QStringLiteral("the link %1 was changed").arg(QDir::toNativeSeparators(d->links.at(i).path));
    }
    struct stat now;
    if (::fstatat(folderHandle, QFile::encodeName(fileName).constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return QString::fromLocal8Bit(std::strerror(errno));
        // Nothing there now and nothing there at resolution counts as unchanged; a file that has
        // gone is reported unless the caller passed goneIsSame.
        return d->exists && !goneIsSame ? QStringLiteral("the file was removed") : QString();
    }
    // If nothing lay there at resolution, whatever is found now falls through to one of the
    // reasons below.
    if (d->exists && sameEntry(now, d->file))
        return QString();
    if (S_ISLNK(now.st_mode)) {
        // Whose link, and where it leads.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(folderHandle, QFile::encodeName(fileName).constData(), target.data(),
                                            size_t(target.size()));
        // readlinkat() writes no closing zero and returns the length, so the buffer is cut to it;
        // a failure leaves an empty path in the message.
        target.truncate(length > 0 ? int(length) : 0);
        return QStringLiteral("a link of %1 to \"%2\" was put in its place")
            .arg(ownerName(now.st_uid), QDir::toNativeSeparators(QFile::decodeName(target)));
    }
    if (S_ISDIR(now.st_mode))
        return QStringLiteral("a folder was put in its place");
    return QStringLiteral("another file took its name");
}
