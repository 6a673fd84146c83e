#include "velorinComposerNodeView.h"

#include <jnxLogger.h>

#include <QCoreApplication>

#include <exception>

velorinComposerNodeView::velorinComposerNodeView() : QObject(nullptr)
{
    // onRun() runs from the event loop, beyond the evaluator's catch: what
    // it throws is its failure, and no more.
    connect(
        this, &velorinComposerNodeView::runned, this,
        [this] {
            auto fail = [this](const QString &what) {
                jnxLog(256, QStringLiteral("View node %1 failed: %2").arg(type(), what));
            };
            try {
                onRun();
            } catch (const std::exception &e) {
                fail(QString::fromLocal8Bit(e.what()));
            } catch (...) {
                fail(QStringLiteral("unknown exception"));
            }
        },
        Qt::AutoConnection);
}

velorinComposerNodeView::~velorinComposerNodeView() = default;

void velorinComposerNodeView::run()
{
    if (!queuesRun())
        return;
    emit runned();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
