/*
 * Declares a view node that ends a chain: it overrides the hint for input labels but none for
 * outputs, and its work is done in the onRun() slot.
 */
#pragma once

#include "velorinComposerNodeView.h"

class velorinComposerNodeMultipleViewsPrivate;

// Appends the linked views to a multiple-views container on every run.
class velorinComposerNodeMultipleViews : public velorinComposerNodeView
{
    Q_OBJECT

public:
    velorinComposerNodeMultipleViews();
    ~velorinComposerNodeMultipleViews() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    bool isAbstractView() const override;
    QString abstractViewType() const override;

public slots:
    void onRun() override;

private:
    velorinComposerNodeMultipleViewsPrivate *d;
};
