#include "jnxComposerWriter.h"

#include "jnxComposerNodeComposite.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeLeafProcess.h"
#include "jnxComposerNodeLeafView.h"
#include "jnxComposerReader.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxLogger.h"
#include "jnxXml.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QLocale>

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

void writeScope(const jnxComposerSceneNodeComposite *scope, QString &out);

void writePorts(const jnxComposerNodeComposite *block, QString &out)
{
    auto write = [&out](const jnxComposerNodeComposite::Port &p, const char *type) {
        if (p.implicit)
            return;
        out += QLatin1String("    <port");
        if (p.loop > 0)
            out += attribute("loop", QString::number(p.loop));
        out += attribute("kind", p.kind);
        if (p.twin >= 0)
            out += attribute("twin", QString::number(p.twin));
        out += attribute("type", QLatin1String(type)) + attribute("id", QString::number(p.id))
            + attribute("label", p.label) + QLatin1String("/>");
    };
    for (const auto &p : block->inputPorts())
        write(p, "input");
    for (const auto &p : block->outputPorts())
        write(p, "output");
}

void writeLoop(const jnxComposerSceneNodeControl *loop, QString &out)
{
    out += QLatin1String("<node") + attribute("x", number(loop->position().x()))
        + attribute("y", number(loop->position().y())) + attribute("w", number(loop->size().width()))
        + attribute("h", number(loop->size().height())) + attribute("type", loop->wrapee()->type())
        + attribute("title", loop->title()) + attribute("id", QString::number(loop->id())) + QLatin1String(">");
    if (!loop->blocks().isEmpty()) {
        out += QLatin1String("  <header") + attribute("x", QStringLiteral("0")) + attribute("title", loop->title())
            + attribute("y", QStringLiteral("0")) + attribute("type", QStringLiteral("proxy"))
            + attribute("id", QString::number(loop->headerId())) + QLatin1String("/>");
        for (const jnxComposerSceneNodeComposite *block : loop->blocks()) {
            out += QLatin1String("  <block") + attribute("w", number(block->size().width()))
                + attribute("x", number(block->position().x())) + attribute("title", block->title())
                + attribute("y", number(block->position().y())) + attribute("h", number(block->size().height()))
                + attribute("blockid", QString::number(block->blockId()))
                + attribute("type", QStringLiteral("composite")) + attribute("id", QString::number(block->id()))
                + QLatin1String(">");
            writePorts(block->composite(), out);
            writeScope(block, out);
            out += QLatin1String("  </block>");
        }
        out += QLatin1String("  <footer") + attribute("x", QStringLiteral("0")) + attribute("title", QString())
            + attribute("y", number(loop->footerY())) + attribute("type", QStringLiteral("proxy"))
            + attribute("id", QString::number(loop->footerId())) + QLatin1String("/>");
    }
    out += QLatin1String("</node>");
}

void writeNode(const jnxComposerSceneNode *node, QString &out)
{
    if (auto *loop = dynamic_cast<const jnxComposerSceneNodeControl *>(node)) {
        writeLoop(loop, out);
        return;
    }
    const jnxComposerNode *wrapee = node->wrapee();
    out += QLatin1String("<node") + attribute("x", number(node->position().x()))
        + attribute("y", number(node->position().y())) + QLatin1Char(' ') + attribute("type", wrapee->type())
        + attribute("title", node->title()) + attribute("id", QString::number(node->id())) + QLatin1String(">");
    QString implementation;
    if (auto *process = dynamic_cast<const jnxComposerNodeLeafProcess *>(wrapee))
        implementation = process->implementation();
    else if (auto *view = dynamic_cast<const jnxComposerNodeLeafView *>(wrapee))
        implementation = view->implementation();
    if (!implementation.isEmpty()) {
        out += element("implementation", implementation);
    } else {
        for (const QString &value : wrapee->values())
            out += element("value", value);
    }
    if (auto *file = dynamic_cast<jnxComposerNodeFile *>(node->wrapee())) {
        file->capture();
        if (file->hasContent())
            out += element("content", file->content());
    }
    if (auto *composite = dynamic_cast<const jnxComposerSceneNodeComposite *>(node))
        writeScope(composite, out);
    out += QLatin1String("</node>");
}

void writeEdge(const jnxComposerSceneEdge *edge, QString &out)
{
    const auto source = edge->source();
    const auto destination = edge->destination();
    out += QLatin1String("<edge> <source") + attribute("node", QString::number(source.node->id()))
        + attribute("type", source.type) + attribute("id", QString::number(source.port))
        + QLatin1String("/> <destination") + attribute("node", QString::number(destination.node->id()))
        + attribute("type", destination.type) + attribute("id", QString::number(destination.port))
        + QLatin1String("/> </edge>");
}

void writeScope(const jnxComposerSceneNodeComposite *scope, QString &out)
{
    for (const jnxComposerSceneNode *node : scope->nodes())
        writeNode(node, out);
    for (const jnxComposerSceneEdge *edge : scope->edges())
        writeEdge(edge, out);
}

// Writes all the bytes and flushes them; false, the file's error string
// telling why, when they do not all reach the file. A short write (the disk
// full) sets no error: the next write, which then fails, gives the reason.
// The flush reports the error of the last buffered bytes, which a commit
// would not see.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return file.flush();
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

QString document(const QString &content)
{
    return QLatin1String("<!DOCTYPE jnx><jnx>") + content + QLatin1String("</jnx>");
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

QString jnxComposerWriter::toString(jnxComposerSceneNodeComposite *composite) const
{
    if (!composite && m_scene)
        composite = m_scene->root();
    QString content;
    if (composite)
        writeScope(composite, content);
    return document(content);
}

QDomDocument jnxComposerWriter::toXML(jnxComposerSceneNodeComposite *composite, bool contentsOnly) const
{
    QString text;
    if (composite && !contentsOnly) {
        QString content;
        writeNode(composite, content);
        text = document(content);
    } else {
        text = toString(composite);
    }
    QDomDocument doc;
    doc.setContent(text);
    return doc;
}

bool jnxComposerWriter::write(const QString &fileName, Type type)
{
    m_errorString.clear();
    const QString text = toString();
    QString reason;
    if (!jnxComposerReader::isDocument(text, &reason))
        return fail(fileName, QStringLiteral("the composition would not read back: %1").arg(reason));
    QByteArray bytes = text.toLatin1();
    if (bytes.size() > jnxComposerReader::maximumDocumentSize) {
        return fail(fileName, QStringLiteral("the composition would not read back: its text of %1 bytes "
                                             "is more than the %2 bytes a composition file may hold")
                                  .arg(bytes.size())
                                  .arg(jnxComposerReader::maximumDocumentSize));
    }
    if (type == Binary)
        bytes = binaryMagic() + qCompress(bytes);
    // A failed write discards the temporary file when the QSaveFile goes. In
    // a folder that takes no new file, a file that may be written is written
    // in place.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || !writeAll(file, bytes) || !file.commit())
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
