/*
 * Keeps the links and the value of an untyped port and decides where its value is read from.
 * connect() appends a source and makes it the active one, and variant(), objectData() and
 * container() forward to that source. A value stored by setValue() goes before it in all three
 * until clearValue(). The copy slot is filled through copySlot() by the typed reads in the header,
 * and its content belongs to the port.
 */
#include "jnxComposerTransmitterVariant.h"

#include "jnxAbstractContainerWrapper.h"

class jnxComposerTransmitterVariantPrivate
{
public:
    // Linked ports in the order of linking, without null or duplicate entries; not owned.
    QList<jnxComposerTransmitter *> sources;
    jnxComposerTransmitter *active = nullptr;
    QVariant value;
    bool hasValue = false;
    // Holds a pointer whose value this port must delete, through
    // jnxComposerValueCopier::release().
    QVariant copy;
    bool passThrough = false;
    QList<int> dataTypes;
};

jnxComposerTransmitterVariant::jnxComposerTransmitterVariant(jnxComposerNode *node)
    : jnxComposerTransmitter(node), d(new jnxComposerTransmitterVariantPrivate)
{
}

jnxComposerTransmitterVariant::~jnxComposerTransmitterVariant()
{
    // The variant holds a plain pointer, so destroying it with d would leave the copied value
    // allocated.
    jnxComposerValueCopier::release(d->copy);
    delete d;
}

int jnxComposerTransmitterVariant::kind() const
{
    return Variant;
}

QString jnxComposerTransmitterVariant::kindLabel() const
{
    return QStringLiteral("Variant");
}

void jnxComposerTransmitterVariant::resetData()
{
    jnxComposerTransmitter::resetData();
    // Links, the active source and a value from setValue() stay; just the copy goes, and with it
    // the bytes reserved for it.
    jnxComposerValueCopier::release(d->copy);
    releaseCopyBytes();
}

QVariant &jnxComposerTransmitterVariant::variant()
{
    // Order of precedence: the set value, the active source, then the port's own stored variant.
    // The result is a reference, so it stays tied to whichever of them it came from.
    if (d->hasValue)
        return d->value;
    if (d->active)
        return d->active->variant();
    return storedVariant();
}

jnxAbstractObject *jnxComposerTransmitterVariant::objectData()
{
    if (d->hasValue)
        return jnxComposerValueCopier::object(d->value);
    return d->active ? d->active->objectData() : nullptr;
}

jnxAbstractContainerWrapper *jnxComposerTransmitterVariant::container()
{
    if (d->hasValue)
        return jnxComposerFromVariant<jnxAbstractContainerWrapper>(d->value);
    return d->active ? d->active->container() : nullptr;
}

QString jnxComposerTransmitterVariant::dataIdentifier() const
{
    // variant() is not const because it hands out a reference to changeable storage; here only the
    // type name is read from it.
    const QVariant &v = const_cast<jnxComposerTransmitterVariant *>(this)->variant();
    return v.isValid() ? QString::fromLatin1(v.typeName()) : QString();
}

bool jnxComposerTransmitterVariant::connect(jnxComposerTransmitter *source)
{
    if (!source || source == this || d->sources.contains(source))
        return false;
    // Receiving ports are refused, so what gets linked is an emitter, a container emitter or
    // another variant port.
    const int k = source->kind();
    if (k != Emitter && k != EmitterContainer && k != Variant)
        return false;
    d->sources.append(source);
    // The newest link wins: after connecting A and then B, B is active.
    d->active = source;
    source->appendReceiver(this);
    return true;
}

bool jnxComposerTransmitterVariant::disconnect(jnxComposerTransmitter *source)
{
    if (source)
        source->removeReceiver(this);
    const bool removed = d->sources.removeOne(source);
    if (removed && d->active == source) {
        d->active = nullptr;
        // The loop has no break, so of several active sources the one linked last is taken. With
        // none, active stays null and variant() falls back to the stored variant.
        for (jnxComposerTransmitter *s : qAsConst(d->sources))
            if (s->active())
                d->active = s;
    }
    return removed;
}

void jnxComposerTransmitterVariant::activateEmitter(jnxComposerTransmitter *emitter)
{
    // An emitter that is not linked here clears the active source instead of leaving the earlier
    // one.
    d->active = d->sources.contains(emitter) ? emitter : nullptr;
}

void jnxComposerTransmitterVariant::activateEmitter(jnxComposerTransmitterVariant *emitter)
{
    // The cast selects the other overload; without it this method would call itself endlessly.
    activateEmitter(static_cast<jnxComposerTransmitter *>(emitter));
}

QList<int> jnxComposerTransmitterVariant::dataTypes() const
{
    return d->dataTypes;
}

void jnxComposerTransmitterVariant::setDataTypes(const QList<int> &types)
{
    d->dataTypes = types;
}

QList<jnxComposerTransmitter *> jnxComposerTransmitterVariant::sources() const
{
    return d->sources;
}

QList<jnxComposerTransmitter *> jnxComposerTransmitterVariant::sourcePorts() const
{
    return d->sources;
}

bool jnxComposerTransmitterVariant::isEmpty() const
{
    return d->sources.isEmpty();
}

void jnxComposerTransmitterVariant::setValue(const QVariant &value)
{
    d->value = value;
    // A flag of its own, so that even an invalid QVariant set here hides the sources.
    d->hasValue = true;
}

void jnxComposerTransmitterVariant::clearValue()
{
    d->value = QVariant();
    d->hasValue = false;
}

bool jnxComposerTransmitterVariant::hasValue() const
{
    return d->hasValue;
}

bool jnxComposerTransmitterVariant::isPassThrough() const
{
    return d->passThrough;
}

void jnxComposerTransmitterVariant::setPassThrough(bool passThrough)
{
    d->passThrough = passThrough;
}

QVariant &jnxComposerTransmitterVariant::copySlot()
{
    return d->copy;
}
