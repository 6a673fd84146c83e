/*
 * Computes a control path from a value function stored on a grid of emission and spot coordinates,
 * one slice per time. update() first has checkHJBFile() open the file and test it against the spot
 * data, then runs the inherited simulate(). For a step, controlAt() gets the value and its
 * emission derivative from interpolate() and passes both to ProducerRates. computeControl()
 * follows the same route for a single time index, with a Control object. The cell hints in the
 * private part carry over between calls.
 */
#include "velorinSimulateOptimalHJBPath.h"

#include "velorinProcessPlugin.h"

#include "jnxLogger.h"

#include "Control.h"
#include "ProducerRates.h"

#include <QDebug>

#include <algorithm>

velorinSimulateOptimalHJBPathPrivate::velorinSimulateOptimalHJBPathPrivate(velorinSimulateOptimalHJBPath *q)
    : velorinSimulateControlPathPrivate(q)
{
}

// Only the base part is copied. The file name, the mapped file and the cell hints start at their
// defaults, so a copy needs its own setValueFunctionHJBFile() call.
velorinSimulateOptimalHJBPathPrivate::velorinSimulateOptimalHJBPathPrivate(
    const velorinSimulateOptimalHJBPathPrivate &other)
    : velorinSimulateControlPathPrivate(other)
{
}

velorinSimulateOptimalHJBPathPrivate::~velorinSimulateOptimalHJBPathPrivate() = default;

velorinSimulateOptimalHJBPath::velorinSimulateOptimalHJBPath()
    : velorinSimulateControlPath(*new velorinSimulateOptimalHJBPathPrivate(this), nullptr)
{
}

velorinSimulateOptimalHJBPath::velorinSimulateOptimalHJBPath(const velorinSimulateOptimalHJBPath &other)
    : velorinSimulateControlPath(*new velorinSimulateOptimalHJBPathPrivate(*other.d_func()), other)
{
}

velorinSimulateOptimalHJBPath::~velorinSimulateOptimalHJBPath() = default;

velorinSimulateOptimalHJBPath &velorinSimulateOptimalHJBPath::operator=(const velorinSimulateOptimalHJBPath &other)
{
    velorinSimulateControlPath::operator=(other);
    return *this;
}

QString velorinSimulateOptimalHJBPath::identifier() const { return QStringLiteral("velorinSimulateOptimalHJBPath"); }

bool velorinSimulateOptimalHJBPath::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSimulateOptimalHJBPath"), createVelorinSimulateOptimalHJBPath,
                                  QStringLiteral("velorinAbstractSimulateControlPath"));
}

// Only stores the name; the file is read at the next checkHJBFile().
void velorinSimulateOptimalHJBPath::setValueFunctionHJBFile(const QString &fileName)
{
    d_func()->valueFunctionHJBFile = fileName;
}

namespace {
bool increasing(const jnxContainerVector<double> &axis)
{
    long long count = 0;
    const double *x = axis.toArray(count);
    // The negated test rejects equal neighbours and NaN as well as decreasing ones. Fewer than two
    // values pass, which is why the caller checks the sizes itself.
    for (long long i = 1; i < count; ++i)
        if (!(x[i] > x[i - 1]))
            return false;
    return true;
}

// std::lower_bound(x, x + n, v) - x on an increasing axis, trying the index
// `hint` first; the hint becomes the result.
int lowerBound(const double *x, int n, double v, int &hint)
{
    const int h = hint;
    // The hint holds if nothing before it is below v only by accident of order: x[h - 1] must be
    // below v and x[h] must not. The range tests come first, so a hint left by a longer axis is
    // never used as an index.
    if (!(h >= 0 && h <= n && (h == n || !(x[h] < v)) && (h == 0 || x[h - 1] < v)))
        hint = int(std::lower_bound(x, x + n, v) - x);
    return hint;
}
} // namespace

