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
#include "jnxXml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace {
QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString attribute(const char *name, const QString &value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name),
                                             jnxXmlEscaped(value, jnxXmlPlace::Attribute, jnxXmlCharset::Ascii));
}

QString element(const char *name, const QString &text)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name),
                                             jnxXmlEscaped(text, jnxXmlPlace::Content, jnxXmlCharset::Ascii));
}

void writeScope(const jnxComposerSceneNodeComposite *scope, jnxComposerWriterOutput &out);

void writePorts(const jnxComposerNodeComposite *block, jnxComposerWriterOutput &out)
{
    auto write = [&out](const jnxComposerNodeComposite::Port &p, const char *type) {
        if (p.implicit)
            return;
        QString tag = QStringLiteral("    <port");
        if (p.loop > 0)
            tag += attribute("loop", QString::number(p.loop));
        tag += attribute("kind", p.kind);
        if (p.twin >= 0)
            tag += attribute("twin", QString::number(p.twin));
        out.markup(tag + attribute("type", QLatin1String(type)) + attribute("id", QString::number(p.id))
                   + attribute("label", p.label) + QLatin1String("/>"));
    };
    for (const auto &p : block->inputPorts())
        write(p, "input");
    for (const auto &p : block->outputPorts())
        write(p, "output");
}

void writeLoop(const jnxComposerSceneNodeControl *loop, jnxComposerWriterOutput &out)
{
    out.markup(QLatin1String("<node") + attribute("x", number(loop->position().x()))
        + attribute("y", number(loop->position().y())) + attribute("w", number(loop->size().width()))
        + attribute("h", number(loop->size().height())) + attribute("type", loop->wrapee()->type())
        + attribute("title", loop->title()) + attribute("id", QString::number(loop->id())) + QLatin1String(">"));
    if (!loop->blocks().isEmpty()) {
        out.markup(QLatin1String("  <header") + attribute("x", QStringLiteral("0")) + attribute("title", loop->title())
            + attribute("y", QStringLiteral("0")) + attribute("type", QStringLiteral("proxy"))
            + attribute("id", QString::number(loop->headerId())) + QLatin1String("/>"));
        for (const jnxComposerSceneNodeComposite *block : loop->blocks()) {
            out.markup(QLatin1String("  <block") + attribute("w", number(block->size().width()))
                + attribute("x", number(block->position().x())) + attribute("title", block->title())
                + attribute("y", number(block->position().y())) + attribute("h", number(block->size().height()))
                + attribute("blockid", QString::number(block->blockId()))
                + attribute("type", QStringLiteral("composite")) + attribute("id", QString::number(block->id()))
                + QLatin1String(">"));
            writePorts(block->composite(), out);
            writeScope(block, out);
            out.markup(QStringLiteral("  </block>"));
        }
        out.markup(QLatin1String("  <footer") + attribute("x", QStringLiteral("0")) + attribute("title", QString())
            + attribute("y", number(loop->footerY())) + attribute("type", QStringLiteral("proxy"))
            + attribute("id", QString::number(loop->footerId())) + QLatin1String("/>"));
    }
    out.markup(QStringLiteral("</node>"));
}

void writeNode(const jnxComposerSceneNode *node, jnxComposerWriterOutput &out)
{
    if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
        writeLoop(loop, out);
        return;
    }
    const jnxComposerNode *wrapee = node->wrapee();
    out.markup(QLatin1String("<node") + attribute("x", number(node->position().x()))
               + attribute("y", number(node->position().y())) + QLatin1Char(' ') + attribute("type", wrapee->type())
               + attribute("title", node->title()) + attribute("id", QString::number(node->id()))
               + QLatin1String(">"));
    QString implementation;
    if (auto *process = dynamic_cast<const jnxComposerNodeLeafProcess *>(wrapee))
        implementation = process->implementation();
    else if (auto *view = dynamic_cast<const jnxComposerNodeLeafView *>(wrapee))
        implementation = view->implementation();
    if (!implementation.isEmpty()) {
        out.markup(element("implementation", implementation));
    } else {
        for (const QString &value : wrapee->values())
            out.markup(element("value", value));
    }
    if (auto *file = dynamic_cast<const jnxComposerNodeFile *>(wrapee)) {
        // The content goes out as it is formatted: the element opens with
        // the first piece, and there is none without content.
        bool open = false;
        file->writeContent([&out, &open](const QByteArray &piece) {
            if (!open)
                open = out.markup(QStringLiteral("<content>"));
            return open && out.text(piece);
        });
        if (open)
            out.markup(QStringLiteral("</content>"));
    }
    if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node))
        writeScope(composite, out);
    out.markup(QStringLiteral("</node>"));
}

