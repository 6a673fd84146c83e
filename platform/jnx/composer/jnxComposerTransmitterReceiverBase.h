#pragma once

#include "jnxComposerTransmitterAbstractReceiver.h"
#include "jnxComposerTransmitterVariant.h"

// What the typed input ports share: the linked emitters and variant ports,
// the active source (the last linked, or the one the framework activates) and
// the transmission of its value. data() hands out the active source's value
// or the receiver's own copy, by transmission mode: CopyIfShared copies when
// the source feeds several receivers, CopyAlways always, ByReference never.
// The copy is made once and refreshed in place, so it keeps its address.
//
// The copy is reserved from the run's memory budget before it is made or
// refreshed; beyond it, data() gives null (the budget says why).
//
// Derived (CRTP) supplies, as static functions: variantValue(port), the value
// a variant port gives; copyValue(source), a new copy; assignValue(copy,
// source); destroyValue(copy); valueBytes(source), what a copy holds. A source is linked only when it is of
// emitterKind with the receiver's data type and of class EmitterT, or a
// variant port whose dataTypes() is empty or holds the receiver's data type.
template <typename Derived, typename EmitterT, typename ValueT>
class jnxComposerTransmitterReceiverBase : public jnxComposerTransmitterAbstractReceiver
{
public:
    typedef EmitterT EmitterType;

    ~jnxComposerTransmitterReceiverBase() override { releaseCopy(); }

    bool isEmpty() const override { return m_emitters.isEmpty() && m_variants.isEmpty(); }

    ValueT *activeData() const
    {
        if (m_activeEmitter)
            return m_activeEmitter->data();
        if (m_activeVariant)
            return Derived::variantValue(m_activeVariant);
        return nullptr;
    }

    ValueT *data()
    {
        ValueT *source = activeData();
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

    const ValueT *readOnlyData()
    {
        if (dataTransmission() == CopyAlways)
            return data();
        return activeData();
    }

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
        EmitterT *emitter = asEmitter(source);
        if (!emitter || m_emitters.contains(emitter))
            return false;
        m_emitters.append(emitter);
        m_activeEmitter = emitter;
        m_activeVariant = nullptr;
        source->appendReceiver(this);
        return true;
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
        } else if (EmitterT *emitter = asEmitter(source)) {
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
        for (EmitterT *e : qAsConst(m_emitters))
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

protected:
    jnxComposerTransmitterReceiverBase(jnxComposerNode *node, int dataType, int emitterKind)
        : jnxComposerTransmitterAbstractReceiver(node), m_emitterKind(emitterKind)
    {
        setDataType(dataType);
    }

    const QList<EmitterT *> &emitters() const { return m_emitters; }
    const QList<jnxComposerTransmitterVariant *> &variants() const { return m_variants; }

    // The linked emitters, then the linked variant ports, in linking order.
    QList<jnxComposerTransmitter *> sourcePorts() const override
    {
        QList<jnxComposerTransmitter *> ports;
        for (EmitterT *e : m_emitters)
            ports.append(e);
        for (jnxComposerTransmitterVariant *v : m_variants)
            ports.append(v);
        return ports;
    }

private:
    // The source as an emitter of this receiver's kind, data type and class;
    // the kind and data type are checked before the class is.
    EmitterT *asEmitter(jnxComposerTransmitter *source) const
    {
        if (source->kind() != m_emitterKind || source->dataType() != dataType())
            return nullptr;
        return dynamic_cast<EmitterT *>(source);
    }

    template <typename P>
    static P *lastActive(const QList<P *> &ports)
    {
        P *last = nullptr;
        for (P *p : ports)
            if (p->active())
                last = p;
        return last;
    }

    // Null when the copy would pass the run's memory budget.
    ValueT *refreshCopy(ValueT *source)
    {
        if (m_copy == source)
            return m_copy;
        if (!reserveCopyBytes(Derived::valueBytes(*source)))
            return nullptr;
        if (!m_copy)
            m_copy = Derived::copyValue(*source);
        else
            Derived::assignValue(*m_copy, *source);
        return m_copy;
    }

    void releaseCopy()
    {
        if (m_copy)
            Derived::destroyValue(m_copy);
        m_copy = nullptr;
        releaseCopyBytes();
    }

    int m_emitterKind;
    QList<EmitterT *> m_emitters;
    QList<jnxComposerTransmitterVariant *> m_variants;
    EmitterT *m_activeEmitter = nullptr;
    jnxComposerTransmitterVariant *m_activeVariant = nullptr;
    ValueT *m_copy = nullptr;
};
