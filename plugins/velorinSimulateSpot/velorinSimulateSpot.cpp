/*
 * Simulates one spot-price path and stores it as two parallel vectors of times and prices. The
 * setters only record the inputs; update() empties the results, checks the inputs, derives the
 * step count, reserves memory, lets the Spot model fill a local path and then copies it out. The
 * results are resized only after the model succeeds, so each failing return leaves them empty.
 */
#include "velorinSimulateSpot.h"

#include "velorinProcessPlugin.h"
#include "velorinReferencePeriod.h"
#include "velorinTimeStepCount.h"

#include "jnxLogger.h"

#include "Spot.h"

#include <vector>

velorinSimulateSpotPrivate::velorinSimulateSpotPrivate(velorinSimulateSpot *q) : velorinAbstractSimulateSpotPrivate(q)
{
}

velorinSimulateSpotPrivate::velorinSimulateSpotPrivate(const velorinSimulateSpotPrivate &other)
    : velorinAbstractSimulateSpotPrivate(other)
{
}

velorinSimulateSpotPrivate::~velorinSimulateSpotPrivate()
{
    // Gives back the reservation made in update(). The spot model and the period are not deleted
    // here, as the process only borrows them.
    velorinReleaseProcessMemory(this);
    delete time;
    delete price;
    time = nullptr;
    price = nullptr;
}

velorinSimulateSpot::velorinSimulateSpot() : velorinAbstractSimulateSpot(*new velorinSimulateSpotPrivate(this), nullptr)
{
}

velorinSimulateSpot::velorinSimulateSpot(const velorinSimulateSpot &other)
    : velorinAbstractSimulateSpot(*new velorinSimulateSpotPrivate(*other.d_func()), other)
{
}

velorinSimulateSpot::~velorinSimulateSpot() = default;

velorinSimulateSpot &velorinSimulateSpot::operator=(const velorinSimulateSpot &other)
{
    velorinAbstractSimulateSpot::operator=(other);
    return *this;
}

QString velorinSimulateSpot::identifier() const { return QStringLiteral("velorinSimulateSpot"); }

bool velorinSimulateSpot::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSimulateSpot"), createVelorinSimulateSpot,
                                  QStringLiteral("velorinAbstractSimulateSpot"));
}

// Keeps the pointer without taking ownership; the model must outlive the runs, and update()
// changes its begin hour and scale.
void velorinSimulateSpot::setSpot(Spot *spot) { d_func()->spot = spot; }

void velorinSimulateSpot::setReferencePeriod(const velorinReferencePeriod *period)
{
    d_func()->referencePeriod = period;
}

void velorinSimulateSpot::setSimulationTimeStep(const double &step) { d_func()->simulationTimeStep = step; }

void velorinSimulateSpot::setInitialSpotPrice(const double &price) { d_func()->initialSpotPrice = price; }

// Null until the first update(). The vector belongs to the process and is emptied by the next run,
// so callers must not delete it.
QVector<double> *velorinSimulateSpot::time() const { return d_func()->time; }

QVector<double> *velorinSimulateSpot::price() const { return d_func()->price; }

int velorinSimulateSpot::update()
{
    JNX_D(velorinSimulateSpot);

    // Testing time alone is enough, since both vectors are created together.
    if (!d->time) {
        d->time = new QVector<double>;
        d->price = new QVector<double>;
    }
    d->time->clear();
    d->price->clear();

    if (!d->spot || !d->referencePeriod) {
        jnxLog(17, identifier() + QStringLiteral(": Inputs not specified. Nothing is done"));
        return 1;
    }

    const double dt = d->simulationTimeStep;
    const double scale = d->referencePeriod->scaleHour();
    int n = 0;
    if (!velorinTimeStepCount(identifier(), d->referencePeriod->duration(), dt, n))
        return 1;
    // The path, then the times and prices, of n + 1 values each.
    if (!velorinReserveProcessMemory(d, 3.0 * (double(n) + 1.0) * sizeof(double), "path", identifier()))
        return 1;

    std::vector<double> path(size_t(n) + 1, d->initialSpotPrice);
    // The begin hour and scale must be set before simulate_path(), whose step is dt converted by
    // the same scale.
    d->spot->set_begin_hour(d->referencePeriod->timeMinimum());
    d->spot->set_scale_hour(scale);
    if (!d->spot->simulate_path(dt * scale, path, [this] { return stopRequested(); }))
        return 1;

    d->time->resize(n + 1);
    d->price->resize(n + 1);
    double *time = d->time->data();
    double *price = d->price->data();
    double t = d->referencePeriod->timeMinimum();
    for (int i = 0; i <= n; ++i) {
        // t runs in hours and is stored in seconds: a start of 10 with dt = 0.5 gives 36000,
        // 37800, 39600.
        time[i] = 3600.0 * t;
        price[i] = path[size_t(i)];
        t += dt;
    }
    return 0;
}

jnxAbstractProcess *createVelorinSimulateSpot() { return new velorinSimulateSpot; }
