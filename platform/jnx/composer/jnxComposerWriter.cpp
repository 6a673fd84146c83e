/*
 * Turns a scene into document text by walking it recursively. writeDocument() opens the root
 * element and calls writeScope(), which writes nodes and then edges, and comes back for the
 * contents of composites and loop blocks. Everything goes through one jnxComposerWriterOutput; the
 * element writers mostly ignore its results, and the outcome is taken once from finish(). write()
 * wraps this in a file that is committed or discarded, while toText() and toString() send the same
 * text to a device or a string.
 */
#include "jnxComposerWriter.h"

#include "jnxComposerNodeComposite.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeLeafProcess.h"
#include "jnxComposerNodeLeafView.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerWriterOutput.h"
#include "jnxLogger.h"
#include "jnxWholeFile.h"
#include "jnxXml.h"

#include <QBuffer>
#include <QLocale>

#include <initializer_list>
#include <utility>

namespace {
// Gives the fewest digits that read back as the same double, so 0.1 is written as 0.1 and
// positions survive saving and loading unchanged.
QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Text is escaped and written a piece at a time: a long value or title
// costs no escaped copy of itself (up to ten characters for one).
constexpr int pieceSize = 1 << 16;

void writeEscaped(const QString &text, jnxXmlPlace place, jnxComposerWriterOutput &out)
{
    // jnxXmlPieceSize() chooses where each piece ends, at most about pieceSize further on, and the
    // next piece starts exactly there. Empty text writes nothing. A refused piece ends the loop,
    // as the rest could not follow it.
    for (int at = 0; at < text.size();) {
        const int size = jnxXmlPieceSize(text, at, pieceSize);
        if (!out.markup(jnxXmlEscaped(text.mid(at, size), place, jnxXmlCharset::Ascii)))
            return;
        at += size;
    }
}

QString attribute(const char *name, const QString &value)
{
    // Both arguments are filled in by one arg() call, so a "%1" inside the value stays text. The
    // result starts with a space, which lets callers append attributes directly to a tag name.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name),
                                             jnxXmlEscaped(value, jnxXmlPlace::Attribute, jnxXmlCharset::Ascii));
}

using Attributes = std::initializer_list<std::pair<const char *, QString>>;

// Writes lead (a tag's "<" and name), the attributes name="value" in their
// order, then end.
void writeTag(const QString &lead, Attributes attributes, const QString &end, jnxComposerWriterOutput &out)
{
    // Short attributes gather in tag and go out in one call. For lead "<n", a short a and a long
    // b, the calls carry <n a="1" b=" first, then the pieces of b, then the closing quote with
    // end.
    QString tag = lead;
    for (const auto &a : attributes) {
        if (a.second.size() <= pieceSize) {
            tag += attribute(a.first, a.second);
            continue;
        }
        out.markup(tag + QStringLiteral(" %1=\"").arg(QLatin1String(a.first)));
        writeEscaped(a.second, jnxXmlPlace::Attribute, out);
        // The closing quote of the long value begins the next stretch, so it is written before
        // whatever follows, be it another attribute or end.
        tag = QStringLiteral("\"");
    }
    out.markup(tag + end);
}

// An element of text.
void writeElement(const char *name, const QString &text, jnxComposerWriterOutput &out)
{
    out.markup(QStringLiteral("<%1>").arg(QLatin1String(name)));
    writeEscaped(text, jnxXmlPlace::Content, out);
    out.markup(QStringLiteral("</%1>").arg(QLatin1String(name)));
}

// Declared ahead because writeScope(), writeNode() and writeLoop() call one another.
void writeScope(const jnxComposerSceneNodeComposite *scope, jnxComposerWriterOutput &out);

