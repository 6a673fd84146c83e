/*
 * Connects the GMRES solver to the plugin base: the constructor forwards the parent, the
 * registration function, the solver's name and the type names, and its body is empty.
 */
#include "velorinSparseSystemSolverSparskitGMRESPlugin.h"

#include "velorinSparseSystemSolverSparskitGMRES.h"

velorinSparseSystemSolverSparskitGMRESPlugin::velorinSparseSystemSolverSparskitGMRESPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSparseSystemSolverSparskitGMRES::registered, QStringLiteral("velorinSparseSystemSolverSparskitGMRES"), {QStringLiteral("velorinSparseSystemSolverSparskitGMRES"), QStringLiteral("jnxAbstractProcess")})
{
}

velorinSparseSystemSolverSparskitGMRESPlugin::~velorinSparseSystemSolverSparskitGMRESPlugin() = default;
