#include "jnxReplaceFile.h"

#include "jnxOwnFolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The access control list of a file, as the system stores it.
const char accessList[] = "system.posix_acl_access";
// The attribute a temporary file carries with the token of its record.
const char markAttribute[] = "user.jnx.temporary";
// Longer records are none of the program's.
constexpr int mostRecordBytes = 4096;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file fd is still the one linked at name in folder.
bool stillNamed(int fd, int folder, const QByteArray &name)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0
           && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named);
}

// The names of the extended attributes of the open file fd.
QList<QByteArray> attributes(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    QByteArray names(size > 0 ? int(size) : 0, '\0');
    const ssize_t listed = size > 0 ? ::flistxattr(fd, names.data(), size_t(names.size())) : 0;
    QList<QByteArray> all;
    for (const QByteArray &name : names.left(listed > 0 ? int(listed) : 0).split('\0')) {
        if (!name.isEmpty())
            all << name;
    }
    return all;
}

// The value of the attribute name of the open file fd; false when it has none.
bool attribute(int fd, const QByteArray &name, QByteArray *value)
{
    const ssize_t length = ::fgetxattr(fd, name.constData(), nullptr, 0);
    if (length < 0)
        return false;
    value->resize(int(length));
    return ::fgetxattr(fd, name.constData(), value->data(), size_t(value->size())) == length;
}

// The permissions the owning group has under the access control list
// stored as value (its own entry limited by the mask); -1 when it holds none.
int groupUnderList(const QByteArray &value)
{
    constexpr int header = 4, entry = 8;
    constexpr quint16 groupObject = 0x04, mask = 0x10;
    int group = -1, limit = 7;
    for (int at = header; at + entry <= value.size(); at += entry) {
        const auto byte = [&value, at](int i) { return quint16(quint8(value.at(at + i))); };
        const quint16 tag = quint16(byte(0) | byte(1) << 8);
        const int permissions = int(byte(2) | byte(3) << 8) & 7;
        if (tag == groupObject)
            group = permissions;
        else if (tag == mask)
            limit = permissions;
    }
    return group < 0 ? -1 : group & limit;
}

// What is known of the access control list of a file.
enum class List { None, Read, Unknown };

// The access control list into *value, as get (a call of the system's
// that reads it into a buffer of a size) gives it.
template <typename Get>
List listBy(const Get &get, QByteArray *value)
{
    const ssize_t length = get(nullptr, 0);
    if (length < 0)
        return errno == ENODATA || errno == ENOTSUP ? List::None : List::Unknown;
    value->resize(int(length));
    return get(value->data(), size_t(value->size())) == length ? List::Read : List::Unknown;
}

// The access control list of the file status into *value: from its open
// descriptor from when there is one, else from earlier in folder, its
// content not opened (an owner who may not read the file may read its list).
List listOf(int from, int folder, const QByteArray &earlier, const struct stat &status, QByteArray *value)
{
    if (from >= 0)
        return listBy([from](char *buffer, size_t size) { return ::fgetxattr(from, accessList, buffer, size); },
                      value);
    const int fd = ::openat(folder, earlier.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened;
    List known = List::Unknown;
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && sameFile(opened, status)) {
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
        const auto get = [&path](char *buffer, size_t size) {
            return ::getxattr(path.constData(), accessList, buffer, size);
        };
        known = listBy(get, value);
    }
    if (fd >= 0)
        ::close(fd);
    return known;
}

// What the program recorded of a temporary file it made: the folder it lies
// in, the name of the file it stands for, its own name, and the file by
// device, inode, birth (when the file system keeps one) and the token it
// carries as an attribute (when it takes one).
struct Record
{
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    QByteArray of;
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
    // Seconds and nanoseconds, "-" when unknown.
    QByteArray born;
    // Empty when the file carries none.
    QByteArray token;
};

