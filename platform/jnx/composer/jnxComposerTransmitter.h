#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class jnxAbstractContainerWrapper;
class jnxAbstractMatrix;
class jnxAbstractObject;
class jnxComposerNode;
class jnxComposerTransmitterPrivate;
class jnxComposerTransmitterVariant;

// A port of a composition node. The base keeps what every port carries: the
// owning node, the data type (metatype id of the value form), the port
// variant (the value's pointer form), an object view, a matrix view and a
// container view of the value, the list of receivers fed by this port, an
// active flag and the data transmission mode. Links are made from the receiving side:
// receiver->connect(source) appends the receiver to the source's receivers.
//
// Kinds: 0 emitter, 1 receiver, 3 variant port, 4 container emitter,
// 5 container receiver. A receiver accepts a source of the matching emitter
// kind with the same data type, or any variant port whose dataTypes() is empty
// or holds its data type.
class jnxComposerTransmitter
{
public:
    enum DataTransmission { CopyIfShared = 0, CopyAlways = 1, ByReference = 2 };
    enum Kind { Emitter = 0, Receiver = 1, Variant = 3, EmitterContainer = 4, ReceiverContainer = 5 };
    // A link as (source port, receiving port).
    typedef QPair<jnxComposerTransmitter *, jnxComposerTransmitter *> Link;
    typedef QList<Link> LinkList;

    explicit jnxComposerTransmitter(jnxComposerNode *node = nullptr);
    virtual ~jnxComposerTransmitter();

    jnxComposerTransmitter(const jnxComposerTransmitter &) = delete;
    jnxComposerTransmitter &operator=(const jnxComposerTransmitter &) = delete;

    jnxComposerNode *parentNode() const;
    void setParentNode(jnxComposerNode *node);

    virtual void resetData();
    virtual int kind() const = 0;
    virtual QString kindLabel() const = 0;
    virtual QVariant &variant();
    virtual jnxAbstractObject *objectData();
    // No port type of the program publishes a matrix view: null unless set.
    virtual jnxAbstractMatrix *matrix();
    virtual jnxAbstractContainerWrapper *container();
    virtual int dataType() const;
    // The value-form type name, unless a port knows better.
    virtual QString dataIdentifier() const;
    virtual QString dataDescription() const;

    virtual void setActive(bool active);
    bool active() const;
    virtual void activateEmitter(jnxComposerTransmitter *emitter);
    virtual void activateEmitter(jnxComposerTransmitterVariant *emitter);

    // True when this port feeds more than one receiver.
    virtual bool mustCopy() const;
    // Receiving side of a link; the base links nothing.
    virtual bool connect(jnxComposerTransmitter *source);
    virtual bool disconnect(jnxComposerTransmitter *source);

    DataTransmission dataTransmission() const;
    void setDataTransmission(DataTransmission mode);

    void appendReceiver(jnxComposerTransmitter *receiver);
    void removeReceiver(jnxComposerTransmitter *receiver);
    QList<jnxComposerTransmitter *> receivers() const;

    // The links by which values reach this port: (source, this) for every
    // linked source.
    virtual LinkList leftLinks() const;
    // The links by which this port hands values on: (this, receiver) for
    // every receiver.
    virtual LinkList rightLinks() const;

protected:
    // Reserves bytes for the copy this port makes of a value from the run's
    // memory budget (jnxComposerMemoryBudget), in place of what it reserved
    // before, in the name of its node; false, logged by the budget, when the
    // copy would pass it: the port then makes no copy.
    bool reserveCopyBytes(qint64 bytes);
    // Gives back what reserveCopyBytes() reserved.
    void releaseCopyBytes();
    void setDataType(int type);
    // The stored views that variant(), objectData() and container() return.
    QVariant &storedVariant();
    void setObjectData(jnxAbstractObject *object);
    void setMatrix(jnxAbstractMatrix *matrix);
    void setContainer(jnxAbstractContainerWrapper *container);
    // The ports linked to the receiving side of this port; none for the base.
    virtual QList<jnxComposerTransmitter *> sourcePorts() const;

private:
    jnxComposerTransmitterPrivate *d;
};
