#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodePlot3DIsolinesPrivate;

// Cuts the surface of a 3-D view at given levels of one axis and gives the
// level lines in the plane of the two others: an x vector, a y vector and a
// legend per line.
class velorinComposerNodePlot3DIsolines : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodePlot3DIsolines();
    ~velorinComposerNodePlot3DIsolines() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;

    void run() override;

private:
    velorinComposerNodePlot3DIsolinesPrivate *d;
};