// The folder of records of the program's temporary files, in the user's data
// folder of it, created when make; -1 when there is none of the user's own
// (jnxOwnFolder): then nothing is recorded, and nothing removed.
int recordsFolder(bool make)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return data.isEmpty() ? -1 : jnxOwnFolder::open(data + QStringLiteral("/temporaries"), make);
}

// The name of the record of the file on device, of inode.
QByteArray recordName(dev_t device, ino_t inode)
{
    return QByteArray::number(qulonglong(device), 16) + '-' + QByteArray::number(qulonglong(inode), 16);
}

QByteArray recordName(const struct stat &status)
{
    return recordName(status.st_dev, status.st_ino);
}

// When the open file fd was made, "-" when its file system keeps no birth.
QByteArray birthOf(int fd)
{
    struct statx status;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0 || !(status.stx_mask & STATX_BTIME))
        return "-";
    return QByteArray::number(qlonglong(status.stx_btime.tv_sec)) + '.'
           + QByteArray::number(status.stx_btime.tv_nsec);
}

// The token the open file fd carries; empty when none.
QByteArray markOf(int fd)
{
    QByteArray token(64, '\0');
    const ssize_t length = ::fgetxattr(fd, markAttribute, token.data(), size_t(token.size()));
    return token.left(length > 0 ? int(length) : 0);
}

