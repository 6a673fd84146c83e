/*
 * Builds composition records in memory and checks the XML text they give. Each test draws node ids
 * from a counter passed by reference, adds nodes, loops or edges under a scope name, then asks for
 * the document or for a scope's XML. Checks run on the raw text where spacing, escaping or order
 * matters, and on the parsed tree where they do not. The last test goes further: the framework's
 * reader loads the document, its writer saves the scene, and a second reader loads the saved file.
 */
#include "velorinCompositionRecord.h"
#include "velorinCompositionValues.h"

#include <jnxComposerFactory.h>
#include <jnxComposerGraph.h>
#include <jnxComposerNode.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNode.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerWriter.h>

#include <QDomDocument>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The document parsed, so that checks do not depend on node order.
QDomElement parsed(const velorinCompositionRecord &record)
{
    // EXPECT is needed here because gtest's ASSERT macros return without a value and so fit only
    // void functions. After a failed parse the returned element has no nodes, and the callers'
    // lookups find nothing.
    QDomDocument document;
    QString error;
    EXPECT_TRUE(document.setContent(record.document(), &error)) << error.toStdString();
    return document.documentElement();
}

// Looks only at direct children of the scope, so a node inside a loop body is found from its block
// element and not from the document's root. The first match wins, and a null element means there
// was none.
QDomElement nodeTitled(const QDomElement &scope, const QString &title)
{
    for (QDomElement node = scope.firstChildElement("node"); !node.isNull(); node = node.nextSiblingElement("node"))
        if (node.attribute("title") == title)
            return node;
    return QDomElement();
}

// An empty value element still adds an empty string, so the length of the list is checked along
// with its content.
QStringList values(const QDomElement &node)
{
    QStringList items;
    for (QDomElement value = node.firstChildElement("value"); !value.isNull(); value = value.nextSiblingElement("value"))
        items << value.text();
    return items;
}

// A scene read by the framework's reader with the framework's node kinds.
struct ReadScene
{
    ReadScene()
    {
        scene.setFactory(&factory);
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
    }

    // The values of the top-level nodes, by title.
    QMap<QString, QStringList> nodes() const
    {
        // Inserting a title twice keeps only the last values, so the nodes of a scene compared
        // this way need distinct titles.
        QMap<QString, QStringList> values;
        for (const jnxComposerSceneNode *node : scene.root()->nodes())
            values.insert(node->title(), node->wrapee()->values());
        return values;
    }

    // Members are destroyed in reverse order of declaration: the reader and the scene go before
    // the graph and the factory whose addresses they were given. Keep the factory and the graph
    // first.
    jnxComposerFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
};

} // namespace

TEST(velorinCompositionRecord, EmptyRecordGivesEmptyDocument)
{
    velorinCompositionRecord record;
    EXPECT_EQ(record.document(), QString("<!DOCTYPE jnx><jnx></jnx>"));
}

TEST(velorinCompositionRecord, DataNodeIsOneLineWithTwoBlanksBeforeType)
{
    velorinCompositionRecord record;
    unsigned int id = 12;
    // The node takes the counter's current value, 12, and leaves the counter at 13 for the next
    // one.
    record.addNode(id, "theta", "root", "real", "0.5", 1600, 300);
    EXPECT_EQ(id, 13u);
    // Compared as raw text because a parser would drop the double blank between the attributes.
    EXPECT_EQ(record.createXmlData("root"),
              QString("<node x=\"1600\" y=\"300\"  type=\"real\" title=\"theta\" id=\"12\"><value>0.5</value></node>"));
}

