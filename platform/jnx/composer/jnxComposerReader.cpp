#include "jnxComposerReader.h"

#include "jnxComposerDocumentScanner.h"
#include "jnxComposerDocumentTree.h"
#include "jnxComposerFactory.h"
#include "jnxComposerGraph.h"
#include "jnxComposerInflater.h"
#include "jnxComposerNodeComposite.h"
#include "jnxComposerNodeControl.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeLeafProcess.h"
#include "jnxComposerNodeLeafView.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerSceneNodeLeaf.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxComposerWriter.h"
#include "jnxLogger.h"
#include "jnxQuote.h"
#include "jnxRepeatedMessages.h"
#include "jnxWriteTarget.h"
#include "jnxXml.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <functional>
#include <limits>

class jnxComposerReaderPrivate
{
public:
    using Tree = jnxComposerDocumentTree;
    struct PendingEdge
    {
        int element;
        jnxComposerSceneNodeComposite *scope;
    };

    // The elements named are those of tree.
    void readScope(int parent, jnxComposerSceneNodeComposite *scope);
    jnxComposerSceneNode *readNode(int e);
    void readLoop(int e, jnxComposerSceneNodeControl *loop);
    void readPorts(int block, jnxComposerNodeComposite *composite);
    void readEdge(const PendingEdge &pending);
    // Gives the next piece of a document's bytes, empty after the last;
    // false, with why, when they cannot be had.
    using Pieces = std::function<bool(QByteArray &piece, QString &reason)>;
    // Reads the document the stream holds, and then the pieces, each looked
    // over by the scanner first (see jnxComposerReader::readString()).
    // The pieces of a file are parsed through aside, when there is one,
    // which shows progress, the thousandths of the file read, when given.
    bool readStream(QXmlStreamReader &stream, const Pieces &pieces, jnxComposerDocumentScanner &scanner,
                    bool append, bool markModified, const QString &fileName = QString(),
                    const std::atomic<int> *progress = nullptr);
    // Reads the file target stands for, named fileName in messages (see
    // jnxComposerReader::read()).
    bool readFile(const jnxWriteTarget &target, const QString &fileName, bool append);
    // Refuses a body output that would feed a loop variable values of a
    // type other than its entry value's, a loop variable's output whose twin
    // names no loop variable, and a loop variable that not exactly one body
    // output feeds.
    void checkLoopVariables(const jnxComposerSceneNodeControl *loop);
    // The data type of the values a port carries as the links fix it, 0 when
    // they do not (no source, sources of several types, any type, a cycle).
    // Worked out without recursion and kept per port for the whole read, so
    // that every port is walked once.
    int linkedType(jnxComposerTransmitter *port);
    jnxComposerTransmitter *sourcePort(jnxComposerSceneNode *node, const QString &type, int port) const;
    jnxComposerTransmitter *destinationPort(jnxComposerSceneNode *node, const QString &type, int port) const;
    void remember(jnxComposerSceneNode *node);
    unsigned int id(int e, Tree::Attribute name = Tree::Id) const;
    double real(int e, Tree::Attribute name) const;

    jnxComposerFactory *factory = nullptr;
    jnxComposerScene *scene = nullptr;
    jnxComposerGraph *graph = nullptr;
    jnxComposerReader::Aside aside;
    bool capturesFiles = true;
    jnxComposerWriter::Type fileType = jnxComposerWriter::Ascii;
    // The last read ended on the aside's stop flag.
    bool stopped = false;

    // The document being read.
    const Tree *tree = nullptr;
    bool ok = true;
    unsigned int idOffset = 0;
    QHash<unsigned int, jnxComposerSceneNode *> nodes;
    QHash<jnxComposerSceneNodeComposite *, jnxComposerSceneNodeControl *> loops;
    QList<PendingEdge> edges;
    // Exit port of a loop -> the body output it shows after the loop.
    QHash<jnxComposerTransmitter *, jnxComposerTransmitter *> exits;
    // linkedType() of the ports worked out so far.
    QHash<jnxComposerTransmitter *, int> linkedTypes;
    // What the read refuses, element by element: a few of each kind in
    // full, the rest counted when the read ends.
    jnxRepeatedMessages messages{256};
};

