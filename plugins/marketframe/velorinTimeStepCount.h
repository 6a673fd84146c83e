#pragma once

#include <QString>

// Number of whole steps of length `step` in `duration` (both in hours),
// truncated towards zero. Refuses, with a level-17 message naming the
// process, a non-positive (or NaN) step, a negative duration (a period that
// ends before it starts) and a count whose path a result vector could not
// hold; `count` is then left unchanged.
bool velorinTimeStepCount(const QString &process, double duration, double step, int &count);