TEST(velorinCompositionRecord, ValueContentByKind)
{
    // The first two fields go into the record and the other three are what must come out. The type
    // is listed separately from the kind because a titlesList is written as a stringList.
    struct Case {
        const char *kind;
        const char *value;
        const char *type;
        QStringList values;
        const char *implementation;
    };
    const Case cases[] = {
        {"velorinAbstractPDF", "velorinPDF", "velorinAbstractPDF", {}, "velorinPDF"},
        {"velorinAbstractPDF", "", "velorinAbstractPDF", {}, ""},
        {"velorinPlot3DView", "velorinPlot3DView", "velorinPlot3DView", {}, "velorinPlot3DView"},
        {"stringList", "a  b c", "stringList", {"a", "b", "c"}, ""},
        {"titlesList", "\"Curve 1\" \"Curve 2\" ", "stringList", {"Curve 1", "Curve 2"}, ""},
        {"titlesList", "\"\" \"b\" ", "stringList", {"", "b"}, ""},
        {"titlesList", "\"say \\\"hi\\\"\" \"a\\\\b\" ", "stringList", {"say \"hi\"", "a\\b"}, ""},
        {"string", "a <b> & \"c\"", "string", {"a <b> & \"c\""}, ""},
    };
    for (const Case &c : cases) {
        velorinCompositionRecord record;
        unsigned int id = 0;
        record.addNode(id, "n", "root", c.kind, c.value, 0, 0);
        const QDomElement node = nodeTitled(parsed(record), "n");
        ASSERT_FALSE(node.isNull()) << c.kind;
        EXPECT_EQ(node.attribute("type"), QString(c.type)) << c.kind;
        EXPECT_EQ(values(node), c.values) << c.kind << " " << c.value;
        // A missing implementation element also reads as empty text, so the cases expecting ""
        // accept either no element or an empty one.
        EXPECT_EQ(node.firstChildElement("implementation").text(), QString(c.implementation)) << c.kind;
    }
}

TEST(velorinCompositionRecord, AttributesAreEscaped)
{
    velorinCompositionRecord record;
    unsigned int id = 0;
    record.addNode(id, "a\"<&b", "root", "string", "v", 0, 0);
    EXPECT_TRUE(record.createXmlData("root").contains("title=\"a&quot;&lt;&amp;b\""));
    EXPECT_FALSE(nodeTitled(parsed(record), "a\"<&b").isNull());
}

TEST(velorinCompositionRecord, ControlCharactersKeepTheDocumentReadable)
{
    // Tab, line feed and carriage return read back as written; characters a
    // document cannot hold become U+FFFD in title and value alike.
    const struct
    {
        QString written;
        QString read;
    } cases[] = {{"a\tb", "a\tb"},
                 {"a\nb", "a\nb"},
                 {"a\rb", "a\rb"},
                 {QString("a") + QChar(1) + "b" + QChar(0x1f), QString("a") + QChar(0xfffd) + "b" + QChar(0xfffd)},
                 {QString("a") + QChar(0xffff), QString("a") + QChar(0xfffd)}};
    for (const auto &c : cases) {
        velorinCompositionRecord record;
        unsigned int id = 0;
        record.addNode(id, c.written, "root", "string", c.written, 0, 0);
        // The same text goes through the quoted-list path as well, which splits and unescapes it
        // before it is written.
        record.addNode(id, "list", "root", "titlesList", "\"" + c.written + "\" ", 0, 0);
        const QDomElement root = parsed(record);
        const QDomElement node = nodeTitled(root, c.read);
        ASSERT_FALSE(node.isNull()) << c.written.toStdString();
        EXPECT_EQ(values(node), QStringList(c.read));
        EXPECT_EQ(values(nodeTitled(root, "list")), QStringList(c.read));
    }
}