// Gives the unnamed open file fd the name name in folder; false, with errno
// set, when it cannot (EEXIST: the name is taken).
bool linkInto(int fd, int folder, const QByteArray &name)
{
    if (::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without the privilege of the call above, through the process's own view of fd.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, path.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// The record entry of the open records folder; false when it is none the
// program wrote whole.
bool readRecord(int records, const QByteArray &entry, Record *record)
{
    const int fd = ::openat(records, entry.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    QByteArray text(mostRecordBytes, '\0');
    const ssize_t length = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
                               ? ::read(fd, text.data(), size_t(text.size()))
                               : -1;
    ::close(fd);
    if (length <= 0 || length == text.size() || text.at(int(length) - 1) != '\n')
        return false;
    const QList<QByteArray> fields = text.left(int(length) - 1).split(' ');
    if (fields.size() != 8)
        return false;
    bool ok[4] = {};
    record->folderDevice = dev_t(fields.at(0).toULongLong(&ok[0]));
    record->folderInode = ino_t(fields.at(1).toULongLong(&ok[1]));
    record->of = QByteArray::fromHex(fields.at(2));
    record->name = QByteArray::fromHex(fields.at(3));
    record->device = dev_t(fields.at(4).toULongLong(&ok[2]));
    record->inode = ino_t(fields.at(5).toULongLong(&ok[3]));
    record->born = fields.at(6);
    record->token = fields.at(7) == "-" ? QByteArray() : fields.at(7);
    // Named after the file it records, as the program names its records.
    return ok[0] && ok[1] && ok[2] && ok[3] && entry == recordName(record->device, record->inode)
           && !record->name.isEmpty() && !record->name.contains('/')
           && (record->born != "-" || !record->token.isEmpty());
}

// Records the new file fd, to be named name in folder, as a temporary file
// of of; the record is written whole or not at all. None is made without a
// mark no other file carries: a birth, or a token.
void record(int fd, int folder, const QString &of, const QByteArray &name)
{
    struct stat file, in;
    if (::fstat(fd, &file) != 0 || ::fstat(folder, &in) != 0)
        return;
    QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                       + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (::fsetxattr(fd, markAttribute, token.constData(), size_t(token.size()), XATTR_CREATE) != 0)
        token.clear();
    const QByteArray born = birthOf(fd);
    const int records = born == "-" && token.isEmpty() ? -1 : recordsFolder(true);
    if (records < 0)
        return;
    const QByteArray line = QByteArray::number(qulonglong(in.st_dev)) + ' ' + QByteArray::number(qulonglong(in.st_ino))
                            + ' ' + QFile::encodeName(of).toHex() + ' ' + name.toHex() + ' '
                            + QByteArray::number(qulonglong(file.st_dev)) + ' '
                            + QByteArray::number(qulonglong(file.st_ino)) + ' ' + born + ' '
                            + (token.isEmpty() ? QByteArray("-") : token) + '\n';
    // Written unnamed, then named, in place of an earlier record of a file
    // that had the same inode.
    const QByteArray entry = recordName(file);
    const int out = ::openat(records, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (out >= 0 && ::write(out, line.constData(), size_t(line.size())) == line.size()) {
        Record earlier;
        if (readRecord(records, entry, &earlier))
            ::unlinkat(records, entry.constData(), 0);
        linkInto(out, records, entry);
    }
    if (out >= 0)
        ::close(out);
    ::close(records);
}

// Six characters drawn from letters by the system's generator: a forked
// process draws names of its own.
QByteArray randomLetters(const char *letters)
{
    const int count = int(std::strlen(letters));
    QByteArray drawn;
    for (int i = 0; i < 6; ++i)
        drawn += letters[QRandomGenerator::system()->bounded(count)];
    return drawn;
}

bool recordedIn(const Record &record, const struct stat &folder)
{
    return record.folderDevice == folder.st_dev && record.folderInode == folder.st_ino;
}

// Removes the temporary file of record, entry of the open records folder,
// from folder when it is still the file recorded, of one link, the user's,
// and no process anywhere holds it open or locked; a record whose file is
// gone or is another is dropped, never acted on. True when it was removed.
bool removeRecorded(int records, const QByteArray &entry, const Record &record, int folder)
{
    const auto drop = [&] { ::unlinkat(records, entry.constData(), 0); };
    const char *name = record.name.constData();
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            drop();
        return false;
    }
    if (!S_ISREG(named.st_mode) || named.st_dev != record.device || named.st_ino != record.inode) {
        drop();
        return false;
    }
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat open;
    if (fd < 0 || ::fstat(fd, &open) != 0 || !sameFile(open, named)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (open.st_nlink != 1 || open.st_uid != ::geteuid() || birthOf(fd) != record.born || markOf(fd) != record.token) {
        ::close(fd);
        drop();
        return false;
    }
    // No lock of any kind, and a lease, which the system grants only while
    // no other open file description of the file exists anywhere; the name
    // is removed while the lease is unbroken.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_OFD_GETLK, &lock) == 0
                         && lock.l_type == F_UNLCK && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0
                         && stillNamed(fd, folder, record.name) && ::fcntl(fd, F_GETLEASE) == F_WRLCK
                         && ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    if (removed)
        drop();
    return removed;
}

} // namespace

int jnxReplaceFile::create(int folder, const QString &prefix, const QString &of, mode_t mode, QByteArray *name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray start = prefix.toLocal8Bit();
    // Made without a name, held, recorded, then named: a process ended at any
    // point leaves no file, or one its record names.
    int unnamed = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (unnamed >= 0 && ::flock(unnamed, LOCK_EX | LOCK_NB) != 0) {
        ::close(unnamed);
        unnamed = -1;
    }
    for (int attempt = 0; unnamed >= 0 && attempt < 100; ++attempt) {
        const QByteArray candidate = start + randomLetters(letters);
        record(unnamed, folder, of, candidate);
        if (linkInto(unnamed, folder, candidate)) {
            *name = candidate;
            return unnamed;
        }
        if (errno != EEXIST) {
            forget(unnamed);
            ::close(unnamed);
            unnamed = -1;
        }
    }
    if (unnamed >= 0) {
        forget(unnamed);
        ::close(unnamed);
        errno = EEXIST;
        return -1;
    }
    // A file system that makes no unnamed file: the file is named first,
    // never recorded.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = start + randomLetters(letters);
        const int fd =
            ::openat(folder, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Held while it is open.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, folder, candidate)) {
            *name = candidate;
            return fd;
        }
        removeIfStill(fd, folder, candidate);
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

QString jnxReplaceFile::temporaryPrefix(const QString &name, const QString &kind)
{
    // Dot, name, dot, kind and six characters within the longest name.
    const QByteArray after = QFile::encodeName(QLatin1Char('.') + kind);
    QByteArray encoded = QFile::encodeName(name);
    const int room = NAME_MAX - 1 - after.size() - 6;
    if (encoded.size() > room) {
        encoded.truncate(room);
        // Never half a character.
        while (!encoded.isEmpty() && (quint8(encoded.back()) & 0xC0) == 0x80)
            encoded.chop(1);
        if (!encoded.isEmpty() && quint8(encoded.back()) >= 0xC0)
            encoded.chop(1);
    }
    return QLatin1Char('.') + QFile::decodeName(encoded + after);
}

void jnxReplaceFile::removeAbandoned(int folder, const QString &name)
{
    struct stat in;
    const int records = recordsFolder(false);
    const int listed = records < 0 || ::fstat(folder, &in) != 0 ? -1 : ::fcntl(records, F_DUPFD_CLOEXEC, 0);
    DIR *entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        if (records >= 0)
            ::close(records);
        return;
    }
    QList<QByteArray> all;
    while (const dirent *entry = ::readdir(entries)) {
        if (entry->d_name[0] != '.')
            all << QByteArray(entry->d_name);
    }
    ::closedir(entries);
    const QByteArray of = QFile::encodeName(name);
    for (const QByteArray &entry : qAsConst(all)) {
        Record recorded;
        // An entry that is no record of the program's stays.
        if (readRecord(records, entry, &recorded) && recordedIn(recorded, in) && recorded.of == of)
            removeRecorded(records, entry, recorded, folder);
    }
    ::close(records);
}

bool jnxReplaceFile::keptByFolder(int folder, const struct stat &status)
{
    struct stat folderStatus;
    const uid_t user = ::geteuid();
    return user != 0 && status.st_uid != user && ::fstat(folder, &folderStatus) == 0
           && (folderStatus.st_mode & S_ISVTX) && folderStatus.st_uid != user;
}

bool jnxReplaceFile::removeIfAbandoned(int folder, const QByteArray &name)
{
    struct stat in, named;
    if (::fstat(folder, &in) != 0 || ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const int records = recordsFolder(false);
    Record recorded;
    const QByteArray entry = recordName(named);
    const bool removed = records >= 0 && readRecord(records, entry, &recorded) && recordedIn(recorded, in)
                         && recorded.name == name && removeRecorded(records, entry, recorded, folder);
    if (records >= 0)
        ::close(records);
    return removed;
}

void jnxReplaceFile::forget(int fd)
{
    struct stat status;
    const int records = fd < 0 || ::fstat(fd, &status) != 0 ? -1 : recordsFolder(false);
    if (records < 0)
        return;
    ::unlinkat(records, recordName(status).constData(), 0);
    ::close(records);
}

bool jnxReplaceFile::takeOver(int fd, int folder, const QByteArray &earlier, const struct stat &status,
                              QString *reason, QStringList *untaken)
{
    const bool own = status.st_uid == ::geteuid();
    const bool groupKept =
        ::fchown(fd, status.st_uid, status.st_gid) == 0 || ::fchown(fd, uid_t(-1), status.st_gid) == 0;
    if (!groupKept)
        *untaken << QStringLiteral("its group");
    // What the earlier file holds, read from the file named, if it is still the one.
    const int from = ::openat(folder, earlier.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    struct stat opened;
    const bool readable = from >= 0 && ::fstat(from, &opened) == 0 && sameFile(opened, status);
    const QList<QByteArray> earlierAttributes = readable ? attributes(from) : QList<QByteArray>();
    QByteArray list;
    const List known = listOf(readable ? from : -1, folder, earlier, status, &list);
    const bool listed = readable && known == List::Read;
    bool listTaken = false;

    // What the new file took from its folder (a default access control
    // list) and the earlier file lacks goes; from another user's file
    // nothing of the kind is taken.
    for (const QByteArray &name : attributes(fd)) {
        if (name.startsWith("security.") || name == markAttribute || (own && earlierAttributes.contains(name)))
            continue;
        if (::fremovexattr(fd, name.constData()) != 0 && name == accessList) {
            *reason = QStringLiteral("the access control list it took from its folder could not be removed (%1)")
                          .arg(qt_error_string(errno));
            if (from >= 0)
                ::close(from);
            return false;
        }
    }
    if (own) {
        for (const QByteArray &name : earlierAttributes) {
            QByteArray value;
            if (name.startsWith("security.") || name == markAttribute)
                continue;
            const bool taken = attribute(from, name, &value)
                               && ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0;
            if (name == accessList)
                listTaken = taken;
            if (!taken)
                *untaken << (name == accessList ? QStringLiteral("its access control list")
                                                : QStringLiteral("its attribute %1").arg(QString::fromLatin1(name)));
        }
        if (!readable)
            *untaken << QStringLiteral("its attributes (it could not be read)");
    }
    if (from >= 0)
        ::close(from);

    // Another user's set-id bits never go to the user's file; its owning
    // group has what the earlier list let it have, the bits of a file
    // whose list could not be read none.
    mode_t mode = status.st_mode & 07777;
    // The group bits of a file with a list are the list's mask: without the
    // list, the owning group has what its own entry let it have, no more.
    if (own && !listTaken && known != List::None) {
        const int group = known == List::Read ? groupUnderList(list) : -1;
        mode = (mode & ~mode_t(070)) | (group > 0 ? mode_t(group << 3) : 0);
    }
    if (!own) {
        const int group = listed ? groupUnderList(list) : -1;
        mode &= 0777;
        if (listed && group >= 0)
            mode = (mode & 0707) | mode_t(group << 3);
        else if (!readable)
            mode &= 0707;
    }
    // The group the file has instead, and the earlier group's members now
    // among others, get what the earlier file gave both.
    if (!groupKept) {
        const mode_t both = mode & (mode >> 3) & 07;
        mode = (mode & ~mode_t(S_ISGID | 077)) | both << 3 | both;
    }
    if (::fchmod(fd, mode) != 0) {
        *reason = QStringLiteral("its permissions could not be set (%1)").arg(qt_error_string(errno));
        return false;
    }
    return true;
}

bool jnxReplaceFile::putInPlace(int fd, int folder, const QByteArray &temporary, const QByteArray &target,
                                QString *reason, QString *notes)
{
    notes->clear();
    QStringList untaken;
    struct stat earlier;
    if (::fstatat(folder, target.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(earlier.st_mode)
        && !takeOver(fd, folder, target, earlier, reason, &untaken))
        return false;
    if (::fsync(fd) != 0 || ::renameat(folder, temporary.constData(), folder, target.constData()) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    // Marked and recorded until it has the name; its mark never stays on it
    // (nor is it taken over from it).
    ::fremovexattr(fd, markAttribute);
    forget(fd);
    QStringList left;
    if (!untaken.isEmpty())
        left << QStringLiteral("it did not take over %1 of the earlier file").arg(untaken.join(QStringLiteral(", ")));
    if (::fsync(folder) != 0)
        left << QStringLiteral("its folder could not be synced (%1): its new name may be lost on a crash")
                    .arg(qt_error_string(errno));
    *notes = left.join(QStringLiteral("; "));
    return true;
}

void jnxReplaceFile::removeIfStill(int fd, int folder, const QByteArray &name)
{
    struct stat open, named;
    if (fd >= 0 && folder >= 0 && ::fstat(fd, &open) == 0
        && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named))
        ::unlinkat(folder, name.constData(), 0);
    forget(fd);
}
