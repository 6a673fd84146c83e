#include "velorinDocument.h"

#include <QDir>
#include <QFileInfo>

velorinDocument::velorinDocument(QObject *parent) : QObject(parent) {}

velorinDocument::FileResult velorinDocument::open(const QString &path)
{
    QDir::setSearchPaths("graphs", QStringList(QFileInfo(path).absolutePath()));
    return read(path);
}

QString velorinDocument::name() const
{
    const QString file = fileName();
    return file.isEmpty() ? QStringLiteral("untitled") : QFileInfo(file).fileName();
}

void velorinDocument::finishEdits() {}
