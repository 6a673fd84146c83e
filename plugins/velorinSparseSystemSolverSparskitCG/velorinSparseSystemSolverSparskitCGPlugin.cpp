/*
 * Connects the conjugate gradient solver to the plugin base, which receives the address of
 * registered() along with the solver's name and the two type names.
 */
#include "velorinSparseSystemSolverSparskitCGPlugin.h"

#include "velorinSparseSystemSolverSparskitCG.h"

velorinSparseSystemSolverSparskitCGPlugin::velorinSparseSystemSolverSparskitCGPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSparseSystemSolverSparskitCG::registered, QStringLiteral("velorinSparseSystemSolverSparskitCG"), {QStringLiteral("velorinSparseSystemSolverSparskitCG"), QStringLiteral("jnxAbstractProcess")})
{
}

velorinSparseSystemSolverSparskitCGPlugin::~velorinSparseSystemSolverSparskitCGPlugin() = default;
