#pragma once

#include "jnxComposerDocumentScanner.h"

#include <QByteArray>
#include <QString>
#include <QStringRef>
#include <QtGlobal>

class jnxComposerDocumentTreePrivate;

// A composition document as the reader builds it from the stream reader's
// tokens: its elements in document order, each with the attributes the
// reader takes and the text directly inside it, held in a few flat arrays.
// An element costs a few dozen bytes beside its attributes' characters (a
// tree of objects per element and attribute cost tens of times the bytes of
// the document). Elements are named by their index, none for no element.
// The tree counts the characters it keeps, attribute values and texts, as
// it keeps them, and keeps no more than its bound: the scanner's bound on
// the characters of tags and values (jnxComposerDocumentScanner) holds
// whatever the shape of the document.
class jnxComposerDocumentTree
{
public:
    // The elements of a composition.
    enum Tag : quint8 {
        Jnx,
        Node,
        Implementation,
        Value,
        Content,
        Header,
        Block,
        Footer,
        Port,
        Edge,
        Destination,
        Source
    };
    // The attributes the reader takes from them.
    enum Attribute : quint8 {
        X,
        Y,
        W,
        H,
        Type,
        Title,
        Id,
        BlockId,
        Label,
        Loop,
        Twin,
        Kind,
        NodeId
    };
    static constexpr int none = -1;

    // The tag of an element name; false for a name of no composition element.
    static bool tagOf(const QStringRef &name, Tag &tag);
    // The attribute of a name; false for one the reader does not take.
    static bool attributeOf(const QStringRef &name, Attribute &attribute);
    // Whether the text of an element of tag is a value (value, content,
    // implementation); the text of the others is not kept.
    static bool holdsText(Tag tag);

    // keeps: the characters the tree may keep in all.
    explicit jnxComposerDocumentTree(qint64 keeps = jnxComposerDocumentScanner::maximumKept);
    ~jnxComposerDocumentTree();

    jnxComposerDocumentTree(const jnxComposerDocumentTree &) = delete;
    jnxComposerDocumentTree &operator=(const jnxComposerDocumentTree &) = delete;

    // Building, in document order: open() starts an element in the one open
    // (the first one opened is the document element), whose attributes and
    // text are given before close() ends it.
    // setAttribute() and appendText() keep nothing and return false once
    // what the tree would keep passes its bound.
    void open(Tag tag);
    bool setAttribute(Attribute attribute, const QStringRef &value);
    // Appends to the text of the open element when it holds text (text
    // outside every element is dropped).
    bool appendText(const QStringRef &text);
    // The same for a whole string, kept shared when the element holds no
    // text yet.
    bool appendText(const QString &text);
    // The same for ASCII text given as its bytes, kept as they are (shared)
    // as long as no other text follows.
    bool appendText(const QByteArray &ascii);
    void close();

    // The document element, none when there is none.
    int root() const;
    Tag tag(int element) const;
    // The first child element (of tag, when given), none when there is none.
    int firstChild(int element) const;
    int firstChild(int element, Tag tag) const;
    // The next element of the same parent (of tag, when given).
    int nextSibling(int element) const;
    int nextSibling(int element, Tag tag) const;
    // The value of attribute, fallback when the element has none (a long
    // one shared, not copied).
    QString attribute(int element, Attribute attribute, const QString &fallback = QString()) const;
    // The text directly inside a value, content or implementation element
    // (shared, not copied, unless kept as bytes); empty for any other.
    QString text(int element) const;
    // The text of the element when it is kept as the bytes of ASCII text
    // (shared, not copied); null otherwise.
    QByteArray asciiText(int element) const;

private:
    jnxComposerDocumentTreePrivate *d;
};
