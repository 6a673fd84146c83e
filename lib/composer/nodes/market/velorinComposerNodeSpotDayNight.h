#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeSpotDayNightPrivate;

// Joins a day spot model and a night spot model, both owned upstream, into
// one day/night model.
class velorinComposerNodeSpotDayNight : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeSpotDayNight();
    ~velorinComposerNodeSpotDayNight() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeSpotDayNightPrivate *d;
};
