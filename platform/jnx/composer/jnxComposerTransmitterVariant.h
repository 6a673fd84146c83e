#pragma once

#include "jnxComposerPortType.h"
#include "jnxComposerTransmitter.h"

class jnxComposerTransmitterVariantPrivate;

// A port that carries values of any type: the block ports of loops and the
// numeric inputs of the framework's operator nodes. As a receiving end it
// links any emitter or variant port (dataTypes() empty = any type accepted by
// typed receivers); its value is the active source's, unless a loop has set
// one with setValue(). Typed receivers read it with data<T>(), which applies
// the port's own transmission mode and keeps a copy in the port's copy slot
// (the pass-through flag hands out the source untouched). The copy is
// reserved from the run's memory budget before it is made or refreshed;
// beyond it, data<T>() gives null (the budget says why).
class jnxComposerTransmitterVariant : public jnxComposerTransmitter
{
public:
    explicit jnxComposerTransmitterVariant(jnxComposerNode *node = nullptr);
    ~jnxComposerTransmitterVariant() override;

    int kind() const override;
    QString kindLabel() const override;
    void resetData() override;
    QVariant &variant() override;
    jnxAbstractObject *objectData() override;
    jnxAbstractContainerWrapper *container() override;
    QString dataIdentifier() const override;

    bool connect(jnxComposerTransmitter *source) override;
    bool disconnect(jnxComposerTransmitter *source) override;
    void activateEmitter(jnxComposerTransmitter *emitter) override;
    void activateEmitter(jnxComposerTransmitterVariant *emitter) override;

    // Data types a typed receiver must have to link this port; empty = any.
    QList<int> dataTypes() const;
    void setDataTypes(const QList<int> &types);

    QList<jnxComposerTransmitter *> sources() const;
    bool isEmpty() const;

    // A value set by the owner (a loop variable) hides the sources' value.
    void setValue(const QVariant &value);
    void clearValue();
    bool hasValue() const;

    bool isPassThrough() const;
    void setPassThrough(bool passThrough);
    QVariant &copySlot();

    template <typename T>
    T *data();

protected:
    QList<jnxComposerTransmitter *> sourcePorts() const override;

private:
    template <typename T>
    T *refreshCopy(T *source);

    jnxComposerTransmitterVariantPrivate *d;
};

template <typename T>
T *jnxComposerTransmitterVariant::data()
{
    T *source = nullptr;
    if constexpr (jnxComposerPortType<T>::isObject)
        source = dynamic_cast<T *>(objectData());
    if (!source)
        source = jnxComposerFromVariant<T>(variant());
    if (isPassThrough() || !source)
        return source;
    switch (dataTransmission()) {
    case ByReference:
        return source;
    case CopyAlways:
        return refreshCopy(source);
    case CopyIfShared:
        return mustCopy() ? refreshCopy(source) : source;
    }
    return nullptr;
}

template <typename T>
T *jnxComposerTransmitterVariant::refreshCopy(T *source)
{
    QVariant &slot = copySlot();
    T *copy = jnxComposerFromVariant<T>(slot);
    if (copy == source)
        return copy;
    if (!reserveCopyBytes(jnxComposerPortType<T>::bytes(*source)))
        return nullptr;
    if (!copy) {
        jnxComposerValueCopier::release(slot);
        copy = jnxComposerPortType<T>::copy(*source);
        slot = jnxComposerToVariant(copy);
    } else {
        jnxComposerPortType<T>::assign(*copy, *source);
    }
    return copy;
}
