/*
 * Checks a node factory in two setups: the framework's own catalogue, and a subclass that puts
 * program rows ahead of it. A catalogue is an ordered list of titles plus three hashes keyed by
 * title, and the types hash turns a title into the key that create() accepts. The tests follow
 * that path from title to key to node, then compare the node's type() with the key.
 */
#include "jnxComposerFactory.h"
#include "jnxComposerNode.h"

#include <memory>

#include <gtest/gtest.h>

// Found by GoogleTest through argument-dependent lookup, so it has to stay in QString's own global
// namespace; inside the unnamed namespace below, failure messages would not pick it up.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}

namespace {
class ProgramNode : public jnxComposerNode
{
public:
    QString type() const override { return QStringLiteral("programData"); }
};

// A program's factory as the framework expects one: its rows first, the
// framework's merged behind them.
class ProgramFactory : public jnxComposerFactory
{
public:
    ProgramFactory()
    {
        m_nodes = {"Data", "Equal"};
        m_descriptions = {{"Data", ""}, {"Equal", ""}};
        m_tags = {{"Data", {"data", "spot"}}, {"Equal", {"program"}}};
        m_types = {{"Data", "programData"}, {"Equal", "programEqual"}};
        // The explicit base qualifier matters: a plain nodes() would resolve to the override here
        // and append m_nodes to itself instead of the framework's titles.
        m_nodes << jnxComposerFactory::nodes();
        merge(m_descriptions, jnxComposerFactory::descriptions());
        merge(m_tags, jnxComposerFactory::tags());
        merge(m_types, jnxComposerFactory::types());
    }
    // Tries the program's key first and hands every other key to the base. The caller owns the
    // returned node.
    jnxComposerNode *create(const QString &type) const override
    {
        if (type == QLatin1String("programData"))
            return new ProgramNode;
        return jnxComposerFactory::create(type);
    }
    QList<QString> nodes() const override { return m_nodes; }
    QHash<QString, QString> descriptions() const override { return m_descriptions; }
    QHash<QString, QStringList> tags() const override { return m_tags; }
    QHash<QString, QString> types() const override { return m_types; }

private:
    // Adds the base's entries beside the program's (Qt's multi-hash union).
    template <typename V>
    static void merge(QHash<QString, V> &mine, const QHash<QString, V> &base)
    {
        // Goes through a multi-hash because a plain insert would replace the value of a title
        // already present, leaving one "Equal" entry instead of two.
        QMultiHash<QString, V> merged(mine);
        merged.unite(QMultiHash<QString, V>(base));
        mine = merged;
    }

    // Carries the display order, which the hashes below cannot, since QHash iteration order is
    // unspecified.
    QList<QString> m_nodes;
    QHash<QString, QString> m_descriptions;
    QHash<QString, QStringList> m_tags;
    QHash<QString, QString> m_types;
};
}

TEST(jnxComposerFactory, ListsItsKindsByTitle)
{
    jnxComposerFactory factory;
    const QList<QString> titles = factory.nodes();
    // Stops the test on a mismatch, so first() and last() never run on an empty list.
    ASSERT_EQ(titles.size(), 19);
    EXPECT_EQ(titles.first(), "Integer");
    EXPECT_EQ(titles.last(), "Remote");
    const auto descriptions = factory.descriptions();
    const auto tags = factory.tags();
    const auto types = factory.types();
    EXPECT_EQ(descriptions.size(), 19);
    EXPECT_EQ(tags.size(), 19);
    EXPECT_EQ(types.size(), 19);
    QStringList keys;
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        const QString key = types.value(title);
        keys << key;
        std::unique_ptr<jnxComposerNode> node(factory.create(key));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type(), key);
        EXPECT_FALSE(descriptions.value(title).isEmpty());
        EXPECT_FALSE(tags.value(title).isEmpty());
    }
    // Keys were gathered in title order, so this pins both the spelling of each key and its
    // position.
    EXPECT_EQ(keys, QStringList({"integer", "real", "string", "file", "stringList", "array_scalar_reader",
                                 "array_scalar", "array_scalar_set", "lt", "equal", "gte", "or", "and", "incr", "mult",
                                 "minus", "while", "foreach", "remote"}));
    EXPECT_EQ(types.value("Array Scalar"), "array_scalar");
    EXPECT_EQ(tags.value("While"), QStringList({"while", "loop", "control", "condition"}));
    // A title, or a key in other letter case, is no key.
    EXPECT_EQ(factory.create("Integer"), nullptr);
    EXPECT_EQ(factory.create("INTEGER"), nullptr);
}

TEST(jnxComposerFactory, AProgramsRowsComeFirstAndItsKeysWin)
{
    ProgramFactory factory;
    const QList<QString> titles = factory.nodes();
    // Two program rows plus the framework's 19; appending lists drops no duplicates, so "Equal" is
    // listed twice.
    ASSERT_EQ(titles.size(), 21);
    EXPECT_EQ(titles.mid(0, 3), QList<QString>({"Data", "Equal", "Integer"}));
    EXPECT_EQ(factory.types().value("Data"), "programData");
    EXPECT_EQ(factory.tags().value("Data"), QStringList({"data", "spot"}));
    // A title both catalogues hold keeps both entries side by side.
    const QMultiHash<QString, QString> types(factory.types());
    EXPECT_EQ(types.values("Equal").size(), 2);
    EXPECT_TRUE(types.values("Equal").contains("equal"));
    std::unique_ptr<jnxComposerNode> program(factory.create("programData"));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->type(), "programData");
    // ProgramFactory does not handle "incr" itself, so this node shows that the fallback to the
    // base works.
    std::unique_ptr<jnxComposerNode> framework(factory.create("incr"));
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(framework->type(), "incr");
}