bool velorinSimulateOptimalHJBPath::checkHJBFile()
{
    JNX_D(velorinSimulateOptimalHJBPath);
    if (!d->spotData) {
        jnxLog(17, identifier() + QStringLiteral(": Inputs not specified. Nothing is done"));
        return false;
    }
    if (!d->file.readHeader(d->valueFunctionHJBFile))
        return false;
    // interpolate() relies on this: two coordinates make one cell, and strict increase keeps its
    // divisors from being zero.
    if (d->file.nx() < 2 || d->file.ny() < 2 || !increasing(d->file.xCoordinates()) ||
        !increasing(d->file.yCoordinates())) {
        jnxLog(17, QStringLiteral("Value function file needs at least two increasing coordinates on each axis: ") +
                       d->valueFunctionHJBFile);
        return false;
    }
    const long long n = d->spotData->count();
    // interpolate() counts slices back from the last spot value, so the two counts must agree. The
    // message subtracts one from each to give steps: 5 slices are 4 steps.
    if (d->file.numberOfSlices() != n) {
        qDebug() << "Number of time steps of HJB file is not the same than the spot file ("
                 << d->file.numberOfSlices() - 1 << " and " << quint32(n - 1) << ")";
        return false;
    }
    return true;
}

std::vector<double> velorinSimulateOptimalHJBPath::computeControl(Control &control, const int &t)
{
    std::vector<double> u;
    computeControl(control, t, u);
    return u;
}

// Reads both series at t, so the cumulated emission must already be filled up to that index.
void velorinSimulateOptimalHJBPath::computeControl(Control &control, const int &t, std::vector<double> &u)
{
    JNX_D(velorinSimulateOptimalHJBPath);
    double V = 0.0, dVde = 0.0;
    interpolate(t, d->cumulatedTotalEmission->at(t), d->spotData->at(t), V, dVde);
    control.control_optimalHJB(dVde, V, u);
}

void velorinSimulateOptimalHJBPath::interpolate(int t, double e, double s, double &V, double &dVde)
{
    JNX_D(velorinSimulateOptimalHJBPath);
    const velorinValueFunctionFile &file = d->file;
    // Slices run backwards in time: with 5 spot values, t = 0 reads slice 4 and t = 4 reads slice
    // 0.
    const qint32 slice = qint32(d->spotData->count() - 1 - t);
    long long count = 0;
    const double *x = file.xCoordinates().toArray(count);
    const double *y = file.yCoordinates().toArray(count);
    const int nx = file.nx();
    const int ny = file.ny();

    // Emission: the first coordinate at or above e (the axis increases); the
    // forward difference from it gives dV/de.
    int i = lowerBound(x, nx - 1, e, d->emissionCell);
    // The forward difference needs a right-hand neighbour. On the axis 0, 10, 20, 30, e = 12 finds
    // index 2; e = 25 finds 3 and is pulled back to 2.
    if (i >= nx - 1)
        i = nx - 2;

    // Spot: the cell [y_j, y_(j+1)] holding s, s clamped to the axis.
    int j = lowerBound(y, ny - 1, s, d->spotCell);
    // The search gives the upper end of the cell, hence j - 1. On the axis 10, 20, 30, 40, s = 25
    // finds 2, so j = 1 and w = 0.5; s = 50 ends in the last cell with w = 1.
    j = qBound(0, j - 1, ny - 2);
    s = qBound(y[0], s, y[ny - 1]);
    const double w = (s - y[j]) / (y[j + 1] - y[j]);

    // Emission runs fastest within a slice: with nx = 4, i = 2 and j = 1 the index is 6.
    const double v0 = (1.0 - w) * file.value(slice, nx * j + i) + w * file.value(slice, nx * (j + 1) + i);
    const double v1 = (1.0 - w) * file.value(slice, nx * j + i + 1) + w * file.value(slice, nx * (j + 1) + i + 1);
    const double dx = x[1] - x[0];
    V = v0;
    dVde = (v1 - v0) / dx;
}

int velorinSimulateOptimalHJBPath::update()
{
    // Must precede simulate(), because controlAt() reads the mapped file without testing it again.
    if (!checkHJBFile())
        return 1;
    return simulate();
}

bool velorinSimulateOptimalHJBPath::controlAt(const ProducerRates &rates, int t, double s, double e, double *u)
{
    double V = 0.0, dVde = 0.0;
    interpolate(t, e, s, V, dVde);
    rates.optimalHJB(s, dVde, V, u);
    return true;
}

jnxAbstractProcess *createVelorinSimulateOptimalHJBPath() { return new velorinSimulateOptimalHJBPath; }
