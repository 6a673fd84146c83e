/*
 * Builds nodes of many kinds from short port signatures, so that an HJB loop can run on tiny data.
 * The factory looks a type up in a table and passes its letters to the node, whose constructor
 * turns each into a port and, for outputs, an owned value. A run collects the input pointers,
 * picks a behaviour by type name and publishes owned values or pointers it received. The port
 * numbers and types used in a run must therefore agree with the signature.
 */
#include "jnxComposerStandInNodes.h"

#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxComposerTransmitterReceiverVector.h"

#include <algorithm>
#include <cmath>

namespace {
typedef jnxContainerVector<QVector<long long>> IndexLists;

// The shared_ptr<void> keeps the deleter of T, so the erased value is still destroyed as a T.
// Numbers start at zero.
template <typename T>
std::shared_ptr<void> owned()
{
    return std::make_shared<T>();
}

// Port, owned value and reading of one signature letter.
struct Letter
{
    std::function<jnxComposerTransmitter *()> receiver;
    std::function<jnxComposerTransmitter *()> emitter;
    std::function<std::shared_ptr<void>()> value;
    std::function<const void *(jnxComposerTransmitter *)> data;
    std::function<void(jnxComposerTransmitter *, void *)> publish;
};

// The casts are unchecked: data and publish must get a port made by the same letter, and the
// published value must point to a T.
template <typename T>
Letter single()
{
    return {[] { return new jnxComposerTransmitterReceiver<T>; }, [] { return new jnxComposerTransmitterEmitter<T>; },
            owned<T>,
            [](jnxComposerTransmitter *port) -> const void * {
                return static_cast<jnxComposerTransmitterReceiver<T> *>(port)->data();
            },
            [](jnxComposerTransmitter *port, void *value) {
                static_cast<jnxComposerTransmitterEmitter<T> *>(port)->setData(static_cast<T *>(value));
            }};
}

template <typename T>
Letter container()
{
    return {[] { return new jnxComposerTransmitterReceiverVector<T>; },
            [] { return new jnxComposerTransmitterEmitterVector<T>; }, owned<jnxContainerVector<T>>,
            [](jnxComposerTransmitter *port) -> const void * {
                return static_cast<jnxComposerTransmitterReceiverVector<T> *>(port)->data();
            },
            [](jnxComposerTransmitter *port, void *value) {
                static_cast<jnxComposerTransmitterEmitterVector<T> *>(port)->setData(static_cast<jnxContainerVector<T> *>(value));
            }};
}

// The table is built on the first call and not changed afterwards, so the reference stays valid.
// The argument must be one of its keys.
const Letter &letter(QChar c)
{
    static const QHash<QChar, Letter> letters = {
        {'R', single<double>()},         {'I', single<long long>()},      {'S', single<QString>()},
        {'V', container<double>()},      {'X', container<QVector<long long>>()}, {'G', single<StandInGrid>()},
        {'M', single<StandInMatrix>()},  {'D', single<StandInModel>()},   {'B', single<StandInBoundary>()},
        {'W', single<StandInView>()},
    };
    return *letters.find(c);
}
}

// Ports are made in signature order, so a letter's position is its index in m_in, or in m_out and
// m_values. GVD with byReference {1} gives three receivers, of which only port 1 is by reference.
// m_ports owns the transmitters; m_in and m_out merely point to them.
StandInNode::StandInNode(const QString &type, const QString &inputs, const QString &outputs,
                         const QList<int> &byReference, long long setting)
    : m_type(type), m_inputs(inputs), m_outputs(outputs), m_setting(setting)
{
    for (int i = 0; i < inputs.size(); ++i) {
        m_ports.emplace_back(letter(inputs.at(i)).receiver());
        m_in << m_ports.back().get();
        if (byReference.contains(i))
            m_in.last()->setDataTransmission(jnxComposerTransmitter::ByReference);
        appendReceiver(m_in.last());
    }
    for (int i = 0; i < outputs.size(); ++i) {
        m_ports.emplace_back(letter(outputs.at(i)).emitter());
        m_out << m_ports.back().get();
        m_values.push_back(letter(outputs.at(i)).value());
        appendEmitter(m_out.last());
    }
}

