#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeCalibrationPrivate;

// Calibrates a spot model on observed prices with the calibration chosen
// for the node, and publishes the calibrated spot, the day/night spot and the
// data of the calibration plots. The day/night split labels the prices by
// the "Price hours" input, the hour of each price as the exchange file gives
// it; without that input, by counting one hour a price from the "Initial
// hour", that of the oldest price. The node keeps its process after the
// run: the results belong to it and are read back once the evaluation is
// over.
class velorinComposerNodeCalibration : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeCalibration();
    ~velorinComposerNodeCalibration() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeCalibrationPrivate *d;
};
