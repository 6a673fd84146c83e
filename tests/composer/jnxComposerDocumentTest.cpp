#include "jnxComposerTestDocuments.h"
#include "jnxComposerTestNodes.h"

#include "jnxAbstractViewFactory.h"
#include "jnxComposerGraph.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeInteger.h"
#include "jnxComposerNodeReal.h"
#include "jnxComposerNodeString.h"
#include "jnxComposerNodeStringList.h"
#include "jnxComposerReader.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerSceneNodeLeaf.h"
#include "jnxComposerWriter.h"
#include "jnxComposerWriterOutput.h"
#include "jnxComposerDocumentScanner.h"
#include "jnxComposerDocumentTree.h"
#include "jnxComposerMemoryBudget.h"
#include "jnxComposerNodeRemote.h"
#include "jnxLogger.h"
#include "jnxFile.h"
#include "jnxQuote.h"
#include "jnxRepeatedMessages.h"
#include "velorinSmallFileSystem.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}

namespace {
QStringList criticals;

void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        criticals.append(message);
}

class Document : public ::testing::Test
{
protected:
    void SetUp() override
    {
        criticals.clear();
        previous = qInstallMessageHandler(capture);
        scene.setFactory(&factory);
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        writer.setScene(&scene);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    jnxComposerSceneNode *child(int i) const { return scene.root()->nodes().value(i); }

    QtMessageHandler previous = nullptr;
    TestFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerWriter writer;
};

// The policy-iteration-shaped loop of the dialect description: counter at
// 20, so Body 20, Conditional 21, node 22, header 23, footer 24.
QString whileExample()
{
    const QString condition = docLeaf(25, "lower", "lt") + docEdge(21, 0, 25, 0, "input", "input")
        + docEdge(21, 1, 25, 1, "input", "input") + docEdge(25, 0, 21, 0, "output", "output");
    const QString body = docLeaf(26, "increment", "incr") + docEdge(20, 0, 26, 0, "input", "input")
        + docEdge(26, 0, 20, 0, "output", "output");
    return docLeaf(19, "max", "integer", {"3"}, "4544.44", "-50")
        + docWhile(22, "loop", {"Iteration", "Max*"}, {"Iteration", "A", "B*"}, {"Iteration", "A"}, condition, body,
                   1600, 600, "4500", "600")
        + docEdge(19, 0, 21, 1);
}
}

TEST_F(Document, RoundTripsTheDialectCases)
{
    const struct
    {
        const char *name;
        QString content;
    } cases[] = {
        {"empty", QString()},
        {"real", docLeaf(12, "theta", "real", {"0.5"}, "1600", "300")},
        {"empty values", docLeaf(1, "s", "string") + docLeaf(2, "r", "real") + docLeaf(3, "l", "stringList")},
        {"string list", docLeaf(4, "colors", "stringList", {"a", "b", "c"})},
        {"implementation", "<node x=\"0\" y=\"0\"  type=\"testAbstractProcess\" title=\"p\" id=\"7\">"
                           "<implementation>someProcess</implementation></node>"},
        {"escaping", docLeaf(5, "a&amp;b&lt;c&quot;d&#233;", "string", {"x &amp; y &lt; z \" &#8364;"})},
        {"while", whileExample()},
        {"edges", docLeaf(1, "a", "integer", {"1"}) + docLeaf(2, "b", "integer", {"2"}) + docLeaf(3, "m", "mult")
                      + docEdge(2, 0, 3, 1) + docEdge(1, 0, 3, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = docWrap(c.content);
        ASSERT_TRUE(reader.readString(text));
        EXPECT_EQ(writer.toString(), text);
        EXPECT_TRUE(criticals.isEmpty()) << criticals.join('\n').toStdString();
    }
}

TEST_F(Document, ReadsValuesTitlesAndPositions)
{
    const QString text = docWrap(docLeaf(12, "theta", "real", {"0.5"}, "1600", "300")
                                 + docLeaf(5, "a&amp;b&lt;&#233;", "string", {" two  blanks "})
                                 + docLeaf(4, "list", "stringList", {"a", "b", "c"})
                                 + docLeaf(6, "n", "integer", {"-42"}, "4544.44", "-7"));
    ASSERT_TRUE(reader.readString(text));
    ASSERT_EQ(scene.root()->nodes().size(), 4);
    EXPECT_EQ(child(0)->title(), "theta");
    EXPECT_EQ(child(0)->id(), 12u);
    EXPECT_DOUBLE_EQ(static_cast<jnxComposerNodeReal *>(child(0)->wrapee())->value(), 0.5);
    EXPECT_EQ(child(1)->title(), QString::fromUtf8("a&b<\xc3\xa9"));
    EXPECT_EQ(static_cast<jnxComposerNodeString *>(child(1)->wrapee())->value(), " two  blanks ");
    EXPECT_EQ(static_cast<jnxComposerNodeStringList *>(child(2)->wrapee())->value(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(static_cast<jnxComposerNodeInteger *>(child(3)->wrapee())->value(), -42);
    EXPECT_DOUBLE_EQ(child(3)->position().x(), 4544.44);
    EXPECT_TRUE(dynamic_cast<jnxComposerSceneNodeLeaf *>(child(3)));
}

TEST_F(Document, ReadsTheWhileLoopStructure)
{
    ASSERT_TRUE(reader.readString(docWrap(whileExample())));
    auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(child(1));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->id(), 22u);
    EXPECT_EQ(loop->headerId(), 23u);
    EXPECT_EQ(loop->footerId(), 24u);
    EXPECT_DOUBLE_EQ(loop->footerY(), 576.0);
    ASSERT_EQ(loop->blocks().size(), 2);
    jnxComposerSceneNodeComposite *condition = loop->blocks()[0];
    jnxComposerSceneNodeComposite *body = loop->blocks()[1];
    EXPECT_EQ(condition->id(), 21u);
    EXPECT_EQ(body->id(), 20u);
    EXPECT_DOUBLE_EQ(body->size().height(), 396.0);
    EXPECT_EQ(condition->nodes().size(), 1);
    EXPECT_EQ(condition->edges().size(), 3);
    EXPECT_EQ(body->edges().size(), 2);
    const auto inputs = body->composite()->inputPorts();
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[1].loop, 2);
    EXPECT_EQ(inputs[2].kind, "proxy");
    EXPECT_EQ(inputs[2].loop, 0);
    EXPECT_EQ(body->composite()->outputPorts()[1].twin, 1);
    EXPECT_EQ(scene.root()->edges().size(), 1);
}

TEST_F(Document, RefusesDanglingEdgesNamingEach)
{
    const QString text = docWrap(docLeaf(1, "a", "integer", {"1"}) + docLeaf(2, "b", "incr") + docEdge(99, 0, 2, 0)
                                 + docEdge(1, 0, 98, 0) + docEdge(1, 5, 2, 0) + docEdge(1, 0, 2, 3)
                                 + docEdge(1, 0, 2, 0));
    EXPECT_FALSE(reader.readString(text));
    ASSERT_EQ(criticals.size(), 4);
    EXPECT_TRUE(criticals[0].contains("unknown node id 99")) << criticals[0].toStdString();
    EXPECT_TRUE(criticals[1].contains("unknown node id 98")) << criticals[1].toStdString();
    EXPECT_TRUE(criticals[2].contains("node \"a\" (id 1) output port 5")) << criticals[2].toStdString();
    EXPECT_TRUE(criticals[3].contains("node \"b\" (id 2) input port 3")) << criticals[3].toStdString();
    // The edges that could be made are kept.
    EXPECT_EQ(scene.root()->edges().size(), 1);
}

TEST_F(Document, RefusesWhatIsNotAComposition)
{
    EXPECT_FALSE(reader.readString("<jnx><node"));
    EXPECT_FALSE(reader.readString("<!DOCTYPE other><other/>"));
    EXPECT_FALSE(reader.readString(docWrap(docLeaf(1, "x", "noSuchKind"))));
    EXPECT_TRUE(criticals.last().contains("noSuchKind"));
}

TEST_F(Document, ReportsACycleNamingAnEdge)
{
    const QString text = docWrap(docLeaf(1, "a", "incr") + docLeaf(2, "b", "incr") + docEdge(1, 0, 2, 0)
                                 + docEdge(2, 0, 1, 0));
    EXPECT_FALSE(reader.readString(text));
    ASSERT_FALSE(criticals.isEmpty());
    EXPECT_TRUE(criticals.last().contains("Cycle")) << criticals.last().toStdString();
    EXPECT_EQ(graph.order(scene.root()).size(), 2);
}

// A scope runs a node after the nodes that feed it; among the ready ones,
// plain nodes before loops, then by id; the nodes of a cycle last, in that
// order. Checked against the rule applied plainly (the least ready node, one
// at a time) on random scopes of integers, increments and loops, whose
// increments may feed each other in cycles.
TEST_F(Document, OrdersAScopeByItsFeedsThenPlainNodesBeforeLoopsThenById)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    enum Kind { Integer, Increment, Loop };
    for (int draw = 0; draw < 20; ++draw) {
        const int n = 60;
        // A loop takes its id and the next two (its blocks).
        QVector<unsigned> ids(n);
        for (int k = 0; k < n; ++k)
            ids[k] = unsigned(3 * k);
        std::shuffle(ids.begin(), ids.end(), random);
        QVector<Kind> kinds(n);
        for (Kind &kind : kinds)
            kind = Kind(random.bounded(3));
        // The node that feeds each one, -1 for none: an integer or an increment.
        QVector<int> feeds(n, -1);
        QString text;
        for (int k = 0; k < n; ++k) {
            const int source = random.bounded(n);
            if (kinds[k] != Integer && kinds[source] != Loop && source != k && random.bounded(4) > 0)
                feeds[k] = source;
            const unsigned id = ids[k];
            if (kinds[k] == Loop) {
                text += QStringLiteral("<node type=\"while\" title=\"n%1\" id=\"%2\"><block blockid=\"0\" "
                                       "type=\"composite\" id=\"%3\"/><block blockid=\"1\" type=\"composite\" "
                                       "id=\"%4\"><port loop=\"1\" kind=\"variant\" type=\"input\" id=\"0\"/><port "
                                       "loop=\"1\" kind=\"variant\" twin=\"0\" type=\"output\" id=\"0\"/>%5</block></node>")
                            .arg(k).arg(id).arg(id + 1).arg(id + 2)
                            .arg(docEdge(id + 2, 0, id + 2, 0, "input", "output"));
                if (feeds[k] >= 0)
                    text += docEdge(ids[feeds[k]], 0, id + 2, 0);
            } else {
                text += docLeaf(id, QStringLiteral("n%1").arg(k), kinds[k] == Integer ? "integer" : "incr",
                                kinds[k] == Integer ? QStringList("1") : QStringList());
                if (feeds[k] >= 0)
                    text += docEdge(ids[feeds[k]], 0, id, 0);
            }
        }
        reader.readString(docWrap(text));

        const auto key = [&](int k) { return std::make_pair(kinds[k] == Loop, ids[k]); };
        QVector<bool> done(n, false);
        QStringList expected;
        for (;;) {
            int next = -1;
            for (int k = 0; k < n; ++k)
                if (!done[k] && (feeds[k] < 0 || done[feeds[k]]) && (next < 0 || key(k) < key(next)))
                    next = k;
            if (next < 0)
                break;
            done[next] = true;
            expected << QStringLiteral("n%1").arg(next);
        }
        QVector<int> rest;
        for (int k = 0; k < n; ++k)
            if (!done[k])
                rest << k;
        std::sort(rest.begin(), rest.end(), [&](int a, int b) { return key(a) < key(b); });
        for (int k : rest)
            expected << QStringLiteral("n%1").arg(k);

        QStringList ordered;
        for (const jnxComposerSceneNode *node : graph.order(scene.root()))
            ordered << node->title();
        ASSERT_EQ(ordered, expected) << "draw " << draw;
    }
}

TEST_F(Document, WritesAsciiAndBinaryFilesThatReadBack)
{
    QTemporaryDir dir;
    const QString text = docWrap(docLeaf(40, "caf&#233;", "string", {"&#8364;"}) + whileExample());
    ASSERT_TRUE(reader.readString(text));
    const QString ascii = dir.filePath("a.vmq");
    const QString binary = dir.filePath("b.vmq");
    ASSERT_TRUE(writer.write(ascii, jnxComposerWriter::Ascii));
    ASSERT_TRUE(writer.write(binary, jnxComposerWriter::Binary));
    EXPECT_FALSE(jnxIsBinary(ascii));
    EXPECT_TRUE(jnxIsBinary(binary));
    EXPECT_EQ(reader.fileType(), jnxComposerWriter::Ascii);
    for (const QString &file : {binary, ascii}) {
        scene.clear();
        ASSERT_TRUE(reader.read(file));
        EXPECT_EQ(writer.toString(), text);
        // The reader tells the form it read, for a save in the same form.
        EXPECT_EQ(reader.fileType(), file == binary ? jnxComposerWriter::Binary : jnxComposerWriter::Ascii);
    }
    // A text file whose values hold UTF-8 beyond ASCII, as another editor
    // may write it, is read as text and told so.
    const QString utf8 = dir.filePath("utf8.vmq");
    QFile edited(utf8);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(docWrap(docLeaf(40, "caf\u00e9", "string", {"\u20ac"})).toUtf8());
    edited.close();
    ASSERT_TRUE(reader.read(binary));
    ASSERT_TRUE(reader.read(utf8));
    EXPECT_EQ(reader.fileType(), jnxComposerWriter::Ascii);
    EXPECT_FALSE(writer.write(dir.filePath("missing/x.vmq")));
    // The binary form is the ascii file as qUncompress() gives it back.
    QFile a(ascii), b(binary);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray packed = b.readAll();
    EXPECT_TRUE(packed.startsWith(jnxComposerWriter::binaryMagic()));
    EXPECT_EQ(qUncompress(packed.mid(jnxComposerWriter::binaryMagic().size())), a.readAll());
}

// A write counts the node and block elements it has begun against those of
// the scene, loops' blocks and what they hold included; a read of a file,
// plain or packed, the bytes it took against the file's size: each ends at
// a thousand, what the work's dialog shows as its end.
TEST_F(Document, AWriteAndAFileReadCountTheirProgressToAThousand)
{
    QTemporaryDir dir;
    const QString big = QString(1 << 20, QLatin1Char('7'));
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(40, "big", "string", {big}) + whileExample()
                                          + docLeaf(41, "last", "string", {"1"}))));
    for (const jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type == jnxComposerWriter::Ascii ? "ascii" : "binary");
        const QString file = dir.filePath(type == jnxComposerWriter::Ascii ? "a.vmq" : "b.vmq");
        std::atomic<int> written{-1};
        writer.setProgress(&written);
        ASSERT_TRUE(writer.write(file, type));
        writer.setProgress(nullptr);
        EXPECT_EQ(written.load(), 1000);

        jnxComposerScene other;
        other.setFactory(&factory);
        jnxComposerReader fileReader;
        fileReader.setFactory(&factory);
        fileReader.setScene(&other);
        int read = -1;
        QString label;
        fileReader.setAside([&](const QString &named, const std::function<bool(const std::atomic<bool> &)> &work,
                                const std::atomic<int> *progress) {
            label = named;
            const std::atomic<bool> never{false};
            const bool done = work(never);
            read = progress ? progress->load() : -2;
            return done;
        });
        ASSERT_TRUE(fileReader.read(file));
        EXPECT_EQ(label, "Reading " + QFileInfo(file).fileName());
        EXPECT_EQ(read, 1000);
        EXPECT_EQ(other.root()->nodes().size(), scene.root()->nodes().size());
    }
}

