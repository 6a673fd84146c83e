#pragma once

#include <QString>

#include <atomic>

class QIODevice;
class jnxComposerScene;
class jnxComposerSceneNodeComposite;

// Writes a scene as a composition document (see jnxComposerReader): one
// line, nodes of a scope before its edges, in the scene's order, every
// attribute in the dialect's order. Text is escaped by jnxXmlEscaped with
// the ASCII character set, so the ascii form is pure ASCII. A "file" node
// writes, as a content element after its values, the content it carries or,
// when it follows its view and the view shows something, the view's (see
// jnxComposerNodeFile::writeContent), formatted as it is written. The
// binary form is the magic header "\x89JNX\r\n\x1A\n" (first byte above
// 127, so jnxIsBinary() recognises it) followed by the ascii form compressed
// as qCompress() does it. A file's text streams to it as it is made, never
// whole (see jnxComposerWriterOutput).
class jnxComposerWriter
{
public:
    enum Type {
        Ascii = 0,
        Binary = 1
    };

    jnxComposerWriter();
    ~jnxComposerWriter();

    void setScene(jnxComposerScene *scene);

    // Writes the document whole to fileName through jnxWholeFile: to a
    // temporary file beside it, which takes its place once the whole
    // document is written and flushed; in a folder that takes no new file,
    // staged elsewhere, then written in place with its earlier content kept
    // aside until the new one is whole. False, fileName left as it was (or
    // put back), when the document would not read back (more
    // bytes of text than jnxComposerReader::maximumDocumentSize, a binary
    // file's too, more elements or nodes than it takes, or nested deeper),
    // cannot be written, or the stop flag was set; errorString() then tells
    // why (for a file written in place, also whether it was touched and
    // where its earlier content is), and a level-256 message says so. The
    // stop flag is not looked at once the file itself is written. It reads
    // the scene and the views of file nodes only, and may run on any thread
    // while nothing changes them.
    bool write(const QString &fileName, Type type = Ascii);
    // A flag that write() looks at as it goes: once set, it stops as it
    // failed. Not owned; null for none.
    void setStopFlag(const std::atomic<bool> *stop);
    // Kept by write() at the thousandths of the work done so far, the
    // scene's nodes and the contents its file nodes hand weighed by their
    // size (see jnxComposerWriterOutput::setProgress). Not owned; null for
    // none.
    void setProgress(std::atomic<int> *permille);
    // Why the last write() failed (which of the file and its folder refuses
    // it, else the system's reason); empty after a write that succeeded.
    QString errorString() const;
    // Whether the last write() ended on the stop flag, before the file was
    // touched; a failure after that point (the commit) is no stop.
    bool stopped() const;
    // The document text of a composite's contents (the root when null); a
    // null text, with why in reason, when it would not read back (see
    // write()), never part of it.
    QString toString(jnxComposerSceneNodeComposite *composite = nullptr, QString *reason = nullptr) const;
    // Writes the document text of a composite's contents to device, open
    // for writing, as it is made; false, with why in reason, when it would
    // not read back (see write()) or the device refuses it.
    static bool toText(const jnxComposerSceneNodeComposite *composite, QIODevice *device, QString &reason);

    static QByteArray binaryMagic();

private:
    // Records why fileName was not written and logs it; false.
    bool fail(const QString &fileName, const QString &reason);

    jnxComposerScene *m_scene = nullptr;
    const std::atomic<bool> *m_stop = nullptr;
    std::atomic<int> *m_progress = nullptr;
    QString m_errorString;
    bool m_stopped = false;
};
