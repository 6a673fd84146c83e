#pragma once

#include <jnxComposerNodeLeaf.h>

class Spot;
class velorinComposerNodeSpotPrivate;

// Builds a spot-price model from its type code and parameters. The model is
// created on the first run, changed in place later and rebuilt when the type
// code changes.
class velorinComposerNodeSpot : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeSpot();
    ~velorinComposerNodeSpot() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    // Makes spot a model of the given code with these values: a held model
    // of another code is deleted, a held model of this code is changed in
    // place, else one is created by the spot factory (arguments in the
    // factory's order). spot stays null when the factory knows no such code.
    static void build(Spot *&spot, const int &model, const double &volatility, const double &mean,
                      const double &meanReversion, const double &scale, const double &vgDrift,
                      const double &brownianCoefficient, const double &gammaCoefficient);

private:
    velorinComposerNodeSpotPrivate *d;
};