namespace {
// A view whose content is size digits, handed in pieces of 64 KiB, with its
// size as its hint; after each piece it notes the bytes every such view has
// handed so far and the progress of the write then.
class PiecesView : public jnxAbstractView
{
public:
    struct Record
    {
        const std::atomic<int> *progress = nullptr;
        qint64 handed = 0;
        QList<QPair<qint64, int>> seen;
    };
    static Record record;

    static jnxAbstractView *create() { return new PiecesView; }
    qint64 contentSizeHint() const override { return size; }
    bool writeContent(const std::function<bool(const QByteArray &)> &write) const override
    {
        const QByteArray piece(1 << 16, '7');
        for (qint64 at = 0; at < size; at += piece.size()) {
            const QByteArray part = piece.left(int(qMin<qint64>(piece.size(), size - at)));
            if (!write(part))
                return false;
            record.handed += part.size();
            record.seen.append({record.handed, record.progress->load()});
        }
        return true;
    }

    qint64 size = 0;
};
PiecesView::Record PiecesView::record;
} // namespace

// A write's progress goes with the text it has written: forty small nodes
// go by at a fraction of the bar, then two stored graphs of 1 and 3 MiB
// take it to a quarter and to its end, each piece as far as it got.
TEST_F(Document, AWriteShowsProgressInProportionToTheTextWritten)
{
    static const bool registered =
        jnxAbstractViewFactory::instance()->registerViewType("TestPieces", &PiecesView::create, "TestPieces");
    ASSERT_TRUE(registered);
    const qint64 sizes[] = {1 << 20, 3 << 20};
    std::unique_ptr<jnxAbstractView> small(jnxAbstractViewFactory::instance()->create("TestPieces", "small graphs"));
    std::unique_ptr<jnxAbstractView> large(jnxAbstractViewFactory::instance()->create("TestPieces", "large graphs"));
    static_cast<PiecesView *>(small.get())->size = sizes[0];
    static_cast<PiecesView *>(large.get())->size = sizes[1];
    QString document;
    for (unsigned id = 1; id <= 40; ++id)
        document += docLeaf(id, "value", "string", {"1"});
    document += docLeaf(41, "smallGraphsDataFile", "file", {"small graphs"})
        + docLeaf(42, "largeGraphsDataFile", "file", {"large graphs"});
    // Read only to be written: the file nodes write what their views show.
    reader.setCapturesFiles(false);
    ASSERT_TRUE(reader.readString(docWrap(document)));
    QTemporaryDir dir;
    for (const jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type == jnxComposerWriter::Ascii ? "ascii" : "binary");
        std::atomic<int> written{-1};
        PiecesView::record = PiecesView::Record();
        PiecesView::record.progress = &written;
        writer.setProgress(&written);
        ASSERT_TRUE(writer.write(dir.filePath("pieces.vmq"), type));
        writer.setProgress(nullptr);
        EXPECT_EQ(written.load(), 1000);
        const QList<QPair<qint64, int>> seen = PiecesView::record.seen;
        ASSERT_EQ(seen.size(), 64);
        for (const auto &point : seen)
            EXPECT_NEAR(point.second, double(point.first) * 1000 / (sizes[0] + sizes[1]), 15)
                << point.first << " bytes handed";
    }
}

// A write stopped by its flag leaves the file it was to replace as it was,
// in either form, says so, and leaves no temporary file behind.
TEST_F(Document, AStoppedWriteLeavesThePreviousFileAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, "value", "string", {QString(3 << 20, QLatin1Char('7'))}))));
    for (const jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type == jnxComposerWriter::Ascii ? "ascii" : "binary");
        const QString project = dir.filePath("project.vmq");
        ASSERT_TRUE(QFile::remove(project) || !QFile::exists(project));
        ASSERT_TRUE(writer.write(project, type)) << writer.errorString().toStdString();
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        const std::atomic<bool> stop{true};
        writer.setStopFlag(&stop);
        EXPECT_FALSE(writer.write(project, type));
        writer.setStopFlag(nullptr);
        EXPECT_EQ(writer.errorString(), "the save was cancelled");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == before) << "the previous file, byte for byte";
        file.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), entries);
    }
}

// A composition whose text would not read back gives no text, never part of
// it, and says why.
TEST_F(Document, TextThatWouldNotReadBackIsNone)
{
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, "value", "string", {"x"}))));
    QString reason;
    EXPECT_FALSE(writer.toString(nullptr, &reason).isNull());
    EXPECT_TRUE(reason.isEmpty());
    QStringList values;
    values.reserve(int(jnxComposerReader::maximumElements));
    while (values.size() < jnxComposerReader::maximumElements)
        values << QStringLiteral("a");
    child(0)->wrapee()->setValues(values);
    EXPECT_TRUE(writer.toString(nullptr, &reason).isNull());
    EXPECT_EQ(reason, "the composition would not read back: it holds more than 1048576 elements, more than a "
                      "composition document may hold");
}

// Documents that cost the stream reader minutes or gigabytes are refused
// before it sees them, from a string or a file alike, saying where.
// A document that does not fit on the disk leaves the file it was to replace
// as it was, in either form, and says why; no temporary file stays behind.
TEST_F(Document, AWriteThatDoesNotFitLeavesThePreviousFileAsItWas)
{
    velorinSmallFileSystem disk(160);
    if (!disk.isValid())
        GTEST_SKIP() << disk.failure().toStdString();
    // Letters drawn at random: the binary form cannot pack them into the room left.
    QString letters;
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < 200000; ++i)
        letters += QLatin1Char(char('A' + random->bounded(26)));
    const QString smaller = docWrap(docLeaf(1, "small", "string", {"a short value"}));
    const QString larger = docWrap(docLeaf(1, "large", "string", {letters}));
    for (const jnxComposerWriter::Type type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type == jnxComposerWriter::Ascii ? "ascii" : "binary");
        const QString project = disk.filePath(type == jnxComposerWriter::Ascii ? "ascii.vmq" : "binary.vmq");
        ASSERT_TRUE(reader.readString(smaller));
        ASSERT_TRUE(writer.write(project, type)) << writer.errorString().toStdString();
        EXPECT_TRUE(writer.errorString().isEmpty());
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ASSERT_TRUE(disk.leaveFree(16));
        const QStringList entries = QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden);

        scene.clear();
        ASSERT_TRUE(reader.readString(larger));
        EXPECT_FALSE(writer.write(project, type));
        EXPECT_EQ(writer.errorString(), "No space left on device");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == before) << "the previous file, byte for byte";
        file.close();
        EXPECT_EQ(QDir(disk.filePath(".")).entryList(QDir::Files | QDir::Hidden), entries);
        EXPECT_TRUE(QFile::remove(disk.filePath("filler")));
        scene.clear();
    }
}