namespace {
void error(const QString &text)
{
    jnxLog(256, text);
}

// Builds the document element by element with a stream reader, without
// namespace processing (compositions use none): whitespace-only text of a
// value is kept, and only what the reader takes is built: the elements of a
// composition, no more than maximumElements of them (maximumNodes nodes and
// blocks) and no deeper than maximumDepth (nothing recurses while parsing),
// the attributes the reader takes and the text of values. An element of another name ends the
// parse where it stands. The stream reader takes the pieces, if any, as it
// comes to the end of what it holds, each one as the characters the scanner
// decoded and looked over (the stream reader, given text, keeps to it
// whatever encoding a declaration names).
bool parse(QXmlStreamReader &reader, const jnxComposerReaderPrivate::Pieces &pieces,
           jnxComposerDocumentScanner &scanner, jnxComposerDocumentTree &tree, QString &reason)
{
    using Tree = jnxComposerDocumentTree;
    constexpr int maximumDepth = 256;
    reader.setNamespaceProcessing(false);
    int depth = 0;
    qint64 elements = 0;
    qint64 nodes = 0;
    // The place in the document: the texts the scanner took apart before
    // the stream reader's place add their lines, and the last one, when on
    // the stream reader's line, its columns (see
    // jnxComposerDocumentScanner::TakenText).
    if (pieces)
        scanner.setTakesTexts(true);
    qint64 linesApart = 0;
    qint64 lastApartAt = -1;
    qint64 lastApartColumns = 0;
    // Passes the texts taken apart that lie before the stream reader's
    // characterOffset() before, each appended to the element open when
    // kept; false when the tree keeps no more.
    const auto passTaken = [&](qint64 before, bool keep) {
        for (jnxComposerDocumentScanner::TakenText taken; scanner.takeText(before, taken);) {
            linesApart += taken.lines;
            lastApartAt = taken.at;
            lastApartColumns = taken.columns;
            if (keep && !tree.appendText(taken.text))
                return false;
        }
        return true;
    };
    const auto where = [&] {
        const qint64 column = reader.columnNumber();
        const bool apartOnLine = lastApartAt > reader.characterOffset() - column;
        return QStringLiteral("line %1 column %2")
            .arg(reader.lineNumber() + linesApart)
            .arg(column + (apartOnLine ? lastApartColumns : 0));
    };
    const auto tooMuchKept = [&] {
        reason = QStringLiteral("more than %1 characters in its attributes and values, more than a run may hold, %2")
                     .arg(jnxComposerDocumentScanner::maximumKept)
                     .arg(where());
        return false;
    };
    // The characters of the next piece, none once ended; false, with why,
    // when the piece cannot be had or the scanner refuses it (or, after the
    // last, the way the document ends).
    const auto nextPiece = [&](QString &characters, bool &ended) {
        QByteArray piece;
        if (!pieces(piece, reason))
            return false;
        ended = piece.isEmpty();
        if (ended ? scanner.finish() : scanner.scan(piece.constData(), piece.size(), characters))
            return true;
        reason = scanner.reason();
        return false;
    };
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || !pieces)
                break;
            QString characters;
            bool ended = false;
            if (!nextPiece(characters, ended))
                return false;
            if (ended)
                break;
            reader.addData(characters);
            continue;
        }
        if (token == QXmlStreamReader::EndDocument) {
            // The stream reader stops at the end of the document element;
            // the bytes after it are checked all the same, none of their
            // texts kept apart for a tree that takes no more.
            scanner.setTakesTexts(false);
            for (bool ended = !pieces; !ended;) {
                QString characters;
                if (!nextPiece(characters, ended))
                    return false;
            }
            break;
        }
        // The text of a value the stream reader has passed is the value's
        // first: the element is the one open.
        if (!passTaken(reader.characterOffset(), true))
            return tooMuchKept();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            Tree::Tag tag;
            if (!Tree::tagOf(reader.name(), tag)) {
                reason = QStringLiteral("element %1, which is no element of a composition, %2")
                             .arg(reader.name().left(64).toString(), where());
                return false;
            }
            if (++elements > jnxComposerReader::maximumElements) {
                reason = QStringLiteral("more than %1 elements, more than a composition document may hold, %2")
                             .arg(jnxComposerReader::maximumElements)
                             .arg(where());
                return false;
            }
            if ((tag == Tree::Node || tag == Tree::Block) && ++nodes > jnxComposerReader::maximumNodes) {
                reason = QStringLiteral("more than %1 nodes and blocks, more than a composition document may hold, %2")
                             .arg(jnxComposerReader::maximumNodes)
                             .arg(where());
                return false;
            }
            if (++depth > maximumDepth) {
                reason = QStringLiteral("elements nested deeper than %1 levels %2").arg(maximumDepth).arg(where());
                return false;
            }
            tree.open(tag);
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &a : attributes) {
                Tree::Attribute attribute;
                if (Tree::attributeOf(a.name(), attribute) && !tree.setAttribute(attribute, a.value()))
                    return tooMuchKept();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            tree.close();
            break;
        case QXmlStreamReader::Characters:
            if (!tree.appendText(reader.text()))
                return tooMuchKept();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // A document cut short ends after the text of its last value.
        passTaken(reader.error() == QXmlStreamReader::PrematureEndOfDocumentError
                      ? std::numeric_limits<qint64>::max()
                      : reader.characterOffset(),
                  false);
        reason = QStringLiteral("%1 %2").arg(reader.errorString(), where());
        return false;
    }
    return true;
}

