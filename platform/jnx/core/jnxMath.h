#pragma once

bool jnxIsNan(double value);
// True for +inf and -inf.
bool jnxIsInfinite(double value);

// The bits set in value, counted inline: the processor's own instruction is
// not assumed, and the library routine taken in its place costs a call.
inline int jnxBitCount(unsigned int value)
{
    value -= (value >> 1) & 0x55555555u;
    value = (value & 0x33333333u) + ((value >> 2) & 0x33333333u);
    value = (value + (value >> 4)) & 0x0f0f0f0fu;
    return int((value * 0x01010101u) >> 24);
}