TEST_F(Document, RefusesManyAttributesAndDeclaredEntitiesSayingWhere)
{
    auto withAttributes = [](int extra) {
        QString attributes;
        for (int i = 0; i < extra; ++i)
            attributes += QStringLiteral(" a%1=\"x\"").arg(i);
        return QStringLiteral("<!DOCTYPE jnx><jnx>\n<node type=\"real\" title=\"t\" id=\"1\"%1/></jnx>").arg(attributes);
    };
    const QString tooMany = QStringLiteral("element node has more than 64 attributes line 2 column 1");
    const struct
    {
        const char *name;
        QString text;
        bool reads;
        QString message;
    } cases[] = {
        {"64 attributes", withAttributes(61), true, {}},
        {"65 attributes", withAttributes(62), false, tooMany},
        // A quote in a comment, a tag in a CDATA section or a value opens no
        // quoted value and counts no attribute.
        {"after a comment with a quote", "<!-- <x \" -->" + withAttributes(62), false, tooMany},
        {"a tag in a CDATA section", docWrap(docLeaf(1, "s", "string", {"<![CDATA[<x " + QString("a=\"1\" ").repeated(80) + ">]]>"})),
         true, {}},
        {"an internal subset", "<!DOCTYPE jnx [<!ENTITY e \"eeee\">]><jnx>&e;</jnx>", false,
         "the document type declaration declares entities or other items of its own, which no composition does, "
         "line 1 column 1"},
        {"a plain document type", docWrap(docLeaf(1, "s", "string", {"a > b"})), true, {}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("d.vmq");
        ASSERT_TRUE(writeFile(file, c.text.toUtf8()));
        for (const bool fromFile : {false, true}) {
            criticals.clear();
            EXPECT_EQ(fromFile ? reader.read(file) : reader.readString(c.text), c.reads) << fromFile;
            if (c.reads) {
                EXPECT_EQ(criticals, QStringList());
            } else {
                EXPECT_EQ(criticals, QStringList("Not a composition document: " + c.message));
            }
        }
        QString reason;
        EXPECT_EQ(jnxComposerReader::isDocument(c.text, &reason), c.reads);
        if (!c.reads) {
            EXPECT_EQ(reason, c.message);
        }
    }
}

// The stream reader stops decoding pieces away from a byte that is not
// UTF-8: the refusal names the byte's own line and column (in characters).
TEST_F(Document, NamesTheLineAndColumnOfAByteThatIsNotUtf8)
{
    QByteArray text = "<!DOCTYPE jnx><jnx>\n";
    for (int i = 0; i < 3000; ++i)
        text += docLeaf(i, "s", "string", {"v"}).toUtf8() + '\n';
    // "\xc3\xa9" is one character; "\xe9" alone is no UTF-8.
    text += "<node type=\"string\" title=\"caf\xc3\xa9 caf\xe9\" id=\"3000\"/>\n</jnx>\n";
    QTemporaryDir dir;
    const QString file = dir.filePath("latin1.vmq");
    ASSERT_TRUE(writeFile(file, text));
    EXPECT_FALSE(reader.read(file));
    EXPECT_EQ(criticals, QStringList("Not a composition document: byte 0xE9, which is not UTF-8, line 3002 column 36"));
}

namespace {
// text in UTF-16 or UTF-32, little- or big-endian, after mark (if any).
QByteArray encoded(const QString &text, int unitSize, bool bigEndian, const QByteArray &mark)
{
    QByteArray bytes = mark;
    for (const uint c : text.toUcs4()) {
        QByteArray unit(unitSize, '\0');
        for (int i = 0; i < unitSize; ++i)
            unit[bigEndian ? unitSize - 1 - i : i] = char((c >> (8 * i)) & 0xff);
        bytes += unit;
    }
    return bytes;
}
}

// The stream reader decodes UTF-16 and UTF-32 by their first bytes, and
// other encodings an XML declaration names, where the scanner reads UTF-8:
// each is refused before the stream reader sees it, in a plain or a binary
// file; a document in UTF-8, with a byte-order mark or a declaration of
// UTF-8, reads.
TEST_F(Document, ReadsUtf8OnlyAndSaysWhichEncodingItRefuses)
{
    const QString text = docWrap(docLeaf(1, "caf&#233;", "string", {QString::fromUtf8("\xe2\x82\xac")}));
    const QString written = docWrap(docLeaf(1, "caf&#233;", "string", {"&#8364;"}));
    const QString utf16Mark = "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is";
    const QString utf32Mark = "the document is in UTF-32 (its byte-order mark), not in UTF-8 as a composition document is";
    const QString utf16 = "the document is in UTF-16, not in UTF-8 as a composition document is";
    const QString utf32 = "the document is in UTF-32, not in UTF-8 as a composition document is";
    const QString declared = "the XML declaration names the encoding \"%1\": a composition document is in UTF-8, "
                             "line 1 column 1";
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"UTF-8", text.toUtf8(), {}},
        {"UTF-8 with its byte-order mark", "\xef\xbb\xbf" + text.toUtf8(), {}},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + text.toUtf8(), {}},
        {"UTF-16LE with its mark", encoded(text, 2, false, "\xff\xfe"), utf16Mark},
        {"UTF-16BE with its mark", encoded(text, 2, true, "\xfe\xff"), utf16Mark},
        {"UTF-16LE", encoded(text, 2, false, {}), utf16},
        {"UTF-16BE", encoded(text, 2, true, {}), utf16},
        {"UTF-32LE with its mark", encoded(text, 4, false, QByteArray("\xff\xfe\0\0", 4)), utf32Mark},
        {"UTF-32BE with its mark", encoded(text, 4, true, QByteArray("\0\0\xfe\xff", 4)), utf32Mark},
        {"UTF-32LE", encoded(text, 4, false, {}), utf32},
        {"UTF-32BE", encoded(text, 4, true, {}), utf32},
        {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text.toUtf8(), declared.arg("UTF-16")},
        {"Latin-1 declared", "<?xml version='1.0' encoding = 'ISO-8859-1'?>" + text.toLatin1(),
         declared.arg("ISO-8859-1")},
        {"a NUL byte", text.toUtf8().replace("caf", QByteArray("c\0f", 3)), "a NUL byte, which no composition document "
                                                                            "holds, line 1 column 61"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("d.vmq");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(binary ? "binary" : "plain");
            ASSERT_TRUE(writeFile(file, binary ? jnxComposerWriter::binaryMagic() + qCompress(c.bytes) : c.bytes));
            criticals.clear();
            scene.clear();
            EXPECT_EQ(reader.read(file), c.message.isEmpty());
            if (c.message.isEmpty()) {
                EXPECT_EQ(criticals, QStringList());
                EXPECT_EQ(writer.toString(), written);
            } else {
                EXPECT_EQ(criticals, QStringList("Not a composition document: " + c.message));
                EXPECT_TRUE(scene.root()->nodes().isEmpty());
            }
        }
    }
    // A decoded text is read as it is, but a declaration of another encoding
    // is refused there too.
    QString reason;
    EXPECT_FALSE(jnxComposerReader::isDocument("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text, &reason));
    EXPECT_EQ(reason, declared.arg("UTF-16"));
    EXPECT_TRUE(jnxComposerReader::isDocument(QChar(0xfeff) + text));
}

namespace {
// The characters of bytes as they stand, a byte-order mark kept.
QString characters(const QByteArray &bytes)
{
    const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForMib(106)->makeDecoder(QTextCodec::IgnoreHeader));
    return decoder->toUnicode(bytes);
}
}

// Every way the bytes the scanner checks could be read as other characters
// (the stream reader decodes a file by its byte-order mark or the last
// encoding its declaration names, and in UTF-7 markup hides in ASCII): the
// stream reader is given the characters the scanner decoded, and a
// declaration that could mislead is refused. Each case is read from a
// string, a plain file and a binary one; a document that reads holds the
// very characters of its bytes.
TEST_F(Document, ReadsTheVeryCharactersTheScannerChecked)
{
    // Beyond ASCII, a character of a surrogate pair, "<x>" in UTF-7.
    const QString value = QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80 +ADw-x+AD4-");
    const QByteArray body = docWrap(docLeaf(1, "s", "string", {value})).toUtf8();
    // Characters cut by the pieces the file is read in.
    const QString long_ = QString::fromUtf8("\xe2\x82\xac\xf0\x9f\x98\x80").repeated(20000);
    const QString declared = "the XML declaration names the encoding \"%1\": a composition document is in UTF-8, "
                             "line 1 column %2";
    const QString twice = "the XML declaration names its %1 twice, line 1 column 1";
    const QString other = "the XML declaration holds \"%1\", which is no pseudo-attribute of a declaration, line 1 "
                          "column 1";
    const QByteArray mark = "\xef\xbb\xbf";
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Empty when the document reads.
        QString message;
        // The value read, when not value.
        QString read;
    } cases[] = {
        {"a second encoding", "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-7\"?>" + body,
         twice.arg("encoding")},
        {"a second encoding of Latin-1", "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"ISO-8859-1\"?>" + body,
         twice.arg("encoding")},
        {"UTF-8 twice", "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-8\"?>" + body, twice.arg("encoding")},
        {"the version twice", "<?xml version=\"1.0\" version=\"1.0\"?>" + body, twice.arg("version")},
        {"standalone twice", "<?xml version=\"1.0\" standalone=\"yes\" standalone=\"no\"?>" + body,
         twice.arg("standalone")},
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + body, declared.arg("UTF-7").arg(1)},
        {"in single quotes", "<?xml version='1.0' encoding='UTF-7'?>" + body, declared.arg("UTF-7").arg(1)},
        {"blanks around its sign", "<?xml version=\"1.0\"\r\n\tencoding \t=\r\n 'UTF-7' ?>" + body,
         declared.arg("UTF-7").arg(1)},
        {"in lower case", "<?xml version=\"1.0\" encoding=\"utf-7\"?>" + body, declared.arg("utf-7").arg(1)},
        {"a name in upper case", "<?xml version=\"1.0\" ENCODING=\"UTF-7\"?>" + body, other.arg("ENCODING")},
        {"a declaration in upper case", "<?XML version=\"1.0\" encoding=\"UTF-7\"?>" + body,
         declared.arg("UTF-7").arg(1)},
        {"the encoding first", "<?xml encoding=\"UTF-7\" version=\"1.0\"?>" + body, declared.arg("UTF-7").arg(1)},
        {"after standalone", "<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-7\"?>" + body,
         declared.arg("UTF-7").arg(1)},
        {"no blank before it", "<?xml version=\"1.0\"encoding=\"UTF-7\"?>" + body, declared.arg("UTF-7").arg(1)},
        {"a character reference", "<?xml version=\"1.0\" encoding=\"UTF&#45;7\"?>" + body,
         declared.arg("UTF&#45;7").arg(1)},
        {"UTF-8 in the version's value", "<?xml version=\"1.0 encoding='UTF-8'\" encoding=\"UTF-7\"?>" + body,
         declared.arg("UTF-7").arg(1)},
        {"the declaration's end in a value", "<?xml version=\"1.0\" encoding=\"UTF-8?>\" encoding=\"UTF-7\"?>" + body,
         "the XML declaration holds other than pseudo-attributes name=\"value\", line 1 column 1"},
        {"another pseudo-attribute", "<?xml version=\"1.0\" mode=\"x\"?>" + body, other.arg("mode")},
        {"after a comment", "<!-- -->\n<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + body,
         "the XML declaration names the encoding \"UTF-7\": a composition document is in UTF-8, line 2 column 1"},
        {"after the byte-order mark", mark + "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + body,
         declared.arg("UTF-7").arg(1)},
        {"after two byte-order marks", mark + mark + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body,
         "Start tag expected. line 1 column 1"},
        {"UTF-8 after the byte-order mark", mark + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, {}},
        {"UTF-8 in lower case, standalone", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>" + body, {}},
        {"an instruction of another target", "<?xml-stylesheet encoding=\"UTF-7\"?>" + body, {}},
        {"a document type in UTF-7", "<!DOCTYPE jnx +AFs-<!ENTITY e \"x\">+AF0->" + body.mid(14),
         "Expected '>' or '[', but got '+'. line 1 column 15"},
        {"a document type quoting a quote", "<!DOCTYPE jnx SYSTEM '\"' [<!ENTITY e \"x\">]>" + body.mid(14),
         "the document type declaration declares entities or other items of its own, which no composition does, "
         "line 1 column 1"},
        {"a document type naming a file", "<!DOCTYPE jnx SYSTEM \"jnx.dtd\">" + body.mid(14), {}},
        {"characters across pieces", docWrap(docLeaf(1, "s", "string", {long_})).toUtf8(), {}, long_},
        {"a sequence cut by the end", body + "\xe2\x82",
         "the document ends within the character that byte 0xE2 begins, line 1 column 117"},
        {"a sequence of four cut by the end", body + "\n\xf0\x9f\x98",
         "the document ends within the character that byte 0xF0 begins, line 2 column 1"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("d.vmq");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = characters(c.bytes);
        const bool decodable = text.toUtf8() == c.bytes;
        for (const char *form : {"string", "plain", "binary"}) {
            SCOPED_TRACE(form);
            if (form == QLatin1String("string") && !decodable)
                continue;
            ASSERT_TRUE(writeFile(file, form == QLatin1String("binary") ? jnxComposerWriter::binaryMagic() + qCompress(c.bytes)
                                                                        : c.bytes));
            criticals.clear();
            scene.clear();
            EXPECT_EQ(form == QLatin1String("string") ? reader.readString(text) : reader.read(file), c.message.isEmpty());
            if (c.message.isEmpty()) {
                EXPECT_EQ(criticals, QStringList());
                ASSERT_EQ(scene.root()->nodes().size(), 1);
                EXPECT_TRUE(static_cast<jnxComposerNodeString *>(child(0)->wrapee())->value()
                            == (c.read.isNull() ? value : c.read));
            } else {
                EXPECT_EQ(criticals, QStringList("Not a composition document: " + c.message));
                EXPECT_TRUE(scene.root()->nodes().isEmpty());
            }
        }
    }
}