// The document of the text, or false with why it is none: not well-formed,
// beyond the scanner's bounds, nested too deep, or not a "jnx" document.
bool parseDocument(QXmlStreamReader &reader, const jnxComposerReaderPrivate::Pieces &pieces,
                   jnxComposerDocumentScanner &scanner, jnxComposerDocumentTree &tree, QString &reason)
{
    if (!parse(reader, pieces, scanner, tree, reason))
        return false;
    if (tree.root() == jnxComposerDocumentTree::none || tree.tag(tree.root()) != jnxComposerDocumentTree::Jnx) {
        reason = QStringLiteral("the document element is not jnx");
        return false;
    }
    return true;
}

// The name of a port's data type, "any" for a port that takes every type.
QString typeName(const jnxComposerTransmitter *port)
{
    const char *name = QMetaType::typeName(port->dataType());
    return name ? QString::fromLatin1(name) : QStringLiteral("any");
}

unsigned int largestId(const jnxComposerSceneNodeComposite *scope)
{
    unsigned int largest = 0;
    for (const jnxComposerSceneNode *node : scope->nodes()) {
        largest = qMax(largest, node->id());
        if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node))
            largest = qMax(largest, largestId(composite));
        if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
            largest = qMax(largest, qMax(loop->headerId(), loop->footerId()));
            for (const jnxComposerSceneNodeComposite *block : loop->blocks())
                largest = qMax(largest, qMax(block->id(), largestId(block)));
        }
    }
    return largest;
}
}

unsigned int jnxComposerReaderPrivate::id(int e, Tree::Attribute name) const
{
    return tree->attribute(e, name).toUInt() + idOffset;
}

double jnxComposerReaderPrivate::real(int e, Tree::Attribute name) const
{
    return tree->attribute(e, name).toDouble();
}

void jnxComposerReaderPrivate::remember(jnxComposerSceneNode *node)
{
    if (nodes.contains(node->id())) {
        messages.write(QStringLiteral("duplicate node ids"), [node] {
            return QStringLiteral("Duplicate node id %1 in composition, node %2")
                .arg(node->id())
                .arg(jnxQuoted(node->title()));
        });
        return;
    }
    nodes.insert(node->id(), node);
}

void jnxComposerReaderPrivate::readScope(int parent, jnxComposerSceneNodeComposite *scope)
{
    for (int e = tree->firstChild(parent); e != Tree::none; e = tree->nextSibling(e)) {
        if (tree->tag(e) == Tree::Node) {
            if (jnxComposerSceneNode *node = readNode(e))
                scope->addNode(node);
        } else if (tree->tag(e) == Tree::Edge) {
            edges.append({e, scope});
        }
    }
}

