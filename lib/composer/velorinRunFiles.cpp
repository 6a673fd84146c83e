/*
 * Tracks what a run may write in two maps: granted names to the place they land, and landing
 * places to their temporary files. Granting fills both, a lookup goes through the names first, and
 * a commit or discard empties both, so names must be granted again before another run can find its
 * files.
 */
#include "velorinRunFiles.h"

#include "velorinRunFile.h"
#include "velorinRunTarget.h"
#include "velorinShownPath.h"

#include <jnxLogger.h>
#include <jnxWriteTarget.h>

#include <QDir>

class velorinRunFilesPrivate
{
public:
    QString folder;
    // Where each granted file lands -> its file.
    QMap<QString, std::shared_ptr<velorinRunFile>> working;
    // Each granted name, absolute -> where it lands.
    QMap<QString, QString> names;
};

velorinRunFiles::velorinRunFiles(const QString &folder) : d(new velorinRunFilesPrivate)
{
    d->folder = folder;
}

velorinRunFiles::~velorinRunFiles()
{
    // Needs the record, so it comes before the delete.
    discard();
    delete d;
}

QString velorinRunFiles::absolute(const QString &folder, const QString &name)
{
    // The folder as it is written: a link in it is followed before a "..".
    const bool relative = !folder.isEmpty() && QDir::isRelativePath(name);
    // With folder "/a", "b.txt" becomes "/a/b.txt" and "/c.txt" stays as it is; with an empty
    // folder a relative name is passed on unjoined.
    return jnxWriteTarget::absolute(relative ? folder + QLatin1Char('/') + name : name);
}

QString velorinRunFiles::landing(const QString &folder, const QString &name)
{
    return velorinRunTarget::resolve(folder, name).landing();
}

bool velorinRunFiles::grant(const velorinRunTarget &target, QString *error)
{
    QString reason;
    if (target.isNull())
        reason = QStringLiteral("no file was named");
    else if (velorinShownPath::hasControlCharacters(target.name())
             || velorinShownPath::hasControlCharacters(target.landing()))
        reason = QStringLiteral("the name holds control characters");
    else
        reason = target.refusal(velorinShownPath::quoted);
    // Looked at only when nothing else refused the target, so an earlier reason is the one
    // reported.
    if (reason.isEmpty() && !target.links().isEmpty() && !target.linksAccepted())
        reason = target.shownLinks() + QStringLiteral(": nothing is written through a link you did not agree to");
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    // Two names that land on one file, such as a link and the file it leads to, share the first
    // one's temporary file; the second only adds an entry to the names.
    if (!d->working.contains(target.landing())) {
        const std::shared_ptr<velorinRunFile> file = velorinRunFile::create(target, error);
        if (!file)
            return false;
        d->working.insert(target.landing(), file);
    }
    // Reached only when the landing place has its file, so a name found later leads to an entry in
    // the working map.
    d->names.insert(target.name(), target.landing());
    return true;
}

std::shared_ptr<velorinRunFile> velorinRunFiles::workingFile(const QString &name) const
{
    // The name is made absolute as velorinRunTarget::resolve() does it, so that a relative name
    // matches the key stored by the grant.
    const auto landing = d->names.constFind(absolute(d->folder, name));
    return landing == d->names.cend() ? nullptr : d->working.value(landing.value());
}

QStringList velorinRunFiles::targets() const
{
    return d->working.keys();
}

QStringList velorinRunFiles::commit(QMap<QString, QString> *refused)
{
    QStringList replaced;
    for (auto entry = d->working.cbegin(); entry != d->working.cend(); ++entry) {
        const QString &target = entry.key();
        velorinRunFile &file = *entry.value();
        QString error;
        // A file its writer did not finish leaves its target as it was.
        if (!file.isWhole()) {
            file.remove();
            continue;
        }
        if (file.putInPlace(&error)) {
            replaced << target;
            jnxWriteTarget::rememberWritten(file.target());
        } else {
            jnxLog(256, QStringLiteral("Unable to put %1 in place: %2. The earlier file was kept.")
                            .arg(velorinShownPath::quoted(target), error));
            if (refused)
                refused->insert(target, error);
        }
        // Runs after a success and after a refusal alike, so no entry is still held when the maps
        // are cleared.
        file.remove();
    }
    // Leaves nothing for the destructor's discard() to remove a second time.
    d->working.clear();
    d->names.clear();
    return replaced;
}

void velorinRunFiles::discard()
{
    for (const auto &file : qAsConst(d->working))
        file->remove();
    d->working.clear();
    d->names.clear();
}