// A text holds what UTF-16 can: a lone surrogate, which the stream reader
// would read as "?", is refused (here it would end an instruction the
// scanner still counts open, and hide an internal subset).
TEST_F(Document, RefusesALoneSurrogate)
{
    const QChar high(0xd800), low(0xdc00);
    const struct
    {
        const char *name;
        QString text;
        QString message;
    } cases[] = {
        {"ending an instruction", "<?pi a" + QString(high) + ">\n<!DOCTYPE jnx [<!ENTITY e \"x\">]><jnx>&e;</jnx>",
         "a lone surrogate, which is no character, line 1 column 7"},
        {"a low one", docWrap(docLeaf(1, "s", "string", {QString(low)})),
         "a lone surrogate, which is no character, line 1 column 77"},
        {"a high one last", docWrap(docLeaf(1, "s", "string", {"v"})) + high,
         "a lone surrogate, which is no character, line 1 column 99"},
        {"a pair", docWrap(docLeaf(1, "s", "string", {QString(high) + low})), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        criticals.clear();
        EXPECT_EQ(reader.readString(c.text), c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(criticals, QStringList());
        } else {
            EXPECT_EQ(criticals, QStringList("Not a composition document: " + c.message));
        }
        QString reason;
        EXPECT_EQ(jnxComposerReader::isDocument(c.text, &reason), c.message.isEmpty());
        EXPECT_EQ(reason, c.message);
    }
}

// What the reader builds is bounded by what it reads: elements of other
// names, namespace prefixes, long runs of text between elements or of
// comments are refused as they come, from a string or a file alike.
TEST_F(Document, RefusesWhatNoCompositionHoldsSayingWhere)
{
    const QString node = docLeaf(1, "s", "string", {QString(100000, 'v')});
    const struct
    {
        const char *name;
        QString text;
        QString message;
    } cases[] = {
        {"a long value", docWrap(node), {}},
        {"a long value in a CDATA section", docWrap(docLeaf(1, "s", "string", {"<![CDATA[" + QString(100000, '<') + "]]>"})), {}},
        {"an element of another name", "<!DOCTYPE jnx><jnx>\n<a/>" + node + "</jnx>",
         "element a, which is no element of a composition, line 2 column 4"},
        // The tree would append the text after a nested element to the
        // value's; a comment in a value is read around.
        {"an element in a value", docWrap(docLeaf(1, "s", "string", {"<b>x</b>"})),
         "element b inside a value, content or implementation element, which no composition holds, line 1 column 77"},
        {"an empty value element in a value", docWrap(docLeaf(1, "s", "string", {"a<value/>b"})),
         "element value inside a value, content or implementation element, which no composition holds, line 1 "
         "column 78"},
        {"an edge in a content", docWrap("<node type=\"file\" id=\"1\"><content>a<edge>b</edge></content></node>"),
         "element edge inside a value, content or implementation element, which no composition holds, line 1 "
         "column 55"},
        {"a node after a comment in an implementation",
         docWrap("<node type=\"testAbstractProcess\" id=\"1\"><implementation>p<!--c--><node/></implementation>"
                 "</node>"),
         "element node inside a value, content or implementation element, which no composition holds, line 1 "
         "column 85"},
        {"a comment in a value", docWrap(docLeaf(1, "s", "string", {"a<!--c-->b"})), {}},
        {"a prefixed element", "<!DOCTYPE jnx><jnx><p:node/></jnx>",
         "element p:node holds a name with a namespace prefix, which no composition uses, line 1 column 20"},
        {"a namespace declaration", "<!DOCTYPE jnx><jnx xmlns:p=\"u\"></jnx>",
         "element jnx holds a name with a namespace prefix, which no composition uses, line 1 column 15"},
        {"a prefixed attribute", docWrap("<node p:type=\"real\"/>"),
         "element node holds a name with a namespace prefix, which no composition uses, line 1 column 20"},
        {"a colon in a value", docWrap(docLeaf(1, "a:b", "string", {"c:d"})), {}},
        {"blanks between elements", "<!DOCTYPE jnx><jnx>" + QString(70000, ' ') + "</jnx>",
         "text between elements of more than 65536 characters, which no composition holds, line 1 column 65556"},
        {"a long comment", "<!DOCTYPE jnx><jnx><!--" + QString(70000, 'c') + "--></jnx>",
         "a comment of more than 65536 characters, which no composition holds, line 1 column 20"},
        {"a long instruction", "<!DOCTYPE jnx><jnx><?x " + QString(70000, 'x') + "?></jnx>",
         "a processing instruction of more than 65536 characters, which no composition holds, line 1 column 20"},
        // Lines counted through a title, a value and blanks alike.
        {"a prefixed attribute after lines of a title and a value",
         "<!DOCTYPE jnx><jnx>\n<node type=\"string\" title=\"a\nb\nc\" id=\"1\"><value>x\ny\n\nz</value></node>\n"
         "<node p:x=\"1\"/></jnx>",
         "element node holds a name with a namespace prefix, which no composition uses, line 8 column 1"},
        {"blanks over lines between elements", "<!DOCTYPE jnx><jnx>\n\n\n" + QString(70000, ' ') + "</jnx>",
         "text between elements of more than 65536 characters, which no composition holds, line 4 column 65534"},
        // Comments, instructions and blanks between two tags are one run,
        // however many items it holds; a tag starts a new one.
        {"empty comments in a row", "<!DOCTYPE jnx><jnx>" + QStringLiteral("<!---->").repeated(11000) + "</jnx>",
         "a run of comments, instructions and text between elements of more than 65536 characters, which no "
         "composition holds, line 1 column 65556"},
        {"instructions and blanks in a row",
         "<!DOCTYPE jnx><jnx>" + QStringLiteral("<?x?>\n").repeated(20000) + "</jnx>",
         "a run of comments, instructions and text between elements of more than 65536 characters, which no "
         "composition holds, line 10923 column 5"},
        // The bound is exact for every kind of markup: 65 536 characters
        // between two tags are read, one more is refused at that character.
        {"blanks at the bound", "<!DOCTYPE jnx><jnx>" + QString(65536, ' ') + "</jnx>", {}},
        {"blanks past the bound", "<!DOCTYPE jnx><jnx>" + QString(65537, ' ') + "</jnx>",
         "text between elements of more than 65536 characters, which no composition holds, line 1 column 65556"},
        {"a comment at the bound", "<!DOCTYPE jnx><jnx><!--" + QString(65536 - 7, 'c') + "--></jnx>", {}},
        {"a comment past the bound", "<!DOCTYPE jnx><jnx><!--" + QString(65537 - 7, 'c') + "--></jnx>",
         "a comment of more than 65536 characters, which no composition holds, line 1 column 20"},
        {"an instruction at the bound", "<!DOCTYPE jnx><jnx><?x " + QString(65536 - 6, 'x') + "?></jnx>", {}},
        {"an instruction past the bound", "<!DOCTYPE jnx><jnx><?x " + QString(65537 - 6, 'x') + "?></jnx>",
         "a processing instruction of more than 65536 characters, which no composition holds, line 1 column 20"},
        {"empty comments and blanks at the bound",
         "<!DOCTYPE jnx><jnx>" + QStringLiteral("<!---->").repeated(9362) + "  </jnx>", {}},
        {"empty comments past the bound", "<!DOCTYPE jnx><jnx>" + QStringLiteral("<!---->").repeated(9363) + "</jnx>",
         "a run of comments, instructions and text between elements of more than 65536 characters, which no "
         "composition holds, line 1 column 65556"},
        {"instructions and blanks at the bound",
         "<!DOCTYPE jnx><jnx>" + QStringLiteral("<?x?>\n").repeated(10922) + "    </jnx>", {}},
        {"instructions and blanks past the bound",
         "<!DOCTYPE jnx><jnx>" + QStringLiteral("<?x?>\n").repeated(10922) + "     </jnx>",
         "text between elements of more than 65536 characters, which no composition holds, line 10923 column 5"},
        {"comments between nodes at the bound",
         docWrap(docLeaf(1, "a", "real", {"1"}) + "<!--" + QString(65536 - 14, 'c') + "--><!---->"
                 + docLeaf(2, "b", "real", {"2"})),
         {}},
        {"comments between nodes past the bound",
         docWrap(docLeaf(1, "a", "real", {"1"}) + "<!--" + QString(65536 - 14, 'c') + "--><!--x-->"
                 + docLeaf(2, "b", "real", {"2"})),
         "a run of comments, instructions and text between elements of more than 65536 characters, which no "
         "composition holds, line 1 column 65627"},
        {"long comments between nodes", docWrap((docLeaf(1, "a", "real", {"1"}) + "<!--" + QString(60000, 'c') + "-->"
                                                 + docLeaf(2, "b", "real", {"2"}) + "<!--" + QString(60000, 'c') + "-->")),
         {}},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("d.vmq");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(file, c.text.toUtf8()));
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "string");
            criticals.clear();
            EXPECT_EQ(fromFile ? reader.read(file) : reader.readString(c.text), c.message.isEmpty());
            if (c.message.isEmpty()) {
                EXPECT_EQ(criticals, QStringList());
            } else {
                EXPECT_EQ(criticals, QStringList("Not a composition document: " + c.message));
            }
        }
    }
}

