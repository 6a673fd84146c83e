// libFuzzer target: the program's node factory (with the plug-ins of the
// build) reading one input as a composition document file (a binary one when
// the input begins with the magic) and, when it reads, running it to its
// end; then reading it re-encoded in UTF-16, which must be refused. Its
// runs are given no file to write: a writer node a document holds writes
// nothing.
#include <jnxComposerEvaluator.h>
#include <jnxComposerGraph.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <jnxPluginManager.h>
#include <velorinComposerFactory.h>

#include "velorinFuzzDocument.h"

#include <QApplication>
#include <QString>

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    qInstallMessageHandler(quiet);
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velorinComposerFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    scene.setGraph(&graph);
    jnxComposerReader reader;
    reader.setFactory(&factory);
    reader.setScene(&scene);
    reader.setGraph(&graph);
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = velorinFuzzDocument::write(bytes);
    if (!path.isNull() && reader.read(path)) {
        jnxComposerEvaluator evaluator;
        evaluator.setGraph(&graph);
        evaluator.run();
    }
    const QString utf16 = velorinFuzzDocument::write(velorinFuzzDocument::utf16(bytes));
    // A composition document is in UTF-8: never read in another encoding.
    if (!utf16.isNull() && reader.read(utf16))
        std::abort();
    return 0;
}
