#pragma once

#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiverBase.h"

// Container input port (kind 5) of a jnxContainerVector<T>. It links
// container emitters of the same T (kind 4; an emitter of another element
// type is refused) and variant ports, whose container it unwraps with
// vector<T>() (null when the port carries no vector of T). Transmission as
// for every typed receiver (jnxComposerTransmitterReceiverBase); the copy is
// a vector of its own, refreshed element by element. container() wraps the
// value handed out in one wrapper the port owns, re-pointed by later calls
// (null, the wrapper left as it is, while there is no value).
template <typename T>
class jnxComposerTransmitterReceiverVector
    : public jnxComposerTransmitterReceiverBase<jnxComposerTransmitterReceiverVector<T>,
                                                jnxComposerTransmitterEmitterVector<T>, jnxContainerVector<T>>
{
    typedef jnxComposerTransmitterReceiverBase<jnxComposerTransmitterReceiverVector<T>,
                                               jnxComposerTransmitterEmitterVector<T>, jnxContainerVector<T>>
        Base;

public:
    typedef jnxContainerVector<T> VectorType;

    explicit jnxComposerTransmitterReceiverVector(jnxComposerNode *node = nullptr)
        : Base(node, jnxComposerPortType<jnxAbstractContainerWrapper>::valueTypeId(),
               jnxComposerTransmitter::EmitterContainer)
    {
    }
    ~jnxComposerTransmitterReceiverVector() override { delete m_wrapper; }

    int kind() const override { return jnxComposerTransmitter::ReceiverContainer; }
    QString kindLabel() const override { return QStringLiteral("ReceiverContainer"); }

    jnxAbstractContainerWrapper *container() override
    {
        VectorType *value = this->data();
        if (!value)
            return nullptr;
        if (!m_wrapper)
            m_wrapper = new jnxContainerVectorWrapper<T>(value);
        else
            m_wrapper->setVector(value);
        this->setContainer(m_wrapper);
        return m_wrapper;
    }

    QVariant &variant() override
    {
        this->storedVariant() = jnxComposerToVariant<jnxAbstractContainerWrapper>(container());
        return this->storedVariant();
    }

    jnxAbstractObject *objectData() override { return container(); }

    void resetData() override
    {
        Base::resetData();
        delete m_wrapper;
        m_wrapper = nullptr;
    }

    static VectorType *variantValue(jnxComposerTransmitterVariant *port)
    {
        jnxAbstractContainerWrapper *wrapper = port->container();
        return wrapper ? wrapper->vector<T>() : nullptr;
    }
    static VectorType *copyValue(const VectorType &source)
    {
        auto *copy = new VectorType;
        jnxContainerVectorWrapper<T>::copy(*copy, source);
        return copy;
    }
    static void assignValue(VectorType &copy, const VectorType &source) { jnxContainerVectorWrapper<T>::copy(copy, source); }
    static void destroyValue(VectorType *copy) { delete copy; }
    static qint64 valueBytes(const VectorType &source) { return jnxContainerVectorWrapper<T>::bytes(source); }

private:
    jnxContainerVectorWrapper<T> *m_wrapper = nullptr;
};