jnxComposerSceneNode *jnxComposerReaderPrivate::readNode(int e)
{
    const QString type = tree->attribute(e, Tree::Type);
    jnxComposerNode *node = factory ? factory->create(type) : nullptr;
    if (!node) {
        messages.write(QStringLiteral("nodes of an unknown type"), [&] {
            return QStringLiteral("Unknown node type %1 of node %2")
                .arg(jnxQuoted(type), jnxQuoted(tree->attribute(e, Tree::Title)));
        });
        ok = false;
        return nullptr;
    }
    jnxComposerSceneNode *sceneNode = nullptr;
    if (auto *control = dynamic_cast<jnxComposerNodeControl *>(node)) {
        auto *loop = new jnxComposerSceneNodeControl(control);
        loop->setSize(QSizeF(real(e, Tree::W), real(e, Tree::H)));
        sceneNode = loop;
    } else if (auto *composite = dynamic_cast<jnxComposerNodeComposite *>(node)) {
        sceneNode = new jnxComposerSceneNodeComposite(composite);
    } else {
        sceneNode = new jnxComposerSceneNodeLeaf(node);
        const int implementationElement = tree->firstChild(e, Tree::Implementation);
        const QString implementation =
            implementationElement == Tree::none ? QString() : tree->text(implementationElement);
        if (auto *process = dynamic_cast<jnxComposerNodeLeafProcess *>(node))
            process->setImplementation(implementation);
        else if (auto *view = dynamic_cast<jnxComposerNodeLeafView *>(node))
            view->setImplementation(implementation);
        QStringList values;
        for (int v = tree->firstChild(e, Tree::Value); v != Tree::none; v = tree->nextSibling(v, Tree::Value))
            values.append(tree->text(v));
        node->setValues(values);
        if (auto *file = dynamic_cast<jnxComposerNodeFile *>(node)) {
            const int content = tree->firstChild(e, Tree::Content);
            const QByteArray ascii = content == Tree::none ? QByteArray() : tree->asciiText(content);
            if (!ascii.isNull())
                file->setContent(ascii);
            else if (content != Tree::none)
                file->setContent(tree->text(content));
            else if (capturesFiles)
                file->capture();
            file->setFollowsView(!capturesFiles);
        }
    }
    sceneNode->setTitle(tree->attribute(e, Tree::Title));
    sceneNode->setId(id(e));
    sceneNode->setPosition(QPointF(real(e, Tree::X), real(e, Tree::Y)));
    remember(sceneNode);
    if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(sceneNode))
        readLoop(e, loop);
    else if (auto *composite = dynamic_cast<jnxComposerSceneNodeComposite *>(sceneNode))
        readScope(e, composite);
    return sceneNode;
}

void jnxComposerReaderPrivate::readLoop(int e, jnxComposerSceneNodeControl *loop)
{
    for (int child = tree->firstChild(e); child != Tree::none; child = tree->nextSibling(child)) {
        const Tree::Tag tag = tree->tag(child);
        if (tag == Tree::Header) {
            loop->setHeaderId(id(child));
        } else if (tag == Tree::Footer) {
            loop->setFooterId(id(child));
            loop->setFooterY(real(child, Tree::Y));
        } else if (tag == Tree::Block) {
            auto *block = new jnxComposerSceneNodeComposite(new jnxComposerNodeComposite);
            block->setTitle(tree->attribute(child, Tree::Title));
            block->setId(id(child));
            block->setPosition(QPointF(real(child, Tree::X), real(child, Tree::Y)));
            block->setSize(QSizeF(real(child, Tree::W), real(child, Tree::H)));
            block->setBlockId(tree->attribute(child, Tree::BlockId).toInt());
            loops.insert(block, loop);
            readPorts(child, block->composite());
            loop->addBlock(block);
            remember(block);
            readScope(child, block);
        }
    }
    loop->control()->setupPorts();
}

void jnxComposerReaderPrivate::readPorts(int block, jnxComposerNodeComposite *composite)
{
    for (int p = tree->firstChild(block, Tree::Port); p != Tree::none; p = tree->nextSibling(p, Tree::Port)) {
        jnxComposerNodeComposite::Port port;
        port.id = tree->attribute(p, Tree::Id).toInt();
        port.label = tree->attribute(p, Tree::Label);
        port.loop = tree->attribute(p, Tree::Loop, QStringLiteral("0")).toInt();
        port.twin = tree->attribute(p, Tree::Twin, QStringLiteral("-1")).toInt();
        port.kind = tree->attribute(p, Tree::Kind);
        if (tree->attribute(p, Tree::Type) == QLatin1String("output"))
            composite->addOutputPort(port);
        else
            composite->addInputPort(port);
    }
}

jnxComposerTransmitter *jnxComposerReaderPrivate::sourcePort(jnxComposerSceneNode *node, const QString &type, int port) const
{
    if (auto *block = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
        if (type == QLatin1String("input"))
            return block->composite()->inputPort(port);
        if (jnxComposerSceneNodeControl *loop = loops.value(block))
            return loop->control()->exitPort(block->composite(), port);
        return block->composite()->outputPort(port);
    }
    if (dynamic_cast<jnxComposerSceneNodeLeaf *>(node) && type == QLatin1String("output"))
        return node->wrapee()->emitters().value(port);
    return nullptr;
}

