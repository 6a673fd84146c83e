#pragma once

#include "jnxComposerWriter.h"

#include <QString>

#include <atomic>
#include <functional>

class jnxComposerFactory;
class jnxComposerGraph;
class jnxComposerReaderPrivate;
class jnxComposerScene;
class jnxWriteTarget;

// Reads a composition document into a scene and builds the graph.
//
// The document: <!DOCTYPE jnx><jnx> then node elements (attributes x, y,
// [w, h for loops,] type, title, id) and edge elements of the root scope. A
// leaf node holds an optional implementation element (process and view
// nodes) and value elements (one item each, whitespace kept); a "file" node
// may hold a content element (see jnxComposerNodeFile), and one that holds
// none captures the content of the view its value names. A loop ("while",
// "foreach") holds a header, its block elements (ports, then the block's own
// nodes and edges) and a footer. An edge holds a source and a destination element
// (node id, end type, port number). Positions may be real numbers. Elements
// nested deeper than 256 levels make the document unreadable.
//
// A document, text or file, is bounded before the stream reader sees it (see
// jnxComposerDocumentScanner, which also decodes a file for it, so that the
// stream reader reads the very characters checked, and hands the plain text
// of values to the document past it): UTF-8 only, an XML
// declaration of UTF-8 given once, no internal subset in the
// document type declaration, no namespace prefix, at most 64 attributes per
// element, no element inside a value, content or implementation element.
// The document tree counts the characters it keeps as it keeps them and
// ends the read past the scanner's bound on them. While it is parsed, an element of another name than those above
// ends the read, as do more than maximumElements elements or more than
// maximumNodes node and block elements (each a node of the scene, whose
// storage exceeds by far the bytes of its element). A file, plain or binary,
// may hold no more than maximumDocumentSize bytes of text, a binary one's
// checked before it is inflated: the program's writer holds its documents
// to the same bounds as it writes them. A file that is not a regular one (a
// device, a pipe) is not read.
//
// Nodes are created by the factory's create(type) and linked port by port
// with the receiving port's connect(). An edge naming an unknown id or port,
// or ports that refuse each other, is not made: a level-256 message names
// the edge and why, and the read fails.
class jnxComposerReader
{
public:
    static constexpr qint64 maximumDocumentSize = qint64(1) << 30;
    static constexpr qint64 maximumElements = qint64(1) << 20;
    static constexpr qint64 maximumNodes = qint64(1) << 17;

    jnxComposerReader();
    ~jnxComposerReader();

    jnxComposerReader(const jnxComposerReader &) = delete;
    jnxComposerReader &operator=(const jnxComposerReader &) = delete;

    void setFactory(jnxComposerFactory *factory);
    void setScene(jnxComposerScene *scene);
    void setGraph(jnxComposerGraph *graph);

    // Runs work, labelled for the user, where the caller's thread keeps
    // answering, and returns what work returned; work stops soon after its
    // flag is set, as the user may ask. progress, when not null, is kept by
    // work at the thousandths of it done.
    using Aside = std::function<bool(const QString &label,
                                     const std::function<bool(const std::atomic<bool> &stop)> &work,
                                     const std::atomic<int> *progress)>;
    // read() parses a file through aside (the nodes are made on the calling
    // thread afterwards); a read stopped there fails, changing nothing.
    void setAside(const Aside &aside);
    // A file node read without a content element takes its view's content
    // (capture()) unless told not to: the file nodes of a composition read
    // only to be written then follow their views (the writer writes what the
    // views show), while any other node writes the content it carries.
    void setCapturesFiles(bool captures);

    // Reads the document text. append keeps the scene's nodes and adds the
    // document's (its ids shifted past the scene's); otherwise the scene is
    // cleared first. markModified leaves the scene flagged modified. False
    // when the text is not a composition document, a node kind is unknown,
    // an edge cannot be made or a scope holds a cycle (what could be read
    // stays in the scene).
    bool readString(const QString &xml, bool append = false, bool markModified = false);
    // True when the text parses as a composition document (what readString
    // checks before it reads any node); otherwise reason, when given, tells why.
    static bool isDocument(const QString &xml, QString *reason = nullptr);
    // Reads an ascii or binary composition file (see jnxComposerWriter): the
    // file held under its name (jnxWriteTarget::heldForReading()), through
    // the descriptor checked to be that file; one that is not is refused
    // with the reason.
    bool read(const QString &fileName, bool append = false);
    // As read(fileName), the file the target stands for.
    bool read(const jnxWriteTarget &file, bool append = false);
    // The form of the file the last read() opened, known from its first
    // bytes (Ascii until a file is opened): what a save in the same form
    // writes.
    jnxComposerWriter::Type fileType() const;
    // Whether the last read() or readString() ended on the aside's stop
    // flag, before any node was made; a failure for another reason, the
    // flag set after the parse no longer looked at it included, is no stop.
    bool stopped() const;

private:
    jnxComposerReaderPrivate *d;
};
