/*
 * Keeps one reference period, fills it from up to five texts and emits both the period and a
 * pointer to its hour scale. The period is created on the first run, and from then on both outputs
 * refer to that same object.
 */
#include "velorinComposerNodeReferencePeriod.h"

#include "velorinComposerNodeCommon.h"

#include <QThread>

class velorinComposerNodeReferencePeriodPrivate
{
public:
    velorinReferencePeriod *period = nullptr;
    // The node's thread, to which the period made on the evaluation thread
    // belongs.
    QThread *thread = QThread::currentThread();
    jnxComposerTransmitterReceiver<QString> startDate;
    jnxComposerTransmitterReceiver<QString> startHour;
    jnxComposerTransmitterReceiver<QString> endDate;
    jnxComposerTransmitterReceiver<QString> endHour;
    jnxComposerTransmitterReceiver<QString> unitOfTime;
    jnxComposerTransmitterEmitter<velorinReferencePeriod> emitter;
    jnxComposerTransmitterEmitter<double> scaleHour;
};

// Constructing the node also fixes the period's thread, because the private object records the
// current thread at this moment.
velorinComposerNodeReferencePeriod::velorinComposerNodeReferencePeriod()
    : d(new velorinComposerNodeReferencePeriodPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->startDate, &d->startHour, &d->endDate, &d->endHour, &d->unitOfTime},
                                      {}, {&d->emitter, &d->scaleHour});
}

velorinComposerNodeReferencePeriod::~velorinComposerNodeReferencePeriod()
{
    // This ends the life of the hour scale too, since the second output points into the period.
    delete d->period;
    delete d;
}

QString velorinComposerNodeReferencePeriod::type() const
{
    return QStringLiteral("velorinReferencePeriod");
}

QString velorinComposerNodeReferencePeriod::titleHint() const
{
    return QStringLiteral("ReferencePeriod");
}

QString velorinComposerNodeReferencePeriod::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Start date", "Start hour", "End date", "End hour", "Unit of time"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeReferencePeriod::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Reference Period", "Scale Hour"},
                                            jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeReferencePeriod::run()
{
    if (!d->period) {
        d->period = new velorinReferencePeriod;
        // Qt lets an object be moved only from the thread it currently belongs to, so the move
        // directly follows the creation, on the evaluation thread.
        d->period->moveToThread(d->thread);
    }
    // An input without text is skipped here and below, so the period keeps its own initial value
    // or the one set by an earlier run. This node supplies no defaults of its own.
    if (const QString *text = d->startDate.data())
        d->period->setStartDate(*text);
    if (const QString *text = d->startHour.data())
        d->period->setStartHour(*text);
    if (const QString *text = d->endDate.data())
        d->period->setEndDate(*text);
    if (const QString *text = d->endHour.data())
        d->period->setEndHour(*text);
    if (const QString *text = d->unitOfTime.data())
        d->period->setUnitOfTime(*text);
    d->emitter.setData(d->period);
    // The period's own field: consumers see its later changes.
    d->scaleHour.setData(&d->period->scaleHour());
}
