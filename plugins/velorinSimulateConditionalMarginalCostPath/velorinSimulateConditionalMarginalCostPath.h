/*
 * Declares a control-path process and its private part, both derived from the classes of
 * velorinSimulateControlPath. A run starts at update(), while controlAt() is the override that
 * turns one spot price and cumulated emission into controls. The factory declared last is what
 * registered() hands over for creating instances.
 */
#pragma once

#include "velorinSimulateControlPath.h"

// Needed ahead of the private class, whose constructor takes a pointer to the process before that
// class is defined.
class velorinSimulateConditionalMarginalCostPath;

class velorinSimulateConditionalMarginalCostPathPrivate : public velorinSimulateControlPathPrivate
{
public:
    explicit velorinSimulateConditionalMarginalCostPathPrivate(velorinSimulateConditionalMarginalCostPath *q = nullptr);
    velorinSimulateConditionalMarginalCostPathPrivate(const velorinSimulateConditionalMarginalCostPathPrivate &other);
    ~velorinSimulateConditionalMarginalCostPathPrivate() override;
};

// Control path under the conditional marginal-cost dispatch: the marginal-cost dispatch with each plant's cost raised
// by the tax on its emission once the cumulated emission reaches the allocation.
class velorinSimulateConditionalMarginalCostPath : public velorinSimulateControlPath
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSimulateConditionalMarginalCostPath)

public:
    velorinSimulateConditionalMarginalCostPath();
    velorinSimulateConditionalMarginalCostPath(const velorinSimulateConditionalMarginalCostPath &other);
    ~velorinSimulateConditionalMarginalCostPath() override;

    velorinSimulateConditionalMarginalCostPath &operator=(const velorinSimulateConditionalMarginalCostPath &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    bool controlAt(const ProducerRates &rates, int t, double s, double e, double *u) override;

private:
    JNX_DECLARE_PRIVATE(velorinSimulateConditionalMarginalCostPath)
};

// Declared here because registered() names it above its definition in the source file.
jnxAbstractProcess *createVelorinSimulateConditionalMarginalCostPath();
