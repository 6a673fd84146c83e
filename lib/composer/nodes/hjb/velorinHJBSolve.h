#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class velorinData;
class velorinStructuredGrid;
class velorinHJBSolvePrivate;

// An HJB run outside a composition, stepped as the HJB composition steps
// it: the terminal value, then steps of a theta scheme whose explicit part
// takes the rows of the step before, the policy iterated on the implicit
// part until its change (the policy iteration stop criterium's) falls below
// the tolerance or the iterations run out. The processes are the run's own,
// created by identifier; the solver is the one named.
//
// It runs the companion that measures a run's error on coarseGrid().
class velorinHJBSolve
{
public:
    struct Settings
    {
        const velorinData *data = nullptr;
        double theta = 0.0;
        // The period in hours and the number of steps over it.
        double duration = 0.0;
        long long steps = 0;
        double tolerance = 1e-8;
        long long policyIterations = 20;
        QString solver;
    };

    velorinHJBSolve();
    ~velorinHJBSolve();
    velorinHJBSolve(const velorinHJBSolve &) = delete;
    velorinHJBSolve &operator=(const velorinHJBSolve &) = delete;

    // Runs over the grid; stop, looked at between policy iterations, ends the
    // run early. Empty on success, else what kept the run from its end.
    QString run(const Settings &settings, const velorinStructuredGrid &grid,
                const std::function<bool()> &stop = std::function<bool()>());
    // V at the period's end on the grid run over, point (i, j) at nx j + i.
    const std::vector<double> &values() const;

    // Runs as the companion that measures a run of settings.steps whose
    // values at the end are runValues: on coarse (coarseGrid() of the run's
    // grid) over coarseSteps(). Where those steps leave a value not positive
    // and finite while every value of the run is so (a theta step's factor
    // turns negative at twice a step the run holds), it runs again at the
    // run's own steps, which then tell the emission step's error alone.
    // settings.steps becomes the steps taken. As run().
    QString runCompanion(Settings &settings, const velorinStructuredGrid &coarse, const double *runValues,
                         long long count, const std::function<bool()> &stop = std::function<bool()>());

    // The grid of every other emission point of grid over the same range:
    // (nx + 1) / 2 points, on the grid's own points when nx is odd; the spot
    // axis as it is. Null with fewer than 3 emission points.
    static std::unique_ptr<velorinStructuredGrid> coarseGrid(const velorinStructuredGrid &grid);
    // Half the steps, rounded up.
    static long long coarseSteps(long long steps);

private:
    std::unique_ptr<velorinHJBSolvePrivate> d;
};
