#pragma once

#include "velorinComposerNodeView.h"

class velorinComposerNodePlotViewPrivate;

// Shows the linked curves and histograms in a 2-D plot view, sets its titles
// and axis scales, and passes the view on.
class velorinComposerNodePlotView : public velorinComposerNodeView
{
    Q_OBJECT

public:
    velorinComposerNodePlotView();
    ~velorinComposerNodePlotView() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    bool isAbstractView() const override;
    QString abstractViewType() const override;

public slots:
    void onRun() override;

private:
    velorinComposerNodePlotViewPrivate *d;
};
