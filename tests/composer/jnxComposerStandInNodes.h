#pragma once

#include "jnxComposerNodeLeafProcess.h"
#include "jnxComposerPortType.h"
#include "jnxComposerTestNodes.h"

#include <QHash>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// Stand-ins for the program's HJB node kinds: each has the ports of the kind
// it stands for, in index order and of the same port kinds, with small model
// types of its own, and a simple behaviour that lets the HJB loops run.
struct StandInGrid
{
    int points = 4;
};
struct StandInMatrix
{
    int size = 4;
};
struct StandInModel
{
    QString kind;
};
struct StandInBoundary
{
    int sides = 4;
};
struct StandInView
{
    QString name;
};

JNX_COMPOSER_PORT_TYPE(StandInGrid, "StandInGrid", "StandInGrid *")
JNX_COMPOSER_PORT_TYPE(StandInMatrix, "StandInMatrix", "StandInMatrix *")
JNX_COMPOSER_PORT_TYPE(StandInModel, "StandInModel", "StandInModel *")
JNX_COMPOSER_PORT_TYPE(StandInBoundary, "StandInBoundary", "StandInBoundary *")
JNX_COMPOSER_PORT_TYPE(StandInView, "StandInView", "StandInView *")

// One node of any stand-in kind. Its ports come from a signature: one letter
// per port, R real, I integer, S text, V vector of reals (container port),
// X index lists (container port), G grid, M matrix, D model object, B
// boundary, W view. The inputs listed in byReference are taken by
// reference. Abstract kinds carry their implementation like the program's
// nodes. Behaviour (by kind): vector builders emit zeros, initial conditions
// set the vector on input 1 to ones in place, schemes hand their matrix and
// vector inputs on, the solver halves its left-hand side ("solve" logged),
// the stop criterion is max |new - old|, the time step is 0.1 for `setting`
// steps, the time condition passes t when t is a multiple of the refresh
// step or the last step (else -1), the surface view and the value-function
// writer log what they get; other kinds emit objects they own.
class StandInNode : public jnxComposerNodeLeafProcess
{
public:
    StandInNode(const QString &type, const QString &inputs, const QString &outputs,
                const QList<int> &byReference = {}, long long setting = 0);
    ~StandInNode() override;

    QString type() const override { return m_type; }
    void run() override;

    // What the input port gave on the last run (null when nothing).
    const void *received(int port) const { return m_received.value(port); }
    // The objects the node owns and emits.
    jnxContainerVector<double> &vector(int port);
    template <typename T>
    T &object(int port);

private:
    const void *input(int port);
    double real(int port, double otherwise) const;
    long long integer(int port, long long otherwise) const;
    jnxContainerVector<double> *inputVector(int port) const;
    // Publishes value on output port (the owned value when null).
    void publish(int port, void *value = nullptr);

    QString m_type;
    QString m_inputs, m_outputs;
    std::vector<std::unique_ptr<jnxComposerTransmitter>> m_ports;
    QList<jnxComposerTransmitter *> m_in, m_out;
    QHash<int, const void *> m_received;
    // Owned output values, one slot per output port.
    std::vector<std::shared_ptr<void>> m_values;
    long long m_setting = 0;
};

template <typename T>
T &StandInNode::object(int port)
{
    return *static_cast<T *>(m_values.at(size_t(port)).get());
}

// The test factory with the stand-in kinds of the HJB composition. The time
// step node announces `timeSteps` steps.
class StandInFactory : public TestFactory
{
public:
    jnxComposerNode *create(const QString &type) const override;
    long long timeSteps = 3;
};