// The plain start of a value's text is read apart from the stream reader,
// the rest from its first character that needs decoding or checking by it:
// each value reads whole and in its own element, across the pieces of a
// file too.
TEST_F(Document, ReadsValuesWhoseStartIsReadApartWhole)
{
    // Beyond a piece of the text, blanks, signs and a ">" in it.
    const QString plain = QStringLiteral("1.5 -2e-3\n\t+4 x>y\n").repeated(4000);
    const QString e = QString::fromUtf8("caf\xc3\xa9");
    const struct
    {
        const char *name;
        QString stored;
        QString read;
    } cases[] = {
        {"plain text", plain, plain},
        {"an entity after plain text", plain + "a &amp; b " + plain, plain + "a & b " + plain},
        {"a character reference first", "&#49;" + plain, "1" + plain},
        {"a CDATA section", plain + "<![CDATA[<x>&]]>" + plain, plain + "<x>&" + plain},
        {"a comment", plain + "<!--c-->" + plain, plain + plain},
        {"an instruction", plain + "<?p x?>" + plain, plain + plain},
        {"a carriage return and line feed", plain + "\r\n" + plain, plain + "\n" + plain},
        {"a lone carriage return", plain + "\r" + plain, plain + "\n" + plain},
        {"a character beyond ASCII", plain + e + plain, plain + e + plain},
        {"a bracket", plain + "]" + plain, plain + "]" + plain},
        {"a short value", "7", "7"},
        {"no text", "", ""},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("d.vmq");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = docWrap(docLeaf(1, "s", "stringList", {c.stored, "2 3", c.stored}));
        for (const char *form : {"string", "plain", "binary"}) {
            SCOPED_TRACE(form);
            const QByteArray bytes = text.toUtf8();
            ASSERT_TRUE(writeFile(file, form == QLatin1String("binary")
                                            ? jnxComposerWriter::binaryMagic() + qCompress(bytes)
                                            : bytes));
            criticals.clear();
            scene.clear();
            ASSERT_TRUE(form == QLatin1String("string") ? reader.readString(text) : reader.read(file));
            EXPECT_EQ(criticals, QStringList());
            ASSERT_EQ(scene.root()->nodes().size(), 1);
            EXPECT_TRUE(static_cast<jnxComposerNodeStringList *>(child(0)->wrapee())->value()
                        == QStringList({c.read, "2 3", c.read}));
        }
    }
}

// Told to, the scanner hands on the markup and keeps apart the plain start
// of each value's text, where it stood and the lines and columns it held.
TEST(DocumentScanner, KeepsThePlainStartOfValuesApart)
{
    const QByteArray bytes = "<jnx><value>1 2\n3</value><value>&amp;x</value>\n<content>ab&amp;c</content>"
                             "<value/><value>d</value></jnx>";
    jnxComposerDocumentScanner scanner;
    scanner.setTakesTexts(true);
    QString handed;
    // A byte at a time: a text taken goes on across pieces.
    for (const char byte : bytes)
        ASSERT_TRUE(scanner.scan(&byte, 1, handed));
    ASSERT_TRUE(scanner.finish());
    EXPECT_EQ(handed, QStringLiteral("<jnx><value></value><value>&amp;x</value>\n<content>&amp;c</content>"
                                     "<value/><value></value></jnx>"));
    const struct
    {
        qint64 at;
        const char *text;
        qint64 lines;
        qint64 columns;
    } expected[] = {
        // "3" ends on the second line, a column past the start of the line.
        {12, "1 2\n3", 1, 1 - 12},
        {51, "ab", 0, 2},
        // "d" on the line of "ab", two columns of the document before it.
        {82, "d", 0, 3},
    };
    jnxComposerDocumentScanner::TakenText taken;
    for (const auto &e : expected) {
        SCOPED_TRACE(e.text);
        EXPECT_FALSE(scanner.takeText(e.at, taken));
        ASSERT_TRUE(scanner.takeText(e.at + 1, taken));
        EXPECT_EQ(taken.at, e.at);
        EXPECT_EQ(taken.text, QByteArray(e.text));
        EXPECT_EQ(taken.lines, e.lines);
        EXPECT_EQ(taken.columns, e.columns);
    }
    EXPECT_FALSE(scanner.takeText(handed.size(), taken));
}

// The plain start of a value ends at the first byte that is not plain,
// wherever it lies among the bytes the scanner looks at together.
TEST(DocumentScanner, EndsThePlainStartAtTheFirstOtherByteWhereverItLies)
{
    const QByteArray pattern = "12.5 -3e+7\n\t+x>y 0\n";
    const QByteArray others[] = {"</value>", "&amp;", "]", "\x7f", "\x01", "\r", "\xc3\xa9", "\x1f"};
    for (const QByteArray &other : others) {
        for (int size = 0; size < 70; ++size) {
            SCOPED_TRACE(testing::Message() << "before " << other.toHex().constData() << ": " << size << " bytes");
            const QByteArray plain = pattern.repeated(4).left(size);
            const QByteArray bytes = "<jnx><value>" + plain + other + "x</value></jnx>";
            jnxComposerDocumentScanner scanner;
            scanner.setTakesTexts(true);
            QString handed;
            ASSERT_TRUE(scanner.scan(bytes.constData(), bytes.size(), handed));
            EXPECT_EQ(handed, "<jnx><value>" + QString::fromUtf8(other + "x</value></jnx>"));
            jnxComposerDocumentScanner::TakenText taken;
            ASSERT_EQ(scanner.takeText(handed.size(), taken), size > 0);
            if (size == 0)
                continue;
            EXPECT_EQ(taken.text, plain);
            EXPECT_EQ(taken.lines, plain.count('\n'));
            // Columns of the line the plain text ends on, past the 12 of
            // "<jnx><value>" the stream reader counts.
            EXPECT_EQ(taken.columns, plain.size() - 1 - plain.lastIndexOf('\n') - (taken.lines ? 12 : 0));
        }
    }
}

// Texts of many megabytes, given a piece of a file at a time, are taken
// apart whole, each byte where it stood, the first as the second, which
// comes once the first was given room for the rest of the document.
TEST(DocumentScanner, TakesTextsOfManyMegabytesWholeAcrossPieces)
{
    // Digits and blanks in lines, no stretch of them like another.
    const auto text = [](int size, int salt) {
        QByteArray made(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            made[i] = i % 13 == 12 ? '\n' : i % 5 == 4 ? ' ' : char('0' + (i / 8191 + i * salt) % 10);
        return made;
    };
    const QByteArray first = text(18 << 20, 7), second = text(2 << 20, 3);
    const QByteArray bytes = "<jnx><value>" + first + "</value><value>" + second + "</value></jnx>";
    jnxComposerDocumentScanner scanner;
    scanner.setTakesTexts(true);
    scanner.setExpectedSize(bytes.size());
    QString handed;
    const int piece = 1 << 16;
    for (int at = 0; at < bytes.size(); at += piece)
        ASSERT_TRUE(scanner.scan(bytes.constData() + at, qMin(piece, bytes.size() - at), handed));
    ASSERT_TRUE(scanner.finish());
    EXPECT_EQ(handed, QStringLiteral("<jnx><value></value><value></value></jnx>"));
    jnxComposerDocumentScanner::TakenText taken;
    ASSERT_TRUE(scanner.takeText(13, taken));
    EXPECT_TRUE(taken.text == first);
    ASSERT_TRUE(scanner.takeText(handed.size(), taken));
    EXPECT_TRUE(taken.text == second);
}

// Told to take texts no more (past the end of the document element, where
// the stream reader reads nothing), the scanner hands on every character
// that follows and keeps none of the texts it held apart.
TEST(DocumentScanner, TakesNoTextsOnceToldNot)
{
    jnxComposerDocumentScanner scanner;
    scanner.setTakesTexts(true);
    QString handed;
    const QByteArray document = "<jnx><value>1</value></jnx><value>12";
    ASSERT_TRUE(scanner.scan(document.constData(), document.size(), handed));
    jnxComposerDocumentScanner::TakenText taken;
    ASSERT_TRUE(scanner.takeText(handed.indexOf("</value>") + 1, taken));
    EXPECT_EQ(taken.text, "1");
    scanner.setTakesTexts(false);
    const QByteArray after = "34</value><value>5</value>";
    ASSERT_TRUE(scanner.scan(after.constData(), after.size(), handed));
    EXPECT_EQ(handed, "<jnx><value></value></jnx><value>34</value><value>5</value>");
    EXPECT_FALSE(scanner.takeText(handed.size() + 1, taken));
}

// A document refused after values names the place of the fault in the
// document, as the stream reader does when it reads every character of it.
TEST_F(Document, NamesThePlaceOfAFaultAfterValuesAsInTheWholeDocument)
{
    const QString lines = QStringLiteral("1 2\n").repeated(30000);
    const QString leaf = docLeaf(1, "s", "stringList", {"1\n22", "333"});
    const struct
    {
        const char *name;
        QString text;
        // When not empty, the place the message names.
        QString place;
    } cases[] = {
        {"an element after a value on its last line",
         "<!DOCTYPE jnx><jnx><node type=\"string\" id=\"1\"><value>1\n22</value><a/></node></jnx>",
         "line 2 column 14"},
        {"an element after values on one line", docWrap(leaf.left(leaf.size() - 7) + "<a/></node>"), {}},
        {"an element after values and a line break", docWrap(leaf + "\n  <a/>"), {}},
        {"an element after values across pieces",
         docWrap(docLeaf(1, "s", "stringList", {lines, lines + "4", "5"}) + "<a/>"), {}},
        {"a mismatched end tag", docWrap(docLeaf(1, "s", "string", {lines + "4"})).replace("</node>", "</nod>"), {}},
        {"a second root after values", docWrap(leaf) + "<jnx/>", {}},
        {"the end within a value", docWrap(leaf).left(docWrap(leaf).indexOf("333") + 2), {}},
        {"the end after a value", docWrap(docLeaf(1, "s", "string", {lines})).chopped(6), {}},
        {"markup ending a CDATA section in a value", docWrap(docLeaf(1, "s", "string", {lines + "a]]>b"})), {}},
        {"a byte-order mark first", QChar(0xfeff) + docWrap(leaf + "<a/>"), {}},
        {"a carriage return before values", QString(docWrap(leaf + "<a/>")).replace("<node", "\r<node"), {}},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("d.vmq");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString whole;
        ASSERT_FALSE(jnxComposerReader::isDocument(c.text, &whole));
        if (!c.place.isEmpty())
            EXPECT_TRUE(whole.endsWith(c.place)) << whole.toStdString();
        ASSERT_TRUE(writeFile(file, c.text.toUtf8()));
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "string");
            criticals.clear();
            EXPECT_FALSE(fromFile ? reader.read(file) : reader.readString(c.text));
            EXPECT_EQ(criticals, QStringList("Not a composition document: " + whole));
        }
    }
}

