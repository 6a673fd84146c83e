/*
 * Passes the plugin base the Gauss-Seidel solver's registration function, as a pointer and not
 * called here, with the solver's name and a list of two type names.
 */
#include "velorinSparseSystemSolverGaussSeidelPlugin.h"

#include "velorinSparseSystemSolverGaussSeidel.h"

velorinSparseSystemSolverGaussSeidelPlugin::velorinSparseSystemSolverGaussSeidelPlugin(QObject *parent)
    : velorinProcessPlugin(parent, &velorinSparseSystemSolverGaussSeidel::registered, QStringLiteral("velorinSparseSystemSolverGaussSeidel"), {QStringLiteral("velorinSparseSystemSolverGaussSeidel"), QStringLiteral("jnxAbstractProcess")})
{
}

velorinSparseSystemSolverGaussSeidelPlugin::~velorinSparseSystemSolverGaussSeidelPlugin() = default;
