/*
 * Loads a grid from a named file and emits it. The run needs a file name, then readies the grid
 * and the reader, both made through the data factory on first use and kept until the node is
 * destroyed. The reader fills the node's grid directly, so the grid has to exist and be empty
 * before the read starts.
 */
#include "velorinComposerNodeStructuredGridReader.h"

#include "velorinComposerNodeCommon.h"

#include <velorinStructuredGridReader.h>

#include <jnxAbstractDataFactory.h>

class velorinComposerNodeStructuredGridReaderPrivate
{
public:
    velorinStructuredGridReader *reader = nullptr;
    velorinStructuredGrid *grid = nullptr;
    jnxComposerTransmitterReceiver<QString> fileName;
    jnxComposerTransmitterEmitter<velorinStructuredGrid> emitter;
};

velorinComposerNodeStructuredGridReader::velorinComposerNodeStructuredGridReader()
    : d(new velorinComposerNodeStructuredGridReaderPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->fileName}, {}, {&d->emitter});
}

velorinComposerNodeStructuredGridReader::~velorinComposerNodeStructuredGridReader()
{
    // The reader goes first because it was given the grid's address.
    delete d->reader;
    delete d->grid;
    delete d;
}

bool velorinComposerNodeStructuredGridReader::isAbstractProcess() const
{
    return false;
}

QString velorinComposerNodeStructuredGridReader::abstractProcessType() const
{
    return QStringLiteral("velorinStructuredGridReader");
}

QString velorinComposerNodeStructuredGridReader::type() const
{
    return QStringLiteral("velorinStructuredGridReader");
}

QString velorinComposerNodeStructuredGridReader::titleHint() const
{
    return QStringLiteral("StructuredGridReader");
}

QString velorinComposerNodeStructuredGridReader::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"File Name"}, QStringLiteral("input"));
}

QString velorinComposerNodeStructuredGridReader::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Structured Grid"}, QStringLiteral("output"));
}

void velorinComposerNodeStructuredGridReader::run()
{
    const QString *fileName = d->fileName.data();
    if (!fileName)
        return;
    // Clearing keeps the object and its address while dropping the last file's contents. Without
    // it, a second run would start from a grid that still has the dimensions of the first.
    if (d->grid) {
        d->grid->clear();
    } else {
        d->grid = velorinComposerNodeCommon::as<velorinStructuredGrid>(
            jnxAbstractDataFactory::instance()->create(QStringLiteral("velorinStructuredGrid")));
        if (!velorinComposerNodeCommon::required(d->grid, velorinComposerNodeCommon::Error,
                                                 "Unable to create velorinStructuredGrid."))
            return;
    }
    if (!d->reader) {
        d->reader = velorinComposerNodeCommon::as<velorinStructuredGridReader>(
            jnxAbstractDataFactory::instance()->reader(QStringLiteral("velorinStructuredGridReader")));
        if (!d->reader)
            return;
    }
    d->reader->setStructuredGrid(d->grid);
    // The lambda holds the node's address, which stays valid because the node owns the reader and
    // deletes it in its own destructor. It lets the read ask whether the node has been told to
    // stop.
    d->reader->setStopRequest([this] { return stopRequested(); });
    // A failed read logs its own message and leaves the grid empty.
    d->reader->read(*fileName);
    // Emitted whatever the read returned, so the nodes after this one have to cope with an empty
    // grid.
    d->emitter.setData(d->grid);
}