// The tree counts what it keeps as it keeps it, attribute values and texts
// alike, whatever elements lie between them: at its bound it keeps no more.
TEST(DocumentTree, KeepsNoMoreCharactersThanItsBound)
{
    using Tree = jnxComposerDocumentTree;
    const QString title = QStringLiteral("title");
    const QString text = QStringLiteral("0123456789");
    const QString node = QStringLiteral("node text is not kept");
    Tree tree(title.size() + 2 * text.size());
    tree.open(Tree::Jnx);
    tree.open(Tree::Node);
    EXPECT_TRUE(tree.appendText(QStringRef(&node)));
    EXPECT_TRUE(tree.setAttribute(Tree::Title, QStringRef(&title)));
    tree.open(Tree::Value);
    EXPECT_TRUE(tree.appendText(QStringRef(&text)));
    tree.open(Tree::Value);
    tree.close();
    EXPECT_TRUE(tree.appendText(QStringRef(&text)));
    EXPECT_FALSE(tree.appendText(QStringRef(&text, 0, 1)));
    const int value = tree.firstChild(tree.firstChild(tree.root()), Tree::Value);
    EXPECT_EQ(tree.text(value), text + text);
    EXPECT_FALSE(tree.setAttribute(Tree::Label, QStringRef(&title, 0, 1)));
    EXPECT_EQ(tree.attribute(value, Tree::Label, QStringLiteral("none")), QStringLiteral("none"));
}

// The plain start of a value, given as its ASCII bytes, is kept as they are
// and handed out without a copy while nothing follows it; text that follows
// joins it as characters, in order. Read from a document, a file node's
// content that is plain all through is carried as its bytes, one with an
// entity as characters.
TEST_F(Document, KeepsAPlainTextAsItsBytesUntilOtherTextFollows)
{
    using Tree = jnxComposerDocumentTree;
    const QByteArray plain = "2\n0 1\n1 2\n";
    const QString more = QStringLiteral("\u00e9&");
    Tree tree(2 * plain.size() + more.size());
    tree.open(Tree::Jnx);
    tree.open(Tree::Content);
    ASSERT_TRUE(tree.appendText(plain));
    const int content = tree.firstChild(tree.root());
    EXPECT_EQ(tree.asciiText(content).constData(), plain.constData());
    EXPECT_EQ(tree.text(content), QString::fromLatin1(plain));
    ASSERT_TRUE(tree.appendText(QStringRef(&more)));
    ASSERT_TRUE(tree.appendText(plain));
    EXPECT_TRUE(tree.asciiText(content).isNull());
    EXPECT_EQ(tree.text(content), QString::fromLatin1(plain) + more + QString::fromLatin1(plain));
    EXPECT_FALSE(tree.appendText(QByteArray("x")));
    tree.close();

    const auto withContent = [](QString leaf, const QString &content) {
        return leaf.insert(leaf.lastIndexOf(QStringLiteral("</node>")), "<content>" + content + "</content>");
    };
    const QString document = docWrap(withContent(docLeaf(1, "f", "file", {"v"}), "2\n0 1\n1 2\n")
                                     + withContent(docLeaf(2, "g", "file", {"w"}), "1\n0 1&amp;"));
    ASSERT_TRUE(reader.readString(document));
    const auto *bytes = static_cast<jnxComposerNodeFile *>(child(0)->wrapee());
    const auto *characters = static_cast<jnxComposerNodeFile *>(child(1)->wrapee());
    EXPECT_EQ(bytes->asciiContent(), plain);
    EXPECT_EQ(bytes->content(), QString::fromLatin1(plain));
    EXPECT_TRUE(characters->asciiContent().isNull());
    EXPECT_EQ(characters->content(), QStringLiteral("1\n0 1&"));
    EXPECT_EQ(writer.toString(), document);
    // Run, the node emits the content as text to a receiver that reads text.
    auto *running = static_cast<jnxComposerNodeFile *>(child(0)->wrapee());
    jnxComposerTransmitterReceiver<QString> receiver;
    ASSERT_TRUE(receiver.connect(running->emitters().value(0)));
    running->run();
    ASSERT_NE(receiver.data(), nullptr);
    EXPECT_EQ(*receiver.data(), QString::fromLatin1(plain));
}

// A long attribute value (a title of a mebibyte) is handed out as it is
// kept, not copied for every reader; short ones are read back whole too.
TEST(DocumentTree, HandsOutALongAttributeValueWithoutACopy)
{
    using Tree = jnxComposerDocumentTree;
    const QString longTitle(1 << 20, QLatin1Char('t'));
    const QString label = QStringLiteral("label");
    Tree tree;
    tree.open(Tree::Jnx);
    ASSERT_TRUE(tree.setAttribute(Tree::Label, QStringRef(&label)));
    ASSERT_TRUE(tree.setAttribute(Tree::Title, QStringRef(&longTitle)));
    const QString first = tree.attribute(tree.root(), Tree::Title);
    EXPECT_EQ(first, longTitle);
    EXPECT_EQ(tree.attribute(tree.root(), Tree::Title).constData(), first.constData());
    EXPECT_EQ(tree.attribute(tree.root(), Tree::Label), label);
}

// A remote composite's document is built when it is asked for, from the
// composite as it stands then, within the run's budget: its bytes stay
// reserved while anyone holds it, the node or a caller that kept it after
// the node was named its composite anew. One that would pass the budget is
// not built and the node says so.
TEST_F(Document, ARemoteCompositeBuildsItsDocumentWhenAskedWithinTheBudget)
{
    const qint64 held = jnxComposerMemoryBudget::held();
    const auto remote = [](const QString &value) {
        return docWrap("<node x=\"0\" y=\"0\"  type=\"remote\" title=\"r\" id=\"1\">"
                       + docLeaf(2, "s", "string", {value}) + "</node>");
    };
    ASSERT_TRUE(reader.readString(remote("small")));
    auto *own = dynamic_cast<jnxComposerSceneNodeComposite *>(child(0));
    ASSERT_NE(own, nullptr);
    auto *node = dynamic_cast<jnxComposerNodeRemote *>(own->wrapee());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->composition(), nullptr);
    node->setComposition(own);
    EXPECT_EQ(jnxComposerMemoryBudget::held(), held);
    std::shared_ptr<const QDomDocument> document = node->composition();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->documentElement().tagName(), QStringLiteral("jnx"));
    EXPECT_EQ(document->documentElement().firstChildElement("node").firstChildElement("value").text(),
              QStringLiteral("small"));
    const qint64 reserved = jnxComposerMemoryBudget::held() - held;
    EXPECT_GT(reserved, 0);
    EXPECT_EQ(node->composition(), document);
    // Named anew, the node lets go of its document; the caller still holds
    // it, and its bytes, until it lets go too.
    node->setComposition(own);
    EXPECT_EQ(jnxComposerMemoryBudget::held(), held + reserved);
    EXPECT_EQ(document->documentElement().firstChildElement("node").firstChildElement("value").text(),
              QStringLiteral("small"));
    document.reset();
    EXPECT_EQ(jnxComposerMemoryBudget::held(), held);
    // Built again when asked.
    document = node->composition();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(jnxComposerMemoryBudget::held(), held + reserved);
    node->setComposition(own);
    document.reset();
    EXPECT_EQ(jnxComposerMemoryBudget::held(), held);

    // Its text alone, a sixty-fourth of what its document may cost, passes
    // the budget.
    const int large = int(jnxComposerMemoryBudget::maximumBytes / jnxComposerNodeRemote::bytesPerCharacter);
    ASSERT_TRUE(reader.readString(remote(QString(large, 'v'))));
    own = dynamic_cast<jnxComposerSceneNodeComposite *>(child(0));
    ASSERT_NE(own, nullptr);
    node = dynamic_cast<jnxComposerNodeRemote *>(own->wrapee());
    ASSERT_NE(node, nullptr);
    node->setComposition(own);
    QStringList logged;
    const int level = jnxLogger::instance()->level();
    jnxLogger::instance()->setLevel(1);
    const int key = jnxLogger::instance()->subscribe([&logged](int, const QString &message) { logged << message; });
    const bool built = node->composition() != nullptr;
    jnxLogger::instance()->unsubscribe(key);
    jnxLogger::instance()->setLevel(level);
    EXPECT_FALSE(built);
    EXPECT_EQ(jnxComposerMemoryBudget::held(), held);
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("The document of remote node would need ")))
        << logged.first().toStdString();
}

// Elements of a composition are counted as they come (values out of a node
// are passed over).
TEST_F(Document, RefusesMoreElementsThanACompositionHolds)
{
    const qint64 bound = jnxComposerReader::maximumElements;
    QString text = QStringLiteral("<!DOCTYPE jnx><jnx>");
    text += QStringLiteral("<value/>").repeated(int(bound - 1));
    EXPECT_TRUE(reader.readString(text + "</jnx>"));
    EXPECT_EQ(criticals, QStringList());
    EXPECT_FALSE(reader.readString(text + "<value/></jnx>"));
    EXPECT_EQ(criticals, QStringList(QStringLiteral("Not a composition document: more than %1 elements, more than a "
                                                    "composition document may hold, line 1 column %2")
                                         .arg(bound)
                                         .arg(19 + 8 * bound)));
}

// Nodes and blocks, each a node of the scene, are counted apart.
TEST_F(Document, RefusesMoreNodesThanACompositionHolds)
{
    const qint64 bound = jnxComposerReader::maximumNodes;
    const QString node = QStringLiteral("<node type=\"real\"/>");
    QString text = QStringLiteral("<!DOCTYPE jnx><jnx>") + node.repeated(int(bound)) + node + "</jnx>";
    EXPECT_FALSE(reader.readString(text));
    EXPECT_EQ(criticals, QStringList(QStringLiteral("Not a composition document: more than %1 nodes and blocks, more "
                                                    "than a composition document may hold, line 1 column %2")
                                         .arg(bound)
                                         .arg(19 + node.size() * (bound + 1))));
    EXPECT_TRUE(scene.root()->nodes().isEmpty());
}

// A device that hands what is written to it to the scanner, keeping none.
class ScanningDevice : public QIODevice
{
public:
    jnxComposerDocumentScanner scanner;
    bool scanned = true;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        QString characters;
        scanned = scanned && scanner.scan(bytes, size, characters);
        return size;
    }
};