TEST(velorinCompositionRecord, WhileLoopDrawsFiveIdsAndWritesItsBlocks)
{
    velorinCompositionRecord record;
    unsigned int id = 20;
    // The port list has three groups separated by blanks: inputs of the condition, inputs of the
    // body, outputs of the body. A star marks a body input that is passed in without being carried
    // from one iteration to the next, and it stays part of the label.
    record.addWhile(id, "L", "root", "Iteration,Max* Iteration,A,B* Iteration,A", 0, 0, 1600, 600);
    // The ids are drawn in a fixed order: body 20, conditional 21, loop 22, header 23, footer 24.
    // The node added next therefore gets 25.
    EXPECT_EQ(id, 25u);
    EXPECT_EQ(record.bodyId("L"), QString("20"));
    EXPECT_EQ(record.conditionalId("L"), QString("21"));
    EXPECT_EQ(record.id("L"), QString("22"));
    // The scope of a loop's body is the loop's title followed by "Body".
    record.addNode(id, "inside", "LBody", "integer", "1", 5, 5);
    EXPECT_EQ(record.id("inside"), QString("25"));

    const QDomElement loop = nodeTitled(parsed(record), "L");
    ASSERT_FALSE(loop.isNull());
    EXPECT_EQ(loop.attribute("w"), QString("1600"));
    EXPECT_EQ(loop.firstChildElement("header").attribute("id"), QString("23"));
    EXPECT_EQ(loop.firstChildElement("footer").attribute("id"), QString("24"));
    // With a loop height of 600 the footer starts at 576, and the body block ends at 174 + 396 =
    // 570, just above it.
    EXPECT_EQ(loop.firstChildElement("footer").attribute("y"), QString("576"));

    const QDomElement condition = loop.firstChildElement("block");
    // The condition block is written before the body although the body holds the lower id, so the
    // order in the text does not follow the ids.
    const QDomElement body = condition.nextSiblingElement("block");
    EXPECT_EQ(condition.attribute("id"), QString("21"));
    EXPECT_EQ(condition.attribute("title"), QString("Conditional"));
    EXPECT_EQ(body.attribute("id"), QString("20"));
    EXPECT_EQ(body.attribute("y"), QString("174"));
    EXPECT_EQ(body.attribute("h"), QString("396"));

    // label, loop, kind, twin, type, id per port in order
    auto ports = [](const QDomElement &block) {
        // The dash tells an absent twin from an empty one. A missing loop attribute simply shows
        // as an empty field.
        QStringList rows;
        for (QDomElement p = block.firstChildElement("port"); !p.isNull(); p = p.nextSiblingElement("port"))
            rows << QStringList({p.attribute("label"), p.attribute("loop"), p.attribute("kind"),
                                 p.hasAttribute("twin") ? p.attribute("twin") : "-", p.attribute("type"), p.attribute("id")})
                        .join('|');
        return rows;
    };
    EXPECT_EQ(ports(condition), QStringList({"Iteration|1|proxy|-|input|0", "Max*||proxy|-|input|1"}));
    // Port ids count separately for inputs and outputs. An output's twin is the id of the input
    // with the same label: A is input 1, so output A has twin 1. B* has no loop number and no
    // output.
    EXPECT_EQ(ports(body), QStringList({"Iteration|1|variant|-|input|0", "A|2|variant|-|input|1", "B*||proxy|-|input|2",
                                        "Iteration|1|variant|0|output|0", "A|2|variant|1|output|1"}));
    EXPECT_FALSE(nodeTitled(body, "inside").isNull());
    EXPECT_TRUE(record.createXmlData("root").contains("  </block>"));
}

TEST(velorinCompositionRecord, LoopWithoutPortsHasNoBlocks)
{
    velorinCompositionRecord record;
    unsigned int id = 0;
    // Without port groups there is no body block, so the node added to "LBody" below is accepted
    // by the record but has no place in the text.
    record.addWhile(id, "L", "root", "", 0, 0, 100, 300);
    record.addNode(id, "inside", "LBody", "integer", "1", 5, 5);
    const QString text = record.createXmlData("root");
    EXPECT_FALSE(text.contains("block"));
    EXPECT_FALSE(text.contains("inside"));
}

TEST(velorinCompositionRecord, ReplacedNodeAndOrphanScopeAreNotWritten)
{
    velorinCompositionRecord record;
    unsigned int id = 0;
    record.addNode(id, "a", "root", "integer", "1", 0, 0);
    // Nodes are kept by title, so the second "a" replaces the first: id 0 disappears from the text
    // and id 1 stays.
    record.addNode(id, "a", "root", "integer", "2", 0, 0);
    // No loop called "NoLoop" exists, so writing from the root never reaches this scope.
    record.addNode(id, "lost", "NoLoopBody", "integer", "3", 0, 0);
    const QString text = record.document();
    EXPECT_FALSE(text.contains("id=\"0\""));
    EXPECT_TRUE(text.contains("id=\"1\""));
    EXPECT_FALSE(text.contains("lost"));
}

