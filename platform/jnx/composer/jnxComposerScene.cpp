#include "jnxComposerScene.h"

#include "jnxComposerGraph.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerSceneNodeComposite.h"

#include <QPointer>

class jnxComposerScenePrivate
{
public:
    jnxComposerFactory *factory = nullptr;
    jnxComposerMachine *machine = nullptr;
    jnxComposerStack *stack = nullptr;
    QPointer<jnxComposerGraph> graph;
    jnxComposerSceneNodeComposite *root = nullptr;
    bool modified = false;
};

jnxComposerScene::jnxComposerScene(QObject *parent) : QObject(parent), d(new jnxComposerScenePrivate)
{
    d->root = new jnxComposerSceneNodeComposite(new jnxComposerNodeComposite);
    d->root->setTitle(QStringLiteral("root"));
}

jnxComposerScene::~jnxComposerScene()
{
    if (d->graph)
        d->graph->clear();
    delete d->root;
    delete d;
}

void jnxComposerScene::setFactory(jnxComposerFactory *factory)
{
    d->factory = factory;
}

jnxComposerFactory *jnxComposerScene::factory() const
{
    return d->factory;
}

void jnxComposerScene::setMachine(jnxComposerMachine *machine)
{
    d->machine = machine;
}

jnxComposerMachine *jnxComposerScene::machine() const
{
    return d->machine;
}

void jnxComposerScene::setStack(jnxComposerStack *stack)
{
    d->stack = stack;
}

jnxComposerStack *jnxComposerScene::stack() const
{
    return d->stack;
}

void jnxComposerScene::setGraph(jnxComposerGraph *graph)
{
    d->graph = graph;
}

jnxComposerGraph *jnxComposerScene::graph() const
{
    return d->graph;
}

jnxComposerSceneNodeComposite *jnxComposerScene::root() const
{
    return d->root;
}

void jnxComposerScene::clear()
{
    if (d->graph)
        d->graph->clear();
    d->root->clear();
    setModified(false);
}

bool jnxComposerScene::isModified() const
{
    return d->modified;
}

void jnxComposerScene::setModified(bool modified)
{
    d->modified = modified;
    emit this->modified(modified);
}
