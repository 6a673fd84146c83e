#include "velorinComposerNodeView.h"

#include <QCoreApplication>

velorinComposerNodeView::velorinComposerNodeView() : QObject(nullptr)
{
    connect(this, &velorinComposerNodeView::runned, this, &velorinComposerNodeView::onRun, Qt::AutoConnection);
}

velorinComposerNodeView::~velorinComposerNodeView() = default;

void velorinComposerNodeView::run()
{
    if (!queuesRun())
        return;
    emit runned();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
