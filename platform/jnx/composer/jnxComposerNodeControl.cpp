#include "jnxComposerNodeControl.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxComposerValueCopier.h"
#include "jnxLogger.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <utility>

class jnxComposerNodeControlPrivate
{
public:
    ~jnxComposerNodeControlPrivate()
    {
        jnxComposerMemoryBudget::release(this);
        for (QVariant &v : owned)
            jnxComposerValueCopier::release(v);
        for (QVariant &v : spares)
            jnxComposerValueCopier::release(v);
        qDeleteAll(exits);
    }

    typedef QPair<int, int> Key;

    // What the copies would hold in all once the values of next are copied
    // into the copies targets names.
    qint64 bytesWith(const QMap<int, QVariant> &next, const QHash<int, Key> &targets, bool intoSpares) const
    {
        qint64 bytes = 0;
        const QHash<Key, QVariant> &written = intoSpares ? spares : owned;
        const QHash<Key, QVariant> &kept = intoSpares ? owned : spares;
        for (const QVariant &v : kept)
            bytes += jnxComposerValueCopier::bytes(v);
        QSet<Key> replaced;
        for (auto it = targets.constBegin(); it != targets.constEnd(); ++it) {
            replaced.insert(it.value());
            bytes += jnxComposerValueCopier::bytes(next.value(it.key()));
        }
        for (auto it = written.constBegin(); it != written.constEnd(); ++it)
            if (!replaced.contains(it.key()))
                bytes += jnxComposerValueCopier::bytes(it.value());
        return bytes;
    }

    // Makes next the loop variables, all at once: every value is copied
    // before any variable changes. With intoSpares, each value is copied into
    // the spare copy of its variable, which then becomes the current one, so
    // that a value that is (or shares storage with) another variable's
    // current copy is read before that copy changes; otherwise values are
    // copied onto the current copies (entry values come from outside the
    // loop). A value that already is its variable's copy is kept as it is.
    // False, with nothing changed, when the copies would pass the run's
    // memory budget (logged by the budget).
    bool handOn(const QMap<int, QVariant> &next, bool intoSpares, const QString &node)
    {
        QHash<int, Key> targets;
        for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
            const QVariant &v = it.value();
            if (!jnxComposerValueCopier::isRegistered(v.userType()) || !jnxComposerValueCopier::hasValue(v))
                continue;
            const Key key(it.key(), v.userType());
            if (!jnxComposerValueCopier::holdsSame(v, owned.value(key)))
                targets.insert(it.key(), key);
        }
        if (!targets.isEmpty()
            && !jnxComposerMemoryBudget::reserve(this, bytesWith(next, targets, intoSpares),
                                                 QStringLiteral("loop variable copies"), node))
            return false;
        QHash<Key, QVariant> &written = intoSpares ? spares : owned;
        for (auto it = targets.constBegin(); it != targets.constEnd(); ++it) {
            QVariant copy = written.value(it.value());
            jnxComposerValueCopier::copy(next.value(it.key()), copy);
            written.insert(it.value(), copy);
        }
        for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
            const QVariant &v = it.value();
            if (!jnxComposerValueCopier::isRegistered(v.userType()) || !jnxComposerValueCopier::hasValue(v)) {
                if (v.isValid() && !jnxComposerValueCopier::isRegistered(v.userType()))
                    jnxLog(17, QStringLiteral("Loop variable %1 of type %2 is handed on without a copy")
                                   .arg(it.key())
                                   .arg(v.typeName()));
                values[it.key()] = v;
                continue;
            }
            const Key key(it.key(), v.userType());
            if (intoSpares && targets.contains(it.key()))
                std::swap(owned[key], spares[key]);
            values[it.key()] = owned.value(key);
        }
        return true;
    }

    QList<jnxComposerNodeComposite *> blocks;
    // The copy of each loop variable per type it took, by (loop, type):
    // nodes may still hold a copy of an earlier type, so none is deleted
    // before the loop, and a type met again reuses its copy. The spares are
    // the copies the next values are written into at the end of a pass.
    QHash<Key, QVariant> owned;
    QHash<Key, QVariant> spares;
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
    const jnxComposerNodeComposite::Port *input = body->input(output.twin);
    return input && isLoopVariable(*input) ? input->loop : 0;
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

bool jnxComposerNodeControl::enter()
{
    jnxComposerNodeComposite *body = bodyBlock();
    if (!body)
        return true;
    d->lastOutputs.clear();
    d->types.clear();
    QMap<int, QVariant> entries;
    for (const auto &port : body->inputPorts()) {
        if (!isLoopVariable(port))
            continue;
        port.transmitter->clearValue();
        const QVariant &entry = port.transmitter->variant();
        d->types.insert(port.loop, jnxComposerValueCopier::hasValue(entry) ? entry.userType() : 0);
        entries.insert(port.loop, entry);
    }
    // Refused, the loop runs no pass and shows no value after it.
    const bool held = d->handOn(entries, false, QStringLiteral("%1 loop").arg(type()));
    if (!held)
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            d->values[it.key()] = QVariant();
    publish();
    return held;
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
    QMap<int, QVariant> next;
    for (const auto &port : body->outputPorts()) {
        const int loop = twinLoop(body, port);
        if (loop > 0)
            next.insert(loop, port.transmitter->variant());
        else
            d->lastOutputs[port.id] = port.transmitter->variant();
    }
    if (!d->handOn(next, true, QStringLiteral("%1 loop").arg(type())))
        return false;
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