jnxComposerTransmitter *jnxComposerReaderPrivate::destinationPort(jnxComposerSceneNode *node, const QString &type, int port) const
{
    if (auto *block = dynamic_cast<jnxComposerSceneNodeComposite *>(node)) {
        if (type == QLatin1String("output"))
            return block->composite()->outputPort(port);
        return block->composite()->inputPort(port);
    }
    if (dynamic_cast<jnxComposerSceneNodeLeaf *>(node) && type == QLatin1String("input"))
        return node->wrapee()->receivers().value(port);
    return nullptr;
}

void jnxComposerReaderPrivate::readEdge(const PendingEdge &pending)
{
    const int s = tree->firstChild(pending.element, Tree::Source);
    const int t = tree->firstChild(pending.element, Tree::Destination);
    // An end the edge lacks reads as one of no attributes.
    const auto attribute = [this](int end, Tree::Attribute name, const QString &fallback = QString()) {
        return end == Tree::none ? fallback : tree->attribute(end, name, fallback);
    };
    jnxComposerSceneEdge::End source, destination;
    source.port = attribute(s, Tree::Id).toInt();
    source.type = attribute(s, Tree::Type, QStringLiteral("output"));
    destination.port = attribute(t, Tree::Id).toInt();
    destination.type = attribute(t, Tree::Type, QStringLiteral("input"));
    const unsigned int sourceId = attribute(s, Tree::NodeId).toUInt() + idOffset;
    const unsigned int destinationId = attribute(t, Tree::NodeId).toUInt() + idOffset;
    source.node = nodes.value(sourceId);
    destination.node = nodes.value(destinationId);
    // Every edge that cannot be linked fails the read: dropping it would lose
    // it from the next save.
    // The ends' titles and types, as the document gave them, are quoted by
    // a prefix; refusals of one reason are counted past the first few.
    auto refuse = [&](const QString &reason, const QString &detail = QString()) {
        ok = false;
        auto end = [](const jnxComposerSceneEdge::End &e, unsigned int nodeId) {
            const QString title = e.node ? jnxQuoted(e.node->title()) + QLatin1Char(' ') : QString();
            return QStringLiteral("node %1(id %2) %3 port %4")
                .arg(title, QString::number(nodeId), jnxPrefix(e.type, jnxQuotedLength), QString::number(e.port));
        };
        messages.write(QStringLiteral("edges refused: ") + reason, [&] {
            return QStringLiteral("Edge from %1 to %2 in scope %3 refused: %4")
                .arg(end(source, sourceId), end(destination, destinationId), jnxQuoted(pending.scope->title()),
                     detail.isEmpty() ? reason : detail);
        });
    };
    if (s == Tree::none || t == Tree::none) {
        refuse(QStringLiteral("the edge lacks its source or destination element"));
        return;
    }
    if (!source.node || !destination.node) {
        refuse(QStringLiteral("unknown node id"),
               QStringLiteral("unknown node id %1").arg(source.node ? destinationId : sourceId));
        return;
    }
    source.transmitter = sourcePort(source.node, source.type, source.port);
    destination.transmitter = destinationPort(destination.node, destination.type, destination.port);
    if (!source.transmitter || !destination.transmitter) {
        refuse(source.transmitter ? QStringLiteral("no such destination port") : QStringLiteral("no such source port"));
        return;
    }
    if (auto *block = dynamic_cast<jnxComposerSceneNodeComposite *>(source.node))
        if (loops.contains(block) && source.type != QLatin1String("input"))
            exits.insert(source.transmitter, block->composite()->outputPort(source.port));
    if (!destination.transmitter->connect(source.transmitter)) {
        refuse(QStringLiteral("a port that cannot receive from the other"),
               QStringLiteral("%1 port (%2) cannot receive from %3 port (%4)")
                   .arg(destination.transmitter->kindLabel(), typeName(destination.transmitter),
                        source.transmitter->kindLabel(), typeName(source.transmitter)));
        return;
    }
    pending.scope->addEdge(new jnxComposerSceneEdge(source, destination));
}

