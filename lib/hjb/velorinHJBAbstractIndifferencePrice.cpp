/*
 * Supplies the parts common to indifference-price classes: record set-up, copying, assignment and
 * an identifier. The view, quota and elasticity setters and the three vector getters are left pure
 * virtual, so the calculation and its results belong to the implementation. The record passes from
 * the constructors to jnxAbstractProcess.
 */
#include "velorinHJBAbstractIndifferencePrice.h"

velorinHJBAbstractIndifferencePricePrivate::velorinHJBAbstractIndifferencePricePrivate(
    velorinHJBAbstractIndifferencePrice *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinHJBAbstractIndifferencePricePrivate::velorinHJBAbstractIndifferencePricePrivate(
    const velorinHJBAbstractIndifferencePricePrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinHJBAbstractIndifferencePricePrivate::~velorinHJBAbstractIndifferencePricePrivate() = default;

velorinHJBAbstractIndifferencePrice::velorinHJBAbstractIndifferencePrice()
    : jnxAbstractProcess(*new velorinHJBAbstractIndifferencePricePrivate(this), nullptr)
{
}

velorinHJBAbstractIndifferencePrice::velorinHJBAbstractIndifferencePrice(
    const velorinHJBAbstractIndifferencePrice &other)
    : jnxAbstractProcess(*new velorinHJBAbstractIndifferencePricePrivate(*other.d_func()), other)
{
}

// An implementation passes its own derived record as dd, so this level allocates none and the
// object does not end up with two.
velorinHJBAbstractIndifferencePrice::velorinHJBAbstractIndifferencePrice(
    velorinHJBAbstractIndifferencePricePrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinHJBAbstractIndifferencePrice::velorinHJBAbstractIndifferencePrice(
    velorinHJBAbstractIndifferencePricePrivate &dd, const velorinHJBAbstractIndifferencePrice &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinHJBAbstractIndifferencePrice::~velorinHJBAbstractIndifferencePrice() = default;

velorinHJBAbstractIndifferencePrice &velorinHJBAbstractIndifferencePrice::operator=(
    const velorinHJBAbstractIndifferencePrice &other)
{
    // Covers the framework part only; an implementation with inputs or results of its own must
    // assign those itself.
    jnxAbstractProcess::operator=(other);
    return *this;
}

QString velorinHJBAbstractIndifferencePrice::identifier() const { return "velorinHJBAbstractIndifferencePrice"; }