void writePorts(const jnxComposerNodeComposite *block, jnxComposerWriterOutput &out)
{
    auto write = [&out](const jnxComposerNodeComposite::Port &p, const char *type) {
        // Implicit ports are left out of the document.
        if (p.implicit)
            return;
        QString lead = QStringLiteral("    <port");
        // Loop numbers start at 1 here, so 0 writes no attribute, whereas a twin of 0 is written
        // below.
        if (p.loop > 0)
            lead += attribute("loop", QString::number(p.loop));
        // The tag is built by two calls because loop and twin are optional and an attribute list
        // cannot skip an entry. The empty end leaves the tag open for the second call, whose lead
        // is the twin attribute or nothing. The full order is loop, kind, twin, type, id, label.
        writeTag(lead, {{"kind", p.kind}}, QString(), out);
        writeTag(p.twin >= 0 ? attribute("twin", QString::number(p.twin)) : QString(),
                 {{"type", QLatin1String(type)}, {"id", QString::number(p.id)}, {"label", p.label}},
                 QStringLiteral("/>"), out);
    };
    for (const auto &p : block->inputPorts())
        write(p, "input");
    for (const auto &p : block->outputPorts())
        write(p, "output");
}

void writeLoop(const jnxComposerSceneNodeControl *loop, jnxComposerWriterOutput &out)
{
    writeTag(QStringLiteral("<node"),
             {{"x", number(loop->position().x())},
              {"y", number(loop->position().y())},
              {"w", number(loop->size().width())},
              {"h", number(loop->size().height())},
              {"type", loop->wrapee()->type()},
              {"title", loop->title()},
              {"id", QString::number(loop->id())}},
             QStringLiteral(">"), out);
    // A loop without blocks is written as a bare node element, with neither header nor footer.
    if (!loop->blocks().isEmpty()) {
        writeTag(QStringLiteral("  <header"),
                 {{"x", QStringLiteral("0")},
                  {"title", loop->title()},
                  {"y", QStringLiteral("0")},
                  {"type", QStringLiteral("proxy")},
                  {"id", QString::number(loop->headerId())}},
                 QStringLiteral("/>"), out);
        // Each block carries two numbers: blockid from blockId(), and id from id(), the scene
        // node's own.
        for (const jnxComposerSceneNodeComposite *block : loop->blocks()) {
            writeTag(QStringLiteral("  <block"),
                     {{"w", number(block->size().width())},
                      {"x", number(block->position().x())},
                      {"title", block->title()},
                      {"y", number(block->position().y())},
                      {"h", number(block->size().height())},
                      {"blockid", QString::number(block->blockId())},
                      {"type", QStringLiteral("composite")},
                      {"id", QString::number(block->id())}},
                     QStringLiteral(">"), out);
            // The ports come before the block's contents, inside the same block element.
            writePorts(block->composite(), out);
            writeScope(block, out);
            out.markup(QStringLiteral("  </block>"));
        }
        // Unlike the header, which repeats the loop's title, the footer has an empty title; its y
        // is the loop's footerY() while the header's is fixed at 0.
        writeTag(QStringLiteral("  <footer"),
                 {{"x", QStringLiteral("0")},
                  {"title", QString()},
                  {"y", number(loop->footerY())},
                  {"type", QStringLiteral("proxy")},
                  {"id", QString::number(loop->footerId())}},
                 QStringLiteral("/>"), out);
    }
    out.markup(QStringLiteral("</node>"));
}

