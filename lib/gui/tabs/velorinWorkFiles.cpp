#include "velorinWorkFiles.h"

#include <velorinHeldFile.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The folder of the programs' work folders, through whatever links lead to
// it (a cache folder on another disk); made when make is set.
QString workRoot(bool make)
{
    const QString named = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/work");
    if (make)
        QDir().mkpath(named);
    const QString canonical = QFileInfo(named).canonicalFilePath();
    return canonical.isEmpty() ? named : canonical;
}

// The program's own work folder "run-XXXXXX.files", which lives while its
// process holds the file "run-XXXXXX" beside it.
class ownWorkFolder
{
public:
    ownWorkFolder()
    {
        // Resolved once: the program's own files are written there without
        // a question.
        const QString root = workRoot(true);
        if (held.create(QDir(root).filePath(QStringLiteral("run-XXXXXX"))))
            folder = held.fileName() + suffix;
        else // No folder of its own: the files show the failure when written.
            folder = QDir(root).filePath(QStringLiteral("run"));
        removeAbandoned(QDir(root));
    }

    ~ownWorkFolder()
    {
        QDir(folder).removeRecursively();
        held.remove();
    }

    QString folder;

private:
    // The folders of programs that ended without removing theirs.
    void removeAbandoned(const QDir &root) const
    {
        for (const QString &entry : root.entryList({QStringLiteral("run-??????")}, QDir::Files | QDir::Hidden)) {
            if (velorinHeldFile::removeIfAbandoned(root.filePath(entry)))
                QDir(root.filePath(entry + suffix)).removeRecursively();
        }
        // A folder goes after its held file: one without it was left behind.
        const QStringList folders = root.entryList({QStringLiteral("run-??????") + suffix}, QDir::Dirs | QDir::Hidden);
        for (const QString &entry : folders) {
            if (!QFileInfo::exists(root.filePath(entry.chopped(suffix.size()))))
                QDir(root.filePath(entry)).removeRecursively();
        }
    }

    const QString suffix = QStringLiteral(".files");
    velorinHeldFile held;
};

} // namespace

QString velorinWorkFiles::path(const QString &name)
{
    static const ownWorkFolder own;
    QDir().mkpath(own.folder);
    return QDir(own.folder).absoluteFilePath(name);
}

bool velorinWorkFiles::holds(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString root = workRoot(false) + QLatin1Char('/');
    return QFileInfo(path).absoluteFilePath().startsWith(root);
}
