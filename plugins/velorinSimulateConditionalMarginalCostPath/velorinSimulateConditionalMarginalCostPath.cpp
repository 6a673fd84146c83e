/*
 * Computes a control path in which each control depends on the spot price and the cumulated
 * emission, the time index playing no part. update() hands the whole run to the inherited
 * simulate(), and controlAt() supplies the control by delegating to ProducerRates. The private
 * class adds no state of its own, so copying and assignment are left to the base classes.
 * registered() ties the process name to the factory at the end.
 */
#include "velorinSimulateConditionalMarginalCostPath.h"

#include "velorinProcessPlugin.h"

#include "ProducerRates.h"

velorinSimulateConditionalMarginalCostPathPrivate::velorinSimulateConditionalMarginalCostPathPrivate(
    velorinSimulateConditionalMarginalCostPath *q)
    : velorinSimulateControlPathPrivate(q)
{
}

velorinSimulateConditionalMarginalCostPathPrivate::velorinSimulateConditionalMarginalCostPathPrivate(
    const velorinSimulateConditionalMarginalCostPathPrivate &other)
    : velorinSimulateControlPathPrivate(other)
{
}

velorinSimulateConditionalMarginalCostPathPrivate::~velorinSimulateConditionalMarginalCostPathPrivate() = default;

velorinSimulateConditionalMarginalCostPath::velorinSimulateConditionalMarginalCostPath()
    : velorinSimulateControlPath(*new velorinSimulateConditionalMarginalCostPathPrivate(this), nullptr)
{
}

// Builds a second private object from the other's, so the two processes do not share one; this
// needs d_func() to yield this class's own private type.
velorinSimulateConditionalMarginalCostPath::velorinSimulateConditionalMarginalCostPath(
    const velorinSimulateConditionalMarginalCostPath &other)
    : velorinSimulateControlPath(*new velorinSimulateConditionalMarginalCostPathPrivate(*other.d_func()), other)
{
}

velorinSimulateConditionalMarginalCostPath::~velorinSimulateConditionalMarginalCostPath() = default;

velorinSimulateConditionalMarginalCostPath &
velorinSimulateConditionalMarginalCostPath::operator=(const velorinSimulateConditionalMarginalCostPath &other)
{
    velorinSimulateControlPath::operator=(other);
    return *this;
}

QString velorinSimulateConditionalMarginalCostPath::identifier() const
{
    return QStringLiteral("velorinSimulateConditionalMarginalCostPath");
}

bool velorinSimulateConditionalMarginalCostPath::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSimulateConditionalMarginalCostPath"),
                                  createVelorinSimulateConditionalMarginalCostPath,
                                  QStringLiteral("velorinAbstractSimulateControlPath"));
}

int velorinSimulateConditionalMarginalCostPath::update() { return simulate(); }

// The time index is unnamed because the rule does not use it. The controls go straight into the
// caller's buffer u, which is not sized here, and the result is true on every call.
bool velorinSimulateConditionalMarginalCostPath::controlAt(const ProducerRates &rates, int, double s, double e, double *u)
{
    rates.conditionalMarginalCost(s, e, u);
    return true;
}

jnxAbstractProcess *createVelorinSimulateConditionalMarginalCostPath()
{
    return new velorinSimulateConditionalMarginalCostPath;
}
