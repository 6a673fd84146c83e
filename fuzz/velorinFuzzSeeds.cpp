// Writes, into the folder given, every composition the program builds from
// its tabs (default values), as the fuzzers' seed documents.
#include <jnxComposerWriter.h>
#include <velorinComposerTab.h>
#include <velorinHJBTab.h>
#include <velorinPDFTab.h>
#include <velorinPortfolioTab.h>
#include <velorinSpotTab.h>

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
    velorinComposerTab composer;
    velorinSpotTab spot;
    velorinPortfolioTab portfolio;
    portfolio.setSpotTab(&spot);
    velorinPDFTab pdf;
    pdf.setSpotTab(&spot);
    pdf.setPortfolioTab(&portfolio);
    velorinHJBTab hjb;
    hjb.setSpotTab(&spot);
    spot.setComposerTab(&composer);
    portfolio.setComposerTab(&composer);
    pdf.setComposerTab(&composer);
    hjb.setComposerTab(&composer);
    composer.setSpotTab(&spot);
    composer.setPortfolioTab(&portfolio);
    composer.setPDFTab(&pdf);
    composer.setHJBTab(&hjb);
    for (int kind = velorinComposerTab::DataOnlyComposition; kind <= velorinComposerTab::GraphsComposition; ++kind) {
        const QString path = folder.filePath(QStringLiteral("program-%1.vmq").arg(kind));
        if (!composer.compositionSave(path, jnxComposerWriter::Ascii, velorinComposerTab::CompositionType(kind))) {
            std::fprintf(stderr, "unable to write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
