#pragma once

#include "jnxComposerPortType.h"
#include "jnxComposerTransmitterAbstractEmitter.h"

#include <QTextStream>

// Typed output port (kind 0) of a value type T declared with
// JNX_COMPOSER_PORT_TYPE. It holds a pointer to a value its node owns and
// mirrors it in the port variant (pointer form of T); framework objects are
// also shown as the object view. setData() never copies.
template <typename T>
class jnxComposerTransmitterEmitter : public jnxComposerTransmitterAbstractEmitter
{
public:
    explicit jnxComposerTransmitterEmitter(jnxComposerNode *node = nullptr)
        : jnxComposerTransmitterAbstractEmitter(node)
    {
        setDataType(jnxComposerPortType<T>::valueTypeId());
        storedVariant() = jnxComposerToVariant<T>(nullptr);
    }

    int kind() const override { return Emitter; }
    QString kindLabel() const override { return QStringLiteral("Emitter"); }

    void resetData() override
    {
        m_data = nullptr;
        jnxComposerTransmitterAbstractEmitter::resetData();
    }

    jnxAbstractObject *objectData() override { return jnxComposerPortType<T>::object(m_data); }
    jnxAbstractMatrix *matrix() override { return nullptr; }

    QString dataIdentifier() const override
    {
        if constexpr (jnxComposerPortType<T>::isObject)
            return m_data ? m_data->identifier() : QString();
        else
            return jnxComposerTransmitterAbstractEmitter::dataIdentifier();
    }

    QString dataDescription() const override
    {
        if constexpr (jnxComposerPortType<T>::isObject) {
            return m_data ? m_data->description() : QString();
        } else {
            QString text;
            QTextStream(&text) << static_cast<const void *>(m_data);
            return text;
        }
    }

    void setData(T *data)
    {
        m_data = data;
        storedVariant() = jnxComposerToVariant<T>(data);
        setObjectData(jnxComposerPortType<T>::object(data));
    }
    void setData(const T *data) { setData(const_cast<T *>(data)); }
    T *data() const { return m_data; }

private:
    T *m_data = nullptr;
};
