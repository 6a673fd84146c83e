#pragma once

#include <jnxComposerNodeLeafProcess.h>

class velorinComposerNodeSparseSystemSolverPrivate;

// Solves a sparse system with the solver chosen for the node. The solver
// starts from a copy of the left-hand side in the node's own working vector,
// so the upstream vector is never overwritten, and the published solution is
// the same vector from one run to the next. A solve that fails (update() not
// 0) publishes no solution.
class velorinComposerNodeSparseSystemSolver : public jnxComposerNodeLeafProcess
{
public:
    velorinComposerNodeSparseSystemSolver();
    ~velorinComposerNodeSparseSystemSolver() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeSparseSystemSolverPrivate *d;
};