TEST(velorinCompositionRecord, EdgesFollowNodesInReverseOrderAndNeedBothEnds)
{
    velorinCompositionRecord record;
    unsigned int id = 0;
    record.addNode(id, "a", "root", "integer", "1", 0, 0);
    record.addNode(id, "b", "root", "incr", "", 0, 0);
    EXPECT_TRUE(record.addEdge("root", "a", 0, "b", 0));
    EXPECT_TRUE(record.addEdge("root", "a", 0, "b", 1));
    // This variant takes node ids and port types as given. Here the source is an input and the
    // destination an output, and the text below repeats them unchanged.
    EXPECT_TRUE(record.addEdgeIds("root", "1", 2, "0", 3, "input", "output"));
    // A refused edge must leave no trace: the unknown title is not added to the nodes by the
    // lookup, and the edge count stays at 3.
    EXPECT_FALSE(record.addEdge("root", "a", 0, "missing", 0));
    EXPECT_FALSE(record.compositionNodes().contains("missing"));
    EXPECT_EQ(record.compositionEdges().size(), 3);

    const QString text = record.createXmlData("root");
    const int lastNode = text.lastIndexOf("</node>");
    const int e3 = text.indexOf("<edge> <source node=\"1\" type=\"input\" id=\"2\"/> <destination node=\"0\" type=\"output\" id=\"3\"/> </edge>");
    const int e2 = text.indexOf("<edge> <source node=\"0\" type=\"output\" id=\"0\"/> <destination node=\"1\" type=\"input\" id=\"1\"/> </edge>");
    const int e1 = text.indexOf("<edge> <source node=\"0\" type=\"output\" id=\"0\"/> <destination node=\"1\" type=\"input\" id=\"0\"/> </edge>");
    // Only the first position needs its own check. A search that finds nothing gives -1, which
    // would break the increasing chain below.
    ASSERT_GE(e3, 0);
    EXPECT_LT(lastNode, e3);
    EXPECT_LT(e3, e2);
    EXPECT_LT(e2, e1);
}

TEST(velorinCompositionRecord, EveryCharacterClassSurvivesBothWritersAndTheReader)
{
    // As written into the record, and as read back: a character a document
    // cannot hold comes back as U+FFFD, everything else unchanged.
    const QChar replacement(QChar::ReplacementCharacter);
    // The texts cover markup characters, the "]]>" that ends a CDATA section, backslashes, line
    // ends and a control character. The last one includes a four-byte UTF-8 sequence, which a
    // QString holds as two surrogates that must not be replaced one by one.
    const struct
    {
        QString written;
        QString read;
    } texts[] = {
        {"R&D <north> \"A\" 'q'", "R&D <north> \"A\" 'q'"},
        {"a]]>b", "a]]>b"},
        {"/data/x]]>y.csv", "/data/x]]>y.csv"},
        {"C:\\plants\\ unit 2", "C:\\plants\\ unit 2"},
        {"tab\there\nline feed\r\nand return", "tab\there\nline feed\r\nand return"},
        {QString("bell") + QChar(7) + "end", QString("bell") + replacement + "end"},
        {QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
         QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")},
    };
    velorinCompositionRecord record;
    unsigned int id = 0;
    QMap<QString, QStringList> expected;
    QStringList written;
    QStringList names;
    for (const auto &text : texts) {
        // Paths go through the file kind and the rest through string. The title repeats the text,
        // so attributes are tested along with values.
        const QString kind = text.written.startsWith('/') ? "file" : "string";
        record.addNode(id, kind + ' ' + text.written, "root", kind, text.written, 0, 0);
        expected.insert(kind + ' ' + text.read, {text.read});
        written << text.written;
        names << text.read;
    }
    record.addNode(id, "names", "root", "titlesList", velorinCompositionValues::quotedTitles(written), 0, 0);
    expected.insert("names", names);

    ReadScene built;
    ASSERT_TRUE(built.reader.readString(record.document()));
    EXPECT_EQ(built.nodes(), expected);

    QTemporaryDir directory;
    jnxComposerWriter writer;
    writer.setScene(&built.scene);
    for (const jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type == jnxComposerWriter::Ascii ? "ascii" : "binary");
        const QString file = directory.filePath(QString("project%1.vmq").arg(type));
        ASSERT_TRUE(writer.write(file, type));
        // A fresh scene for each format, so the nodes compared can only come from the file just
        // written.
        ReadScene saved;
        ASSERT_TRUE(saved.reader.read(file));
        EXPECT_EQ(saved.nodes(), expected);
    }
}
