#include "velorinHJBIndifferencePriceLinearInterpol.h"

#include <jnxContainerVector.h>
#include <jnxLogger.h>
#include <jnxQuote.h>
#include <velorinPlot3DView.h>
#include <velorinProcessPlugin.h>

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// Creates the result with the given count, or resizes it when its count differs.
void sizeResult(jnxContainerVector<double> *&result, int count)
{
    if (!result)
        result = new jnxContainerVector<double>(count);
    else if (result->count() != count)
        result->resize(count);
}

// ln(a / b) for positive finite a and b, as exact as their storage: log1p of
// (a - b) / b for a quotient near 1, whose logarithm would lose the digits
// the quotient's rounding takes; the difference of the logarithms for a
// quotient out of the normal range, which would round to fewer digits,
// to zero or to infinity.
double logQuotient(double a, double b)
{
    if (2.0 * a >= b && a <= 2.0 * b)
        return std::log1p((a - b) / b);
    const double quotient = a / b;
    return std::isnormal(quotient) ? std::log(quotient) : std::log(a) - std::log(b);
}

// The most the rounding to the positive finite x may have changed the value
// it stands for, relative to x: half the spacing of doubles below it.
double rounding(double x)
{
    return (x - std::nextafter(x, 0.0)) / x / 2.0;
}

// True for a value so close to zero (below ten times the smallest double,
// zero included) that the spacing of doubles there is over a tenth of it:
// it holds no digit.
bool holdsNoDigit(double x)
{
    return x == 0.0 || x - std::nextafter(x, 0.0) > 0.1 * x;
}

// A price and what keeps it from being drawn.
struct pointPrice
{
    double price;
    // The rounding of the values it is drawn from leaves it no significant digit.
    bool noDigit;
    // The smallest of those values.
    double smallest;
};

// The price ln(V(e) / V(e - q)) / (q gamma) with ln V(e - q) interpolated
// linearly between lo = V(e_m) and hi = V(e_m+1), e - q = e_m+1 - s (e_m+1 - e_m):
// ln(V(e) / V(e - q)) = ln(v / hi) + s ln(hi / lo), two terms of the same sign
// where V is monotone in e, exact for V exponential in e. A point on the grid
// (s 0 or 1) takes its value alone.
pointPrice priceAt(double v, double lo, double hi, double s, double scale)
{
    const bool betweenPoints = s > 0.0 && s < 1.0;
    const double w = s <= 0.0 ? hi : lo;
    const double smallest = betweenPoints ? std::min(v, std::min(lo, hi)) : std::min(v, w);
    if (holdsNoDigit(v) || holdsNoDigit(w) || (betweenPoints && holdsNoDigit(hi)))
        return {std::numeric_limits<double>::quiet_NaN(), true, smallest};
    const double logRatio = betweenPoints ? logQuotient(v, hi) + s * logQuotient(hi, lo) : logQuotient(v, w);
    const double error =
        betweenPoints ? rounding(v) + (1.0 - s) * rounding(hi) + s * rounding(lo) : rounding(v) + rounding(w);
    const double price = logRatio / scale;
    // Values in the normal range round finely enough for any price; values
    // deep in the subnormal range may not: the price keeps a digit while
    // their rounding moves it by at most a tenth of itself.
    const bool noDigit = error > DBL_EPSILON && std::fabs(error / scale) > 0.1 * std::fabs(price);
    return {price, noDigit, smallest};
}

