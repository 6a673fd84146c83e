#pragma once

#include <QIODevice>
#include <QString>

class jnxWholeFilePrivate;
class jnxWriteTarget;

// A file written whole or left as it was. The bytes go to a temporary file
// made beside the target in its folder, held open, which takes its place on
// commit() by the policy of jnxReplaceFile. The target is the one resolved
// when the user opened or chose it (jnxWriteTarget::held()), which a commit
// moves to the file it wrote, else the name resolved at open(): then and at
// commit() the name must still stand for it, or for nothing, links not
// followed; a link the user did not agree to, or one the program never
// writes through, is refused. In a folder that takes no new file, or where
// the target is another user's in a sticky folder (theirs to replace), a
// target that may be written is written in place, into the file opened
// only when it is the one held: the bytes are staged in the user's data
// folder (else the temporary folder), and commit() then copies the
// target's earlier content there, takes the room the new content needs, and
// only then overwrites the target, putting the earlier content back when
// that fails. Nothing touches the target before commit(), which a stop flag
// cannot interrupt; a file destroyed or discarded without it leaves the
// target as it was. The temporary files of saves killed mid-write
// (".NAME.save-XXXXXX"), and the copies staged for a save in place, are
// removed at the next open() of the name, with those of killed runs: only
// those the program recorded as its own (jnxReplaceFile::removeAbandoned()).
//
// A failure leaves its reason in errorString(), without the file's name:
// what refuses the file (the file, its folder or both), else the system's
// reason; for a target written in place, also whether it was touched and
// where its earlier content is.
class jnxWholeFile : public QIODevice
{
public:
    // The target held for fileName (jnxWriteTarget::held()), taken at open().
    explicit jnxWholeFile(const QString &fileName);
    explicit jnxWholeFile(const jnxWriteTarget &target);
    ~jnxWholeFile() override;

    jnxWholeFile(const jnxWholeFile &) = delete;
    jnxWholeFile &operator=(const jnxWholeFile &) = delete;

    QString fileName() const;
    // True once open() chose to write the target in place.
    bool inPlace() const;

    // Write-only modes; false, with why in errorString(), when the target
    // can be written neither way.
    bool open(OpenMode mode) override;
    // Puts what was written in the target's place; false, with why in
    // errorString(), when a write failed or it cannot be put there. Call it
    // once; the device is closed afterwards.
    bool commit();
    // Drops what was written and returns why: the reason a write was
    // refused, if one was, else why; with what the target holds when it is
    // written in place.
    QString discard(const QString &why);
    // Only marks the device closed: what was written stays for commit().
    void close() override;

    bool isSequential() const override;
    bool seek(qint64 pos) override;
    qint64 size() const override;

    // Writes bytes whole to fileName; false, with why in reason, otherwise.
    static bool save(const QString &fileName, const QByteArray &bytes, QString *reason);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend class jnxWholeFilePrivate;
    jnxWholeFilePrivate *d;
};
