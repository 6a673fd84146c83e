#include "velorinWorkFiles.h"

#include <velorinHeldFile.h>

#include <jnxOwnFolder.h>
#include <jnxReplaceFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of the programs' work folders, as the user's cache folder names it.
QString workRootName()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/work");
}

// The program's own work folder "run-XXXXXX.files", which lives while its
// process holds the file "run-XXXXXX" beside it, in a folder of the user's
// own (jnxOwnFolder).
class ownWorkFolder
{
public:
    ownWorkFolder()
    {
        // Resolved once: the program's own files are written there without
        // a question.
        root = jnxOwnFolder::open(workRootName(), true, &refused);
        const QString resolved = root < 0 ? QString() : jnxOwnFolder::pathOf(root);
        rootPath = resolved.isEmpty() ? workRootName() : resolved;
        if (root >= 0) {
            removeAbandoned();
            if (held.create(root, rootPath, QStringLiteral("run-"), QStringLiteral("run-XXXXXX"), 0600, &refused))
                refused.clear();
        }
        if (held.handle() >= 0) {
            folder = QDir(rootPath).filePath(QFile::decodeName(held.name()) + suffix);
        } else {
            // No folder of its own: nothing is written in one.
            folder = QDir(rootPath).filePath(QStringLiteral("run") + suffix);
            refused = QStringLiteral("The run needs a work folder only you may write, and none could be had in %1: %2.")
                          .arg(QDir::toNativeSeparators(rootPath), refused);
        }
    }

    ~ownWorkFolder()
    {
        if (held.handle() >= 0)
            jnxOwnFolder::removeTree(root, held.name() + QFile::encodeName(suffix));
        held.remove();
        if (root >= 0)
            ::close(root);
    }

    // Makes the folder when it is missing, where the program has one of its own.
    void make() const
    {
        if (held.handle() >= 0)
            ::mkdirat(root, (held.name() + QFile::encodeName(suffix)).constData(), 0700);
    }

    QString rootPath;
    QString folder;
    // Why there is no folder of the program's own; empty when there is.
    QString refused;

private:
    // The folders of programs that ended without removing theirs: each goes
    // with the held file that recorded it, never one without it.
    void removeAbandoned() const
    {
        const int listed = ::dup(root);
        DIR *entries = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!entries) {
            if (listed >= 0)
                ::close(listed);
            return;
        }
        QList<QByteArray> names;
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith("run-") && name.size() == 10)
                names << name;
        }
        ::closedir(entries);
        for (const QByteArray &name : qAsConst(names)) {
            if (jnxReplaceFile::removeIfAbandoned(root, name))
                jnxOwnFolder::removeTree(root, name + QFile::encodeName(suffix));
        }
    }

    const QString suffix = QStringLiteral(".files");
    int root = -1;
    velorinHeldFile held;
};

const ownWorkFolder &own()
{
    static const ownWorkFolder folder;
    return folder;
}

} // namespace

QString velorinWorkFiles::path(const QString &name)
{
    own().make();
    return QDir(own().folder).absoluteFilePath(name);
}

QString velorinWorkFiles::refusal()
{
    return own().refused;
}

bool velorinWorkFiles::holds(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString named = workRootName() + QLatin1Char('/');
    const QString resolved = QFileInfo(workRootName()).canonicalFilePath() + QLatin1Char('/');
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return absolute.startsWith(named) || (resolved.size() > 1 && absolute.startsWith(resolved));
}
