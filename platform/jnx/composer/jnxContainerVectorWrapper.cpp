/*
 * Gives the header's extern template declarations the one definition each needs.
 */
#include "jnxContainerVectorWrapper.h"

template class jnxContainerVectorWrapper<double>;
template class jnxContainerVectorWrapper<QVector<long long>>;
