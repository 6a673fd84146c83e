/*
 * Picks one multi-index out of a list by position and emits a copy of it. The run needs both
 * inputs and a position inside the list; otherwise it logs a warning and returns before the
 * emitter is set. The copy lives in a vector the node makes on its first successful run and
 * overwrites on later ones, so the emitted address does not change.
 */
#include "velorinComposerNodeStructuredGridIndexesExtractor.h"

#include "velorinComposerNodeCommon.h"

class velorinComposerNodeStructuredGridIndexesExtractorPrivate
{
public:
    // Null until the first extraction succeeds; the destructor frees it, and deleting null does
    // nothing if none did.
    QVector<long long> *indexes = nullptr;
    jnxComposerTransmitterReceiverVector<QVector<long long> > list;
    jnxComposerTransmitterReceiver<long long> index;
    jnxComposerTransmitterEmitter<QVector<long long> > emitter;
};

velorinComposerNodeStructuredGridIndexesExtractor::velorinComposerNodeStructuredGridIndexesExtractor()
    : d(new velorinComposerNodeStructuredGridIndexesExtractorPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->list, &d->index}, {}, {&d->emitter});
}

velorinComposerNodeStructuredGridIndexesExtractor::~velorinComposerNodeStructuredGridIndexesExtractor()
{
    delete d->indexes;
    delete d;
}

QString velorinComposerNodeStructuredGridIndexesExtractor::type() const
{
    return QStringLiteral("velorinStructuredGridIndexesExtractor");
}

QString velorinComposerNodeStructuredGridIndexesExtractor::titleHint() const
{
    return QStringLiteral("Structured Grid Indexes Extractor");
}

QString velorinComposerNodeStructuredGridIndexesExtractor::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"all vectors of indexes", "index"}, QStringLiteral("input"));
}

QString velorinComposerNodeStructuredGridIndexesExtractor::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"vector of indexes"}, QStringLiteral("output"));
}

void velorinComposerNodeStructuredGridIndexesExtractor::run()
{
    const jnxContainerVector<QVector<long long> > *list = d->list.readOnlyData();
    if (!velorinComposerNodeCommon::required(list, velorinComposerNodeCommon::Warning,
                                             "no vector specified in structured grid indexes extractor node"))
        return;
    const long long *index = d->index.readOnlyData();
    if (!velorinComposerNodeCommon::required(index, velorinComposerNodeCommon::Warning,
                                             "no index specified in structured grid indexes extractor node"))
        return;
    // Positions count from 0, so a list of 6 takes 0 to 5 and refuses 6. An empty list refuses
    // every position.
    if (*index < 0 || *index >= list->count()) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning,
                                       "index out of range in structured grid indexes extractor node");
        return;
    }
    // One vector serves all runs: a later extraction replaces the contents behind the address
    // already emitted, so a reader that needs the earlier multi-index must keep its own copy.
    if (!d->indexes)
        d->indexes = new QVector<long long>;
    *d->indexes = list->at(*index);
    d->emitter.setData(d->indexes);
}
