#pragma once

#include <QDomDocument>
#include <QString>

class jnxComposerScene;
class jnxComposerSceneNodeComposite;

// Writes a scene as a composition document (see jnxComposerReader): one
// line, nodes of a scope before its edges, in the scene's order, every
// attribute in the dialect's order. Text is escaped by jnxXmlEscaped with
// the ASCII character set, so the ascii form is pure ASCII. A "file" node
// captures the content of the view its value names first, and writes the
// content it carries as a content element after its values. The binary form
// is the magic header "\x89JNX\r\n\x1A\n" (first byte above 127, so
// jnxIsBinary() recognises it) followed by the qCompress'ed ascii form.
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

    // Writes the document to a temporary file beside fileName, which takes
    // its place only once the whole document is written and flushed; in a
    // folder that takes no new file, to fileName itself. False,
    // fileName left as it was, when the document would not read back (a
    // binary file's text, too, may hold no more than
    // jnxComposerReader::maximumDocumentSize bytes) or cannot be written;
    // errorString() then tells why, and a level-256 message says so.
    bool write(const QString &fileName, Type type = Ascii);
    // Why the last write() failed (which of the file and its folder refuses
    // it, else the system's reason); empty after a write that succeeded.
    QString errorString() const;
    // The document text of a composite's contents (the root when null).
    QString toString(jnxComposerSceneNodeComposite *composite = nullptr) const;
    // The document of a composite: its contents when contentsOnly, else its
    // own node element with them.
    QDomDocument toXML(jnxComposerSceneNodeComposite *composite, bool contentsOnly = true) const;

    static QByteArray binaryMagic();

private:
    // Records why fileName was not written and logs it; false.
    bool fail(const QString &fileName, const QString &reason);

    jnxComposerScene *m_scene = nullptr;
    QString m_errorString;
};
