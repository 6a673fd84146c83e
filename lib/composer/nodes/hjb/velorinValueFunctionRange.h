#pragma once

#include <jnxContainerVector.h>

#include <QString>

class velorinStructuredGrid;

// Whether a slice of a value function holds values the scheme cannot carry.
// The value function of an expected exponential utility is positive: values
// below the smallest normal double lose their digits, and later slices stop
// changing (a warning); negative values, zeros, infinite values and NaN are
// no result at all (a failure of the run). A node that watches the slices of
// a run tells the first such slice of each kind, once a run.
namespace velorinValueFunctionRange {

// What a slice holds.
enum Finding { InRange, BelowRange, NotCarried };

// The slice of time step `time` (of `maximumTime`, when given) whose first
// `points` values are checked: in the range (tiny normal values included),
// below it, or not carried; `text` then says which values, why, and which
// inputs to lower, naming the node. Given the (emission, spot) grid of the
// values, the cause of negative values is read from where they lie.
Finding check(const jnxContainerVector<double> &values, long long points, long long time,
              const long long *maximumTime, const QString &node, QString *text,
              const velorinStructuredGrid *grid = nullptr);

// check() of a node that tells each kind once a run: the first slice below the
// range is logged as a warning, the first one not carried as a failure; the
// flags, false at the start of a run, say what was told.
void tell(const jnxContainerVector<double> &values, long long points, long long time,
          const long long *maximumTime, const QString &node, bool &toldBelow, bool &toldNotCarried,
          const velorinStructuredGrid *grid = nullptr);

} // namespace velorinValueFunctionRange
