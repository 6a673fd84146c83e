#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeCalibrationSpotParametersPrivate;

// Builds the starting spot model of a calibration (scale 1) and the table of
// the bounds within which the calibration searches each parameter.
class velorinComposerNodeCalibrationSpotParameters : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeCalibrationSpotParameters();
    ~velorinComposerNodeCalibrationSpotParameters() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeCalibrationSpotParametersPrivate *d;
};