int jnxComposerReaderPrivate::linkedType(jnxComposerTransmitter *port)
{
    // Depth-first over the sources with a stack of its own. A port met again
    // while its type is being worked out closes a cycle: the ports on it, and
    // those that reach them, get no fixed type.
    constexpr int unknown = -2, working = -1;
    struct Step
    {
        jnxComposerTransmitter *port;
        // The ports whose values this one hands on: the body output of an
        // exit port, the sources of a variant port; none for a typed port.
        QList<jnxComposerTransmitter *> sources;
        int next;
        int type;
    };
    QVector<Step> stack;
    auto open = [&](jnxComposerTransmitter *p) {
        linkedTypes.insert(p, working);
        if (jnxComposerTransmitter *output = exits.value(p))
            stack.append({p, {output}, 0, 0});
        else if (auto *variant = dynamic_cast<jnxComposerTransmitterVariant *>(p))
            stack.append({p, variant->sources(), 0, 0});
        else
            stack.append({p, {}, 0, p->dataType()});
    };
    if (!port)
        return 0;
    const int known = linkedTypes.value(port, unknown);
    if (known != unknown)
        return qMax(known, 0);
    open(port);
    int type = 0;
    while (!stack.isEmpty()) {
        Step &top = stack.last();
        if (top.next < top.sources.size()) {
            jnxComposerTransmitter *source = top.sources.at(top.next);
            const int sourceType = linkedTypes.value(source, unknown);
            if (sourceType == unknown) {
                open(source);
                continue;
            }
            const bool first = top.next++ == 0;
            if (sourceType <= 0 || (!first && sourceType != top.type)) {
                top.type = 0;
                top.next = top.sources.size();
            } else {
                top.type = sourceType;
            }
            continue;
        }
        type = top.type;
        linkedTypes.insert(top.port, type);
        stack.removeLast();
    }
    return type;
}

void jnxComposerReaderPrivate::checkLoopVariables(const jnxComposerSceneNodeControl *loop)
{
    const QString loopsRefused = QStringLiteral("refusals of loop variables");
    jnxComposerNodeComposite *body = loop->control()->bodyBlock();
    if (!body)
        return;
    // Body input id -> the body outputs that feed it.
    QHash<int, QStringList> feeders;
    for (const auto &output : body->outputPorts()) {
        if (!jnxComposerNodeControl::twinLoop(body, output)) {
            // A loop variable's output that feeds none leaves it at its entry
            // value: a condition on it never changes.
            if (output.loop > 0 && output.kind != QLatin1String("proxy")) {
                ok = false;
                messages.write(loopsRefused, [&] {
                    return QStringLiteral("Loop %1 refused: body output %2 %3 of loop variable %4 names as its twin "
                                          "%5, which is no loop variable input of the body: the variable would "
                                          "never be fed")
                        .arg(jnxQuoted(loop->title()), QString::number(output.id), jnxQuoted(output.label),
                             QString::number(output.loop),
                             output.twin < 0 ? QStringLiteral("no port") : QStringLiteral("input %1").arg(output.twin));
                });
            }
            continue;
        }
        // twinLoop found it: a loop variable input of the body.
        const jnxComposerNodeComposite::Port &input = *body->input(output.twin);
        feeders[input.id] << QString::number(output.id);
        const int entry = linkedType(input.transmitter);
        const int fed = linkedType(output.transmitter);
        if (!entry || !fed || entry == fed)
            continue;
        ok = false;
        messages.write(loopsRefused, [&] {
            return QStringLiteral("Loop %1 refused: body output %2 %3 (twin %4) would feed loop variable %5 of type "
                                  "%6 with values of type %7")
                .arg(jnxQuoted(loop->title()), QString::number(output.id), jnxQuoted(output.label),
                     QString::number(output.twin), jnxQuoted(input.label),
                     QString::fromLatin1(QMetaType::typeName(entry)), QString::fromLatin1(QMetaType::typeName(fed)));
        });
    }
    // A loop variable takes the value of exactly one body output on every
    // pass: unfed, it would keep its entry value (a condition on it would
    // never change); fed twice, the port order would choose.
    for (const auto &input : body->inputPorts()) {
        if (input.loop <= 0 || input.kind == QLatin1String("proxy"))
            continue;
        const QStringList outputs = feeders.value(input.id);
        if (outputs.size() == 1)
            continue;
        ok = false;
        messages.write(loopsRefused, [&] {
            const QString fed = outputs.isEmpty()
                ? QStringLiteral("by no body output (none names it as its twin): it would keep its entry value on "
                                 "every pass")
                : QStringLiteral("by body outputs %1: one body output must feed it")
                      .arg(jnxPrefix(outputs.join(QStringLiteral(", ")), jnxQuotedLength));
            return QStringLiteral("Loop %1 refused: loop variable %2 %3 (body input %4) is fed %5")
                .arg(jnxQuoted(loop->title()), QString::number(input.loop), jnxQuoted(input.label),
                     QString::number(input.id), fed);
        });
    }
}

