#pragma once

#include <jnxComposerNodeLeafView.h>

#include <QObject>

// Base of the view nodes. run(), called on the evaluation thread, only
// emits runned() and returns without waiting: the automatic connection made
// by the constructor queues onRun() to the node's own thread, the GUI thread,
// which alone may touch the views. onRun() reads the inputs, finds the view
// and feeds it; what it throws is logged as the node's failure. A node whose
// queuesRun() says it has nothing to show emits nothing.
class velorinComposerNodeView : public QObject, public jnxComposerNodeLeafView
{
    Q_OBJECT

public:
    velorinComposerNodeView();
    ~velorinComposerNodeView() override;

    void run() override;

signals:
    void runned();

public slots:
    virtual void onRun() = 0;
};
