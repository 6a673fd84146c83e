#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBAccuracyEstimatePrivate;

// Measures how far an HJB run's value function and indifference prices
// stand from the model's: a companion run (velorinHJBSolve) on every other
// emission point and half the time steps (the run's own steps where half
// of them do not hold its values: velorinHJBSolve::runCompanion) is
// compared with the run's value function at its end
// (velorinHJBAccuracy::measured). Where the estimated
// error of ln V or of the prices exceeds velorinHJBAccuracy::bound, it is
// told as a warning (level 17): which figure, about how much and where, and
// the emission points and time steps that would hold both within the bound;
// at theta 0, whose steps follow the spot time step, what to change to get
// them.
//
// Inputs: grid, data set, value function, theta, time step, number of time
// steps, tolerance, number of policy iterations, the run's linear solver
// (its identifier) and the spot time step. No output.
class velorinComposerNodeHJBAccuracyEstimate : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBAccuracyEstimate();
    ~velorinComposerNodeHJBAccuracyEstimate() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeHJBAccuracyEstimatePrivate *d;
};