// The writer counts the characters of tags and values the scanner bounds, a
// few more if anything: what it writes up to the bound is scanned whole, and
// one character more is refused as it is written.
TEST(DocumentOutput, WritesNoMoreTagsAndValuesThanAReaderKeeps)
{
    const QString start = QStringLiteral("<!DOCTYPE jnx><jnx><node type=\"file\" id=\"0\"><content>");
    const QString end = QStringLiteral("</content></node></jnx>");
    // Its start tags from "<" to ">", and "</" after the content.
    const qint64 tags = 5 + 25 + 9 + 2;
    const QByteArray piece(1 << 20, 'v');
    for (const qint64 over : {0, 1}) {
        SCOPED_TRACE(over);
        ScanningDevice device;
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        jnxComposerWriterOutput out(&device, jnxComposerWriterOutput::Plain);
        bool written = out.markup(start);
        for (qint64 left = jnxComposerDocumentScanner::maximumKept - tags + over; written && left > 0;
             left -= piece.size())
            written = out.text(left >= piece.size() ? piece : piece.left(int(left)));
        written = written && out.markup(end) && out.finish();
        if (over) {
            EXPECT_FALSE(written);
            EXPECT_EQ(out.reason(),
                      QStringLiteral("the composition would not read back: its tags and values hold more than "
                                     "268435456 characters, more than a composition document may hold"));
        } else {
            EXPECT_TRUE(written) << out.reason().toStdString();
            EXPECT_TRUE(device.scanned && device.scanner.finish()) << device.scanner.reason().toStdString();
        }
    }
}

// A plain file beyond the size of any document is refused before it is read.
TEST_F(Document, RefusesAPlainFileLargerThanADocumentBeforeReadingIt)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("large.vmq");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write("<!DOCTYPE jnx><jnx>") > 0);
    // Sparse: no storage taken.
    ASSERT_TRUE(file.resize(jnxComposerReader::maximumDocumentSize + 1));
    file.close();
    EXPECT_FALSE(reader.read(name));
    EXPECT_EQ(criticals, QStringList(QStringLiteral("Unable to read file %1: it holds 1073741825 bytes, more than the "
                                                    "1073741824 bytes a composition document may hold")
                                         .arg(name)));
}

// What the program writes beyond the former 64 MiB bound is written and
// read back, in both forms.
TEST_F(Document, WritesAndReadsBackADocumentBeyondSixtyFourMebibytes)
{
    const QString value = QStringLiteral("0123456789 0.123456\n").repeated(70 << 20 >> 5 << 1);
    ASSERT_GT(value.size(), 64 << 20);
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, "curves", "string"))));
    child(0)->wrapee()->setValues({value});
    QTemporaryDir dir;
    for (const auto type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        SCOPED_TRACE(type);
        const QString file = dir.filePath("large.vmq");
        ASSERT_TRUE(writer.write(file, type));
        scene.clear();
        ASSERT_TRUE(reader.read(file));
        ASSERT_EQ(scene.root()->nodes().size(), 1);
        EXPECT_TRUE(static_cast<jnxComposerNodeString *>(child(0)->wrapee())->value() == value);
        EXPECT_EQ(criticals, QStringList());
    }
}

// The size a binary file announces is checked before anything is inflated,
// and no more than it is inflated.
TEST_F(Document, InflatesABinaryFileNoFurtherThanItAnnounces)
{
    const QByteArray magic = jnxComposerWriter::binaryMagic();
    const QByteArray text = docWrap(docLeaf(1, "s", "string", {QString(100000, 'v')})).toUtf8();
    const QByteArray packed = qCompress(text);
    auto announcing = [&](quint32 size, const QByteArray &stream) {
        const char header[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        return magic + QByteArray(header, 4) + stream;
    };
    const QByteArray stream = packed.mid(4);
    const quint32 size = quint32(text.size());
    const quint32 beyond = quint32(jnxComposerReader::maximumDocumentSize + 1);
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool reads;
        QString message;
    } cases[] = {
        {"as written", magic + packed, true, {}},
        {"announcing more than a document may hold", announcing(beyond, "not even compressed"), false,
         QStringLiteral("it announces %1 bytes of text, more than the 1073741824 bytes a composition document may hold")
             .arg(beyond)},
        {"holding more than it announces", announcing(1000, stream), false,
         "Not a composition document: damaged binary file: its compressed stream holds more than the 1000 bytes it "
         "announces"},
        {"holding less than it announces", announcing(size + 1, stream), false,
         QStringLiteral("Not a composition document: damaged binary file: its compressed stream holds %1 bytes "
                        "instead of the %2 it announces")
             .arg(size)
             .arg(size + 1)},
        {"cut short", magic + packed.left(packed.size() - 20), false,
         "Not a composition document: damaged binary file: its compressed stream ends short"},
        {"no size", magic + "ab", false, "it ends before the size of its text"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("b.vmq");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(file, c.bytes));
        criticals.clear();
        EXPECT_EQ(reader.read(file), c.reads);
        if (c.reads) {
            EXPECT_EQ(criticals, QStringList());
        } else {
            ASSERT_EQ(criticals.size(), 1);
            EXPECT_TRUE(criticals.first().endsWith(c.message)) << criticals.first().toStdString();
        }
    }
}

TEST_F(Document, ReadsRegularFilesOnly)
{
    QTemporaryDir dir;
    for (const QString &file : {QString("/dev/zero"), dir.path()}) {
        criticals.clear();
        EXPECT_FALSE(reader.read(file));
        EXPECT_EQ(criticals, QStringList("Unable to read file " + file + ": it is not a regular file"));
    }
}

TEST_F(Document, AppendShiftsTheIdsOfTheAddedDocument)
{
    const QString text = docWrap(docLeaf(1, "a", "integer", {"1"}) + docLeaf(2, "b", "incr") + docEdge(1, 0, 2, 0));
    ASSERT_TRUE(reader.readString(text));
    ASSERT_TRUE(reader.readString(text, true));
    ASSERT_EQ(scene.root()->nodes().size(), 4);
    EXPECT_EQ(child(2)->id(), 4u);
    EXPECT_EQ(scene.root()->edges().size(), 2);
}

TEST_F(Document, KeepsWhitespaceOnlyValues)
{
    const QString text = docWrap(docLeaf(1, "blank", "string", {" "}) + docLeaf(2, "items", "stringList", {"a", "  ", "b"}));
    ASSERT_TRUE(reader.readString(text));
    EXPECT_EQ(static_cast<jnxComposerNodeString *>(child(0)->wrapee())->value(), " ");
    EXPECT_EQ(static_cast<jnxComposerNodeStringList *>(child(1)->wrapee())->value(), QStringList({"a", "  ", "b"}));
    EXPECT_EQ(writer.toString(), text);
}

// Long values, titles and contents are written a piece at a time: what
// reads back is what was read, characters beyond ASCII, markup and a
// surrogate pair astride the end of a piece alike.
TEST_F(Document, WritesLongValuesTitlesAndContentsWhole)
{
    const QString smile = QString::fromUcs4(std::u32string(1, U'\U0001F600').c_str(), 1);
    // The pair's first half ends a piece of 65 536 characters.
    const QString text = QString(65535, QLatin1Char('a')) + smile + QStringLiteral("\u00e9<&>\"'\t") + QString(70000, 'b');
    const QString escaped = text.toHtmlEscaped();
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, escaped, "string", {escaped})
                                          + "<node type=\"file\" title=\"f\" id=\"2\"><value>v</value><content>"
                                          + escaped + "</content></node>")));
    const auto value = [this] { return static_cast<jnxComposerNodeString *>(child(0)->wrapee())->value(); };
    const auto content = [this] { return static_cast<jnxComposerNodeFile *>(child(1)->wrapee())->content(); };
    ASSERT_TRUE(value() == text);
    ASSERT_TRUE(content() == text);
    // A tab in an attribute reads as a blank.
    const QString title = child(0)->title();
    ASSERT_EQ(title.size(), text.size());
    ASSERT_TRUE(reader.readString(writer.toString()));
    EXPECT_TRUE(value() == text);
    EXPECT_TRUE(child(0)->title() == title);
    EXPECT_TRUE(content() == text);
    EXPECT_TRUE(criticals.isEmpty()) << criticals.join('\n').toStdString();
}

TEST_F(Document, AFileNodeCarriesTheContentOfTheViewItNames)
{
    TestCanvasView::registerType();
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("TestCanvas", "curvesView"));
    auto *canvas = static_cast<TestCanvasView *>(view.get());
    canvas->text = "2\n0 1\n1 2\n";
    const QString text = docWrap(docLeaf(1, "curvesViewGraphsDataFile", "file", {"curvesView"})
                                 + docLeaf(2, "plain", "file", {"/no/such/view"}));
    ASSERT_TRUE(reader.readString(text));
    auto *file = static_cast<jnxComposerNodeFile *>(child(0)->wrapee());
    EXPECT_EQ(file->value(), "curvesView");
    EXPECT_EQ(file->content(), canvas->text);
    EXPECT_FALSE(static_cast<jnxComposerNodeFile *>(child(1)->wrapee())->hasContent());

    // Saved while the view still shows its curves.
    QTemporaryDir dir;
    const QString saved = dir.filePath("graphs.vmq");
    ASSERT_TRUE(writer.write(saved, jnxComposerWriter::Binary));
    const QString written = writer.toString();
    EXPECT_TRUE(written.contains("<value>curvesView</value><content>2\n0 1\n1 2\n</content></node>"))
        << written.toStdString();

    // Reloaded after the view is gone: the content comes from the document.
    view.reset();
    scene.clear();
    ASSERT_TRUE(reader.read(saved));
    EXPECT_EQ(writer.toString(), written);
    file = static_cast<jnxComposerNodeFile *>(child(0)->wrapee());
    EXPECT_EQ(file->value(), "curvesView");
    EXPECT_EQ(file->content(), "2\n0 1\n1 2\n");
    file->run();
    jnxComposerTransmitterReceiver<QString> receiver;
    ASSERT_TRUE(receiver.connect(file->emitters().value(0)));
    ASSERT_NE(receiver.data(), nullptr);
    EXPECT_EQ(*receiver.data(), "2\n0 1\n1 2\n");
    auto *plain = static_cast<jnxComposerNodeFile *>(child(1)->wrapee());
    plain->run();
    ASSERT_TRUE(receiver.connect(plain->emitters().value(0)));
    EXPECT_EQ(*receiver.data(), "/no/such/view");
}

// Once its view shows something else (a project opened into emptied views),
// a file node that took the view's content takes it anew; one whose document
// gave its content keeps it.
TEST_F(Document, AFileNodeTakesItsViewsContentAnewUnlessTheDocumentGaveIt)
{
    TestCanvasView::registerType();
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("TestCanvas", "curvesView"));
    auto *canvas = static_cast<TestCanvasView *>(view.get());
    canvas->text = "old plot";
    QString stored = docLeaf(2, "stored", "file", {"curvesView"});
    stored.replace("</node>", "<content>given</content></node>");
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(1, "taken", "file", {"curvesView"}) + stored)));
    auto *taken = static_cast<jnxComposerNodeFile *>(child(0)->wrapee());
    auto *given = static_cast<jnxComposerNodeFile *>(child(1)->wrapee());
    EXPECT_EQ(taken->content(), "old plot");
    EXPECT_EQ(given->content(), "given");

    canvas->text.clear();
    scene.recaptureFiles();
    EXPECT_FALSE(taken->hasContent());
    EXPECT_EQ(given->content(), "given");

    canvas->text = "new plot";
    scene.recaptureFiles();
    EXPECT_EQ(taken->content(), "new plot");
    EXPECT_EQ(given->content(), "given");
}