// The coordinates axis[first + k] of the flagged entries k, as a user reads them.
QStringList coordinates(const jnxContainerVector<double> &axis, int first, const std::vector<char> &flagged)
{
    QStringList shown;
    for (size_t k = 0; k < flagged.size(); ++k)
        if (flagged[k])
            shown << QString::number(axis.at(first + (long long)(k)), 'g', 6);
    return shown;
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
    delete d->keptSpots;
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
    // are no result to take a price from. Zero is a positive value rounded
    // away, which only the prices drawn from it lack.
    long long refused = 0;
    for (long long k = 0; k < z->count(); ++k)
        refused += z->at(k) >= 0.0 && std::isfinite(z->at(k)) ? 0 : 1;
    if (refused > 0)
        return QStringLiteral("%1 of the %2 values of the surface are negative, infinite or not a number, "
                              "which an expected utility never is")
            .arg(refused)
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
    const jnxContainerVector<double> &y = *view->dataY();
    const jnxContainerVector<double> &z = *view->dataZ();
    const int nX = int(x.count());
    const int nY = int(y.count());
    const double q = d->quota;
    const double x0 = x.at(0);
    const double h = x.at(1) - x0;

    int i0 = 0;
    while (i0 < nX && !(x.at(i0) - q >= x0))
        ++i0;
    const int n = nX - i0;

    const double scale = q * d->elasticity;
    std::vector<double> prices(size_t(n) * size_t(nY));
    std::vector<char> emissionsOut(size_t(n), 0), spotsOut(size_t(nY), 0);
    double smallest = std::numeric_limits<double>::infinity();
    for (int j = 0; j < n; ++j) {
        const int i = i0 + j;
        const double e = x.at(i);
        int m = int(std::floor(std::min((e - q - x0) / h, double(nX - 2))));
        // Round-off in e - q may place it in a neighbouring cell; for a quota
        // small against the step, the last emission's stays the row's last.
        while (m > 0 && e - x.at(m) < q)
            --m;
        while (m < nX - 2 && e - x.at(m + 1) > q)
            ++m;
        // Where e - q lies in its cell, counted back from the cell's upper end.
        const double s = (x.at(m + 1) - e + q) / (x.at(m + 1) - x.at(m));
        for (int k = 0; k < nY; ++k) {
            const pointPrice point =
                priceAt(z.at(nX * k + i), z.at(nX * k + m), z.at(nX * k + m + 1), s, scale);
            prices[size_t(n) * size_t(k) + size_t(j)] = point.price;
            if (point.noDigit) {
                emissionsOut[size_t(j)] = spotsOut[size_t(k)] = 1;
                smallest = std::min(smallest, point.smallest);
            }
        }
    }

    // The prices left must form a surface: either the spot rows or the
    // emission columns that hold a price without digit go, whichever leaves
    // more prices.
    const long long spotsKept = std::count(spotsOut.begin(), spotsOut.end(), 0);
    const long long emissionsKept = std::count(emissionsOut.begin(), emissionsOut.end(), 0);
    const bool leftOut = emissionsKept < n;
    const bool spotsLeftOut = leftOut && spotsKept * n > emissionsKept * nY;
    if (spotsLeftOut)
        std::fill(emissionsOut.begin(), emissionsOut.end(), 0);
    else
        std::fill(spotsOut.begin(), spotsOut.end(), 0);
    const int nE = int(std::count(emissionsOut.begin(), emissionsOut.end(), 0));
    const int nS = int(std::count(spotsOut.begin(), spotsOut.end(), 0));

    sizeResult(d->indifferencePrice, nE * nS);
    if (spotsLeftOut) {
        sizeResult(d->keptSpots, nS);
        d->spotVector = d->keptSpots;
    } else {
        // The interface hands out the view's y vector as is; nothing here writes to it.
        d->spotVector = const_cast<jnxContainerVector<double> *>(&y);
    }
    sizeResult(d->emissionVector, nE);
    int next = 0;
    for (int k = 0; k < nY; ++k) {
        if (spotsOut[size_t(k)])
            continue;
        for (int j = 0; j < n; ++j)
            if (!emissionsOut[size_t(j)])
                (*d->indifferencePrice)[next++] = prices[size_t(n) * size_t(k) + size_t(j)];
    }
    next = 0;
    for (int j = 0; j < n; ++j)
        if (!emissionsOut[size_t(j)])
            (*d->emissionVector)[next++] = x.at(i0 + j);
    next = 0;
    for (int k = 0; spotsLeftOut && k < nY; ++k)
        if (!spotsOut[size_t(k)])
            (*d->keptSpots)[next++] = y.at(k);

    if (leftOut && jnxLogger::instance()->level() <= 17) {
        const QStringList gone = spotsLeftOut ? coordinates(y, 0, spotsOut) : coordinates(x, i0, emissionsOut);
        const QString kind = spotsLeftOut ? QStringLiteral("spot prices") : QStringLiteral("emissions");
        jnxLogWarning(17, identifier()
                              + QStringLiteral(": the prices at the %1 %2 are left out (%3 of %4 prices): the values "
                                               "of the value function they are drawn from, down to %5, lie so close "
                                               "to zero that the rounding of a double leaves them no significant "
                                               "digit.")
                                    .arg(kind, jnxFirstItems(gone, kind).join(QStringLiteral(", ")))
                                    .arg(qint64(n) * nY - qint64(nE) * nS)
                                    .arg(qint64(n) * nY)
                                    .arg(smallest, 0, 'g', 6));
    }
    return 0;
}

jnxAbstractProcess *createVelorinHJBIndifferencePriceLinearInterpol()
{
    return new velorinHJBIndifferencePriceLinearInterpol;
}
