/*
 * Puts composition documents together as plain text, from leaf, edge and loop pieces that are
 * concatenated and then wrapped. The pieces refer to each other by node and port numbers, so
 * callers must keep ids distinct. Text goes in as given, without escaping, and has to be valid XML
 * where it lands. The ready-made loops come back unwrapped, to be passed through docWrap().
 */
#include "jnxComposerTestDocuments.h"

#include <QFile>

QString docLeaf(unsigned id, const QString &title, const QString &type, const QStringList &values, const QString &x,
                const QString &y)
{
    QString text = QStringLiteral("<node x=\"%1\" y=\"%2\"  type=\"%3\" title=\"%4\" id=\"%5\">")
                       .arg(x, y, type, title).arg(id);
    for (const QString &v : values)
        text += QStringLiteral("<value>%1</value>").arg(v);
    return text + QStringLiteral("</node>");
}

// The type of an end says which port list its id counts in. docEdge(3, 2, 3, 1, "input", "output")
// runs inside body 3, from its input 2 to its output 1.
QString docEdge(unsigned source, int sourcePort, unsigned destination, int destinationPort, const QString &sourceType,
                const QString &destinationType)
{
    return QStringLiteral("<edge> <source node=\"%1\" type=\"%2\" id=\"%3\"/> <destination node=\"%4\" type=\"%5\" "
                          "id=\"%6\"/> </edge>")
        .arg(source).arg(sourceType).arg(sourcePort).arg(destination).arg(destinationType).arg(destinationPort);
}

namespace {
// Body input n and output n share loop number n + 1, and the output names n as its twin. A starred
// label gets no loop number and makes a proxy; ports of the condition block are proxies too, but
// keep the number when unstarred.
QString port(const QString &label, int n, bool body, bool output)
{
    const bool proxy = label.endsWith(QLatin1Char('*'));
    QString text = QStringLiteral("    <port");
    if (!proxy)
        text += QStringLiteral(" loop=\"%1\"").arg(n + 1);
    text += QStringLiteral(" kind=\"%1\"").arg(!body || proxy ? "proxy" : "variant");
    if (output)
        text += QStringLiteral(" twin=\"%1\"").arg(n);
    return text + QStringLiteral(" type=\"%1\" id=\"%2\" label=\"%3\"/>").arg(output ? "output" : "input").arg(n).arg(label);
}
}

// The loop takes the ids from id - 2 to id + 2, so id must be at least 2 or the unsigned ids wrap.
// With h = 600 the body is 396 high and the footer sits at 576.
QString docWhile(unsigned id, const QString &title, const QStringList &condition, const QStringList &bodyIn,
                 const QStringList &bodyOut, const QString &conditionContent, const QString &bodyContent, int w, int h,
                 const QString &x, const QString &y)
{
    QString text = QStringLiteral("<node x=\"%1\" y=\"%2\" w=\"%3\" h=\"%4\" type=\"while\" title=\"%5\" id=\"%6\">")
                       .arg(x, y).arg(w).arg(h).arg(title).arg(id);
    text += QStringLiteral("  <header x=\"0\" title=\"%1\" y=\"0\" type=\"proxy\" id=\"%2\"/>").arg(title).arg(id + 1);
    text += QStringLiteral("  <block w=\"%1\" x=\"0\" title=\"Conditional\" y=\"30\" h=\"148\" blockid=\"0\" "
                           "type=\"composite\" id=\"%2\">").arg(w).arg(id - 1);
    for (int n = 0; n < condition.size(); ++n)
        text += port(condition[n], n, false, false);
    text += conditionContent + QStringLiteral("  </block>");
    text += QStringLiteral("  <block w=\"%1\" x=\"0\" title=\"Body\" y=\"174\" h=\"%2\" blockid=\"1\" "
                           "type=\"composite\" id=\"%3\">").arg(w).arg(h - 204).arg(id - 2);
    for (int n = 0; n < bodyIn.size(); ++n)
        text += port(bodyIn[n], n, true, false);
    for (int n = 0; n < bodyOut.size(); ++n)
        text += port(bodyOut[n], n, true, true);
    text += bodyContent + QStringLiteral("  </block>");
    text += QStringLiteral("  <footer x=\"0\" title=\"\" y=\"%1\" type=\"proxy\" id=\"%2\"/>").arg(h - 24).arg(id + 2);
    return text + QStringLiteral("</node>");
}

QString docWrap(const QString &content)
{
    return QStringLiteral("<!DOCTYPE jnx><jnx>") + content + QStringLiteral("</jnx>");
}

// Blocks without titles, ports without labels: little text per loop.
QString chain(int loops, bool lastFedAnArray)
{
    QString text = docLeaf(1, "x0", "real", {"1.5"});
    for (int k = 0; k < loops; ++k) {
        // Ids step by ten: loop 0 is node 10 with blocks 11 and 12, loop 1 is node 20 with 21 and
        // 22. Hence body - 10 is the previous loop's body, whose output feeds this one.
        const unsigned b = 10 * unsigned(k + 1);
        const unsigned body = b + 2;
        const QString content = lastFedAnArray && k == loops - 1
            ? docLeaf(b + 5, "array", "array_scalar") + docEdge(b + 5, 0, body, 0, "output", "output")
            : docEdge(body, 0, body, 0, "input", "output");
        // The content is inserted by the last arg(), so a percent sign in it is not taken for a
        // place marker.
        text += QStringLiteral("<node type=\"while\" title=\"l%1\" id=\"%2\"><block blockid=\"0\" type=\"composite\" "
                               "id=\"%3\"/><block blockid=\"1\" type=\"composite\" id=\"%4\"><port loop=\"1\" "
                               "kind=\"variant\" type=\"input\" id=\"0\"/><port loop=\"1\" kind=\"variant\" twin=\"0\" "
                               "type=\"output\" id=\"0\"/>%5</block></node>")
                    .arg(k).arg(b).arg(b + 1).arg(body).arg(content)
            + docEdge(k == 0 ? 1 : body - 10, 0, body, 0);
    }
    return text;
}

QString rotatingLoop(int variables)
{
    QStringList ports{"i"};
    QString rotation;
    QString entries = docEdge(1, 0, 3, 0) + docEdge(2, 0, 4, 1) + docEdge(20, 0, 3, 1);
    for (int k = 1; k <= variables; ++k) {
        ports << QStringLiteral("v%1").arg(k);
        // Output k takes input k + 1, and the last takes input 1. With five variables the 1 moves
        // from v1 to v5, v4 and v3 in three passes.
        rotation += docEdge(3, k == variables ? 1 : k + 1, 3, k, "input", "output");
        if (k > 1)
            entries += docEdge(21, 0, 3, k);
    }
    const QString condition = docLeaf(8, "lower", "lt") + docEdge(4, 0, 8, 0, "input", "input")
        + docEdge(4, 1, 8, 1, "input", "input") + docEdge(8, 0, 4, 0, "output", "output");
    const QString counting = docLeaf(9, "incr", "incr") + docEdge(3, 0, 9, 0, "input", "input")
        + docEdge(9, 0, 3, 0, "output", "output");
    return docLeaf(1, "start", "integer", {"0"}) + docLeaf(2, "max", "integer", {"3"})
        + docLeaf(20, "one", "real", {"1"}) + docLeaf(21, "zero", "real", {"0"})
        + docWhile(5, "wide", {"i", "n*"}, ports, ports, condition, counting + rotation) + entries;
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // Opening already empties the file, so a write that then fails does not bring the earlier
    // content back. A short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
