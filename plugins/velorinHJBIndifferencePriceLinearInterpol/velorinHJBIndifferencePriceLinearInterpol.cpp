#include "velorinHJBIndifferencePriceLinearInterpol.h"

#include <jnxContainerVector.h>
#include <jnxLogger.h>
#include <velorinPlot3DView.h>
#include <velorinProcessPlugin.h>

#include <algorithm>
#include <cmath>

namespace {
// Creates the result with the given count, or resizes it when its count differs.
void sizeResult(jnxContainerVector<double> *&result, int count)
{
    if (!result)
        result = new jnxContainerVector<double>(count);
    else if (result->count() != count)
        result->resize(count);
}
} // namespace

velorinHJBIndifferencePriceLinearInterpolPrivate::velorinHJBIndifferencePriceLinearInterpolPrivate(
    velorinHJBIndifferencePriceLinearInterpol *q)
    : velorinHJBAbstractIndifferencePricePrivate(q)
{
}

velorinHJBIndifferencePriceLinearInterpolPrivate::velorinHJBIndifferencePriceLinearInterpolPrivate(
    const velorinHJBIndifferencePriceLinearInterpolPrivate &other)
    : velorinHJBAbstractIndifferencePricePrivate(other)
{
}

velorinHJBIndifferencePriceLinearInterpolPrivate::~velorinHJBIndifferencePriceLinearInterpolPrivate() = default;

velorinHJBIndifferencePriceLinearInterpol::velorinHJBIndifferencePriceLinearInterpol()
    : velorinHJBAbstractIndifferencePrice(*new velorinHJBIndifferencePriceLinearInterpolPrivate(this), nullptr)
{
}

velorinHJBIndifferencePriceLinearInterpol::velorinHJBIndifferencePriceLinearInterpol(
    const velorinHJBIndifferencePriceLinearInterpol &other)
    : velorinHJBAbstractIndifferencePrice(*new velorinHJBIndifferencePriceLinearInterpolPrivate(*other.d_func()),
                                          other)
{
}

velorinHJBIndifferencePriceLinearInterpol::~velorinHJBIndifferencePriceLinearInterpol()
{
    JNX_D(velorinHJBIndifferencePriceLinearInterpol);
    delete d->emissionVector;
    delete d->indifferencePrice;
}

velorinHJBIndifferencePriceLinearInterpol &velorinHJBIndifferencePriceLinearInterpol::operator=(
    const velorinHJBIndifferencePriceLinearInterpol &other)
{
    velorinHJBAbstractIndifferencePrice::operator=(other);
    return *this;
}

QString velorinHJBIndifferencePriceLinearInterpol::identifier() const
{
    return QStringLiteral("velorinHJBIndifferencePriceLinearInterpol");
}

void velorinHJBIndifferencePriceLinearInterpol::setView(const jnxAbstractView *view)
{
    d_func()->view = view;
}

void velorinHJBIndifferencePriceLinearInterpol::setQuota(const double &quota)
{
    d_func()->quota = quota;
}

void velorinHJBIndifferencePriceLinearInterpol::setElasticityOfTheUtilityFunction(const double &elasticity)
{
    d_func()->elasticity = elasticity;
}

jnxContainerVector<double> *velorinHJBIndifferencePriceLinearInterpol::emissionVector() const
{
    return d_func()->emissionVector;
}

jnxContainerVector<double> *velorinHJBIndifferencePriceLinearInterpol::spotVector() const
{
    return d_func()->spotVector;
}

jnxContainerVector<double> *velorinHJBIndifferencePriceLinearInterpol::indifferencePrice() const
{
    return d_func()->indifferencePrice;
}

bool velorinHJBIndifferencePriceLinearInterpol::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinHJBIndifferencePriceLinearInterpol"),
                                  createVelorinHJBIndifferencePriceLinearInterpol,
                                  QStringLiteral("velorinHJBAbstractIndifferencePrice"));
}