StandInNode::~StandInNode() = default;

jnxContainerVector<double> &StandInNode::vector(int port)
{
    return object<jnxContainerVector<double>>(port);
}

const void *StandInNode::input(int port)
{
    return letter(m_inputs.at(port)).data(m_in.at(port));
}

double StandInNode::real(int port, double otherwise) const
{
    const void *value = m_received.value(port);
    return value ? *static_cast<const double *>(value) : otherwise;
}

// The fallback covers a port that received nothing and a call before the first run. The port's
// letter must be I.
long long StandInNode::integer(int port, long long otherwise) const
{
    const void *value = m_received.value(port);
    return value ? *static_cast<const long long *>(value) : otherwise;
}

// Drops the const so that a node can change its input in place, as the initial conditions do. This
// node does not own the vector.
jnxContainerVector<double> *StandInNode::inputVector(int port) const
{
    return static_cast<jnxContainerVector<double> *>(const_cast<void *>(m_received.value(port)));
}

void StandInNode::publish(int port, void *value)
{
    letter(m_outputs.at(port)).publish(m_out.at(port), value ? value : m_values.at(size_t(port)).get());
}

void StandInNode::run()
{
    // Collected before the behaviour is chosen, so the branches below and received() see the same
    // pointers; a port without data is stored as null.
    m_received.clear();
    for (int i = 0; i < m_in.size(); ++i)
        m_received.insert(i, input(i));

    auto z0 = [this](int port) {
        const jnxContainerVector<double> *z = inputVector(port);
        return z && !z->isEmpty() ? QString::number(z->at(0)) : QStringLiteral("none");
    };
    if (m_type == QLatin1String("velorinHJBVectorBuilder")) {
        // The length is fixed, not read from the grid. The zeros are rewritten on each run because
        // the vector is kept between runs.
        vector(0).resize(4);
        vector(0).fill(0.0);
        publish(0);
    } else if (m_type == QLatin1String("velorinHJBAbstractInitialConditions")) {
        if (jnxContainerVector<double> *u = inputVector(1)) {
            u->fill(1.0);
            publish(0, u);
        }
    } else if (m_type == QLatin1String("velorinHJBAbstractDiscreteScheme")) {
        // Hands on the received pointers, not the node's own matrix and vector, and publishes
        // neither output unless both inputs came.
        if (m_received.value(0) && m_received.value(1)) {
            publish(0, const_cast<void *>(m_received.value(0)));
            publish(1, const_cast<void *>(m_received.value(1)));
        }
    } else if (m_type == QLatin1String("velorinHJBVectorBuilderRHS")) {
        if (const jnxContainerVector<double> *u = inputVector(1)) {
            vector(0) = *u;
            publish(0);
        }
    } else if (m_type == QLatin1String("velorinAbstractSparseSystemSolver")) {
        // Ones become 0.5, and 0.25 if that result is fed back for a second solve. Without a
        // vector nothing is logged or published.
        if (const jnxContainerVector<double> *u = inputVector(1)) {
            vector(0).resize(u->count());
            for (long long i = 0; i < u->count(); ++i)
                vector(0)[i] = 0.5 * u->at(i);
            appendTestLog(QStringLiteral("solve"));
            publish(0);
        }
    } else if (m_type == QLatin1String("velorinHJBPolicyIterationStopCriterium")) {
        const jnxContainerVector<double> *a = inputVector(1), *b = inputVector(2);
        // Vectors of different length give no norm at all. Old values of 1 against new ones of 0.5
        // give 0.5.
        if (a && b && a->count() == b->count()) {
            double &norm = object<double>(0);
            norm = 0.0;
            for (long long i = 0; i < a->count(); ++i)
                norm = std::max(norm, std::fabs(b->at(i) - a->at(i)));
            publish(0);
        }
    } else if (m_type == QLatin1String("velorinHJBAbstractTimeStepCalculation")) {
        object<double>(0) = 0.1;
        object<long long>(1) = m_setting;
        publish(0);
        publish(1);
    } else if (m_type == QLatin1String("velorinPlotTimeCondition")) {
        const long long t = integer(0, -1), n = integer(1, -1), every = integer(2, 1);
        // With every = 2 and n = 3, the steps 0, 1, 2, 3 give 0, -1, 2, 3; the last passes because
        // t == n. Testing every > 0 first avoids a remainder by zero.
        object<long long>(0) = (every > 0 && t % every == 0) || t == n ? t : -1;
        publish(0);
    } else if (m_type == QLatin1String("velorinPlot3DView")) {
        const long long t = integer(10, 0);
        // A negative step, as the time condition sends for one to skip, logs nothing, though the
        // output is still published. With port 10 unfed, t is 0 and the entry says "all" instead
        // of a number.
        if (t >= 0)
            appendTestLog(QStringLiteral("surface:%1:%2")
                              .arg(m_received.value(10) ? QString::number(t) : QStringLiteral("all"), z0(4)));
        publish(0);
    } else if (m_type == QLatin1String("velorinHJBWriteValueFunction")) {
        appendTestLog(QStringLiteral("write:%1:%2:%3").arg(integer(3, 0)).arg(integer(4, 0)).arg(z0(2)));
    } else {
        for (int i = 0; i < m_out.size(); ++i)
            publish(i);
    }
}

