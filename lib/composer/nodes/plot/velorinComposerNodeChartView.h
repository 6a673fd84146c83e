#pragma once

#include "velorinComposerNodeView.h"

class velorinComposerNodeChartViewPrivate;

// Feeds a chart view with values (or values as text), piece names and
// colours, and passes the view on.
class velorinComposerNodeChartView : public velorinComposerNodeView
{
    Q_OBJECT

public:
    velorinComposerNodeChartView();
    ~velorinComposerNodeChartView() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    bool isAbstractView() const override;
    QString abstractViewType() const override;

public slots:
    void onRun() override;

private:
    velorinComposerNodeChartViewPrivate *d;
};
