#pragma once

#include <QByteArray>
#include <QString>

class jnxComposerDocumentScannerPrivate;

// Looks over a composition document ahead of the XML stream reader, which
// gives out on some documents only after minutes or gigabytes: an element
// with many thousands of attributes costs it a time quadratic in their
// number, and entity declarations let a small document expand without bound.
// The program writes a plain "<!DOCTYPE jnx>" and a few attributes per
// element, so the scanner refuses an element of more than maximumAttributes
// attributes and a document type declaration with an internal subset (where
// entities are declared). Fed in pieces, in order, it also keeps the line and
// column of the first byte that is not UTF-8, for the stream reader's
// encoding error to name the right place.
class jnxComposerDocumentScanner
{
public:
    static constexpr int maximumAttributes = 64;

    jnxComposerDocumentScanner();
    ~jnxComposerDocumentScanner();

    jnxComposerDocumentScanner(const jnxComposerDocumentScanner &) = delete;
    jnxComposerDocumentScanner &operator=(const jnxComposerDocumentScanner &) = delete;

    // The next bytes of a document in UTF-8 (or any ASCII-compatible
    // encoding); false once the document breaks a bound (see reason()).
    bool scan(const char *bytes, qint64 size);
    // The next characters of a decoded document.
    bool scan(const QString &text);

    // Why scan() failed, with the line and column, both from 1.
    QString reason() const;
    // When the bytes scanned hold one that is not UTF-8: the encoding error
    // that names it, with its line and column.
    bool hasEncodingError() const;
    QString encodingError() const;

private:
    jnxComposerDocumentScannerPrivate *d;
};