void writeNode(const jnxComposerSceneNode *node, jnxComposerWriterOutput &out)
{
    // Loops have a layout of their own and must be caught first; the general path below would
    // write neither their size nor their blocks.
    if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
        writeLoop(loop, out);
        return;
    }
    const jnxComposerNode *wrapee = node->wrapee();
    // The trailing blank in the lead and the one attribute() begins with put two spaces before
    // type. Size is not written for these nodes.
    writeTag(QLatin1String("<node") + attribute("x", number(node->position().x()))
                 + attribute("y", number(node->position().y())) + QLatin1Char(' '),
             {{"type", wrapee->type()}, {"title", node->title()}, {"id", QString::number(node->id())}},
             QStringLiteral(">"), out);
    // Only process and view leaves can have an implementation; for other nodes the string stays
    // empty and the values are written.
    QString implementation;
    if (auto *process = dynamic_cast<const jnxComposerNodeLeafProcess *>(wrapee))
        implementation = process->implementation();
    else if (auto *view = dynamic_cast<const jnxComposerNodeLeafView *>(wrapee))
        implementation = view->implementation();
    if (!implementation.isEmpty()) {
        // The implementation takes the place of the values: a node that has one writes no value
        // elements.
        writeElement("implementation", implementation, out);
    } else {
        // One element per value in list order, so an empty value still writes an element and keeps
        // the later ones in their places.
        for (const QString &value : wrapee->values())
            writeElement("value", value, out);
    }
    if (auto *file = dynamic_cast<const jnxComposerNodeFile *>(wrapee)) {
        // The content goes out as it is formatted: the element opens with
        // the first piece, and there is none without content.
        bool open = false;
        // The callback runs once per piece. open becomes true only when the start tag was
        // accepted, so the end tag below is not written without it; the callback's result is false
        // as soon as the output refuses the tag or a piece.
        file->writeContent([&out, &open](const QByteArray &piece) {
            if (!open)
                open = out.markup(QStringLiteral("<content>"));
            return open && out.text(piece);
        });
        if (open)
            out.markup(QStringLiteral("</content>"));
    }
    // Nested nodes and edges follow the node's own values, before its end tag.
    if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node))
        writeScope(composite, out);
    out.markup(QStringLiteral("</node>"));
}

void writeEdge(const jnxComposerSceneEdge *edge, jnxComposerWriterOutput &out)
{
    const auto source = edge->source();
    const auto destination = edge->destination();
    // An edge names each end by node id, port type and port id. The lead opens the edge and the
    // source tag together, and the second call closes the source before it starts the destination.
    writeTag(QStringLiteral("<edge> <source"),
             {{"node", QString::number(source.node->id())},
              {"type", source.type},
              {"id", QString::number(source.port)}},
             QString(), out);
    writeTag(QStringLiteral("/> <destination"),
             {{"node", QString::number(destination.node->id())},
              {"type", destination.type},
              {"id", QString::number(destination.port)}},
             QStringLiteral("/> </edge>"), out);
}

void writeScope(const jnxComposerSceneNodeComposite *scope, jnxComposerWriterOutput &out)
{
    for (const jnxComposerSceneNode *node : scope->nodes())
        writeNode(node, out);
    for (const jnxComposerSceneEdge *edge : scope->edges())
        writeEdge(edge, out);
}

// The work writeScope() is expected to do for a scope (see
// jnxComposerWriterOutput::setProgress): its node and block elements and the
// contents its file nodes hand.
qint64 expectedWork(const jnxComposerSceneNodeComposite *scope)
{
    // For example, a scope holding one loop with one block of two plain nodes gives 4 times
    // nodeWork: the loop, the block and the two nodes. File nodes add their size hint on top,
    // which makes the sum an estimate.
    qint64 work = 0;
    for (const jnxComposerSceneNode *node : scope->nodes()) {
        work += jnxComposerWriterOutput::nodeWork;
        if (auto *file = dynamic_cast<const jnxComposerNodeFile *>(node->wrapee()))
            work += file->contentSizeHint();
        if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
            for (const jnxComposerSceneNodeComposite *block : loop->blocks())
                work += jnxComposerWriterOutput::nodeWork + expectedWork(block);
        } else if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node)) {
            work += expectedWork(composite);
        }
    }
    return work;
}

// The document of a composite's contents.
bool writeDocument(const jnxComposerSceneNodeComposite *composite, jnxComposerWriterOutput &out)
{
    // A null composite still gives a complete document, with an empty jnx element.
    out.markup(QStringLiteral("<!DOCTYPE jnx><jnx>"));
    if (composite)
        writeScope(composite, out);
    out.markup(QStringLiteral("</jnx>"));
    // Refusals that the element writers passed over show up here, so this result decides whether
    // the document is whole.
    return out.finish();
}

}

