#include "jnxComposerFactory.h"

#include "jnxComposerNodeArithmetic.h"
#include "jnxComposerNodeArrayScalar.h"
#include "jnxComposerNodeArrayScalarReader.h"
#include "jnxComposerNodeArrayScalarSet.h"
#include "jnxComposerNodeComparison.h"
#include "jnxComposerNodeControlForEach.h"
#include "jnxComposerNodeControlWhile.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeIncrement.h"
#include "jnxComposerNodeInteger.h"
#include "jnxComposerNodeLogic.h"
#include "jnxComposerNodeReal.h"
#include "jnxComposerNodeRemote.h"
#include "jnxComposerNodeString.h"
#include "jnxComposerNodeStringList.h"

#include <functional>
#include <map>

namespace {
const std::map<QString, std::function<jnxComposerNode *()>> &catalogue()
{
    static const std::map<QString, std::function<jnxComposerNode *()>> kinds = {
        {"integer", [] { return new jnxComposerNodeInteger; }},
        {"real", [] { return new jnxComposerNodeReal; }},
        {"string", [] { return new jnxComposerNodeString; }},
        {"file", [] { return new jnxComposerNodeFile; }},
        {"stringList", [] { return new jnxComposerNodeStringList; }},
        {"array_scalar_reader", [] { return new jnxComposerNodeArrayScalarReader; }},
        {"array_scalar", [] { return new jnxComposerNodeArrayScalar; }},
        {"array_scalar_set", [] { return new jnxComposerNodeArrayScalarSet; }},
        {"lt", [] { return new jnxComposerNodeComparison(jnxComposerNodeComparison::LowerThan); }},
        {"equal", [] { return new jnxComposerNodeComparison(jnxComposerNodeComparison::Equal); }},
        {"gte", [] { return new jnxComposerNodeComparison(jnxComposerNodeComparison::GreaterOrEqual); }},
        {"or", [] { return new jnxComposerNodeLogic(jnxComposerNodeLogic::Or); }},
        {"and", [] { return new jnxComposerNodeLogic(jnxComposerNodeLogic::And); }},
        {"incr", [] { return new jnxComposerNodeIncrement; }},
        {"mult", [] { return new jnxComposerNodeArithmetic(jnxComposerNodeArithmetic::Multiply); }},
        {"minus", [] { return new jnxComposerNodeArithmetic(jnxComposerNodeArithmetic::Subtract); }},
        {"while", [] { return new jnxComposerNodeControlWhile; }},
        {"foreach", [] { return new jnxComposerNodeControlForEach; }},
        {"remote", [] { return new jnxComposerNodeRemote; }},
    };
    return kinds;
}
}

jnxComposerFactory::jnxComposerFactory(QObject *parent) : QObject(parent) {}

jnxComposerFactory::~jnxComposerFactory() = default;

jnxComposerNode *jnxComposerFactory::create(const QString &type) const
{
    auto it = catalogue().find(type);
    return it == catalogue().end() ? nullptr : it->second();
}

QStringList jnxComposerFactory::types() const
{
    QStringList keys;
    for (const auto &kind : catalogue())
        keys.append(kind.first);
    return keys;
}
