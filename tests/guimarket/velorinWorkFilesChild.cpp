// A program the work-file tests start: asks for a work file, writes into it
// as a calibration writes its prices, prints its folder and, given "hold",
// lives on until it is killed. Its work folder goes when it ends.
#include "velorinEpexSpotFile.h"
#include "velorinWorkFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString file = velorinWorkFiles::path(QStringLiteral("week.txt"));
    QString error;
    if (!velorinEpexSpotFile::writePrices(file, {1.0, 2.0}, nullptr, &error)) {
        qWarning().noquote() << error;
        return 1;
    }
    QFile standardOutput;
    if (!standardOutput.open(stdout, QIODevice::WriteOnly))
        return 1;
    standardOutput.write("work folder " + QFile::encodeName(QFileInfo(file).absolutePath()) + '\n');
    standardOutput.flush();
    while (QCoreApplication::arguments().value(1) == QLatin1String("hold"))
        QThread::sleep(1);
    return 0;
}
