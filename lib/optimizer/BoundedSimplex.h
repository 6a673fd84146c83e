#ifndef VELORIN_BOUNDEDSIMPLEX_H
#define VELORIN_BOUNDEDSIMPLEX_H

#include <functional>
#include <memory>
#include <vector>

class BoundedSimplexPrivate;

// Nelder-Mead search for the least value of a function within box bounds
// (an infinite bound is none), without random draws: each trial point is
// moved into the box, and a coordinate whose bounds are both positive is
// searched on its logarithm. A minimum on a face of the box is reached
// exactly: the face is searched with its coordinates held on their bounds.
// A value that is not a number counts as infinite.
class BoundedSimplex
{
public:
    typedef std::function<double(const std::vector<double>&)> Objective;

    BoundedSimplex(const Objective& objective, const std::vector<double>& lower, const std::vector<double>& upper);
    BoundedSimplex(const BoundedSimplex&) = delete;
    BoundedSimplex& operator=(const BoundedSimplex&) = delete;
    ~BoundedSimplex();

    // Polled between the steps of a search; once it holds, searches end at
    // their best point so far.
    void setStopCondition(const std::function<bool()>& stop);

    // From x, within the bounds: simplex searches, each restarted from the
    // best point of the last, until restarts with a simplex along the axes
    // and with one along a staircase both lower the value by no more than
    // rounding. x becomes the best point; returns its value.
    double minimise(std::vector<double>& x) const;

    // The least value over the box: a search from every start, restarted
    // from the three best ends, then, from the best point, a search on every
    // face of the box (each choice of coordinates held on a finite bound, the
    // others searched). x becomes the best point, one on a face where that
    // comes within rounding of the best; returns its value (infinite without
    // starts).
    double minimiseOverFaces(const std::vector<std::vector<double> >& starts, std::vector<double>& x) const;

private:
    std::unique_ptr<BoundedSimplexPrivate> d;
};

#endif // VELORIN_BOUNDEDSIMPLEX_H