jnxComposerNode *StandInFactory::create(const QString &type) const
{
    // Inputs, outputs and by-reference inputs of each stand-in kind.
    static const QHash<QString, std::tuple<QString, QString, QList<int>>> kinds = {
        {"velorinReferencePeriod", {"", "DR", {}}},
        {"velorinSpot", {"", "D", {}}},
        {"velorinPowerArray", {"", "D", {}}},
        {"velorinEmission", {"", "D", {}}},
        {"velorinWealth", {"", "D", {}}},
        {"velorinData", {"", "D", {}}},
        {"velorinStructuredGridReset", {"G", "G", {}}},
        {"velorinStructuredGridBuilder", {"GSRRI", "G", {}}},
        {"velorinHJBVectorBuilder", {"G", "V", {}}},
        {"velorinSparseMatrixBuilder", {"G", "M", {}}},
        {"velorinStructuredGridIndexes", {"GSII", "XI", {}}},
        {"velorinHJBAbstractInitialConditions", {"GVD", "V", {1}}},
        {"velorinHJBAbstractBoundaryConditions", {"RGD", "B", {1, 2}}},
        {"velorinHJBAbstractTimeStepCalculation", {"DDDDGDRIRRR", "RI", {}}},
        {"velorinPlot3DView", {"SGVVVSSSSSIS", "W", {}}},
        {"velorinHJBAbstractDiscreteScheme", {"MVGXDVB", "MV", {0, 1, 2, 3, 4, 5, 6}}},
        {"velorinHJBVectorBuilderRHS", {"MVRV", "V", {0, 1, 3}}},
        {"velorinPlotTimeCondition", {"III", "I", {}}},
        {"velorinAbstractSparseSystemSolver", {"MVVII", "V", {0, 1, 2}}},
        {"velorinHJBPolicyIterationStopCriterium", {"RVV", "R", {1, 2}}},
        {"velorinHJBSparseMatrixBuilderSolver", {"MR", "M", {0}}},
        {"velorinHJBWriteValueFunction", {"SGVII", "", {}}},
    };
    auto it = kinds.constFind(type);
    if (it == kinds.constEnd())
        return TestFactory::create(type);
    // timeSteps is read here, so a later change does not reach nodes already created.
    return new StandInNode(type, std::get<0>(*it), std::get<1>(*it), std::get<2>(*it),
                           type == QLatin1String("velorinHJBAbstractTimeStepCalculation") ? timeSteps : 0);
}
