#pragma once

#include <QString>
#include <QVariant>

// Reads a number from a port variant: a pointer to double, long long or bool
// (the pointer forms of the framework's scalar ports) or a plain numeric
// value. False when the variant holds none of them or a null pointer.
class jnxComposerScalar
{
public:
    // The largest element count the array nodes accept.
    static constexpr long long maximumSize = 1LL << 26;

    static bool read(const QVariant &value, double &number, bool *isInteger = nullptr);
    // An integer, or a real truncated toward zero; false also for a real that
    // is not finite or whose integral part lies outside the 64-bit range.
    static bool read(const QVariant &value, long long &number);
    // The checked conversion read() applies to reals.
    static bool toInteger(double value, long long &number);
    // The number a variant holds, as text for messages (empty when none).
    static QString text(const QVariant &value);
};
