/*
 * Keeps one table of node kinds and serves both the listing of those kinds and the making of nodes
 * from it. The table is a constant shared by all factories; each factory copies its titles,
 * descriptions, tags and type keys into its own containers when constructed and hands those out
 * afterwards. Creation goes back to the table itself, finds the row by type key and calls the
 * function stored there. The lists are keyed by title while creation takes a type key, so the
 * title-to-key map links the two.
 */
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

namespace {
// A row's texts are plain pointers to string literals, which live as long as the program. They are
// read as Latin-1 when turned into QString, so new rows must keep to that character set.
struct Kind
{
    const char *title;
    // The field create() compares. It must be unique: a second row with the same key would never
    // be reached.
    const char *type;
    const char *description;
    QStringList tags;
    // Makes a fresh node at each call. Kinds that share a class differ here, as lt, equal and gte
    // do by the operation they pass to the same constructor.
    std::function<jnxComposerNode *()> create;
};

// The framework's kinds, in catalogue order.
const QList<Kind> &catalogue()
{
    // Built on the first call and kept from then on; the language guarantees that threads arriving
    // together build it once.
    static const QList<Kind> kinds = {
        {"Integer", "integer", "A 64-bit integer", {"integer", "number", "data"},
         [] { return new jnxComposerNodeInteger; }},
        {"Real", "real", "A real number", {"real", "number", "double", "data"},
         [] { return new jnxComposerNodeReal; }},
        {"String", "string", "A text", {"string", "text", "data"}, [] { return new jnxComposerNodeString; }},
        {"File", "file", "A file name", {"file", "name", "path", "data"}, [] { return new jnxComposerNodeFile; }},
        {"String list", "stringList", "A list of texts", {"string", "list", "text", "data"},
         [] { return new jnxComposerNodeStringList; }},
        {"Array Scalar Reader", "array_scalar_reader", "The reals of a text file: a count, then one value a line",
         {"array", "scalar", "reader", "file", "vector"}, [] { return new jnxComposerNodeArrayScalarReader; }},
        {"Array Scalar", "array_scalar", "An array of reals, resized and filled", {"array", "scalar", "vector", "fill"},
         [] { return new jnxComposerNodeArrayScalar; }},
        {"Array Scalar Set", "array_scalar_set", "Sets one entry of an array of reals",
         {"array", "scalar", "vector", "set", "index"}, [] { return new jnxComposerNodeArrayScalarSet; }},
        {"Lower Than", "lt", "input 0 < input 1", {"lower", "than", "comparison", "test"},
         [] { return new jnxComposerNodeComparison(jnxComposerNodeComparison::LowerThan); }},
        {"Equal", "equal", "input 0 == input 1", {"equal", "comparison", "test"},
         [] { return new jnxComposerNodeComparison(jnxComposerNodeComparison::Equal); }},
        {"Greater Or Equal", "gte", "input 0 >= input 1", {"greater", "equal", "comparison", "test"},
         [] { return new jnxComposerNodeComparison(jnxComposerNodeComparison::GreaterOrEqual); }},
        {"Or", "or", "input 0 or input 1", {"or", "logic", "boolean"},
         [] { return new jnxComposerNodeLogic(jnxComposerNodeLogic::Or); }},
        {"And", "and", "input 0 and input 1", {"and", "logic", "boolean"},
         [] { return new jnxComposerNodeLogic(jnxComposerNodeLogic::And); }},
        {"Increment", "incr", "input 0 + 1", {"increment", "incr", "counter", "integer"},
         [] { return new jnxComposerNodeIncrement; }},
        {"Multiply", "mult", "input 0 x input 1", {"multiply", "mult", "product", "arithmetic"},
         [] { return new jnxComposerNodeArithmetic(jnxComposerNodeArithmetic::Multiply); }},
        {"Minus", "minus", "input 0 - input 1", {"minus", "substract", "difference", "arithmetic"},
         [] { return new jnxComposerNodeArithmetic(jnxComposerNodeArithmetic::Subtract); }},
        {"While", "while", "Runs its body while its condition holds", {"while", "loop", "control", "condition"},
         [] { return new jnxComposerNodeControlWhile; }},
        {"For Each", "foreach", "Runs its body once per element of a vector", {"foreach", "for", "each", "loop", "control"},
         [] { return new jnxComposerNodeControlForEach; }},
        {"Remote", "remote", "A composite evaluated as a whole", {"remote", "composite", "distributed"},
         [] { return new jnxComposerNodeRemote; }},
    };
    return kinds;
}
}

class jnxComposerFactoryPrivate
{
public:
    // Holds the row order, which the hashes below cannot keep.
    QList<QString> nodes;
    QHash<QString, QString> descriptions;
    QHash<QString, QStringList> tags;
    QHash<QString, QString> types;
};

jnxComposerFactory::jnxComposerFactory(QObject *parent) : QObject(parent), d(new jnxComposerFactoryPrivate)
{
    for (const Kind &kind : catalogue()) {
        // Keys all three hashes, so titles must be unique: a repeated one would be listed twice,
        // with the later row's description, tags and type replacing the earlier ones.
        const QString title = QLatin1String(kind.title);
        d->nodes.append(title);
        d->descriptions.insert(title, QLatin1String(kind.description));
        d->tags.insert(title, kind.tags);
        d->types.insert(title, QLatin1String(kind.type));
    }
}

jnxComposerFactory::~jnxComposerFactory()
{
    delete d;
}

// Compares whole, case-sensitive keys row by row: "lt" passes eight rows and calls the ninth's
// function, while the title "Lower Than" matches none and gives null.
jnxComposerNode *jnxComposerFactory::create(const QString &type) const
{
    for (const Kind &kind : catalogue())
        if (type == QLatin1String(kind.type))
            return kind.create();
    return nullptr;
}

// The returned list shares its data with the member until one of them changes, so a caller can add
// rows to its copy without affecting this factory.
QList<QString> jnxComposerFactory::nodes() const
{
    return d->nodes;
}

QHash<QString, QString> jnxComposerFactory::descriptions() const
{
    return d->descriptions;
}

QHash<QString, QStringList> jnxComposerFactory::tags() const
{
    return d->tags;
}

QHash<QString, QString> jnxComposerFactory::types() const
{
    return d->types;
}
