#include "velorinComposerModelLifetime.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Nodes adopt and release on the evaluation thread and in their destructors
// on the GUI thread.
struct Registry
{
    QMutex mutex;
    QHash<const void *, std::shared_ptr<const void>> tokens;
    // The token of every object that no node adopted: never released.
    const std::shared_ptr<const void> untracked = std::make_shared<char>();
};

// Never destroyed: nodes may outlive the program's static objects.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}
} // namespace

velorinComposerModelLifetime::Watch velorinComposerModelLifetime::watch(const void *object)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto token = r.tokens.constFind(object);
    return token == r.tokens.constEnd() ? Watch(r.untracked) : Watch(*token);
}

void velorinComposerModelLifetime::born(const void *object)
{
    if (!object)
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.tokens.insert(object, std::make_shared<char>());
}

void velorinComposerModelLifetime::died(const void *object)
{
    if (!object)
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.tokens.remove(object);
}
