/*
 * Solves a two-dimensional problem in time on a grid, mixing an explicit and an implicit part in
 * each step and repeating the implicit solve by policy iteration. The run gets its conditions,
 * schemes and solver from the process factory, and returns an empty string on success or the
 * reason it failed. The function coarseGrid thins out dimension 0, and runCompanion solves on such
 * a grid with about half the steps, going back to the full number in one case.
 */
#include "velorinHJBSolve.h"

#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"
#include "velorinComposerNodeSparseMatrixBuilder.h"

#include <jnxAbstractProcessFactory.h>
#include <jnxContainerVector.h>
#include <jnxLogger.h>
#include <velorinAbstractSparseSystemSolver.h>
#include <velorinHJBAbstractBoundaryConditions.h>
#include <velorinHJBAbstractDiscreteScheme.h>
#include <velorinHJBAbstractInitialConditions.h>
#include <velorinSparseMatrix.h>
#include <velorinStructuredGrid.h>

#include <algorithm>
#include <cmath>

namespace {

// A process created by identifier, as interface I; null when there is none.
template <typename I>
std::unique_ptr<I> create(const QString &identifier)
{
    // Ownership passes on only if the cast succeeds. Otherwise process keeps the object and
    // destroys it on return, and the caller gets null.
    std::unique_ptr<jnxAbstractProcess> process(jnxAbstractProcessFactory::instance()->create(identifier));
    I *typed = dynamic_cast<I *>(process.get());
    if (typed)
        process.release();
    return std::unique_ptr<I>(typed);
}

// Whether every one of the values is positive and finite.
bool allPositive(const double *values, long long count)
{
    // The first test already rejects NaN, while infinity passes it and needs the second. An empty
    // range counts as positive.
    return std::all_of(values, values + count, [](double v) { return v > 0.0 && std::isfinite(v); });
}

} // namespace

class velorinHJBSolvePrivate
{
public:
    // Emptied when a run starts and filled only at its end, so a failed or stopped run leaves it
    // empty.
    std::vector<double> values;
};

velorinHJBSolve::velorinHJBSolve() : d(new velorinHJBSolvePrivate) {}

velorinHJBSolve::~velorinHJBSolve() = default;

const std::vector<double> &velorinHJBSolve::values() const
{
    return d->values;
}

QString velorinHJBSolve::runCompanion(Settings &settings, const velorinStructuredGrid &coarse,
                                      const double *runValues, long long count, const std::function<bool()> &stop)
{
    // The full step count is tried again only if the halved run succeeded with some value not
    // positive and finite while runValues are all so. The caller's settings keep the step count of
    // the last attempt.
    const long long steps = settings.steps;
    settings.steps = coarseSteps(steps);
    const QString failed = run(settings, coarse, stop);
    if (!failed.isEmpty() || settings.steps == steps
        || allPositive(d->values.data(), static_cast<long long>(d->values.size())) || !allPositive(runValues, count))
        return failed;
    settings.steps = steps;
    return run(settings, coarse, stop);
}

long long velorinHJBSolve::coarseSteps(long long steps)
{
    // Rounds up, so 10 gives 5, 7 gives 4, and 1 stays 1 rather than dropping to no steps.
    return (steps + 1) / 2;
}

std::unique_ptr<velorinStructuredGrid> velorinHJBSolve::coarseGrid(const velorinStructuredGrid &grid)
{
    if (grid.numberOfDimensions() < 2 || grid.numberOfPoints(0) < 3
        || grid.coordinates(0).count() < grid.numberOfPoints(0))
        return nullptr;
    // An odd count keeps every second point: 5 points give 3, those at 0, 2 and 4. An even count
    // cannot do so and reach both ends, so 6 points give 3 evenly spaced ones. As nx is at least
    // 3, points is at least 2 and the division by points - 1 is valid.
    const long long nx = grid.numberOfPoints(0);
    const long long points = (nx + 1) / 2;
    const double low = grid.coordinate(0, 0);
    const double high = grid.coordinate(0, nx - 1);
    jnxContainerVector<double> emissions;
    for (long long i = 0; i < points; ++i)
        emissions.append(nx % 2 == 1 ? grid.coordinate(0, 2 * i)
                                     : low + (high - low) * double(i) / double(points - 1));
    // Starting from a copy carries the other dimensions over unchanged.
    std::unique_ptr<velorinStructuredGrid> coarse(new velorinStructuredGrid(grid));
    coarse->setNumberOfPoints(0, points);
    coarse->setCoordinates(0, emissions);
    return coarse;
}

