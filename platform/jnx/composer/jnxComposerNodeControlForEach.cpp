/*
 * Runs a loop body once per entry of a vector of reals, working on its own copy of the vector.
 * setupPorts() must have run before enter(), which uses the vector port without checking that it
 * exists. enter() takes the copy and resets the index; each test() then moves one entry on and
 * publishes it to the body.
 */
#include "jnxComposerNodeControlForEach.h"

#include "jnxComposerMemoryBudget.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxContainerVectorWrapper.h"

class jnxComposerNodeControlForEachPrivate
{
public:
    // enter() reserves under this object's address, so the release must name the same one.
    ~jnxComposerNodeControlForEachPrivate() { jnxComposerMemoryBudget::release(this); }

    jnxContainerVector<double> items;
    long long index = -1;
    double element = 0.0;
};

namespace {
enum { VectorPort = 1, ElementPort = 2, IndexPort = 3 };
}

jnxComposerNodeControlForEach::jnxComposerNodeControlForEach() : d(new jnxComposerNodeControlForEachPrivate) {}

jnxComposerNodeControlForEach::~jnxComposerNodeControlForEach()
{
    delete d;
}

QString jnxComposerNodeControlForEach::type() const
{
    return QStringLiteral("foreach");
}

void jnxComposerNodeControlForEach::setupPorts()
{
    jnxComposerNodeComposite *body = bodyBlock();
    if (!body)
        return;
    const char *labels[] = {"vector", "element", "index"};
    for (int id = VectorPort; id <= IndexPort; ++id) {
        // A port that already has this id is kept. Ports made here keep loop number 0, so the base
        // does not treat them as loop variables.
        if (body->inputPort(id))
            continue;
        jnxComposerNodeComposite::Port port;
        port.id = id;
        port.label = QLatin1String(labels[id - VectorPort]);
        port.implicit = true;
        body->addInputPort(port);
    }
}

jnxComposerNodeComposite *jnxComposerNodeControlForEach::bodyBlock() const
{
    return blocks().value(0);
}

bool jnxComposerNodeControlForEach::enter()
{
    const bool held = jnxComposerNodeControl::enter();
    jnxComposerNodeComposite *body = bodyBlock();
    jnxAbstractContainerWrapper *container = body ? body->inputPort(VectorPort)->container() : nullptr;
    const jnxContainerVector<double> *items = container ? container->vector<double>() : nullptr;
    // Reset before the early returns, so that items of an earlier run are not passed again.
    d->index = -1;
    d->items.clear();
    // No vector means no passes rather than a failure: the base's result is returned and the first
    // test() is false.
    if (!held || !items)
        return held;
    if (!jnxComposerMemoryBudget::reserve(d, items->count() * qint64(sizeof(double)),
                                          QStringLiteral("copy of the items"), QStringLiteral("foreach loop")))
        return false;
    jnxContainerVectorWrapper<double>::copy(d->items, *items);
    return true;
}

bool jnxComposerNodeControlForEach::test()
{
    // Starting from -1, three items give passes at 0, 1 and 2; the fourth call reaches 3 and ends
    // the loop.
    if (++d->index >= d->items.count())
        return false;
    d->element = d->items.at(d->index);
    jnxComposerNodeComposite *body = bodyBlock();
    body->inputPort(ElementPort)->setValue(jnxComposerToVariant(&d->element));
    body->inputPort(IndexPort)->setValue(jnxComposerToVariant(&d->index));
    return true;
}