// A file node writes the content it was read with, whatever its view shows
// since; read only to be written, it writes what its view shows at the write.
TEST_F(Document, AFileNodeWritesItsOwnContentUnlessItFollowsItsView)
{
    TestCanvasView::registerType();
    std::unique_ptr<jnxAbstractView> view(jnxAbstractViewFactory::instance()->create("TestCanvas", "curvesView"));
    auto *canvas = static_cast<TestCanvasView *>(view.get());
    QString stored = docLeaf(1, "stored", "file", {"curvesView"});
    stored.replace("</node>", "<content>a week</content></node>");
    const QString text = docWrap(stored);
    for (const bool follows : {false, true}) {
        SCOPED_TRACE(follows ? "read to be written" : "read to be kept");
        canvas->text.clear();
        scene.clear();
        reader.setCapturesFiles(!follows);
        ASSERT_TRUE(reader.readString(text));
        canvas->text = "a year drawn by another document";
        const QString written = writer.toString();
        EXPECT_EQ(written.contains("<content>a week</content>"), !follows) << written.toStdString();
        EXPECT_EQ(written.contains("<content>a year drawn by another document</content>"), follows)
            << written.toStdString();
    }
}

TEST_F(Document, ReadsRefusedEdgesAsAFailureNamingTheEdge)
{
    // A real cannot feed a container input, and an integer cannot feed a
    // file name: both edges are refused by type, the read fails.
    const QString text = docWrap(docLeaf(1, "r", "real", {"1"}) + docLeaf(2, "sink", "vectorSink")
                                 + docLeaf(3, "n", "integer", {"3"}) + docLeaf(4, "reader", "array_scalar_reader")
                                 + docLeaf(5, "array", "array_scalar") + docEdge(1, 0, 2, 0) + docEdge(3, 0, 4, 0)
                                 + docEdge(5, 0, 2, 0));
    EXPECT_FALSE(reader.readString(text));
    ASSERT_EQ(criticals.size(), 2);
    EXPECT_TRUE(criticals[0].contains("Edge from node \"r\" (id 1) output port 0 to node \"sink\" (id 2) input port 0"))
        << criticals[0].toStdString();
    EXPECT_TRUE(criticals[0].contains("refused: ReceiverContainer port (jnxAbstractContainerWrapper) cannot receive "
                                      "from Emitter port (double)"))
        << criticals[0].toStdString();
    EXPECT_TRUE(criticals[1].contains("\"reader\" (id 4) input port 0")) << criticals[1].toStdString();
    // The container edge is made, and written back; the refused ones are not.
    EXPECT_EQ(scene.root()->edges().size(), 1);
}

// A node of a long title and thousands of edges to a port it lacks: the
// messages quote the title by a prefix, and the refusals past the first
// few are counted in one closing line.
TEST_F(Document, RefusedEdgesOfALongTitleAreSaidBrieflyAndCounted)
{
    const QString title(100000, QLatin1Char('t'));
    QString content = docLeaf(1, title, "integer", {"1"}) + docLeaf(2, "n", "integer", {"2"});
    const int edges = 5000;
    for (int k = 0; k < edges; ++k)
        content += docEdge(2, 0, 1, k);
    EXPECT_FALSE(reader.readString(docWrap(content)));
    const int shown = jnxRepeatedMessages::shownPerKind;
    ASSERT_EQ(criticals.size(), shown + 1);
    for (int k = 0; k < shown; ++k) {
        EXPECT_TRUE(criticals[k].startsWith(QStringLiteral("Edge from node \"n\" (id 2) output port 0 to node \"%1"
                                                           "\u2026\" (100000 characters) (id 1) input port %2")
                                                .arg(QString(jnxQuotedLength - 1, QLatin1Char('t')))
                                                .arg(k)))
            << criticals[k].left(300).toStdString();
        EXPECT_TRUE(criticals[k].endsWith("refused: no such destination port")) << criticals[k].left(300).toStdString();
        EXPECT_LT(criticals[k].size(), 400);
    }
    EXPECT_EQ(criticals.last(),
              QStringLiteral("\u2026 and %1 more edges refused: no such destination port").arg(edges - shown));
}

// A node of an unknown type says so by a prefix of its title and type,
// however long they are; every such node fails the read.
TEST_F(Document, UnknownTypesAreQuotedByAPrefix)
{
    const QString title(1 << 20, QLatin1Char('u'));
    const QString type(1000, QLatin1Char('k'));
    EXPECT_FALSE(reader.readString(docWrap(docLeaf(1, title, type) + docLeaf(2, "b", "nosuchtype"))));
    ASSERT_EQ(criticals.size(), 2);
    EXPECT_EQ(criticals[0], QStringLiteral("Unknown node type \"%1\u2026\" (1000 characters) of node \"%2\u2026\" "
                                           "(1048576 characters)")
                                .arg(QString(jnxQuotedLength - 1, QLatin1Char('k')),
                                     QString(jnxQuotedLength - 1, QLatin1Char('u'))));
    EXPECT_EQ(criticals[1], "Unknown node type \"nosuchtype\" of node \"b\"");
}

namespace {
// The texts of the value elements of text in document order, as a stream
// reader reading every character of it gives them (comments and
// instructions left out).
QStringList valueTexts(const QString &text)
{
    QStringList values;
    QXmlStreamReader stream(text);
    while (!stream.atEnd()) {
        if (stream.readNext() == QXmlStreamReader::StartElement && stream.name() == QLatin1String("value"))
            values.append(stream.readElementText());
    }
    return values;
}

// The values of the string list nodes of the scene, in order.
QStringList sceneValues(const jnxComposerScene &scene)
{
    QStringList values;
    for (const jnxComposerSceneNode *node : scene.root()->nodes())
        values += static_cast<jnxComposerNodeStringList *>(node->wrapee())->value();
    return values;
}
}

// Whatever stands in, after or around the plain start of a value, and
// wherever a piece of the file ends, a document reads from a file as from a
// text whose every character the stream reader reads itself: the same
// values, or the same refusal naming the same place.
TEST_F(Document, ReadsAroundThePlainStartOfValuesAsTheWholeDocument)
{
    const QString lead = QStringLiteral("<!DOCTYPE jnx><jnx><node x=\"0\" y=\"0\" type=\"stringList\" title=\"s\" id=\"1\">");
    const QString tail = QStringLiteral("</node></jnx>");
    const auto values = [&](const QString &inner) { return lead + inner + tail; };
    const QString e = QString::fromUtf8("\xc3\xa9");
    const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString lines = QStringLiteral("1 2\n").repeated(20000);
    QStringList documents = {
        values("<value>12&amp;3</value>"),
        values("<value>12<![CDATA[<x>]]>3</value>"),
        values("<value>1\r\n2</value><value>1\r2</value><value>1\n\r2</value><value>\r\n1</value>"),
        values("<value>1\r\n</value><a/>"),
        values("<value>1\r</value>\r\n<a/>"),
        values("<value>12<!--c-->3</value><value>4<?p x?>5</value>"),
        values("<value>" + lines + "</value><a/>"),
        values("<value>" + lines + "</value>\n <a/>"),
        values("<value>" + lines + "</value>\r\n<a/>"),
        values("<value>12\n</value><a/>"),
        values("<value>12\n</value>\n<a/>"),
        values("<value>12&bogus;</value>"),
        values("<value>1\n2&bogus;</value>"),
        values("<value>1\n2</value><value>3\n4</value><value>5</value>x<a/>"),
        values("<value>1</value><value>22</value><value>333</value><a/>"),
        values("<value>12<a/>3</value>"),
        values("<value>1\n2\n<a/>3</value>"),
        values("<value a=\"1\" a=\"2\">12</value>"),
        values("<value a=\"1\" a=\"2\">1\n2</value>"),
        values("<value>1\n2</valu>"),
        values("<value>12</value >"),
        values("<value>12]]>3</value>"),
        values("<value>1]2</value>"),
        values("<value>\t1\t2\t</value><a/>"),
        values("<value>12" + e + "3</value><value>1\n" + e + "</value><a/>"),
        values("<value>12" + pair + "3</value><value>" + pair + "12</value>\n<a/>"),
        values("<value>   </value><value></value><value/><value >x</value>"),
        values("<value>1 > 2</value>"),
        values("<value>1&#x0;2</value>"),
        values("<value>1\x7f\x02</value>"),
        QChar(0xfeff) + values("<value>1\n2</value><a/>"),
        QChar(0xfeff) + values("<value>12</value>") + "<b/>",
        values("<value>1\n2</value>") + "<value>3\n4</value>",
        values("<value>12</value>") + "<!--c-->\n<?p?>x",
        lead + "<value>1\n2",
        lead + "<value>1\n2</val",
        lead + "<value>1\n2</value>",
        "<!DOCTYPE jnx><jnx><value>1\n2</value><a/></jnx>",
        "<!DOCTYPE jnx><value>1\n2</value>",
    };
    // Each of these stands where a piece of the file ends, and a byte on
    // either side of it; after a byte-order mark, and after characters of
    // more than a byte each, where the pieces of the text end elsewhere.
    const QString across[] = {"&amp;", "<![CDATA[x]]>", "\r\n", "\r", e, pair, "<!--c-->", "</value><value>",
                              "&bogus;", "<a/>", "\n<a/>", ""};
    constexpr int piece = 1 << 16;
    const QString starts[] = {lead + "<value>", QChar(0xfeff) + lead + "<value>",
                              lead + "<value>" + e.repeated(300) + "</value><value>"};
    for (const QString &start : starts) {
        for (const QString &at : across) {
            for (int shift = -3; shift <= 3; ++shift) {
                const int bytes = start.toUtf8().size();
                const QString filler = QStringLiteral("0 1\n").repeated(piece / 4 + 1).left(piece + shift - bytes);
                const QString document = start + filler + at + "2</value><value>3</value>" + tail;
                documents << document << document.left(start.size() + filler.size() + at.size());
            }
        }
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("d.vmq");
    for (const QString &document : qAsConst(documents)) {
        SCOPED_TRACE(document.left(200).toStdString());
        SCOPED_TRACE(document.size());
        // No fault of the stream reader's lies before one of the scanner's.
        QString why;
        const bool isDocument = jnxComposerReader::isDocument(document, &why);
        const QByteArray bytes = document.toUtf8();
        ASSERT_TRUE(writeFile(file, bytes));
        for (const char *form : {"string", "plain", "binary"}) {
            SCOPED_TRACE(form);
            ASSERT_TRUE(writeFile(file, form == QLatin1String("binary")
                                            ? jnxComposerWriter::binaryMagic() + qCompress(bytes)
                                            : bytes));
            criticals.clear();
            scene.clear();
            const bool read = form == QLatin1String("string") ? reader.readString(document) : reader.read(file);
            if (!isDocument) {
                EXPECT_FALSE(read);
                EXPECT_EQ(criticals, QStringList("Not a composition document: " + why));
                continue;
            }
            EXPECT_TRUE(read) << criticals.join('\n').toStdString();
            EXPECT_EQ(sceneValues(scene), valueTexts(document));
        }
    }
}