QString velorinHJBSolve::run(const Settings &settings, const velorinStructuredGrid &source,
                             const std::function<bool()> &stop)
{
    d->values.clear();
    velorinStructuredGrid grid(source);
    auto initial = create<velorinHJBAbstractInitialConditions>(QStringLiteral("velorinHJB2DInitialConditionsExpUtility"));
    auto conditions =
        create<velorinHJBAbstractBoundaryConditions>(QStringLiteral("velorinHJB2DNeumannBoundaryConditions"));
    auto inside = create<velorinHJBAbstractDiscreteScheme>(QStringLiteral("velorinHJB2DDiscreteSchemePosCenter"));
    auto edges =
        create<velorinHJBAbstractDiscreteScheme>(QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann"));
    auto solver = create<velorinAbstractSparseSystemSolver>(settings.solver);
    if (!initial || !conditions || !inside || !edges || !solver)
        return QStringLiteral("a process of the run is not available");
    const int nx = int(grid.numberOfPoints(0));
    const int ny = int(grid.numberOfPoints(1));
    const int points = nx * ny;

    jnxContainerVector<double> u(points, 0.0);
    initial->setStructuredGrid(&grid);
    initial->setData(settings.data);
    initial->setValueFunctionApproximation(&u);
    conditions->setTime(settings.duration);
    conditions->setStructuredGrid(&grid);
    conditions->setData(settings.data);
    // Declared outside the block so that the log diversion has ended by the time the result is
    // tested.
    bool conditionsSet = false;
    {
        // What the conditions tell of the grid the run has told already.
        const jnxLogDiversion told;
        conditionsSet = initial->update() == 0 && conditions->update() == 0;
    }
    if (!conditionsSet)
        return QStringLiteral("its initial or boundary conditions failed");

    velorinSparseMatrix a;
    if (!velorinComposerNodeSparseMatrixBuilder::lay(grid, a))
        return QStringLiteral("its matrix has more entries than it can count");
    jnxContainerVector<double> f(points, 0.0);
    const jnxContainerVector<QVector<qlonglong> > insidePoints =
        grid.indexes(velorinStructuredGrid::InsideIndexes, -1, -1);
    const jnxContainerVector<QVector<qlonglong> > edgePoints =
        grid.indexes(velorinStructuredGrid::AllBoundariesIndexes, -1, -1);
    // Both schemes share one matrix and one vector. The index lists set afterwards divide the
    // work, interior points for one and boundary points for the other.
    for (velorinHJBAbstractDiscreteScheme *scheme : {inside.get(), edges.get()}) {
        scheme->setSystemMatrix(&a);
        scheme->setContributionRhsVector(&f);
        scheme->setStructuredGrid(&grid);
        scheme->setData(settings.data);
        scheme->setBoundaryConditions(conditions->boundaryConditions());
    }
    inside->setIndexesList(&insidePoints);
    edges->setIndexesList(&edgePoints);
    // A and F at the value function v, F from zeros.
    const auto assemble = [&](const jnxContainerVector<double> &v) {
        f.fill(0.0);
        inside->setU(&v);
        edges->setU(&v);
        return inside->update() == 0 && edges->update() == 0;
    };
    // The first explicit part needs A and F at the initial values, before any policy iteration has
    // assembled them.
    if (!assemble(u))
        return QStringLiteral("its scheme failed");

    // A duration of 1 with 4 steps and theta 0.5 gives dt = 0.25, split into 0.125 and 0.125.
    // Theta weighs the explicit part: 0 is fully implicit, 1 fully explicit. With no steps the
    // loop is skipped and the initial values are the result.
    const double dt = settings.steps > 0 ? settings.duration / double(settings.steps) : 0.0;
    const double explicitPart = settings.theta * dt;
    const double implicitPart = dt - explicitPart;
    jnxContainerVector<double> av, b(points, 0.0), rhs(points, 0.0), iterate;
    velorinSparseMatrix system;
    for (long long t = 0; t < settings.steps; ++t) {
        // The explicit part b = u + explicitPart * (A u + F) is computed once and stays fixed
        // through the policy iterations, which reassemble a and f.
        a.productVector(u, av);
        for (int p = 0; p < points; ++p)
            b[p] = u[p] + explicitPart * (av[p] + f[p]);
        iterate = u;
        for (long long k = 0; k < settings.policyIterations; ++k) {
            // Asked before each policy iteration, so a stop waits for at most one assembly and
            // solve. An empty function means no stopping.
            if (stop && stop())
                return QStringLiteral("stopped");
            if (!assemble(iterate))
                return QStringLiteral("its scheme failed");
            // Builds I - implicitPart * A in a copy, since a is needed again for the next step.
            // Scaling comes before the 1.0, which would otherwise be scaled too. With implicitPart
            // 0.125, a diagonal entry of -8 becomes 2 and an off-diagonal 4 becomes -0.5.
            system = a;
            system *= -implicitPart;
            system.addCoefficientDiagonal(1.0);
            for (int p = 0; p < points; ++p)
                rhs[p] = b[p] + implicitPart * f[p];
            // The solver starts from a copy, so iterate still holds the old values when the change
            // is measured.
            jnxContainerVector<double> start(iterate);
            solver->setMatrix(&system);
            solver->setLeftHandSide(&start);
            solver->setRightHandSide(&rhs);
            if (solver->update() != 0 || !solver->solutionVector())
                return QStringLiteral("its linear solver failed");
            const jnxContainerVector<double> &next = *solver->solutionVector();
            long long count = 0;
            // Measured before iterate is overwritten, as the two would be equal afterwards.
            const double change = velorinComposerNodeHJBPolicyIterationStopCriterium::change(
                iterate.toArray(count), next.toArray(count), points);
            iterate = next;
            // The new values are already taken over here. Reaching the iteration limit without
            // meeting the tolerance is no failure; the last iterate is used.
            if (change < settings.tolerance)
                break;
        }
        u = iterate;
    }
    long long count = 0;
    const double *values = u.toArray(count);
    // Copied out because u ends with this call.
    d->values.assign(values, values + points);
    return QString();
}
