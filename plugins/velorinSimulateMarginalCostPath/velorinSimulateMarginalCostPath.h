/*
 * Declares the control-path process driven by the spot price alone, along with its private part
 * and its factory. update() is the entry point of a run and controlAt() the override giving the
 * controls of one step.
 */
#pragma once

#include "velorinSimulateControlPath.h"

class velorinSimulateMarginalCostPath;

class velorinSimulateMarginalCostPathPrivate : public velorinSimulateControlPathPrivate
{
public:
    explicit velorinSimulateMarginalCostPathPrivate(velorinSimulateMarginalCostPath *q = nullptr);
    velorinSimulateMarginalCostPathPrivate(const velorinSimulateMarginalCostPathPrivate &other);
    ~velorinSimulateMarginalCostPathPrivate() override;
};

// Control path under the marginal-cost dispatch: a plant runs at full capacity when the spot price exceeds its marginal
// cost.
class velorinSimulateMarginalCostPath : public velorinSimulateControlPath
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSimulateMarginalCostPath)

public:
    velorinSimulateMarginalCostPath();
    velorinSimulateMarginalCostPath(const velorinSimulateMarginalCostPath &other);
    ~velorinSimulateMarginalCostPath() override;

    velorinSimulateMarginalCostPath &operator=(const velorinSimulateMarginalCostPath &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    // Keeps the full parameter list of the base so that it overrides it, although the
    // implementation reads only rates, s and u.
    bool controlAt(const ProducerRates &rates, int t, double s, double e, double *u) override;

private:
    JNX_DECLARE_PRIVATE(velorinSimulateMarginalCostPath)
};

jnxAbstractProcess *createVelorinSimulateMarginalCostPath();
