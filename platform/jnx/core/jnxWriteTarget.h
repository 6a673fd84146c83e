#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

class QFile;
class jnxWriteTargetPrivate;

// A file the program is to write, resolved once, when the user chose or
// opened it: the name given, the links it leads through (each with its owner
// and what it holds), where it lands, and what lay there then, by identity
// (device and inode) of each link, of the file and of its folder. The write
// goes by this one resolution, links not followed: a name that later stands
// for something else is refused, never followed.
//
// The program never reads or writes through a link another user owns in a
// folder others may write, kept by its sticky bit, unless the folder is that
// user's (the rule the system applies when it follows links in such
// folders), whoever named the file. Another link is written through only once the user
// agreed to it (withLinksAccepted()).
//
// A read of a file into a document goes by the same resolution
// (openToRead()): its bytes come from the file resolved, never from one put
// under its name since.
class jnxWriteTarget
{
public:
    // A link on the way from the name to where it lands.
    struct Link
    {
        // Where it lies, the folders before it resolved.
        QString path;
        // What it holds, as it holds it.
        QString leadsTo;
        uid_t owner = 0;
        // Another user's, in a sticky folder others may write that is not theirs.
        bool foreign = false;
    };

    // A null target: nothing resolved.
    jnxWriteTarget();

    // Resolves name now, a relative name taken against the current folder.
    static jnxWriteTarget resolve(const QString &name);
    // The absolute name of name, its empty and "." parts dropped; ".." is
    // kept: after a link it leads on from where the link leads, as the
    // system resolves names.
    static QString absolute(const QString &name);
    // Holds target as the file the user opened or chose under its name, in
    // place of what was held for it: every later write of that name goes by
    // it. Any thread.
    static void remember(const jnxWriteTarget &target);
    // The user chose name (Save As, a dialog's file, after its "replace?"):
    // resolves it now and holds it in place of any earlier hold.
    static jnxWriteTarget choose(const QString &name);
    // When a target is held for the name of written, a file the program
    // just put there, holds what now lies under it instead, the user's
    // agreement to its links kept while it lands where written did. file,
    // when given, is the status of the file written: held as the file even
    // when another took its name since.
    static void rememberWritten(const jnxWriteTarget &written, const struct stat *file = nullptr);
    // The target held for name, else name resolved now.
    static jnxWriteTarget held(const QString &name);
    // The file a read of name takes its content from: the one held for name
    // (held()), else, when none was or nothing lay under the name then, the
    // name resolved now.
    static jnxWriteTarget heldForReading(const QString &name);

    bool isNull() const;
    // The absolute name, as it was given (absolute()).
    QString name() const;
    // Where it lands: every link on the way followed.
    QString landing() const;
    // Whether something lay at landing() when it was resolved.
    bool exists() const;
    // The links followed from name() to landing(), in order.
    QList<Link> links() const;

    // Why nothing may be read or written through it whatever the user says
    // (a link another user owns in a sticky folder, a loop of links), paths
    // given as in linkText(); empty when there is no such reason.
    QString refusal(const std::function<QString(const QString &)> &quote = {}) const;
    // The links in words, "P is a link of U's to T" joined by "; ", each
    // path given by quote (in double quotes by default); empty without links.
    QString linkText(const std::function<QString(const QString &)> &quote = {}) const;
    // Whether the user agreed to write through its links.
    bool linksAccepted() const;
    jnxWriteTarget withLinksAccepted() const;

    // Why the entry named fileName in the open folder folderHandle, or a link
    // on the way to it, is not what was resolved: another folder, a link put
    // in the file's place, another file, the file gone (unless goneIsSame:
    // nothing lies there to write through), a link changed. Empty when it is
    // the same; links are not followed.
    QString changed(int folderHandle, const QString &fileName, bool goneIsSame = false) const;
    // As changed(), the folder opened anew by its path: why the name no
    // longer stands for what was resolved; empty while it does.
    QString changedSince() const;
    // Whether the open file fd is the file resolved.
    bool isFile(int fd) const;
    // Opens the file resolved into file, read-only: opened once in its
    // folder, a link at the last step not followed, the descriptor checked to
    // be the file resolved and a regular one, so that every byte read comes
    // from it. False otherwise; reason, when given, then tells why the file
    // found is not one to read (refusal(), another file, a link, no regular
    // file), or is
    // empty when the system refused to open it (errno tells why).
    bool openToRead(QFile &file, QString *reason = nullptr) const;
    // The question whether to write the file, named what (a project, an
    // export), through its links: the links, where it lands, Yes to write
    // through them. One text wherever a file the user named is written.
    QString linkQuestion(const QString &what, const std::function<QString(const QString &)> &quote = {}) const;

    // As changed(), for the folder: empty when folderHandle is the open
    // folder of landing() as it was resolved, and its path still leads there.
    QString folderChanged(int folderHandle) const;

private:
    std::shared_ptr<const jnxWriteTargetPrivate> d;
};
