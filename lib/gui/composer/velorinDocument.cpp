/*
 * Supplies what documents share: open() hands straight to the subclass's read(), and name() is
 * derived from the subclass's fileName().
 */
#include "velorinDocument.h"

#include <QFileInfo>

velorinDocument::velorinDocument(QObject *parent) : QObject(parent) {}

velorinDocument::FileResult velorinDocument::open(const QString &path)
{
    return read(path);
}

QString velorinDocument::name() const
{
    const QString file = fileName();
    return file.isEmpty() ? QStringLiteral("untitled") : QFileInfo(file).fileName();
}

void velorinDocument::finishEdits() {}
