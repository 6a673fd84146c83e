#pragma once

// The values that travel between the program's composition nodes, declared as
// port types under their value-form and pointer-form names (the framework
// declares double, long long, QString, QStringList, QVector<double>,
// QVector<long long> and the container wrapper). Include this header, not the
// framework's port headers, wherever a typed port of these values is
// declared: it also declares the port instances that this library compiles
// once, the vector ports of double and QVector<long long> included.

#include <jnxAbstractView.h>
#include <jnxComposerPortType.h>
#include <jnxComposerTransmitterEmitter.h>
#include <jnxComposerTransmitterEmitterVector.h>
#include <jnxComposerTransmitterReceiver.h>
#include <jnxComposerTransmitterReceiverVector.h>
#include <jnxComposerTransmitterVariant.h>

#include <velorinData.h>
#include <velorinReferencePeriod.h>
#include <velorinSparseMatrix.h>
#include <velorinStructuredGrid.h>
#include <velorinStructuredGridBoundary.h>

#include <velorinPlotCurve.h>
#include <velorinPlotHistogram.h>

#include <Control.h>
#include <Emission.h>
#include <Optimizer.h>
#include <PowerArray.h>
#include <PowerPlant.h>
#include <Spot.h>
#include <Tax.h>
#include <Utility.h>
#include <Wealth.h>

#include <QList>
#include <QVector>

#include <map>
#include <string>

typedef QList<QVector<double> > QVectorDoubleList;
typedef std::map<std::string, double> StdMapStringDouble;
typedef QList<velorinPlotCurve *> velorinPlotCurves;

JNX_COMPOSER_PORT_TYPE(QVectorDoubleList, "QVectorDoubleList", "QVectorDoubleList*")
JNX_COMPOSER_PORT_TYPE(StdMapStringDouble, "StdMapStringDouble", "StdMapStringDouble*")
JNX_COMPOSER_PORT_TYPE(velorinPlotCurves, "velorinPlotCurves", "velorinPlotCurves *")

JNX_COMPOSER_PORT_TYPE(Spot, "Spot", "Spot*")
JNX_COMPOSER_PORT_TYPE(Tax, "Tax", "Tax*")
JNX_COMPOSER_PORT_TYPE(Utility, "Utility", "Utility*")
JNX_COMPOSER_PORT_TYPE(Wealth, "Wealth", "Wealth*")
JNX_COMPOSER_PORT_TYPE(Emission, "Emission", "Emission*")
JNX_COMPOSER_PORT_TYPE(Control, "Control", "Control*")
JNX_COMPOSER_PORT_TYPE(PowerArray, "PowerArray", "PowerArray*")
JNX_COMPOSER_PORT_TYPE(PowerPlant, "PowerPlant", "PowerPlant*")
JNX_COMPOSER_PORT_TYPE(Optimizer, "Optimizer", "Optimizer*")

JNX_COMPOSER_PORT_TYPE(jnxAbstractView, "jnxAbstractView", "jnxAbstractView*")
JNX_COMPOSER_PORT_TYPE(velorinData, "velorinData", "velorinData *")
JNX_COMPOSER_PORT_TYPE(velorinReferencePeriod, "velorinReferencePeriod", "velorinReferencePeriod *")
JNX_COMPOSER_PORT_TYPE(velorinStructuredGrid, "velorinStructuredGrid", "velorinStructuredGrid *")
JNX_COMPOSER_PORT_TYPE(velorinStructuredGridBoundary, "velorinStructuredGridBoundary", "velorinStructuredGridBoundary *")

// A sparse matrix holds its rows' starts, and a column and a value per entry.
template <>
struct jnxComposerPortType<velorinSparseMatrix> : jnxComposerPortTypeBase<velorinSparseMatrix>
{
    JNX_COMPOSER_PORT_TYPE_BODY(velorinSparseMatrix, "velorinSparseMatrix", "velorinSparseMatrix*")

    static qint64 bytes(const velorinSparseMatrix &matrix)
    {
        return (qint64(matrix.lineNumber()) + 1) * qint64(sizeof(int))
            + qint64(matrix.nonZeroCoefficientsNumber()) * qint64(sizeof(int) + sizeof(double));
    }
};

// A histogram cannot be assigned: a port's copy keeps what the copy
// constructor gave it.
template <>
struct jnxComposerPortType<velorinPlotHistogram> : jnxComposerPortTypeBase<velorinPlotHistogram>
{
    JNX_COMPOSER_PORT_TYPE_BODY(velorinPlotHistogram, "velorinPlotHistogram", "velorinPlotHistogram *")

    static void assign(velorinPlotHistogram &, const velorinPlotHistogram &) {}
};

// The instances compiled in this library (velorinComposerPortTypes.cpp):
// emitters and receivers of every single-value type (index vectors are only
// emitted), the vector ports, and the variant ports' extraction for every
// type but the three the framework extracts itself.
#define VELORIN_COMPOSER_PORTS(EXTERN, TYPE)                                                              \
    EXTERN template class jnxComposerTransmitterEmitter<TYPE>;                                            \
    EXTERN template class jnxComposerTransmitterReceiverBase<jnxComposerTransmitterReceiver<TYPE>,        \
                                                             jnxComposerTransmitterEmitter<TYPE>, TYPE>;  \
    EXTERN template class jnxComposerTransmitterReceiver<TYPE>;

#define VELORIN_COMPOSER_VECTOR_PORTS(EXTERN, TYPE)                                                       \
    EXTERN template class jnxComposerTransmitterEmitterVector<TYPE>;                                      \
    EXTERN template class jnxComposerTransmitterReceiverBase<jnxComposerTransmitterReceiverVector<TYPE>,  \
                                                             jnxComposerTransmitterEmitterVector<TYPE>,   \
                                                             jnxContainerVector<TYPE>>;                   \
    EXTERN template class jnxComposerTransmitterReceiverVector<TYPE>;

#define VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, TYPE)          \
    VELORIN_COMPOSER_PORTS(EXTERN, TYPE)                          \
    EXTERN template TYPE *jnxComposerTransmitterVariant::data<TYPE>();

#define VELORIN_COMPOSER_PORT_INSTANCES(EXTERN)                                        \
    VELORIN_COMPOSER_PORTS(EXTERN, double)                                             \
    VELORIN_COMPOSER_PORTS(EXTERN, long long)                                          \
    VELORIN_COMPOSER_PORTS(EXTERN, QString)                                            \
    EXTERN template class jnxComposerTransmitterEmitter<QVector<long long>>;            \
    VELORIN_COMPOSER_VECTOR_PORTS(EXTERN, double)                                      \
    VELORIN_COMPOSER_VECTOR_PORTS(EXTERN, QVector<long long>)                          \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, QStringList)                            \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, QVector<double>)                        \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, QVectorDoubleList)                      \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, StdMapStringDouble)                     \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinPlotCurves)                      \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinPlotHistogram)                   \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Spot)                                   \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Tax)                                    \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Utility)                                \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Wealth)                                 \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Emission)                               \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Control)                                \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, PowerArray)                             \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, PowerPlant)                             \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, Optimizer)                              \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, jnxAbstractView)                        \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinData)                            \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinReferencePeriod)                 \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinSparseMatrix)                    \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinStructuredGrid)                  \
    VELORIN_COMPOSER_PORTS_AND_VARIANT(EXTERN, velorinStructuredGridBoundary)

VELORIN_COMPOSER_PORT_INSTANCES(extern)
