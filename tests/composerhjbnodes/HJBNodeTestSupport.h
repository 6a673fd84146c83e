#pragma once

// Feeding a node's inputs from emitters held by the test and reading its
// outputs, as a linked upstream and downstream node would.

#include "velorinComposerPortTypes.h"

#include <jnxComposerNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Emitters that stand for upstream nodes; each keeps its value alive.
class HJBNodeInputs
{
public:
    // Links input port of node to a new emitter of value (held here).
    template <typename T>
    T *link(jnxComposerNode &node, int port, const T &value)
    {
        auto *held = new T(value);
        m_values.emplace_back(held, [](void *p) { delete static_cast<T *>(p); });
        link(node, port, held);
        return held;
    }

    // Links input port of node to a new emitter of object (owned elsewhere).
    template <typename T>
    void link(jnxComposerNode &node, int port, T *object)
    {
        auto *emitter = new jnxComposerTransmitterEmitter<T>;
        emitter->setData(object);
        m_emitters.emplace_back(emitter);
        EXPECT_TRUE(node.receivers().at(port)->connect(emitter)) << "input " << port;
    }

    template <typename T>
    void link(jnxComposerNode &node, int port, jnxContainerVector<T> *vector)
    {
        auto *emitter = new jnxComposerTransmitterEmitterVector<T>;
        emitter->setData(vector);
        m_emitters.emplace_back(emitter);
        EXPECT_TRUE(node.receivers().at(port)->connect(emitter)) << "input " << port;
    }

private:
    std::vector<std::unique_ptr<void, void (*)(void *)>> m_values;
    std::vector<std::unique_ptr<jnxComposerTransmitter>> m_emitters;
};

// The object on output port of node (null when nothing was emitted).
template <typename T>
T *output(jnxComposerNode &node, int port)
{
    return static_cast<jnxComposerTransmitterEmitter<T> *>(node.emitters().at(port))->data();
}

template <typename T>
jnxContainerVector<T> *vectorOutput(jnxComposerNode &node, int port)
{
    return static_cast<jnxComposerTransmitterEmitterVector<T> *>(node.emitters().at(port))->data();
}

// Links output `from` of upstream to input `to` of downstream.
inline void chain(jnxComposerNode &upstream, int from, jnxComposerNode &downstream, int to)
{
    EXPECT_TRUE(downstream.receivers().at(to)->connect(upstream.emitters().at(from))) << "input " << to;
}

inline std::vector<double> values(const jnxContainerVector<double> &vector)
{
    return jnxContainerVectorToStdVector(vector);
}

// A grid with the given coordinates per dimension.
inline void makeGrid(velorinStructuredGrid &grid, const std::vector<std::vector<double>> &axes)
{
    grid.clear();
    grid.setNumberOfDimensions(int(axes.size()));
    for (int d = 0; d < int(axes.size()); ++d) {
        jnxContainerVector<double> x;
        for (double value : axes[d])
            x << value;
        grid.setDimensionName(d, QString("x%1").arg(d));
        grid.setNumberOfPoints(d, x.count());
        grid.setCoordinates(d, x);
    }
}

// Dense square matrices of the tests, row by row.
typedef std::vector<std::vector<double>> Dense;

inline Dense dense(const velorinSparseMatrix &m)
{
    const int n = m.lineNumber();
    Dense out(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int k = m.lineId(i); k < m.lineId(i + 1); ++k)
            out[i][m.columnId(k)] += m.coefficient(k);
    return out;
}

// A matrix storing exactly the listed positions, each with its dense value.
inline void fill(velorinSparseMatrix &m, const Dense &values, const std::vector<std::vector<int>> &pattern)
{
    QVector<long long> counts, columns;
    for (const std::vector<int> &row : pattern) {
        counts << (long long)row.size();
        for (int c : row)
            columns << c;
    }
    m.initialize(int(pattern.size()), columns.count());
    m.setNonZeroCoefficientLineByLine(counts, columns);
    for (int i = 0; i < int(pattern.size()); ++i)
        for (int c : pattern[i])
            m.setCoefficient(values[i][c], i, c);
}
