// A program the work-file tests start: asks for a work file, writes into it,
// prints its folder and, given "hold", lives on until it is killed. Its work
// folder goes when it ends.
#include "velorinWorkFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString file = velorinWorkFiles::path(QStringLiteral("week.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write("1\n2\n") != 4)
        return 1;
    out.close();
    QFile standardOutput;
    if (!standardOutput.open(stdout, QIODevice::WriteOnly))
        return 1;
    standardOutput.write("work folder " + QFile::encodeName(QFileInfo(file).absolutePath()) + '\n');
    standardOutput.flush();
    while (QCoreApplication::arguments().value(1) == QLatin1String("hold"))
        QThread::sleep(1);
    return 0;
}
