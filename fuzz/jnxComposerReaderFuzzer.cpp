// libFuzzer target: the framework's document reader, with the framework's
// own node catalogue, reading one input as a composition document five
// ways: as a string, as a file (a binary one when the input begins with the
// magic), as the binary file of its compressed bytes, and re-encoded in
// UTF-16 as a file and as a binary file, which must be refused.
#include <jnxComposerFactory.h>
#include <jnxComposerGraph.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>

#include "velorinFuzzDocument.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(quiet);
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
    reader.readString(QString::fromUtf8(bytes));
    for (const QByteArray &file : {bytes, velorinFuzzDocument::binary(bytes)}) {
        const QString path = velorinFuzzDocument::write(file);
        if (!path.isNull())
            reader.read(path);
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