jnxComposerWriter::jnxComposerWriter() = default;

jnxComposerWriter::~jnxComposerWriter() = default;

void jnxComposerWriter::setScene(jnxComposerScene *scene)
{
    // The scene is not owned and must outlive the calls that write it.
    m_scene = scene;
}

QByteArray jnxComposerWriter::binaryMagic()
{
    // The length must match the literal: one byte 0x89, three letters, then CR, LF, 0x1A and LF
    // make 8.
    return QByteArray("\x89JNX\r\n\x1A\n", 8);
}

void jnxComposerWriter::setStopFlag(const std::atomic<bool> *stop)
{
    m_stop = stop;
}

void jnxComposerWriter::setProgress(std::atomic<int> *permille)
{
    m_progress = permille;
}

QString jnxComposerWriter::toString(jnxComposerSceneNodeComposite *composite, QString *reason) const
{
    // Without a composite and without a scene the pointer stays null, and the result is the empty
    // document, not a null string.
    if (!composite && m_scene)
        composite = m_scene->root();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString why;
    if (!toText(composite, &buffer, why)) {
        if (reason)
            *reason = why;
        // Text already in the buffer is dropped, so a caller never gets part of a document; the
        // null string marks the failure.
        return QString();
    }
    // Markup is escaped to ASCII, so one byte per character is enough to turn the buffer into a
    // string.
    return QString::fromLatin1(buffer.data());
}

bool jnxComposerWriter::toText(const jnxComposerSceneNodeComposite *composite, QIODevice *device, QString &reason)
{
    jnxComposerWriterOutput out(device, jnxComposerWriterOutput::Plain);
    if (writeDocument(composite, out))
        return true;
    reason = out.reason();
    return false;
}

bool jnxComposerWriter::write(const QString &fileName, Type type)
{
    // Cleared first, so errorString() and stopped() speak of this call and not of an earlier one.
    m_errorString.clear();
    m_stopped = false;
    jnxWholeFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileName, file.errorString());
    // The magic goes directly to the file, ahead of the output object, and so stays uncompressed.
    // Fewer than its 8 bytes written counts as a failure.
    if (type == Binary && file.write(binaryMagic()) != binaryMagic().size())
        return fail(fileName, file.discard(file.errorString()));
    jnxComposerWriterOutput out(&file, type == Binary ? jnxComposerWriterOutput::Compressed : jnxComposerWriterOutput::Plain,
                                m_stop);
    // Without a scene or a root there is no work to weigh, and the progress value is left
    // untouched.
    if (m_progress && m_scene && m_scene->root())
        out.setProgress(expectedWork(m_scene->root()), m_progress);
    if (!writeDocument(m_scene ? m_scene->root() : nullptr, out)) {
        // The flag is read before the file is discarded, and only on this path, so a failed open
        // or commit leaves stopped() false.
        m_stopped = m_stop && m_stop->load();
        // discard() takes the reason and returns the text to report, which is why its result and
        // not out.reason() reaches fail().
        return fail(fileName, file.discard(out.reason()));
    }
    // Comes after writeDocument() has finished the output, so the file is committed only with the
    // complete document in it.
    if (!file.commit())
        return fail(fileName, file.errorString());
    return true;
}

QString jnxComposerWriter::errorString() const
{
    return m_errorString;
}

bool jnxComposerWriter::stopped() const
{
    return m_stopped;
}

bool jnxComposerWriter::fail(const QString &fileName, const QString &reason)
{
    // Stores the bare reason for errorString(), while the log message also names the file. It
    // returns false so that write() can return the call directly.
    m_errorString = reason;
    jnxLog(256, QStringLiteral("Unable to write file %1: %2").arg(fileName, reason));
    return false;
}
