#pragma once

#include "jnxComposerMemoryBudget.h"

#include <QByteArray>
#include <QString>

class jnxComposerDocumentScannerPrivate;

// Looks over a composition document ahead of the XML stream reader, which
// gives out on some documents only after minutes or gigabytes: an element
// with many thousands of attributes costs it a time quadratic in their
// number, entity declarations let a small document expand without bound,
// namespace declarations make every name lookup walk them all, and every
// comment, instruction or run of text is held whole. The program writes
// UTF-8 (ASCII in fact), a plain "<!DOCTYPE jnx>", names without a prefix, a
// few attributes per element and text in value elements only, so the
// scanner refuses:
// - bytes that are not UTF-8 (a sequence cut short by the end of the file
//   too), a NUL byte, a byte-order mark of UTF-16 or UTF-32, a lone
//   surrogate in a decoded text, and an XML declaration that names an
//   encoding other than UTF-8, repeats a pseudo-attribute or holds anything
//   but version, encoding and standalone;
// - a document type declaration with an internal subset (where entities are
//   declared);
// - an element of more than maximumAttributes attributes and a name with a
//   namespace prefix;
// - an element inside a value, content or implementation element (the
//   text after it would be the value's);
// - more than maximumRun characters between two tags in comments,
//   instructions, declarations and text outside a value, content or
//   implementation element, which make no node: one run however many
//   comments it holds;
// - more than maximumKept characters in all in the start tags and the
//   values, content and implementations, which the reader keeps: read, a
//   character costs four bytes at most (the stream reader's text and the
//   copy the document keeps), so that the document costs at most what a run
//   may hold (jnxComposerMemoryBudget).
// The scanner decodes a file's bytes itself: the stream reader must be given
// these characters (a QString, which locks its decoder), never the bytes,
// whose encoding it would take from the byte-order mark or the declaration.
//
// Told to take texts, the scanner keeps the text of each value, content or
// implementation element out of the characters it hands on, from its start
// up to its first character that the stream reader would have to decode or
// check (a character outside printable ASCII, tab and line feed, or "&",
// "]", "<"): the stream reader sees that text from there on (as a whole
// when its first character is such), the plain text before it comes apart
// (see takeText()). A document of many megabytes of numbers in its values is
// parsed without the stream reader passing over them.
class jnxComposerDocumentScanner
{
public:
    // The plain text at the start of an element's text, kept out of the
    // characters handed on, as its bytes (ASCII): it belongs where the
    // stream reader has read at characters of them (not counting a
    // byte-order mark, which it drops), and holds lines line feeds. On the
    // stream reader's line at that point, a column of the document lies
    // columns past the stream reader's.
    struct TakenText
    {
        qint64 at;
        QByteArray text;
        qint64 lines;
        qint64 columns;
    };

    static constexpr int maximumAttributes = 64;
    static constexpr qint64 maximumRun = qint64(1) << 16;
    static constexpr qint64 maximumKept = jnxComposerMemoryBudget::maximumBytes / 4;

    jnxComposerDocumentScanner();
    ~jnxComposerDocumentScanner();

    jnxComposerDocumentScanner(const jnxComposerDocumentScanner &) = delete;
    jnxComposerDocumentScanner &operator=(const jnxComposerDocumentScanner &) = delete;

    // The next bytes of a document file; false once the document breaks a
    // bound (see reason()). The characters they complete are appended to
    // text (those of a sequence cut by the end of the bytes come with the
    // next ones).
    bool scan(const char *bytes, qint64 size, QString &text);
    // The bytes of the whole document, when known: a text taken apart that
    // goes on past the bytes of one scan() is given room for the rest of
    // them at once.
    void setExpectedSize(qint64 bytes);
    // Whether scan() of bytes takes texts apart (it does not at first). Told
    // not to, it ends the text it is taking there and drops the texts not
    // yet taken out.
    void setTakesTexts(bool takes);
    // The first text taken apart that lies before the stream reader's
    // characterOffset() before, moved into taken; false when none is left
    // before it.
    bool takeText(qint64 before, TakenText &taken);
    // The next characters of a decoded document.
    bool scan(const QString &text);
    // The document ends: false when it ends within a UTF-8 sequence or a
    // surrogate pair.
    bool finish();

    // Why scan() failed, with the line and column, both from 1.
    QString reason() const;

private:
    jnxComposerDocumentScannerPrivate *d;
};
