/*
 * Computes a control path in which each control depends on the spot price alone. update() passes
 * the run to the inherited simulate(), and controlAt() asks ProducerRates for the controls at one
 * spot price. No fields are added to the private part, so the copy operations only forward to the
 * base classes.
 */
#include "velorinSimulateMarginalCostPath.h"

#include "velorinProcessPlugin.h"

#include "ProducerRates.h"

velorinSimulateMarginalCostPathPrivate::velorinSimulateMarginalCostPathPrivate(velorinSimulateMarginalCostPath *q)
    : velorinSimulateControlPathPrivate(q)
{
}

velorinSimulateMarginalCostPathPrivate::velorinSimulateMarginalCostPathPrivate(
    const velorinSimulateMarginalCostPathPrivate &other)
    : velorinSimulateControlPathPrivate(other)
{
}

velorinSimulateMarginalCostPathPrivate::~velorinSimulateMarginalCostPathPrivate() = default;

// The private part receives this before the base class is constructed, so its constructor must not
// call into the process through that pointer.
velorinSimulateMarginalCostPath::velorinSimulateMarginalCostPath()
    : velorinSimulateControlPath(*new velorinSimulateMarginalCostPathPrivate(this), nullptr)
{
}

velorinSimulateMarginalCostPath::velorinSimulateMarginalCostPath(const velorinSimulateMarginalCostPath &other)
    : velorinSimulateControlPath(*new velorinSimulateMarginalCostPathPrivate(*other.d_func()), other)
{
}

velorinSimulateMarginalCostPath::~velorinSimulateMarginalCostPath() = default;

velorinSimulateMarginalCostPath &
velorinSimulateMarginalCostPath::operator=(const velorinSimulateMarginalCostPath &other)
{
    velorinSimulateControlPath::operator=(other);
    return *this;
}

QString velorinSimulateMarginalCostPath::identifier() const
{
    return QStringLiteral("velorinSimulateMarginalCostPath");
}

bool velorinSimulateMarginalCostPath::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinSimulateMarginalCostPath"),
                                  createVelorinSimulateMarginalCostPath,
                                  QStringLiteral("velorinAbstractSimulateControlPath"));
}

int velorinSimulateMarginalCostPath::update() { return simulate(); }

// Time index and cumulated emission are unnamed because this dispatch ignores them: two steps with
// the same s and the same rates ask for the same controls.
bool velorinSimulateMarginalCostPath::controlAt(const ProducerRates &rates, int, double s, double, double *u)
{
    rates.marginalCost(s, u);
    return true;
}

jnxAbstractProcess *createVelorinSimulateMarginalCostPath() { return new velorinSimulateMarginalCostPath; }
