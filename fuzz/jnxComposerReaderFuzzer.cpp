// libFuzzer target: the framework's document reader, with the framework's
// own node catalogue, reading one input as a composition document five
// ways: as a string, as a file (a binary one when the input begins with the
// magic), as the binary file of its compressed bytes, and re-encoded in
// UTF-16 as a file and as a binary file, which must be refused.
//
// An input in UTF-8 that the document scanner passes whole reads alike as a
// string and as either file: the same messages, the same scene written out,
// and a refusal as isDocument() words it, whose stream reader reads every
// character itself. A disagreement aborts.
#include <jnxComposerDocumentScanner.h>
#include <jnxComposerFactory.h>
#include <jnxComposerGraph.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <jnxComposerWriter.h>
#include <jnxLogger.h>

#include "velorinFuzzDocument.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QStringList messages;

// The input as the text it encodes in UTF-8 (a byte-order mark first kept),
// null when it is no such text or holds a NUL byte.
QString utf8Text(const QByteArray &bytes)
{
    static const QByteArray mark("\xef\xbb\xbf");
    const bool marked = bytes.startsWith(mark);
    const QString text = (marked ? QString(QChar(0xfeff)) : QString())
        + QString::fromUtf8(marked ? bytes.mid(mark.size()) : bytes);
    return !bytes.contains('\0') && text.toUtf8() == bytes ? text : QString();
}

struct Outcome
{
    bool read;
    QStringList messages;
    QString written;
};

bool operator==(const Outcome &a, const Outcome &b)
{
    return a.read == b.read && a.messages == b.messages && a.written == b.written;
}

void disagree(const char *what, const Outcome &a, const Outcome &b)
{
    std::fprintf(stderr, "%s disagree:\n%s\n%s\n--\n%s\n%s\n", what, qPrintable(a.messages.join('\n')),
                 qPrintable(a.written.left(2000)), qPrintable(b.messages.join('\n')), qPrintable(b.written.left(2000)));
    std::abort();
}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(quiet);
    jnxLogger::instance()->subscribe([](int level, const QString &message) {
        if (level == 256)
            messages.append(message);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    jnxComposerFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    scene.setGraph(&graph);
    jnxComposerReader reader;
    reader.setFactory(&factory);
    reader.setScene(&scene);
    reader.setGraph(&graph);
    jnxComposerWriter writer;
    writer.setScene(&scene);
    // A file of no bytes or of the magic first is read as no text is.
    const QString text = utf8Text(bytes);
    jnxComposerDocumentScanner whole;
    const bool compared = !bytes.isEmpty() && !bytes.startsWith(jnxComposerWriter::binaryMagic()) && !text.isNull()
        && whole.scan(text) && whole.finish();
    const auto outcome = [&](const std::function<bool()> &read) {
        messages.clear();
        Outcome o{read(), messages, QString()};
        if (compared)
            o.written = writer.toString();
        return o;
    };
    const Outcome asString = outcome([&] { return reader.readString(compared ? text : QString::fromUtf8(bytes)); });
    if (compared) {
        QString why;
        const bool document = jnxComposerReader::isDocument(text, &why);
        const Outcome refused{false, {QStringLiteral("Not a composition document: ") + why}, asString.written};
        // Given the text in pieces, the stream reader lets a document type
        // declaration within the document element pass, and may place the
        // end of a document cut short elsewhere (within a CDATA section).
        const bool passes = why.startsWith(QLatin1String("Unexpected token type DTD"));
        const bool placed = why.startsWith(QLatin1String("Premature end of document"));
        const bool refusedAsString = !asString.read && asString.messages.size() == 1
            && asString.messages.first().startsWith(QLatin1String("Not a composition document: "));
        if (!passes && (document == refusedAsString || (!document && !placed && !(asString == refused))))
            disagree("isDocument() and readString()", refused, asString);
    }
    for (const QByteArray &file : {bytes, velorinFuzzDocument::binary(bytes)}) {
        const QString path = velorinFuzzDocument::write(file);
        if (path.isNull())
            continue;
        const Outcome asFile = outcome([&] { return reader.read(path); });
        if (compared && !(asFile == asString))
            disagree("readString() and read()", asString, asFile);
    }
    // A composition document is in UTF-8: never read in another encoding.
    const QByteArray utf16 = velorinFuzzDocument::utf16(bytes);
    for (const QByteArray &file : {utf16, velorinFuzzDocument::binary(utf16)}) {
        const QString path = velorinFuzzDocument::write(file);
        if (!path.isNull() && reader.read(path))
            std::abort();
    }
    return 0;
}
