#include "jnxComposerNodeControl.h"

#include "jnxComposerNodeComposite.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxComposerValueCopier.h"
#include "jnxLogger.h"

#include <QHash>
#include <QMap>

class jnxComposerNodeControlPrivate
{
public:
    ~jnxComposerNodeControlPrivate()
    {
        for (QVariant &v : owned)
            jnxComposerValueCopier::release(v);
        qDeleteAll(exits);
    }

    // Keeps v as loop variable loop: a copy in owned storage when possible.
    void store(int loop, const QVariant &v)
    {
        const QPair<int, int> key(loop, v.userType());
        QVariant copy = owned.value(key);
        if (jnxComposerValueCopier::copy(v, copy)) {
            owned.insert(key, copy);
            values[loop] = copy;
            return;
        }
        if (v.isValid() && !jnxComposerValueCopier::isRegistered(v.userType()))
            jnxLog(17, QStringLiteral("Loop variable %1 of type %2 is handed on without a copy").arg(loop).arg(v.typeName()));
        values[loop] = v;
    }

    QList<jnxComposerNodeComposite *> blocks;
    // The copy of each loop variable per type it took, by (loop, type):
    // nodes may still hold a copy of an earlier type, so none is deleted
    // before the loop, and a type met again reuses its copy.
    QHash<QPair<int, int>, QVariant> owned;
    QMap<int, QVariant> values;
    // Type of each loop variable, fixed by enter(): 0 for no value.
    QHash<int, int> types;
    QHash<int, QVariant> lastOutputs;
    QHash<int, jnxComposerTransmitterVariant *> exits;
};

namespace {
bool isLoopVariable(const jnxComposerNodeComposite::Port &port)
{
    return port.loop > 0 && port.kind != QLatin1String("proxy");
}

// The type's name, "no value" for 0.
QString typeName(int type)
{
    if (type == QMetaType::UnknownType)
        return QStringLiteral("no value");
    const char *name = QMetaType::typeName(type);
    return name ? QString::fromLatin1(name) : QString::number(type);
}
}

int jnxComposerNodeControl::twinLoop(const jnxComposerNodeComposite *body, const jnxComposerNodeComposite::Port &output)
{
    if (output.twin < 0)
        return 0;
    for (const auto &input : body->inputPorts())
        if (input.id == output.twin && isLoopVariable(input))
            return input.loop;
    return 0;
}

jnxComposerNodeControl::jnxComposerNodeControl() : d(new jnxComposerNodeControlPrivate) {}

jnxComposerNodeControl::~jnxComposerNodeControl()
{
    delete d;
}

void jnxComposerNodeControl::appendBlock(jnxComposerNodeComposite *block)
{
    d->blocks.append(block);
}

QList<jnxComposerNodeComposite *> jnxComposerNodeControl::blocks() const
{
    return d->blocks;
}

void jnxComposerNodeControl::setupPorts() {}

jnxComposerNodeComposite *jnxComposerNodeControl::conditionBlock() const
{
    return nullptr;
}

void jnxComposerNodeControl::enter()
{
    jnxComposerNodeComposite *body = bodyBlock();
    if (!body)
        return;
    d->lastOutputs.clear();
    d->types.clear();
    for (const auto &port : body->inputPorts()) {
        if (!isLoopVariable(port))
            continue;
        port.transmitter->clearValue();
        const QVariant &entry = port.transmitter->variant();
        d->types.insert(port.loop, jnxComposerValueCopier::hasValue(entry) ? entry.userType() : 0);
        d->store(port.loop, entry);
    }
    publish();
}

bool jnxComposerNodeControl::feedback()
{
    jnxComposerNodeComposite *body = bodyBlock();
    if (!body)
        return true;
    // Checked before anything is stored: a variable keeps its type and a value
    // throughout the loop.
    for (const auto &port : body->outputPorts()) {
        const int loop = twinLoop(body, port);
        if (loop == 0)
            continue;
        const QVariant &fed = port.transmitter->variant();
        const int fedType = jnxComposerValueCopier::hasValue(fed) ? fed.userType() : 0;
        const int type = d->types.value(loop);
        if (fedType == 0 || fedType != type) {
            jnxLog(1, QStringLiteral("%1 loop: body output \"%2\" feeds loop variable %3 %4 instead of %5; the loop "
                                     "ends")
                          .arg(this->type(), port.label, QString::number(loop),
                               fedType ? QStringLiteral("a value of type ") + typeName(fedType) : typeName(0),
                               typeName(type)));
            return false;
        }
    }
    for (const auto &port : body->outputPorts()) {
        const int loop = twinLoop(body, port);
        if (loop > 0)
            d->store(loop, port.transmitter->variant());
        else
            d->lastOutputs[port.id] = port.transmitter->variant();
    }
    publish();
    return true;
}

jnxComposerTransmitter *jnxComposerNodeControl::exitPort(jnxComposerNodeComposite *block, int id)
{
    if (block != bodyBlock())
        return block->outputPort(id);
    if (!block->outputPort(id))
        return nullptr;
    if (!d->exits.contains(id)) {
        auto *exit = new jnxComposerTransmitterVariant(this);
        exit->setPassThrough(true);
        d->exits.insert(id, exit);
    }
    return d->exits.value(id);
}

void jnxComposerNodeControl::publish()
{
    jnxComposerNodeComposite *body = bodyBlock();
    for (const auto &port : body->inputPorts())
        if (isLoopVariable(port))
            port.transmitter->setValue(d->values.value(port.loop));
    if (jnxComposerNodeComposite *condition = conditionBlock())
        for (const auto &port : condition->inputPorts())
            if (port.loop > 0 && d->values.contains(port.loop))
                port.transmitter->setValue(d->values.value(port.loop));
    for (const auto &port : body->outputPorts()) {
        jnxComposerTransmitterVariant *exit = d->exits.value(port.id);
        if (!exit)
            continue;
        const int loop = twinLoop(body, port);
        exit->setValue(loop > 0 ? d->values.value(loop) : d->lastOutputs.value(port.id));
    }
}