void writeEdge(const jnxComposerSceneEdge *edge, jnxComposerWriterOutput &out)
{
    const auto source = edge->source();
    const auto destination = edge->destination();
    out.markup(QLatin1String("<edge> <source") + attribute("node", QString::number(source.node->id()))
        + attribute("type", source.type) + attribute("id", QString::number(source.port))
        + QLatin1String("/> <destination") + attribute("node", QString::number(destination.node->id()))
        + attribute("type", destination.type) + attribute("id", QString::number(destination.port))
        + QLatin1String("/> </edge>"));
}

void writeScope(const jnxComposerSceneNodeComposite *scope, jnxComposerWriterOutput &out)
{
    for (const jnxComposerSceneNode *node : scope->nodes())
        writeNode(node, out);
    for (const jnxComposerSceneEdge *edge : scope->edges())
        writeEdge(edge, out);
}

// The node and block elements writeScope() writes for a scope.
qint64 nodeElements(const jnxComposerSceneNodeComposite *scope)
{
    qint64 elements = 0;
    for (const jnxComposerSceneNode *node : scope->nodes()) {
        ++elements;
        if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
            for (const jnxComposerSceneNodeComposite *block : loop->blocks())
                elements += 1 + nodeElements(block);
        } else if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node)) {
            elements += nodeElements(composite);
        }
    }
    return elements;
}

// The document of a composite: its contents when contentsOnly, else its own
// node element with them.
bool writeDocument(const jnxComposerSceneNodeComposite *composite, bool contentsOnly, jnxComposerWriterOutput &out)
{
    out.markup(QStringLiteral("<!DOCTYPE jnx><jnx>"));
    if (composite && contentsOnly)
        writeScope(composite, out);
    else if (composite)
        writeNode(composite, out);
    out.markup(QStringLiteral("</jnx>"));
    return out.finish();
}

// Why fileName could not be written: what refuses it, the file (read-only),
// its folder (no new file in it) or both, else the system's reason.
QString refusal(const QString &fileName, const QString &systemReason)
{
    const QFileInfo file(fileName);
    const bool fileRefuses = file.exists() && !file.isWritable();
    const bool folderRefuses = !QFileInfo(file.absolutePath()).isWritable();
    if (fileRefuses && folderRefuses)
        return QStringLiteral("neither the file nor its folder may be written");
    if (fileRefuses)
        return QStringLiteral("the file may not be written");
    if (folderRefuses && !file.exists())
        return QStringLiteral("its folder takes no new file");
    return systemReason;
}

QString documentText(const jnxComposerSceneNodeComposite *composite, bool contentsOnly)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    jnxComposerWriterOutput out(&buffer, jnxComposerWriterOutput::Plain);
    writeDocument(composite, contentsOnly, out);
    return QString::fromLatin1(buffer.data());
}
}

jnxComposerWriter::jnxComposerWriter() = default;

jnxComposerWriter::~jnxComposerWriter() = default;

void jnxComposerWriter::setScene(jnxComposerScene *scene)
{
    m_scene = scene;
}

QByteArray jnxComposerWriter::binaryMagic()
{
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

QString jnxComposerWriter::toString(jnxComposerSceneNodeComposite *composite) const
{
    if (!composite && m_scene)
        composite = m_scene->root();
    return documentText(composite, true);
}

QDomDocument jnxComposerWriter::toXML(jnxComposerSceneNodeComposite *composite, bool contentsOnly) const
{
    QDomDocument doc;
    doc.setContent(composite && !contentsOnly ? documentText(composite, false) : toString(composite));
    return doc;
}

bool jnxComposerWriter::write(const QString &fileName, Type type)
{
    m_errorString.clear();
    // A failed write discards the temporary file when the QSaveFile goes. In
    // a folder that takes no new file, a file that may be written is written
    // in place.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileName, refusal(fileName, file.errorString()));
    if (type == Binary && file.write(binaryMagic()) != binaryMagic().size())
        return fail(fileName, refusal(fileName, file.errorString()));
    jnxComposerWriterOutput out(&file, type == Binary ? jnxComposerWriterOutput::Compressed : jnxComposerWriterOutput::Plain,
                                m_stop);
    if (m_progress && m_scene && m_scene->root())
        out.setProgress(nodeElements(m_scene->root()), m_progress);
    if (!writeDocument(m_scene ? m_scene->root() : nullptr, true, out))
        return fail(fileName, out.reason());
    // The flush reports the error of the last buffered bytes, which a commit
    // would not see.
    if (!file.flush() || !file.commit())
        return fail(fileName, refusal(fileName, file.errorString()));
    return true;
}

QString jnxComposerWriter::errorString() const
{
    return m_errorString;
}

bool jnxComposerWriter::fail(const QString &fileName, const QString &reason)
{
    m_errorString = reason;
    jnxLog(256, QStringLiteral("Unable to write file %1: %2").arg(fileName, reason));
    return false;
}
