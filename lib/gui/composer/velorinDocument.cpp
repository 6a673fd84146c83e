#include "velorinDocument.h"

#include <QDir>
#include <QFileInfo>

velorinDocument::velorinDocument(QObject *parent) : QObject(parent) {}

velorinDocument::FileResult velorinDocument::open(const QString &path)
{
    // A failed open leaves the search path of the document opened before.
    const FileResult opened = read(path);
    if (opened)
        QDir::setSearchPaths("graphs", QStringList(QFileInfo(path).absolutePath()));
    return opened;
}

QString velorinDocument::name() const
{
    const QString file = fileName();
    return file.isEmpty() ? QStringLiteral("untitled") : QFileInfo(file).fileName();
}

void velorinDocument::finishEdits() {}
