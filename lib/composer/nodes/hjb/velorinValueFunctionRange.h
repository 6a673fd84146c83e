#pragma once

#include <jnxContainerVector.h>

#include <QString>

// Whether a slice of a value function left the range of a double: values
// below the smallest normal double lose their digits, and later slices stop
// changing; infinite values and NaN are lost. A node that watches the slices
// of a run tells the first such slice, once a run.
namespace velorinValueFunctionRange {

// The warning for the slice of time step `time` (of `maximumTime`, when
// given) whose first `points` values hold any out of the range, naming the
// node that tells it; empty when every value lies in the range (zeros and
// tiny normal values included).
QString warning(const jnxContainerVector<double> &values, long long points, long long time,
                const long long *maximumTime, const QString &node);

} // namespace velorinValueFunctionRange
