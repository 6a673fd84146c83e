#pragma once

bool jnxIsNan(double value);
// True for +inf and -inf.
bool jnxIsInfinite(double value);
