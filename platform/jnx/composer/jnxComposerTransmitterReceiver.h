#pragma once

#include "jnxComposerPortType.h"
#include "jnxComposerTransmitterAbstractReceiver.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterVariant.h"

// Typed input port (kind 1) of a value type T. It links emitters of T and
// variant ports; the last linked source is active. data() hands out the
// active source's value or the receiver's own copy, by transmission mode:
// CopyIfShared copies when the source feeds several receivers, CopyAlways
// always, ByReference never. The copy is made once (copy constructor, or
// clone() for framework objects) and refreshed in place by assignment.
template <typename T>
class jnxComposerTransmitterReceiver : public jnxComposerTransmitterAbstractReceiver
{
public:
    typedef jnxComposerTransmitterEmitter<T> EmitterType;

    explicit jnxComposerTransmitterReceiver(jnxComposerNode *node = nullptr)
        : jnxComposerTransmitterAbstractReceiver(node)
    {
        setDataType(jnxComposerPortType<T>::valueTypeId());
    }
    ~jnxComposerTransmitterReceiver() override { releaseCopy(); }

    int kind() const override { return Receiver; }
    QString kindLabel() const override { return QStringLiteral("Receiver"); }

    bool isEmpty() const override { return m_emitters.isEmpty() && m_variants.isEmpty(); }

    T *activeData() const
    {
        if (m_activeEmitter)
            return m_activeEmitter->data();
        if (m_activeVariant)
            return m_activeVariant->template data<T>();
        return nullptr;
    }

    T *data()
    {
        T *source = activeData();
        if (!source)
            return nullptr;
        switch (dataTransmission()) {
        case CopyAlways:
            return refreshCopy(source);
        case ByReference:
            return source;
        case CopyIfShared:
            return mustCopy() ? refreshCopy(source) : source;
        }
        return nullptr;
    }

    const T *readOnlyData()
    {
        if (dataTransmission() == CopyAlways)
            return data();
        return activeData();
    }

    QList<T *> allData() const
    {
        QList<T *> result;
        for (EmitterType *e : m_emitters)
            if (e->active())
                result.append(e->data());
        for (jnxComposerTransmitterVariant *v : m_variants)
            if (v->active())
                result.append(v->template data<T>());
        return result;
    }

    QVariant &variant() override
    {
        storedVariant() = jnxComposerToVariant<T>(data());
        return storedVariant();
    }

    jnxAbstractObject *objectData() override { return jnxComposerPortType<T>::object(data()); }

    bool mustCopy() const override
    {
        if (m_activeEmitter)
            return m_activeEmitter->mustCopy();
        if (m_activeVariant)
            return m_activeVariant->mustCopy();
        return false;
    }

    bool connect(jnxComposerTransmitter *source) override
    {
        if (!source)
            return false;
        if (source->kind() == Emitter) {
            auto *emitter = static_cast<EmitterType *>(source);
            if (source->dataType() != dataType() || m_emitters.contains(emitter))
                return false;
            m_emitters.append(emitter);
            m_activeEmitter = emitter;
            m_activeVariant = nullptr;
            source->appendReceiver(this);
            return true;
        }
        if (source->kind() == Variant) {
            auto *port = static_cast<jnxComposerTransmitterVariant *>(source);
            const QList<int> types = port->dataTypes();
            if (m_variants.contains(port) || (!types.isEmpty() && !types.contains(dataType())))
                return false;
            m_variants.append(port);
            m_activeVariant = port;
            m_activeEmitter = nullptr;
            source->appendReceiver(this);
            return true;
        }
        return false;
    }

    bool disconnect(jnxComposerTransmitter *source) override
    {
        if (!source)
            return false;
        source->removeReceiver(this);
        bool removed = false;
        if (source->kind() == Variant) {
            auto *port = static_cast<jnxComposerTransmitterVariant *>(source);
            removed = m_variants.removeOne(port);
            if (m_activeVariant == port) {
                m_activeVariant = lastActive(m_variants);
                if (!m_activeVariant)
                    m_activeEmitter = lastActive(m_emitters);
            }
        } else if (source->dataType() == dataType()) {
            auto *emitter = static_cast<EmitterType *>(source);
            removed = m_emitters.removeOne(emitter);
            if (m_activeEmitter == emitter) {
                m_activeEmitter = lastActive(m_emitters);
                if (!m_activeEmitter)
                    m_activeVariant = lastActive(m_variants);
            }
        }
        return removed;
    }

    void activateEmitter(jnxComposerTransmitter *emitter) override
    {
        m_activeEmitter = nullptr;
        m_activeVariant = nullptr;
        for (EmitterType *e : qAsConst(m_emitters))
            if (e == emitter) {
                m_activeEmitter = e;
                break;
            }
    }

    void activateEmitter(jnxComposerTransmitterVariant *emitter) override
    {
        m_activeEmitter = nullptr;
        m_activeVariant = m_variants.contains(emitter) ? emitter : nullptr;
    }

    void resetData() override
    {
        jnxComposerTransmitterAbstractReceiver::resetData();
        releaseCopy();
    }

private:
    template <typename P>
    static P *lastActive(const QList<P *> &ports)
    {
        P *last = nullptr;
        for (P *p : ports)
            if (p->active())
                last = p;
        return last;
    }

    T *refreshCopy(T *source)
    {
        if (!m_copy)
            m_copy = jnxComposerPortType<T>::copy(*source);
        else if (m_copy != source)
            jnxComposerPortType<T>::assign(*m_copy, *source);
        return m_copy;
    }

    void releaseCopy()
    {
        if (m_copy)
            jnxComposerPortType<T>::destroy(m_copy);
        m_copy = nullptr;
    }

    QList<EmitterType *> m_emitters;
    QList<jnxComposerTransmitterVariant *> m_variants;
    EmitterType *m_activeEmitter = nullptr;
    jnxComposerTransmitterVariant *m_activeVariant = nullptr;
    T *m_copy = nullptr;
};
