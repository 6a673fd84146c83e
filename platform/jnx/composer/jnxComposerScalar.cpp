#include "jnxComposerScalar.h"

#include "jnxComposerPortType.h"

#include <cmath>

bool jnxComposerScalar::read(const QVariant &value, double &number, bool *isInteger)
{
    bool integer = false;
    bool found = true;
    if (const double *d = jnxComposerFromVariant<double>(value)) {
        number = *d;
    } else if (const long long *i = jnxComposerFromVariant<long long>(value)) {
        number = double(*i);
        integer = true;
    } else if (const bool *b = jnxComposerFromVariant<bool>(value)) {
        number = *b ? 1.0 : 0.0;
        integer = true;
    } else {
        const int t = value.userType();
        found = value.isValid() && (t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int
                                    || t == QMetaType::LongLong || t == QMetaType::Bool
                                    || t == QMetaType::UInt || t == QMetaType::ULongLong);
        if (found) {
            number = value.toDouble();
            integer = t != QMetaType::Double && t != QMetaType::Float;
        }
    }
    if (isInteger)
        *isInteger = integer;
    return found;
}

bool jnxComposerScalar::read(const QVariant &value, long long &number)
{
    if (const long long *i = jnxComposerFromVariant<long long>(value)) {
        number = *i;
        return true;
    }
    double d = 0.0;
    if (!read(value, d))
        return false;
    number = static_cast<long long>(std::trunc(d));
    return true;
}
