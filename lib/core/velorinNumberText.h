#pragma once

#include <QString>

// Numbers as text that reads back to the same double.
namespace velorinNumberText {

// `value` in the 'g' form with six significant digits, or as many more as
// reading it back to exactly `value` takes ("0.1", "100000", "1e-75",
// "1234.56789012345"); "inf", "-inf" and "nan" beyond the finite numbers.
QString exact(double value);

} // namespace velorinNumberText
