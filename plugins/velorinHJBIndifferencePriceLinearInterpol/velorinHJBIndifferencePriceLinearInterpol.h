#pragma once

#include <velorinHJBAbstractIndifferencePrice.h>

#include <QPointer>

class velorinHJBIndifferencePriceLinearInterpol;
class velorinPlot3DView;

class velorinHJBIndifferencePriceLinearInterpolPrivate : public velorinHJBAbstractIndifferencePricePrivate
{
public:
    explicit velorinHJBIndifferencePriceLinearInterpolPrivate(velorinHJBIndifferencePriceLinearInterpol *q = nullptr);
    // Copies the framework part only: the fields start at their defaults.
    velorinHJBIndifferencePriceLinearInterpolPrivate(const velorinHJBIndifferencePriceLinearInterpolPrivate &other);
    ~velorinHJBIndifferencePriceLinearInterpolPrivate() override;

    // Not owned; guarded, so a view deleted since setView() reads as no view.
    QPointer<const jnxAbstractView> view;
    double quota = 1.0;
    double elasticity = 0.00001;
    // The view's own y vector (not owned), or keptSpots.
    jnxContainerVector<double> *spotVector = nullptr;
    // Owned.
    jnxContainerVector<double> *emissionVector = nullptr;
    jnxContainerVector<double> *indifferencePrice = nullptr;
    // Owned: the spot prices left when some are left out.
    jnxContainerVector<double> *keptSpots = nullptr;
};

// The indifference price of an emission allowance of size q from a value
// function V(e, s) shown in a 3-D surface view (emission fastest):
//   price(e, s) = ln(V(e, s) / V(e - q, s)) / (q gamma),
// ln V(e - q, s) interpolated linearly along the emission axis of the same
// spot row, which is exact for a value function exponential in e, as the
// model's is (V = exp(gamma tau e) Phi(s) gives tau). Logarithms are taken as
// exactly as the values are stored: log1p for quotients near 1, differences
// of logarithms for quotients beyond the normal range of a double.
// Emissions whose e - q falls below the first grid emission are skipped; the
// price at (emission[j], spot[k]) is price[n k + j].
//
// A price whose values lie so close to zero (or at it) that their rounding
// leaves it no significant digit is not given: the spot rows or the emission
// columns holding such prices, whichever are fewer prices, are left out (the
// spot result is then a vector of the spot prices kept), and a warning at
// level 17 names them.
//
// A missing view or surface, a surface that is not nx x ny values on an
// increasing emission axis of at least two points, a surface holding
// negative, infinite or not-a-number values, or a quota that is not positive
// is logged at level 17; update() then returns 1 and leaves no prices (the emission and
// price results are emptied, the spot result is null).
class velorinHJBIndifferencePriceLinearInterpol : public velorinHJBAbstractIndifferencePrice
{
    Q_OBJECT
    JNX_CLONEABLE(velorinHJBIndifferencePriceLinearInterpol)

public:
    velorinHJBIndifferencePriceLinearInterpol();
    velorinHJBIndifferencePriceLinearInterpol(const velorinHJBIndifferencePriceLinearInterpol &other);
    ~velorinHJBIndifferencePriceLinearInterpol() override;

    velorinHJBIndifferencePriceLinearInterpol &operator=(const velorinHJBIndifferencePriceLinearInterpol &other);

    QString identifier() const override;

    void setView(const jnxAbstractView *view) override;
    void setQuota(const double &quota) override;
    void setElasticityOfTheUtilityFunction(const double &elasticity) override;
    jnxContainerVector<double> *emissionVector() const override;
    jnxContainerVector<double> *spotVector() const override;
    jnxContainerVector<double> *indifferencePrice() const override;

    static bool registered();

public slots:
    int update() override;

private:
    // Why the price cannot be computed from this view; empty when it can.
    QString inputProblem(const velorinPlot3DView *view) const;

    JNX_DECLARE_PRIVATE(velorinHJBIndifferencePriceLinearInterpol)
};

jnxAbstractProcess *createVelorinHJBIndifferencePriceLinearInterpol();