jnxComposerReader::jnxComposerReader() : d(new jnxComposerReaderPrivate) {}

jnxComposerReader::~jnxComposerReader()
{
    delete d;
}

void jnxComposerReader::setFactory(jnxComposerFactory *factory)
{
    d->factory = factory;
}

void jnxComposerReader::setScene(jnxComposerScene *scene)
{
    d->scene = scene;
}

void jnxComposerReader::setGraph(jnxComposerGraph *graph)
{
    d->graph = graph;
}

void jnxComposerReader::setAside(const Aside &aside)
{
    d->aside = aside;
}

void jnxComposerReader::setCapturesFiles(bool captures)
{
    d->capturesFiles = captures;
}

bool jnxComposerReader::readString(const QString &xml, bool append, bool markModified)
{
    d->stopped = false;
    jnxComposerDocumentScanner check;
    if (!check.scan(xml) || !check.finish()) {
        error(QStringLiteral("Not a composition document: %1").arg(check.reason()));
        return false;
    }
    // The stream reader is given the text a piece at a time, as a file's: it
    // makes no copy of the whole text (it would make two). No piece ends
    // within a surrogate pair, which the check found whole.
    constexpr int pieceSize = 1 << 16;
    int at = 0;
    jnxComposerDocumentScanner scanner;
    QXmlStreamReader stream{QString()};
    return d->readStream(
        stream,
        [&](QByteArray &piece, QString &) {
            const int size = jnxXmlPieceSize(xml, at, pieceSize);
            piece = xml.midRef(at, size).toUtf8();
            at += size;
            return true;
        },
        scanner, append, markModified);
}

bool jnxComposerReaderPrivate::readStream(QXmlStreamReader &stream, const Pieces &pieces,
                                          jnxComposerDocumentScanner &scanner, bool append, bool markModified,
                                          const QString &fileName, const std::atomic<int> *progress)
{
    if (!scene) {
        error(QStringLiteral("No scene to read the composition into"));
        return false;
    }
    jnxComposerDocumentTree document;
    QString reason;
    const auto parseStream = [&](const std::atomic<bool> &stop) {
        const Pieces stoppable = [&](QByteArray &piece, QString &why) {
            if (stop) {
                stopped = true;
                why = QStringLiteral("the read was cancelled");
                return false;
            }
            return pieces(piece, why);
        };
        return parseDocument(stream, pieces ? stoppable : Pieces(), scanner, document, reason);
    };
    const std::atomic<bool> never{false};
    const bool parsed = aside && !fileName.isEmpty()
        ? aside(QStringLiteral("Reading %1").arg(QFileInfo(fileName).fileName()), parseStream, progress)
        : parseStream(never);
    if (stopped) {
        error(QStringLiteral("Unable to read file %1: the read was cancelled").arg(fileName));
        return false;
    }
    if (!parsed) {
        error(QStringLiteral("Not a composition document: %1").arg(reason));
        return false;
    }
    jnxComposerSceneNodeComposite *root = scene->root();
    if (!append)
        scene->clear();
    ok = true;
    nodes.clear();
    edges.clear();
    idOffset = append && !root->nodes().isEmpty() ? largestId(root) + 1 : 0;
    tree = &document;
    readScope(document.root(), root);
    for (const auto &pending : qAsConst(edges))
        readEdge(pending);
    tree = nullptr;
    const QList<jnxComposerSceneNodeControl *> controls = loops.values();
    for (const jnxComposerSceneNodeControl *loop : QSet<jnxComposerSceneNodeControl *>(controls.begin(), controls.end()))
        checkLoopVariables(loop);
    nodes.clear();
    loops.clear();
    edges.clear();
    exits.clear();
    linkedTypes.clear();
    messages.finish();
    if (graph && !graph->build(root))
        ok = false;
    scene->setModified(markModified);
    return ok;
}

bool jnxComposerReader::isDocument(const QString &xml, QString *reason)
{
    jnxComposerDocumentScanner scanner;
    jnxComposerDocumentTree tree;
    QString why;
    QXmlStreamReader stream(xml);
    const bool document =
        scanner.scan(xml) && scanner.finish() ? parseDocument(stream, {}, scanner, tree, why) : false;
    if (!document && why.isEmpty())
        why = scanner.reason();
    if (reason)
        *reason = why;
    return document;
}

