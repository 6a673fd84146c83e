/*
 * Turns a type code and seven parameters into a spot model that the node owns. run() checks the
 * code and the scale, fills in defaults and hands over to build(), which is static and works on
 * the caller's pointer alone, without the node's state. While the code stays the same the emitted
 * pointer does too; a new code replaces the object, so older pointers to it end there.
 */
#include "velorinComposerNodeSpot.h"

#include "velorinComposerModelLifetime.h"
#include "velorinComposerNodeCommon.h"

#include <SpotFactory.h>

class velorinComposerNodeSpotPrivate
{
public:
    Spot *spot = nullptr;
    jnxComposerTransmitterReceiver<long long> spotType;
    jnxComposerTransmitterReceiver<double> scale;
    jnxComposerTransmitterReceiver<double> volatility;
    jnxComposerTransmitterReceiver<double> mean;
    jnxComposerTransmitterReceiver<double> meanReversion;
    jnxComposerTransmitterReceiver<double> vgDrift;
    jnxComposerTransmitterReceiver<double> gammaCoefficient;
    jnxComposerTransmitterReceiver<double> brownianCoefficient;
    jnxComposerTransmitterEmitter<Spot> emitter;
};

velorinComposerNodeSpot::velorinComposerNodeSpot() : d(new velorinComposerNodeSpotPrivate)
{
    velorinComposerNodeCommon::attach(this,
                                      {&d->spotType, &d->scale, &d->volatility, &d->mean, &d->meanReversion,
                                       &d->vgDrift, &d->gammaCoefficient, &d->brownianCoefficient},
                                      {}, {&d->emitter});
}

velorinComposerNodeSpot::~velorinComposerNodeSpot()
{
    velorinComposerModelLifetime::release(d->spot);
    delete d;
}

QString velorinComposerNodeSpot::type() const
{
    return QStringLiteral("velorinSpot");
}

QString velorinComposerNodeSpot::titleHint() const
{
    return QStringLiteral("Spot");
}

QString velorinComposerNodeSpot::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port,
                                            {"Spot type", "Spot scale", "Volatility", "Mean parameter",
                                             "Mean reversion", "Drift of Variance Gamma process",
                                             "Gamma process coefficient", "Brownian motion coefficient"},
                                            jnxComposerNodeLeaf::inputLabelHint(port));
}

QString velorinComposerNodeSpot::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Spot"}, jnxComposerNodeLeaf::outputLabelHint(port));
}

void velorinComposerNodeSpot::run()
{
    // The type has no default. Without it the run ends before build(), and a model from an earlier
    // run stays as it was.
    const long long *spotType = d->spotType.readOnlyData();
    if (!velorinComposerNodeCommon::required(spotType, velorinComposerNodeCommon::Warning,
                                             "spot type is not defined in Spot node"))
        return;
    const int model = int(*spotType);
    // A missing scale counts as 1, while the other six parameters default to 0.
    const double scale = velorinComposerNodeCommon::value(d->scale, 1.0);
    if (scale < 0.0) {
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning,
                                       "spot scale must be greater than 0 in Spot node");
        return;
    }
    const double volatility = velorinComposerNodeCommon::value(d->volatility, 0.0);
    const double mean = velorinComposerNodeCommon::value(d->mean, 0.0);
    const double meanReversion = velorinComposerNodeCommon::value(d->meanReversion, 0.0);
    const double vgDrift = velorinComposerNodeCommon::value(d->vgDrift, 0.0);
    const double gammaCoefficient = velorinComposerNodeCommon::value(d->gammaCoefficient, 0.0);
    const double brownianCoefficient = velorinComposerNodeCommon::value(d->brownianCoefficient, 0.0);
    // The arguments are not in port order: the scale follows the mean reversion, and the Brownian
    // coefficient precedes the gamma one. All of them are doubles, so a swapped pair would compile
    // without complaint.
    build(d->spot, model, volatility, mean, meanReversion, scale, vgDrift, brownianCoefficient, gammaCoefficient);
    d->emitter.setData(d->spot);
}

void velorinComposerNodeSpot::build(Spot *&spot, const int &model, const double &volatility, const double &mean,
                                    const double &meanReversion, const double &scale, const double &vgDrift,
                                    const double &brownianCoefficient, const double &gammaCoefficient)
{
    // The release has to leave spot null, since the test below decides by it between changing and
    // creating. A held model of code 1 asked for code 2 is deleted here and made anew by the
    // factory; asked for code 1 again, it only goes through the setters.
    if (spot && spot->model_type() != model)
        velorinComposerModelLifetime::release(spot);
    if (spot) {
        spot->set_spot_scale(scale);
        spot->set_volatility(volatility);
        // The one mean input feeds all three mean values, which are therefore equal after a change
        // in place.
        spot->set_mean(mean);
        spot->set_mean_c(mean);
        spot->set_mean_b(mean);
        spot->set_mean_reversion(meanReversion);
        spot->set_vg_drift(vgDrift);
        spot->set_gamma_coefficient(gammaCoefficient);
        spot->set_brownian_coefficient(brownianCoefficient);
    } else {
        // With a code unknown to the factory the pointer is still null after this, so run() emits
        // null and the next run comes to this branch again.
        spot = velorinComposerModelLifetime::adopt(SpotFactory::spotCreate(
            model, volatility, mean, meanReversion, scale, vgDrift, brownianCoefficient, gammaCoefficient));
    }
}
