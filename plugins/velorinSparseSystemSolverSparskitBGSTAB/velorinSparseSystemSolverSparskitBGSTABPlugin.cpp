/*
 * Connects the BiCGSTAB solver to the plugin base: the constructor passes the solver's
 * registration function, its name and the type names, and does nothing else itself.
 */
#include "velorinSparseSystemSolverSparskitBGSTABPlugin.h"

#include "velorinSparseSystemSolverSparskitBGSTAB.h"

velorinSparseSystemSolverSparskitBGSTABPlugin::velorinSparseSystemSolverSparskitBGSTABPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSparseSystemSolverSparskitBGSTAB::registered, QStringLiteral("velorinSparseSystemSolverSparskitBGSTAB"), {QStringLiteral("velorinSparseSystemSolverSparskitBGSTAB"), QStringLiteral("jnxAbstractProcess")})
{
}

velorinSparseSystemSolverSparskitBGSTABPlugin::~velorinSparseSystemSolverSparskitBGSTABPlugin() = default;
