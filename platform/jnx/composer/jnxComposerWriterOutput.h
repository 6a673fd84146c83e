#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

class QIODevice;
class jnxComposerWriterOutputPrivate;

// The text of a composition document on its way to a device, written as it
// comes in pieces of about a mebibyte, never held whole: as it is, or
// compressed in the layout qUncompress() reads (the text's size on four
// bytes, big-endian, then a zlib stream; the size is written over four
// bytes kept for it once the text ends, so the device must be seekable).
// It counts, as it goes, what the reader bounds (see jnxComposerReader): the
// bytes of text, the elements, the node and block elements among them and
// their nesting. The first piece past a bound, a device that refuses bytes
// or a stop flag that was set ends the output: every later call does
// nothing and returns false, and reason() tells why.
class jnxComposerWriterOutput
{
public:
    enum Form {
        Plain = 0,
        Compressed = 1
    };

    // The device is open for writing and not owned; stop, when given, is
    // looked at before every piece is written.
    jnxComposerWriterOutput(QIODevice *device, Form form, const std::atomic<bool> *stop = nullptr);
    ~jnxComposerWriterOutput();

    jnxComposerWriterOutput(const jnxComposerWriterOutput &) = delete;
    jnxComposerWriterOutput &operator=(const jnxComposerWriterOutput &) = delete;

    // Tags and the text between them, ASCII, with every "<" a tag's: each tag
    // is counted.
    bool markup(const QString &ascii);
    // Text of an element as it comes, UTF-8, which goes out escaped as the
    // ascii form writes it (see jnxXmlEscaped).
    bool text(const QByteArray &utf8);
    // Writes what is still buffered (and ends the compressed stream); false
    // when the output ended early or the device refuses the rest.
    bool finish();
    // Why the output ended early; empty while it goes on.
    QString reason() const;
    // The weight of a node or block element in a write's work, in bytes of
    // element text: about what writing one costs beside writing a byte.
    static constexpr qint64 nodeWork = 256;

    // Keeps permille at the thousandths of work, what the write is expected
    // to cost, done so far: nodeWork for each node and block element
    // started, one for each byte of element text; a thousand once finished.
    // Not owned; null for none.
    void setProgress(qint64 work, std::atomic<int> *permille);

private:
    jnxComposerWriterOutputPrivate *d;
};
