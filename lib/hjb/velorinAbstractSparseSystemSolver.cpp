/*
 * Holds the common base of the sparse solvers: construction, copying, assignment and fallbacks for
 * two optional settings. Constructors pass a private record up to jnxAbstractProcess, either one
 * allocated here or one supplied by an implementation. Assignment runs through the virtual copy(),
 * and the fallback setters drop their argument and leave a log entry.
 */
#include "velorinAbstractSparseSystemSolver.h"

#include <jnxLogger.h>

namespace
{

// The class name comes from the object's run-time meta-object, so the entry names the
// implementation that lacks the override, provided that class declares Q_OBJECT.
void logDefaultImplementation(const char *signature, const QObject *object)
{
    jnxLogWarning(1, QStringLiteral("Using default implementation of %1 for %2")
                         .arg(QLatin1String(signature), QLatin1String(object->metaObject()->className())));
}

} // namespace

velorinAbstractSparseSystemSolverPrivate::velorinAbstractSparseSystemSolverPrivate(velorinAbstractSparseSystemSolver *q)
    : jnxAbstractProcessPrivate(q)
{
}

velorinAbstractSparseSystemSolverPrivate::velorinAbstractSparseSystemSolverPrivate(
    const velorinAbstractSparseSystemSolverPrivate &other)
    : jnxAbstractProcessPrivate(other)
{
}

velorinAbstractSparseSystemSolverPrivate::~velorinAbstractSparseSystemSolverPrivate() = default;

velorinAbstractSparseSystemSolver::velorinAbstractSparseSystemSolver()
    : jnxAbstractProcess(*new velorinAbstractSparseSystemSolverPrivate(this), nullptr)
{
}

// The record is copy-constructed from the other solver's, so the two objects do not share one.
velorinAbstractSparseSystemSolver::velorinAbstractSparseSystemSolver(const velorinAbstractSparseSystemSolver &other)
    : jnxAbstractProcess(*new velorinAbstractSparseSystemSolverPrivate(*other.d_func()), other)
{
}

velorinAbstractSparseSystemSolver::velorinAbstractSparseSystemSolver(
    velorinAbstractSparseSystemSolverPrivate &dd, QObject *parent)
    : jnxAbstractProcess(dd, parent)
{
}

velorinAbstractSparseSystemSolver::velorinAbstractSparseSystemSolver(
    velorinAbstractSparseSystemSolverPrivate &dd, const velorinAbstractSparseSystemSolver &other)
    : jnxAbstractProcess(dd, other)
{
}

velorinAbstractSparseSystemSolver::~velorinAbstractSparseSystemSolver() = default;

velorinAbstractSparseSystemSolver &velorinAbstractSparseSystemSolver::operator=(
    const velorinAbstractSparseSystemSolver &other)
{
    // Since copy() is virtual, assigning through a reference to this base also runs an
    // implementation's override.
    copy(other);
    return *this;
}

QString velorinAbstractSparseSystemSolver::identifier() const { return "velorinAbstractSparseSystemSolver"; }

void velorinAbstractSparseSystemSolver::copy(const jnxAbstractObject &other)
{
    jnxAbstractProcess::copy(other);
    // Both identifiers are looked up virtually, so the run-time types are compared. The framework
    // part has already been copied by now: a mismatch is reported but neither prevents nor undoes
    // the copy. The message is written only while the logger's level is 17 or lower.
    if (other.identifier() != identifier() && jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << "Other is not of same type than this, slicing is occuring.";
}

void velorinAbstractSparseSystemSolver::setMaxIterationNumber(qlonglong)
{
    logDefaultImplementation(Q_FUNC_INFO, this);
}

void velorinAbstractSparseSystemSolver::setMinResidualReduction(qlonglong)
{
    logDefaultImplementation(Q_FUNC_INFO, this);
}