QString velorinHJBIndifferencePriceLinearInterpol::inputProblem(const velorinPlot3DView *view) const
{
    if (!view)
        return QStringLiteral("no 3-D surface view is set");
    const jnxContainerVector<double> *x = view->dataX();
    const jnxContainerVector<double> *y = view->dataY();
    const jnxContainerVector<double> *z = view->dataZ();
    if (!x || !y || !z)
        return QStringLiteral("the view shows no surface");
    const long long nX = x->count();
    const long long nY = y->count();
    if (nX < 2 || nY < 1)
        return QStringLiteral("the surface needs at least two emissions and one spot price");
    if (z->count() != nX * nY)
        return QStringLiteral("the surface has %1 values instead of %2 x %3").arg(z->count()).arg(nX).arg(nY);
    for (long long i = 0; i + 1 < nX; ++i)
        if (!(x->at(i + 1) > x->at(i)))
            return QStringLiteral("the emissions of the surface do not increase");
    // The value function of an expected utility is positive: other values
    // are no result to take a price from.
    long long notPositive = 0;
    for (long long k = 0; k < z->count(); ++k)
        notPositive += z->at(k) > 0.0 && std::isfinite(z->at(k)) ? 0 : 1;
    if (notPositive > 0)
        return QStringLiteral("%1 of the %2 values of the surface are negative, zero, infinite or not a number, "
                              "which an expected utility never is")
            .arg(notPositive)
            .arg(z->count());
    if (!(d_func()->quota > 0.0))
        return QStringLiteral("the quota %1 is not positive").arg(d_func()->quota);
    return QString();
}

int velorinHJBIndifferencePriceLinearInterpol::update()
{
    JNX_D(velorinHJBIndifferencePriceLinearInterpol);
    const velorinPlot3DView *view = qobject_cast<const velorinPlot3DView *>(d->view.data());
    const QString problem = inputProblem(view);
    if (!problem.isEmpty()) {
        if (d->emissionVector)
            d->emissionVector->resize(0);
        if (d->indifferencePrice)
            d->indifferencePrice->resize(0);
        d->spotVector = nullptr;
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << identifier() + ": " + problem + ". No price is computed.";
        return 1;
    }

    const jnxContainerVector<double> &x = *view->dataX();
    const jnxContainerVector<double> &z = *view->dataZ();
    const int nX = int(x.count());
    const int nY = int(view->dataY()->count());
    const double q = d->quota;
    const double x0 = x.at(0);
    const double h = x.at(1) - x0;

    int i0 = 0;
    while (i0 < nX && !(x.at(i0) - q >= x0))
        ++i0;
    const int n = nX - i0;

    sizeResult(d->indifferencePrice, n * nY);
    // The interface hands out the view's y vector as is; nothing here writes to it.
    d->spotVector = const_cast<jnxContainerVector<double> *>(view->dataY());
    sizeResult(d->emissionVector, n);

    jnxContainerVector<double> &price = *d->indifferencePrice;
    const double scale = q * d->elasticity;
    for (int j = 0; j < n; ++j) {
        const int i = i0 + j;
        const double e = x.at(i);
        const double shifted = e - q;
        (*d->emissionVector)[j] = e;
        // For a quota small against the step, round-off can place the shifted
        // last emission in the cell beyond the row: keep the last cell.
        const int m = int(std::floor(std::min((shifted - x0) / h, double(nX - 2))));
        const double t = (shifted - x.at(m)) / (x.at(m + 1) - x.at(m));
        for (int k = 0; k < nY; ++k) {
            const double lo = z.at(nX * k + m);
            const double hi = z.at(nX * k + m + 1);
            const double v = z.at(nX * k + i);
            const double w = hi * t + (1.0 - t) * lo;
            // A quotient beyond the range of a double is taken as the
            // difference of the logarithms.
            const double ratio = v / w;
            price[n * k + j] =
                (ratio > 0.0 && std::isfinite(ratio) ? std::log(ratio) : std::log(v) - std::log(w)) / scale;
        }
    }
    return 0;
}

jnxAbstractProcess *createVelorinHJBIndifferencePriceLinearInterpol()
{
    return new velorinHJBIndifferencePriceLinearInterpol;
}
