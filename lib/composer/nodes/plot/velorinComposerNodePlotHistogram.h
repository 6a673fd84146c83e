#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePlotHistogramPrivate;

// One histogram bin per x value, its edges half-way to the neighbouring x
// values, its height the matching y value. The node owns the histogram and
// changes it on the GUI thread, where the plot views draw it.
class velorinComposerNodePlotHistogram : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodePlotHistogram();
    ~velorinComposerNodePlotHistogram() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;

    // A stop request drops the drawing still waiting for the GUI thread.
    void run() override;

private:
    velorinComposerNodePlotHistogramPrivate *d;
};
