/*
 * Turns a spot type and six groups of three numbers into two outputs: a spot model built from the
 * starting values and a map from bound names to limits. The constructor fixes the order of the
 * inputs, and the Parameter enum, the values array, boundKeys and the input labels all follow it,
 * so a change to one calls for the same change in the others. The node owns both outputs and keeps
 * them from one run to the next.
 */
#include "velorinComposerNodeCalibrationSpotParameters.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"
#include "velorinComposerNodeSpot.h"

namespace {
// The six parameters, each with its initial value, its lower and its upper
// bound on consecutive inputs after the type, in this order.
enum Parameter { Volatility, Mean, MeanReversion, VgDrift, GammaCoefficient, BrownianCoefficient, Parameters };

// The bounds table's keys, in input order.
const char *const boundKeys[2 * Parameters] = {
    "minVolatility",         "maxVolatility",         "minMeanParameter",           "maxMeanParameter",
    "minMeanReversion",      "maxMeanReversion",      "minVgAdditionalDriftM",      "maxVgAdditionalDriftM",
    "minVgGammaShapeKappa",  "maxVgGammaShapeKappa",  "minVgBrownianDriftCoefTheta", "maxVgBrownianDriftCoefTheta"};
} // namespace

class velorinComposerNodeCalibrationSpotParametersPrivate
{
public:
    Spot *spot = nullptr;
    // Owned here; null until a run first finds all twelve bounds present.
    StdMapStringDouble *bounds = nullptr;
    jnxComposerTransmitterReceiver<long long> spotType;
    // Per parameter: initial value, lower bound, upper bound.
    jnxComposerTransmitterReceiver<double> values[3 * Parameters];
    jnxComposerTransmitterEmitter<Spot> spotEmitter;
    jnxComposerTransmitterEmitter<StdMapStringDouble> boundsEmitter;
};

velorinComposerNodeCalibrationSpotParameters::velorinComposerNodeCalibrationSpotParameters()
    : d(new velorinComposerNodeCalibrationSpotParametersPrivate)
{
    // The type goes first and values[0] to values[17] follow, the order in which inputLabelHint()
    // lists its nineteen labels.
    appendReceiver(&d->spotType);
    for (jnxComposerTransmitterReceiver<double> &value : d->values)
        appendReceiver(&value);
    velorinComposerNodeCommon::attach(this, {}, {}, {&d->spotEmitter, &d->boundsEmitter});
}

velorinComposerNodeCalibrationSpotParameters::~velorinComposerNodeCalibrationSpotParameters()
{
    // Goes through release() so that the registry drops any token of the spot before the memory is
    // freed; the map is not registered there, so a plain delete does.
    velorinComposerModelLifetime::release(d->spot);
    delete d->bounds;
    delete d;
}

QString velorinComposerNodeCalibrationSpotParameters::type() const
{
    return QStringLiteral("velorinCalibrationSpotParameters");
}

QString velorinComposerNodeCalibrationSpotParameters::titleHint() const
{
    return QStringLiteral("Calibration Spot Parameters");
}

QString velorinComposerNodeCalibrationSpotParameters::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port,
        {"Spot type", "Initial volatility", "Min volatility", "Max volatility", "Initial mean parameter",
         "Min mean parameter", "Max mean parameter", "Initial mean reversion", "Min mean reversion",
         "Max mean reversion", "Initial drift of Variance Gamma process", "Min drift of Variance Gamma process",
         "Max mrift of Variance Gamma process", "Initial gmma process coefficient", "Min gamma process coefficient",
         "Max gamma process coefficient", "Initial brownian motion coefficient", "Min brownian motion coefficient",
         "Max brownian motion coefficient"},
        jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeCalibrationSpotParameters::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Spot", "Spot parameters boundaries"},
                                            jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeCalibrationSpotParameters::run()
{
    const long long *spotType = d->spotType.readOnlyData();
    if (!velorinComposerNodeCommon::required(spotType, velorinComposerNodeCommon::Notice,
                                             "no spot type in calibration spot parameters node, abort"))
        return;
    const int model = int(*spotType);
    double initial[Parameters];
    // Initial values sit at every third entry: 0 for Volatility up to 15 for BrownianCoefficient.
    for (int p = 0; p < Parameters; ++p)
        initial[p] = velorinComposerNodeCommon::value(d->values[3 * p], 0.0);

    // The bounds table is written only when every bound has a value.
    const double *bounds[2 * Parameters];
    bool allBounds = true;
    for (int p = 0; p < Parameters; ++p)
        for (int side = 0; side < 2; ++side) {
            // Skips the initial value of the group, then takes the lower (side 0) or upper (side
            // 1) bound. For the upper bound of MeanReversion, p = 2 and side = 1 read values[8]
            // into bounds[5], which matches boundKeys[5], "maxMeanReversion".
            bounds[2 * p + side] = d->values[3 * p + 1 + side].readOnlyData();
            allBounds = allBounds && bounds[2 * p + side];
        }
    if (allBounds) {
        if (!d->bounds)
            d->bounds = new StdMapStringDouble;
        // Safe to dereference only under allBounds, which a single null pointer turns false. Keys
        // are overwritten in place, so the emitted map keeps its address.
        for (int k = 0; k < 2 * Parameters; ++k)
            (*d->bounds)[boundKeys[k]] = *bounds[k];
    }

    const double scale = 1.0;
    // The Brownian coefficient is passed before the gamma one, the reverse of their order in the
    // enum and on the inputs.
    velorinComposerNodeSpot::build(d->spot, model, initial[Volatility], initial[Mean], initial[MeanReversion], scale,
                                   initial[VgDrift], initial[BrownianCoefficient], initial[GammaCoefficient]);
    d->spotEmitter.setData(d->spot);
    // With a bound absent this emits the map as the last complete run left it, or null if there
    // was none.
    d->boundsEmitter.setData(d->bounds);
}
