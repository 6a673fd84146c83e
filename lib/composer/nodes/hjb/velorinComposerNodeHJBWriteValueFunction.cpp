#include "velorinComposerNodeHJBWriteValueFunction.h"

#include "velorinComposerNodeCommon.h"
#include "velorinRunFile.h"
#include "velorinRunFiles.h"
#include "velorinValueFunctionRange.h"

#include <jnxLogger.h>
#include <velorinValueFunctionFile.h>

#include <QDir>
#include <QFile>

#include <limits>

class velorinComposerNodeHJBWriteValueFunctionPrivate
{
public:
    jnxComposerTransmitterReceiver<QString> fileName;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiverVector<double> valueFunction;
    jnxComposerTransmitterReceiver<long long> time;
    jnxComposerTransmitterReceiver<long long> maximumTime;
    std::shared_ptr<const velorinRunFiles> runFiles;
    // What this run said of values out of the range of a double, or not carried.
    bool toldBelow = false;
    bool toldNotCarried = false;
};

velorinComposerNodeHJBWriteValueFunction::velorinComposerNodeHJBWriteValueFunction()
    : d(new velorinComposerNodeHJBWriteValueFunctionPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->fileName, &d->grid, &d->valueFunction, &d->time, &d->maximumTime}, {},
                                      {});
}

velorinComposerNodeHJBWriteValueFunction::~velorinComposerNodeHJBWriteValueFunction()
{
    delete d;
}

int velorinComposerNodeHJBWriteValueFunction::fileNameInput() const
{
    return 0;
}

void velorinComposerNodeHJBWriteValueFunction::setRunFiles(std::shared_ptr<const velorinRunFiles> files)
{
    d->runFiles = std::move(files);
}

QString velorinComposerNodeHJBWriteValueFunction::type() const
{
    return QStringLiteral("velorinHJBWriteValueFunction");
}

QString velorinComposerNodeHJBWriteValueFunction::titleHint() const
{
    return QStringLiteral("HJB Write Value Function");
}

QString velorinComposerNodeHJBWriteValueFunction::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"File name", "Structured grid", "Value function", "Time", "Maximum time"}, QStringLiteral("input"));
}

QString velorinComposerNodeHJBWriteValueFunction::outputLabelHint(int) const
{
    return QStringLiteral("output");
}

void velorinComposerNodeHJBWriteValueFunction::run()
{
    const QString *fileName = d->fileName.readOnlyData();
    const velorinStructuredGrid *grid = d->grid.readOnlyData();
    const jnxContainerVector<double> *values = d->valueFunction.readOnlyData();
    if (!fileName || !grid || !values) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Notice, "No input specified. Nothing is done.");
        return;
    }
    // The file describes a two-dimensional grid; a slice holds every point.
    if (grid->numberOfDimensions() != 2 || values->count() < grid->totalNumberOfPoints()) {
        velorinComposerNodeCommon::log(
            velorinComposerNodeCommon::Notice,
            "Value function and two-dimensional grid do not match in HJB Write Value Function node. Nothing is done.");
        return;
    }
    const long long time = velorinComposerNodeCommon::value(d->time, 0LL);
    const long long *maximumTime = d->maximumTime.readOnlyData();
    // A linked maximum time without a value: the run's step count was refused,
    // and a file of an earlier run stays as it was.
    if (!maximumTime && !d->maximumTime.isEmpty()) {
        jnxLog(velorinComposerNodeCommon::Notice,
               QStringLiteral("No maximum time: the value function file %1 is left as it was in HJB Write Value "
                              "Function node.")
                   .arg(*fileName));
        return;
    }
    // The header counts the slices in 32 bits: a run of more steps writes nothing.
    const long long maximumSlices = std::numeric_limits<qint32>::max();
    if (maximumTime && *maximumTime >= maximumSlices) {
        jnxLog(velorinComposerNodeCommon::Notice,
               QStringLiteral("The value function file %1 can hold %2 time steps at most, not %3: nothing is "
                              "written in HJB Write Value Function node.")
                   .arg(*fileName)
                   .arg(maximumSlices - 1)
                   .arg(*maximumTime));
        return;
    }
    const qint32 slices = maximumTime ? qint32(*maximumTime + 1) : 0;

    // A document may name any file: only one its run was given is written,
    // through the run's file that stands for it.
    const std::shared_ptr<velorinRunFile> working = d->runFiles ? d->runFiles->workingFile(*fileName) : nullptr;
    if (!working) {
        jnxLogWarning(velorinComposerNodeCommon::Warning,
                      QStringLiteral("The value function file %1 is not written: a run writes only the files it "
                                     "was given (HJB Write Value Function node).")
                          .arg(QDir::toNativeSeparators(*fileName)));
        return;
    }

    // Time 0 starts the file anew; every other time appends its slice to a
    // file whole so far.
    QFile file;
    const bool written = working->open(file)
                         && (time != 0 || velorinValueFunctionFile::writeHeader(file, *grid, slices))
                         && velorinValueFunctionFile::appendSlice(file, *values);
    working->setWhole(written && (time == 0 || working->isWhole()));
    if (!written)
        jnxLog(velorinComposerNodeCommon::Notice,
               QStringLiteral("Unable to write the value function file %1 in HJB Write Value Function node.")
                   .arg(*fileName));

    // Said once a run, at the first slice that leaves the range of a double.
    if (time == 0)
        d->toldBelow = d->toldNotCarried = false;
    velorinValueFunctionRange::tell(*values, grid->totalNumberOfPoints(), time, maximumTime,
                                    QStringLiteral("HJB Write Value Function"), d->toldBelow, d->toldNotCarried,
                                    grid);
}
