/*
 * Connects the Jacobi solver to the plugin base: the constructor passes on the pointer to
 * registered(), which adds the solver's factory when it is called.
 */
#include "velorinSparseSystemSolverJacobiPlugin.h"

#include "velorinSparseSystemSolverJacobi.h"

velorinSparseSystemSolverJacobiPlugin::velorinSparseSystemSolverJacobiPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSparseSystemSolverJacobi::registered, QStringLiteral("velorinSparseSystemSolverJacobi"), {QStringLiteral("velorinSparseSystemSolverJacobi"), QStringLiteral("jnxAbstractProcess")})
{
}

velorinSparseSystemSolverJacobiPlugin::~velorinSparseSystemSolverJacobiPlugin() = default;
