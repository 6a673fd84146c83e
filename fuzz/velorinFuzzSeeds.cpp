// Writes, into the folder given, every composition the program builds from
// its tabs (default values), as the fuzzers' seed documents.
#include <jnxComposerWriter.h>
#include <velorinComposerTab.h>
#include <velorinTab.h>

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The program's tab container links the composer tab to the four tabs.
    velorinTab tabs;
    velorinComposerTab &composer = *tabs.findChild<velorinComposerTab *>();
    for (int kind = velorinComposerTab::DataOnlyComposition; kind <= velorinComposerTab::GraphsComposition; ++kind) {
        const QString path = folder.filePath(QStringLiteral("program-%1.vmq").arg(kind));
        if (!composer.compositionSave(path, jnxComposerWriter::Ascii, velorinComposerTab::CompositionType(kind))) {
            std::fprintf(stderr, "unable to write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
