/*
 * Stores a port's value views and its receivers, and supplies the defaults that concrete ports
 * override. Receivers are listed on the source's side, and that list drives both the copy decision
 * in mustCopy() and rightLinks(). The other direction comes from sourcePorts(), which is empty
 * here. The value views are plain pointers that this class never deletes.
 */
#include "jnxComposerTransmitter.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerNode.h"

#include <QMetaType>

class jnxComposerTransmitterPrivate
{
public:
    jnxComposerNode *node = nullptr;
    // Stays unknown until a derived constructor calls setDataType().
    int dataType = QMetaType::UnknownType;
    QVariant variant;
    jnxAbstractObject *object = nullptr;
    jnxAbstractMatrix *matrix = nullptr;
    jnxAbstractContainerWrapper *container = nullptr;
    QList<jnxComposerTransmitter *> receivers;
    bool active = true;
    jnxComposerTransmitter::DataTransmission transmission = jnxComposerTransmitter::CopyIfShared;
};

jnxComposerTransmitter::jnxComposerTransmitter(jnxComposerNode *node) : d(new jnxComposerTransmitterPrivate)
{
    d->node = node;
}

jnxComposerTransmitter::~jnxComposerTransmitter()
{
    // The budget entry is keyed by this port's address, so it is given back before the address can
    // be reused.
    releaseCopyBytes();
    delete d;
}

jnxComposerNode *jnxComposerTransmitter::parentNode() const
{
    return d->node;
}

void jnxComposerTransmitter::setParentNode(jnxComposerNode *node)
{
    d->node = node;
}

void jnxComposerTransmitter::resetData()
{
    // Only the views are dropped: the data type, receivers, active flag and transmission mode
    // stay, so the port remains linked.
    d->variant = QVariant();
    d->object = nullptr;
    d->container = nullptr;
    d->matrix = nullptr;
}

QVariant &jnxComposerTransmitter::variant()
{
    return d->variant;
}

jnxAbstractObject *jnxComposerTransmitter::objectData()
{
    return d->object;
}

jnxAbstractMatrix *jnxComposerTransmitter::matrix()
{
    return d->matrix;
}

jnxAbstractContainerWrapper *jnxComposerTransmitter::container()
{
    return d->container;
}

int jnxComposerTransmitter::dataType() const
{
    return d->dataType;
}

QString jnxComposerTransmitter::dataIdentifier() const
{
    return QString::fromLatin1(QMetaType::typeName(d->dataType));
}

QString jnxComposerTransmitter::dataDescription() const
{
    return QString();
}

void jnxComposerTransmitter::setActive(bool active)
{
    d->active = active;
}

bool jnxComposerTransmitter::active() const
{
    return d->active;
}

void jnxComposerTransmitter::activateEmitter(jnxComposerTransmitter *) {}

void jnxComposerTransmitter::activateEmitter(jnxComposerTransmitterVariant *) {}

bool jnxComposerTransmitter::mustCopy() const
{
    // With one receiver this is false and a CopyIfShared receiver uses the source's value
    // directly; with two it is true and each such receiver makes its own copy.
    return d->receivers.count() > 1;
}

bool jnxComposerTransmitter::connect(jnxComposerTransmitter *)
{
    return false;
}

bool jnxComposerTransmitter::disconnect(jnxComposerTransmitter *source)
{
    // Takes this port off the source's list, yet reports false because the base keeps no record of
    // sources.
    if (source)
        source->removeReceiver(this);
    return false;
}

jnxComposerTransmitter::DataTransmission jnxComposerTransmitter::dataTransmission() const
{
    return d->transmission;
}

void jnxComposerTransmitter::setDataTransmission(DataTransmission mode)
{
    d->transmission = mode;
}

void jnxComposerTransmitter::appendReceiver(jnxComposerTransmitter *receiver)
{
    // Null and repeated receivers are ignored, so the count that mustCopy() tests is one of
    // distinct ports.
    if (receiver && !d->receivers.contains(receiver))
        d->receivers.append(receiver);
}

void jnxComposerTransmitter::removeReceiver(jnxComposerTransmitter *receiver)
{
    d->receivers.removeAll(receiver);
}

QList<jnxComposerTransmitter *> jnxComposerTransmitter::receivers() const
{
    return d->receivers;
}

jnxComposerTransmitter::LinkList jnxComposerTransmitter::leftLinks() const
{
    LinkList links;
    // sourcePorts() is virtual, so a port that overrides it gets its links here without overriding
    // leftLinks(). The const_cast is needed because a Link holds non-const pointers.
    for (jnxComposerTransmitter *source : sourcePorts())
        links.append(Link(source, const_cast<jnxComposerTransmitter *>(this)));
    return links;
}

jnxComposerTransmitter::LinkList jnxComposerTransmitter::rightLinks() const
{
    LinkList links;
    for (jnxComposerTransmitter *receiver : d->receivers)
        links.append(Link(const_cast<jnxComposerTransmitter *>(this), receiver));
    return links;
}

QList<jnxComposerTransmitter *> jnxComposerTransmitter::sourcePorts() const
{
    return {};
}

bool jnxComposerTransmitter::reserveCopyBytes(qint64 bytes)
{
    // The port is the key under which releaseCopyBytes() later finds the reservation; a port
    // without a node passes a fixed word in place of the node type.
    return jnxComposerMemoryBudget::reserve(this, bytes, QStringLiteral("copy of an input"),
                                            d->node ? d->node->type() : QStringLiteral("a"));
}

void jnxComposerTransmitter::releaseCopyBytes()
{
    jnxComposerMemoryBudget::release(this);
}

void jnxComposerTransmitter::setDataType(int type)
{
    d->dataType = type;
}

QVariant &jnxComposerTransmitter::storedVariant()
{
    // Not virtual, unlike variant(): an override of variant() can fill the stored value through
    // this without calling itself.
    return d->variant;
}

void jnxComposerTransmitter::setObjectData(jnxAbstractObject *object)
{
    // Stores the pointer without taking ownership; a container emitter, for instance, passes a
    // wrapper that it deletes itself.
    d->object = object;
}

void jnxComposerTransmitter::setMatrix(jnxAbstractMatrix *matrix)
{
    d->matrix = matrix;
}

void jnxComposerTransmitter::setContainer(jnxAbstractContainerWrapper *container)
{
    d->container = container;
}
