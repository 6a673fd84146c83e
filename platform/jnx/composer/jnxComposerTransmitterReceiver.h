#pragma once

#include "jnxComposerPortType.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterReceiverBase.h"
#include "jnxComposerTransmitterVariant.h"

// Typed input port (kind 1) of a value type T. It links emitters of T
// (kind 0) and variant ports (see jnxComposerTransmitterReceiverBase for the
// active source and the transmission modes). Its copy is made with T's copy
// constructor, or clone() for framework objects, and refreshed by assignment.
template <typename T>
class jnxComposerTransmitterReceiver
    : public jnxComposerTransmitterReceiverBase<jnxComposerTransmitterReceiver<T>, jnxComposerTransmitterEmitter<T>, T>
{
    typedef jnxComposerTransmitterReceiverBase<jnxComposerTransmitterReceiver<T>, jnxComposerTransmitterEmitter<T>, T> Base;

public:
    explicit jnxComposerTransmitterReceiver(jnxComposerNode *node = nullptr)
        : Base(node, jnxComposerPortType<T>::valueTypeId(), jnxComposerTransmitter::Emitter)
    {
    }

    int kind() const override { return jnxComposerTransmitter::Receiver; }
    QString kindLabel() const override { return QStringLiteral("Receiver"); }

    // The values of all active sources, null included; no copy is made.
    QList<T *> allData() const
    {
        QList<T *> result;
        for (jnxComposerTransmitterEmitter<T> *e : this->emitters())
            if (e->active())
                result.append(e->data());
        for (jnxComposerTransmitterVariant *v : this->variants())
            if (v->active())
                result.append(v->template data<T>());
        return result;
    }

    QVariant &variant() override
    {
        this->storedVariant() = jnxComposerToVariant<T>(this->data());
        return this->storedVariant();
    }

    jnxAbstractObject *objectData() override { return jnxComposerPortType<T>::object(this->data()); }

    // Obtains the value as data() does (the copy may be made or refreshed);
    // a receiver of T has no matrix view.
    jnxAbstractMatrix *matrix() override
    {
        this->data();
        return nullptr;
    }

    static T *variantValue(jnxComposerTransmitterVariant *port) { return port->template data<T>(); }
    static T *copyValue(const T &source) { return jnxComposerPortType<T>::copy(source); }
    static void assignValue(T &copy, const T &source) { jnxComposerPortType<T>::assign(copy, source); }
    static void destroyValue(T *copy) { jnxComposerPortType<T>::destroy(copy); }
    static qint64 valueBytes(const T &source) { return jnxComposerPortType<T>::bytes(source); }
};
