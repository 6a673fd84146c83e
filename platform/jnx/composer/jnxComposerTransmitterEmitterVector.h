#pragma once

#include "jnxComposerTransmitterAbstractEmitter.h"
#include "jnxContainerVectorWrapper.h"

// Container output port (kind 4) of a jnxContainerVector<T>. It holds a
// pointer to a vector its node owns and publishes it wrapped in one
// jnxContainerVectorWrapper<T>: the wrapper is the port's container and
// object view, and the port variant holds it typed
// "jnxAbstractContainerWrapper *". The wrapper is made by the first setData()
// and re-pointed by later ones; resetData() and the destructor delete it. The
// data type of every container port is "jnxAbstractContainerWrapper".
template <typename T>
class jnxComposerTransmitterEmitterVector : public jnxComposerTransmitterAbstractEmitter
{
public:
    typedef jnxContainerVector<T> VectorType;

    explicit jnxComposerTransmitterEmitterVector(jnxComposerNode *node = nullptr)
        : jnxComposerTransmitterAbstractEmitter(node)
    {
        setDataType(jnxComposerPortType<jnxAbstractContainerWrapper>::valueTypeId());
        storedVariant() = jnxComposerToVariant<jnxAbstractContainerWrapper>(nullptr);
    }
    ~jnxComposerTransmitterEmitterVector() override { delete m_wrapper; }

    int kind() const override { return EmitterContainer; }
    QString kindLabel() const override { return QStringLiteral("EmitterContainer"); }

    void resetData() override
    {
        m_data = nullptr;
        jnxComposerTransmitterAbstractEmitter::resetData();
        delete m_wrapper;
        m_wrapper = nullptr;
    }

    // The held vector's identifier and description; empty without a vector.
    QString dataIdentifier() const override { return m_data ? m_data->identifier() : QString(); }
    QString dataDescription() const override { return m_data ? m_data->description() : QString(); }

    void setData(VectorType *data)
    {
        m_data = data;
        if (!m_wrapper)
            m_wrapper = new jnxContainerVectorWrapper<T>(data);
        else
            m_wrapper->setVector(data);
        setContainer(m_wrapper);
        setObjectData(m_wrapper);
        storedVariant() = jnxComposerToVariant<jnxAbstractContainerWrapper>(m_wrapper);
    }
    void setData(const VectorType *data) { setData(const_cast<VectorType *>(data)); }
    VectorType *data() const { return m_data; }

private:
    VectorType *m_data = nullptr;
    jnxContainerVectorWrapper<T> *m_wrapper = nullptr;
};
