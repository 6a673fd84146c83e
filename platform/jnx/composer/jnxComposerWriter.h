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

    // False (with a level-256 message), the file left untouched, when the
    // document would not read back (a binary file's text, too, may hold no
    // more than jnxComposerReader::maximumDocumentSize bytes); false too
    // when the file cannot be written.
    bool write(const QString &fileName, Type type = Ascii);
    // The document text of a composite's contents (the root when null).
    QString toString(jnxComposerSceneNodeComposite *composite = nullptr) const;
    // The document of a composite: its contents when contentsOnly, else its
    // own node element with them.
    QDomDocument toXML(jnxComposerSceneNodeComposite *composite, bool contentsOnly = true) const;

    static QByteArray binaryMagic();

private:
    jnxComposerScene *m_scene = nullptr;
};
