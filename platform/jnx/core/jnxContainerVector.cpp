/*
 * Explicitly instantiates the vector container and its two bases for a fixed set of element types.
 * The bases are listed separately because instantiating a class does not instantiate inherited
 * members.
 */
#include "jnxContainerVector.h"

#include <QString>
#include <QVector>

// The instances the system uses are compiled once into this library.
#define JNX_CONTAINER_VECTOR_INSTANCE(T)                                           \
    template class jnxAbstractContainer<T>;                                        \
    template class jnxAbstractContainerOrdered<T>;                                 \
    template class jnxContainerVector<T>;                                          \
    template std::vector<T> jnxContainerVectorToStdVector<T>(const jnxContainerVector<T> &);

// Explicit instantiation compiles the comparing members too, so a type added here needs ==.
JNX_CONTAINER_VECTOR_INSTANCE(int)
JNX_CONTAINER_VECTOR_INSTANCE(long long)
JNX_CONTAINER_VECTOR_INSTANCE(double)
JNX_CONTAINER_VECTOR_INSTANCE(QVector<long long>)
JNX_CONTAINER_VECTOR_INSTANCE(jnxContainerVector<double>)
JNX_CONTAINER_VECTOR_INSTANCE(QString)
