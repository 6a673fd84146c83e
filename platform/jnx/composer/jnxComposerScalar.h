#pragma once

#include <QVariant>

// Reads a number from a port variant: a pointer to double, long long or bool
// (the pointer forms of the framework's scalar ports) or a plain numeric
// value. False when the variant holds none of them or a null pointer.
class jnxComposerScalar
{
public:
    static bool read(const QVariant &value, double &number, bool *isInteger = nullptr);
    static bool read(const QVariant &value, long long &number);
};