jnxComposerWriter::Type jnxComposerReader::fileType() const
{
    return d->fileType;
}

bool jnxComposerReader::stopped() const
{
    return d->stopped;
}

bool jnxComposerReaderPrivate::readFile(const jnxWriteTarget &target, const QString &fileName, bool append)
{
    stopped = false;
    auto refuse = [&fileName](const QString &why) {
        error(QStringLiteral("Unable to read file %1: %2").arg(fileName, why));
        return false;
    };
    // A device or a pipe may never end, and opening a pipe waits for a writer.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return refuse(QStringLiteral("it is not a regular file"));
    // Every byte read comes from the file the target stands for.
    QFile file;
    QString refused;
    if (!target.openToRead(file, &refused)) {
        if (!refused.isEmpty())
            return refuse(refused);
        if (jnxLogger::instance()->level() <= 256)
            jnxLogEngine(256).stream() << "Unable to read file" << fileName;
        return false;
    }
    const QString tooLarge = QStringLiteral("more than the %1 bytes a composition document may hold")
                                 .arg(jnxComposerReader::maximumDocumentSize);
    constexpr qint64 pieceSize = 1 << 16;
    // The thousandths of the text taken so far: of the file's bytes, or of
    // the inflated text whose size a binary file announces (its parts do not
    // all compress alike).
    std::atomic<int> progress{0};
    const auto advance = [&progress](qint64 taken, qint64 total) {
        if (total > 0)
            progress = int(qMin<qint64>(1000, taken * 1000 / total));
    };
    jnxComposerDocumentScanner scanner;
    // Given text from the start, the stream reader decodes nothing itself.
    QXmlStreamReader stream{QString()};
    const QByteArray magic = jnxComposerWriter::binaryMagic();
    fileType = file.peek(magic.size()) == magic ? jnxComposerWriter::Binary : jnxComposerWriter::Ascii;
    if (fileType == jnxComposerWriter::Binary) {
        file.seek(magic.size());
        jnxComposerInflater inflater(&file);
        auto damaged = [&fileName](const QString &why) {
            error(QStringLiteral("Damaged binary composition file %1: %2").arg(fileName, why));
            return false;
        };
        if (!inflater.start())
            return damaged(QStringLiteral("it ends before the size of its text"));
        // The size is checked before anything is inflated.
        if (inflater.announcedSize() > jnxComposerReader::maximumDocumentSize)
            return damaged(QStringLiteral("it announces %1 bytes of text, %2")
                               .arg(inflater.announcedSize())
                               .arg(tooLarge));
        qint64 inflated = 0;
        scanner.setExpectedSize(inflater.announcedSize());
        return readStream(
            stream,
            [&inflater, &advance, &inflated](QByteArray &piece, QString &reason) {
                QString why;
                if (inflater.next(piece, why)) {
                    inflated += piece.size();
                    advance(inflated, inflater.announcedSize());
                    return true;
                }
                reason = QStringLiteral("damaged binary file: %1").arg(why);
                return false;
            },
            scanner, append, false, fileName, &progress);
    }
    if (file.size() > jnxComposerReader::maximumDocumentSize)
        return refuse(QStringLiteral("it holds %1 bytes, %2").arg(file.size()).arg(tooLarge));
    // Parsed as it is read: no copy of the whole text is kept. A file that
    // grows while it is read is held to the same bound.
    qint64 read = 0;
    const qint64 fileSize = file.size();
    scanner.setExpectedSize(fileSize);
    return readStream(
        stream,
        [&](QByteArray &piece, QString &reason) {
            piece = file.read(pieceSize);
            if (file.error() != QFileDevice::NoError) {
                reason = file.errorString();
                return false;
            }
            read += piece.size();
            advance(read, fileSize);
            if (read <= jnxComposerReader::maximumDocumentSize)
                return true;
            reason = QStringLiteral("the file holds %1").arg(tooLarge);
            return false;
        },
        scanner, append, false, fileName, &progress);
}

bool jnxComposerReader::read(const QString &fileName, bool append)
{
    return d->readFile(jnxWriteTarget::heldForReading(fileName), fileName, append);
}

bool jnxComposerReader::read(const jnxWriteTarget &file, bool append)
{
    return d->readFile(file, file.name(), append);
}

