// The program's node factory: catalogue order and contents, creation by type
// key with the framework's factory behind it, and the registrations.
#include "velorinComposerFactory.h"
#include "velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV.h"

#include "MessageCapture.h"

#include <jnxAbstractData.h>
#include <jnxAbstractDataFactory.h>
#include <jnxAbstractViewFactory.h>
#include <jnxComposerFactory.h>
#include <jnxComposerNode.h>

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

namespace {

// Also the index where the base's kinds begin in nodes(): the program's take 0 to 50, the base's
// start at 51. Adding or removing a program kind means changing this number, and the fixed
// position 27 below if the change comes before it.
const int programKinds = 51;

TEST(velorinComposerFactory, NodesListTheProgramKindsThenTheBaseKinds)
{
    velorinComposerFactory factory;
    jnxComposerFactory base;
    const QList<QString> nodes = factory.nodes();
    // Asserted, not just expected, because the at() calls below would run out of range on a
    // shorter list.
    ASSERT_EQ(nodes.size(), programKinds + base.nodes().size());
    EXPECT_EQ(nodes.first(), "Data");
    EXPECT_EQ(nodes.at(1), "Reference Period");
    EXPECT_EQ(nodes.at(27), "Sparse Matrix Product Vector");
    EXPECT_EQ(nodes.at(programKinds - 2), "HJB Write Value Function");
    EXPECT_EQ(nodes.at(programKinds - 1), "HJB Accuracy Estimate");
    EXPECT_EQ(nodes.mid(programKinds), base.nodes());
    const QList<QString> program = nodes.mid(0, programKinds);
    // A set drops duplicates, so a size of 51 proves that no title occurs twice. Titles are the
    // keys of the description, tag and type hashes, where a repeated one would hide an entry.
    EXPECT_EQ(QSet<QString>(program.begin(), program.end()).size(), programKinds);
}

TEST(velorinComposerFactory, DescriptionsTagsAndTypes)
{
    velorinComposerFactory factory;
    const QList<QString> titles = factory.nodes().mid(0, programKinds);
    const QHash<QString, QString> descriptions = factory.descriptions();
    const QHash<QString, QStringList> tags = factory.tags();
    const QHash<QString, QString> types = factory.types();
    for (const QString &title : titles) {
        // Checked apart from the value, since value() gives an empty string for a missing title
        // too and the next check alone would pass.
        EXPECT_TRUE(descriptions.contains(title)) << title.toStdString();
        EXPECT_EQ(descriptions.value(title), "") << title.toStdString();
        EXPECT_FALSE(tags.value(title).isEmpty()) << title.toStdString();
    }
    // The list is compared exactly, in order and spelling, so a change to the factory's tags has
    // to be made here as well.
    EXPECT_EQ(tags.value("Wealth"),
              QStringList({"wealth", "price", "otc", "OTC", "electricity", "procduction"}));
    EXPECT_EQ(tags.value("Chart View"), tags.value("Multiple Views"));
    EXPECT_EQ(tags.value("Emission"), QStringList({"emission"}));

    // The key does not always follow from the title: "Simulate Spot" maps to
    // "velorinAbstractSimulateSpot".
    const struct
    {
        const char *title;
        const char *type;
    } cases[] = {
        {"Data", "velorinData"},
        {"Spot Day/Night", "velorinSpotDayNight"},
        {"Simulate Spot", "velorinAbstractSimulateSpot"},
        {"CalibrationSpotParameters", "velorinCalibrationSpotParameters"},
        {"Sparse Matrix Product Vector", "velorinSparseMatrixProductVector"},
        {"HJB Write Value Function", "velorinHJBWriteValueFunction"},
        {"While", "while"},
        {"Remote", "remote"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(types.value(c.title), c.type) << c.title;

    // The base's entries are merged in.
    jnxComposerFactory base;
    for (const QString &title : base.nodes()) {
        EXPECT_EQ(types.value(title), base.types().value(title)) << title.toStdString();
        EXPECT_EQ(descriptions.value(title), base.descriptions().value(title)) << title.toStdString();
    }
}

// Goes the full way round for each title, from title to type key to node and back to the key the
// node reports, so a kind that is listed but cannot be created fails here.
TEST(velorinComposerFactory, EveryKindIsCreatedFromItsTypeKey)
{
    velorinComposerFactory factory;
    const QHash<QString, QString> types = factory.types();
    for (const QString &title : factory.nodes()) {
        // The caller owns what create() returns, so each node is freed at the end of its pass.
        std::unique_ptr<jnxComposerNode> node(factory.create(types.value(title)));
        ASSERT_NE(node, nullptr) << title.toStdString();
        EXPECT_EQ(node->type(), types.value(title)) << title.toStdString();
    }
    // type() would not reveal a wrong class behind the right key, so the cast checks the class
    // itself, whose name differs from the key.
    std::unique_ptr<jnxComposerNode> product(factory.create("velorinSparseMatrixProductVector"));
    EXPECT_NE(dynamic_cast<velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV *>(product.get()), nullptr);
}

TEST(velorinComposerFactory, UnknownKeysGoToTheBase)
{
    velorinComposerFactory factory;
    jnxComposerFactory base;
    // Keys match exactly: a title in place of a key, another letter case, a trailing blank and an
    // empty key all give null, from the base as from the program's factory.
    for (const char *key : {"Data", "velorindata", "VELORINSPOT", "velorinSpot ", "", "unknown"}) {
        std::unique_ptr<jnxComposerNode> expected(base.create(key));
        std::unique_ptr<jnxComposerNode> node(factory.create(key));
        EXPECT_EQ(node, nullptr) << key;
        EXPECT_EQ(expected, nullptr) << key;
    }
}

TEST(velorinComposerFactory, CreateIsReachableThroughTheMetaObject)
{
    velorinComposerFactory factory;
    EXPECT_STREQ(factory.metaObject()->className(), "velorinComposerFactory");
    jnxComposerNode *node = nullptr;
    // The method is found by name at run time, so it must stay invokable with this signature. The
    // direct connection runs it at once, which is why the node is set when the call returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(&factory, "create", Qt::DirectConnection,
                                          Q_RETURN_ARG(jnxComposerNode *, node), Q_ARG(QString, "velorinTax")));
    // Ownership is taken before the assertion, so the node is freed even if the test ends early.
    std::unique_ptr<jnxComposerNode> owned(node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->type(), "velorinTax");
}

TEST(velorinComposerFactory, RegistersTheViewsAndTheGridTypes)
{
    {
        // The factory is gone before the checks: the registrations are held by the shared view and
        // data factories and must outlast it.
        velorinComposerFactory factory;
    }
    const QStringList views = jnxAbstractViewFactory::instance()->viewTypes();
    for (const char *view : {"velorinPlotView", "velorinPlot3DView", "velorinChartView", "velorinMultipleViews"})
        EXPECT_TRUE(views.contains(view)) << view;
    jnxAbstractDataFactory *data = jnxAbstractDataFactory::instance();
    EXPECT_TRUE(data->dataTypes().contains("velorinStructuredGrid"));
    EXPECT_TRUE(data->dataReaderTypes().contains("velorinStructuredGridReader"));
    EXPECT_TRUE(data->handled("velorinStructuredGridReader").isEmpty());
    // Creating a grid shows that the registered name has a working creator behind it.
    std::unique_ptr<jnxAbstractData> grid(data->create("velorinStructuredGrid"));
    EXPECT_NE(grid, nullptr);

    // The types are registered once: later factories (a host per tab) say nothing of them.
    {
        // The capture has to exist before the second factory, whose constructor could already give
        // the message.
        MessageCapture capture(1);
        velorinComposerFactory second;
        EXPECT_FALSE(capture.messages().join('|').contains("Unable to register"))
            << capture.messages().join('|').toStdString();
        EXPECT_EQ(second.nodes().size(), programKinds + jnxComposerFactory().nodes().size());
        EXPECT_TRUE(data->dataTypes().contains("velorinStructuredGrid"));
    }
}

} // namespace
