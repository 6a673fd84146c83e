/*
 * Collects the nodes and edges of a composition as lists of strings and writes them out as XML.
 * Nodes are kept by title and edges by scope; addEdge() looks ids up by title, so both nodes must
 * be recorded before their edge. document() starts with the scope "root", and for each loop node
 * the content builders call createXmlData() again for the scopes inside it. The field lists are
 * positional: id, scope, kind, value, x, y, then for loops w, h and the ids of their parts. A
 * change of position must be made where fields are written and where they are read.
 */
#include "velorinCompositionRecord.h"

#include "jnxXml.h"

#include <algorithm>

namespace {

typedef QPair<QString, QString> Attribute;

// name="value" pairs, each preceded by one blank.
QString attributes(const QList<Attribute> &pairs)
{
    // Only the values are escaped; the names are written as given and must be valid XML names. A
    // list is used so that the attributes keep the order of the call.
    QString text;
    for (const auto &pair : pairs)
        text += QLatin1Char(' ') + pair.first + QLatin1String("=\"") + jnxXmlEscaped(pair.second, jnxXmlPlace::Attribute)
                + QLatin1Char('"');
    return text;
}

QString element(const QString &name, const QString &content)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + jnxXmlEscaped(content, jnxXmlPlace::Content)
           + QLatin1String("</") + name + QLatin1Char('>');
}

QString field(const QStringList &fields, int index)
{
    // A list that is too short yields a null string, which lets callers ask a plain node of six
    // fields for a loop's field 8. The index must not be negative.
    return index < fields.size() ? fields.at(index) : QString();
}

int number(const QStringList &fields, int index)
{
    // A missing field or one that is no number gives 0.
    return field(fields, index).toInt();
}

bool isViewOrImplementation(const QString &kind)
{
    // For these kinds nodeElement() writes the value as an implementation element and not as a
    // value element.
    static const QStringList views = {QStringLiteral("velorinPlotView"), QStringLiteral("velorinPlot3DView"),
                                      QStringLiteral("velorinChartView"), QStringLiteral("velorinMultipleViews")};
    return kind.contains(QLatin1String("Abstract")) || views.contains(kind);
}

// Groups of port labels: groups split at blanks, labels at commas, empty parts kept.
QList<QStringList> portGroups(const QString &ports)
{
    // "a,b* c" gives the groups (a, b*) and (c). As empty parts are kept, a second blank between
    // them adds a group with one empty label, which keeps later groups in position. Labels can
    // contain neither blanks nor commas.
    QList<QStringList> groups;
    for (const QString &group : ports.split(QLatin1Char(' ')))
        groups.append(group.split(QLatin1Char(',')));
    return groups;
}

// The items of a quoted titles list: each title in double quotation marks,
// a backslash escaping the next character. An empty title stays an item,
// so the list keeps one item per title.
QStringList quotedItems(const QString &value)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Characters between two titles are skipped, so the separator is free. The value "a b" ""
        // gives two items: a b and an empty one.
        if (!quoted) {
            if (c == QLatin1Char('"')) {
                quoted = true;
                item.clear();
            }
        } else if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            // Takes the character after the backslash as it is and steps over it, so an escaped
            // quotation mark does not end the title. A backslash at the very end of the value has
            // nothing to escape and is kept.
            item += value.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = false;
            items << item;
        } else {
            item += c;
        }
    }
    // A last title without its closing mark still counts as an item.
    if (quoted)
        items << item;
    return items;
}

bool isProxy(const QString &label)
{
    // The star marks the port as a proxy and remains part of the label that is written.
    return label.endsWith(QLatin1Char('*'));
}

QString port(const QList<Attribute> &pairs)
{
    return QLatin1String("    <port") + attributes(pairs) + QLatin1String("/>");
}

} // namespace

class velorinCompositionRecordPrivate
{
public:
    // Keyed by title over all scopes, so a title can occur only once in the whole composition.
    QHash<QString, QStringList> nodes;
    QMultiHash<QString, QStringList> edges;

    QString idField(const QString &title, int index) const
    {
        // Gives a null string for an unknown title; addEdgeIds() relies on this to reject edges to
        // nodes that were not recorded.
        const auto it = nodes.constFind(title);
        return it == nodes.constEnd() ? QString() : field(*it, index);
    }

    QString nodeElement(const velorinCompositionRecord &record, const QString &title, const QStringList &fields) const;
    QString whileContent(const velorinCompositionRecord &record, const QString &title, const QStringList &fields) const;
    QString foreachContent(const velorinCompositionRecord &record, const QString &title, const QStringList &fields) const;
};

velorinCompositionRecord::velorinCompositionRecord() : d(new velorinCompositionRecordPrivate)
{
}

velorinCompositionRecord::~velorinCompositionRecord()
{
    delete d;
}

void velorinCompositionRecord::clear()
{
    d->nodes.clear();
    d->edges.clear();
}

const QHash<QString, QStringList> &velorinCompositionRecord::compositionNodes() const
{
    return d->nodes;
}

const QMultiHash<QString, QStringList> &velorinCompositionRecord::compositionEdges() const
{
    return d->edges;
}

void velorinCompositionRecord::insertNode(const QString &title, const QStringList &fields)
{
    // A second node with the same title replaces the first, even if it belongs to another scope.
    d->nodes.insert(title, fields);
}

// Records a plain node under the caller's running id and moves the id on, so the next node gets
// the next free number.
void velorinCompositionRecord::addNode(unsigned int &id, const QString &title, const QString &scope,
                                       const QString &kind, const QString &value, int x, int y)
{
    insertNode(title, {QString::number(id), scope, kind, value, QString::number(x), QString::number(y)});
    ++id;
}

// Reserves five ids in a row. Starting from 10, the body gets 10, the conditional 11 and the loop
// itself 12; whileContent() derives 13 for the header and 14 for the footer, and the caller goes
// on with 15.
void velorinCompositionRecord::addWhile(unsigned int &id, const QString &title, const QString &scope,
                                        const QString &ports, int x, int y, int w, int h)
{
    const unsigned int body = id;
    insertNode(title, {QString::number(body + 2), scope, QStringLiteral("while"), ports,
                       QString::number(x), QString::number(y), QString::number(w), QString::number(h),
                       QString::number(body + 1), QString::number(body)});
    id += 5;
}

QString velorinCompositionRecord::id(const QString &title) const
{
    return d->idField(title, 0);
}

QString velorinCompositionRecord::conditionalId(const QString &loopTitle) const
{
    // Field 8 is the conditional's id only for a while loop; foreachContent() reads the header's
    // id from the same position.
    return d->idField(loopTitle, 8);
}

QString velorinCompositionRecord::bodyId(const QString &loopTitle) const
{
    // Field 9 is the body's id for both kinds of loop.
    return d->idField(loopTitle, 9);
}

bool velorinCompositionRecord::addEdge(const QString &scope, const QString &source, int sourcePort,
                                       const QString &destination, int destinationPort)
{
    // Both titles must already be recorded; otherwise the edge is left out and the result is
    // false.
    return addEdgeIds(scope, id(source), sourcePort, id(destination), destinationPort);
}

bool velorinCompositionRecord::addEdgeIds(const QString &scope, const QString &sourceId, int sourcePort,
                                          const QString &destinationId, int destinationPort,
                                          const QString &sourceType, const QString &destinationType)
{
    // Tests for null, the sign of an unknown title, and not for empty. Callers should check the
    // result, as nothing else reports the dropped edge.
    if (sourceId.isNull() || destinationId.isNull())
        return false;
    QStringList fields = {sourceId, QString::number(sourcePort), destinationId, QString::number(destinationPort)};
    // The types are stored in pairs, so an edge has four or six fields. If only one type is given,
    // the other gets its default here; with neither, createXmlData() supplies both.
    if (!sourceType.isEmpty() || !destinationType.isEmpty())
        fields << (sourceType.isEmpty() ? QStringLiteral("output") : sourceType)
               << (destinationType.isEmpty() ? QStringLiteral("input") : destinationType);
    d->edges.insert(scope, fields);
    return true;
}

QString velorinCompositionRecord::document() const
{
    return QLatin1String("<!DOCTYPE jnx><jnx>") + createXmlData(QStringLiteral("root")) + QLatin1String("</jnx>");
}

QString velorinCompositionRecord::createXmlData(const QString &scope) const
{
    // Node order within a scope is free; ascending ids keep documents stable.
    QList<QPair<qulonglong, QString>> titles;
    // Goes through the nodes of all scopes and keeps those of this one. Ids are sorted as numbers,
    // so 9 comes before 10, which a comparison of texts would reverse. Equal ids fall back to the
    // order of titles.
    for (auto it = d->nodes.constBegin(); it != d->nodes.constEnd(); ++it)
        if (field(it.value(), 1) == scope)
            titles.append({field(it.value(), 0).toULongLong(), it.key()});
    std::sort(titles.begin(), titles.end());

    QString text;
    for (const auto &entry : titles)
        text += d->nodeElement(*this, entry.second, d->nodes.value(entry.second));

    // The multi-hash yields the latest edge of a scope first.
    for (const QStringList &edge : d->edges.values(scope)) {
        const QString sourceType = edge.size() > 4 ? edge.at(4) : QStringLiteral("output");
        const QString destinationType = edge.size() > 5 ? edge.at(5) : QStringLiteral("input");
        text += QLatin1String("<edge> <source")
                + attributes({{"node", field(edge, 0)}, {"type", sourceType}, {"id", field(edge, 1)}})
                + QLatin1String("/> <destination")
                + attributes({{"node", field(edge, 2)}, {"type", destinationType}, {"id", field(edge, 3)}})
                + QLatin1String("/> </edge>");
    }
    return text;
}

QString velorinCompositionRecordPrivate::nodeElement(const velorinCompositionRecord &record, const QString &title,
                                                     const QStringList &fields) const
{
    // Builds one node element: position, size for loops, type, title and id, then content that
    // depends on the kind. For a loop this leads back into createXmlData(), so loops nest as deep
    // as their scopes do.
    const QString kind = field(fields, 2);
    const QString value = field(fields, 3);
    const bool loop = kind == QLatin1String("while") || kind == QLatin1String("foreach");
    // A titles list is written as a string list: the two kinds differ only in how the value is
    // split into items below.
    const QString type = kind.contains(QLatin1String("titlesList")) ? QStringLiteral("stringList") : kind;

    QString text = QLatin1String("<node") + attributes({{"x", field(fields, 4)}, {"y", field(fields, 5)}});
    if (loop)
        text += attributes({{"w", field(fields, 6)}, {"h", field(fields, 7)}});
    else
        text += QLatin1Char(' ');
    text += attributes({{"type", type}, {"title", title}, {"id", field(fields, 0)}}) + QLatin1Char('>');

    // Tested before the kinds, so an empty value writes no content. This includes loops, whose
    // blocks are written only when their ports text is not empty.
    if (value.isEmpty()) {
    } else if (isViewOrImplementation(kind)) {
        text += element(QStringLiteral("implementation"), value);
    } else if (kind.contains(QLatin1String("stringList"))) {
        // Items are separated by blanks and empty ones dropped, so an item with a blank in it, or
        // an empty one, needs the quoted form of a titles list.
        for (const QString &item : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            text += element(QStringLiteral("value"), item);
    } else if (kind.contains(QLatin1String("titlesList"))) {
        for (const QString &item : quotedItems(value))
            text += element(QStringLiteral("value"), item);
    } else if (kind == QLatin1String("while")) {
        text += whileContent(record, title, fields);
    } else if (kind == QLatin1String("foreach")) {
        text += foreachContent(record, title, fields);
    } else {
        text += element(QStringLiteral("value"), value);
    }
    return text + QLatin1String("</node>");
}

QString velorinCompositionRecordPrivate::whileContent(const velorinCompositionRecord &record, const QString &title,
                                                      const QStringList &fields) const
{
    // The first group holds the ports of the conditional, the second the inputs of the body and
    // the third its outputs.
    const QList<QStringList> groups = portGroups(field(fields, 3));
    const int id = number(fields, 0);
    const int h = number(fields, 7);

    QString text = QLatin1String("  <header") + attributes({{"x", "0"}, {"title", title}, {"y", "0"}, {"type", "proxy"},
                                                             {"id", QString::number(id + 1)}}) + QLatin1String("/>");

    text += QLatin1String("  <block") + attributes({{"w", field(fields, 6)}, {"x", "0"}, {"title", "Conditional"},
                                                     {"y", "30"}, {"h", "148"}, {"blockid", "0"},
                                                     {"type", "composite"}, {"id", field(fields, 8)}}) + QLatin1Char('>');
    // value() gives an empty list when the group is missing, so the loop below then writes no
    // port.
    const QStringList conditions = groups.value(0);
    for (int n = 0; n < conditions.size(); ++n) {
        QList<Attribute> pairs;
        // Ids count from 0 and loop numbers from 1. For "i,n*" the port i gets id 0 and loop 1,
        // while n* gets id 1 and no loop number.
        if (!isProxy(conditions.at(n)))
            pairs << Attribute("loop", QString::number(n + 1));
        pairs << Attribute("kind", "proxy") << Attribute("type", "input")
              << Attribute("id", QString::number(n)) << Attribute("label", conditions.at(n));
        text += port(pairs);
    }
    // Nodes belong to this block when their scope is the loop's title with "Conditional" appended,
    // without a blank. The body below uses "Body" in the same way.
    text += record.createXmlData(title + QLatin1String("Conditional")) + QLatin1String("  </block>");

    // The body takes what the loop's height leaves: with h = 500 it is 296 high and ends at 174 +
    // 296 = 470, above the footer at 476. A loop must be higher than 204 for the body to have a
    // positive height.
    text += QLatin1String("  <block") + attributes({{"w", field(fields, 6)}, {"x", "0"}, {"title", "Body"},
                                                     {"y", "174"}, {"h", QString::number(h - 204)}, {"blockid", "1"},
                                                     {"type", "composite"}, {"id", field(fields, 9)}}) + QLatin1Char('>');
    for (int group = 1; group <= 2; ++group) {
        const QStringList labels = groups.value(group);
        if (group < groups.size()) {
            for (int n = 0; n < labels.size(); ++n) {
                QList<Attribute> pairs;
                if (isProxy(labels.at(n)))
                    pairs << Attribute("kind", "proxy");
                else
                    pairs << Attribute("loop", QString::number(n + 1))
                          << Attribute("kind", "variant");
                // Ties each output to the input with the same position, whose id is also n. The
                // two groups must therefore list their labels in the same order.
                if (group == 2)
                    pairs << Attribute("twin", QString::number(n));
                pairs << Attribute("type", group == 1 ? "input" : "output")
                      << Attribute("id", QString::number(n))
                      << Attribute("label", labels.at(n));
                text += port(pairs);
            }
        }
    }
    text += record.createXmlData(title + QLatin1String("Body")) + QLatin1String("  </block>");

    // The footer's id is the second after the loop's own, the last of the five that addWhile()
    // reserves.
    text += QLatin1String("  <footer") + attributes({{"x", "0"}, {"title", ""}, {"y", QString::number(h - 24)},
                                                     {"type", "proxy"}, {"id", QString::number(id + 2)}}) + QLatin1String("/>");
    return text;
}

QString velorinCompositionRecordPrivate::foreachContent(const velorinCompositionRecord &record, const QString &title,
                                                        const QStringList &fields) const
{
    // Only two groups here: the inputs of the body and, if given, its outputs. There is no
    // conditional.
    const QList<QStringList> groups = portGroups(field(fields, 3));

    // Unlike a while loop, the ids of header, body and footer are read from fields 8, 9 and 10. A
    // foreach node must therefore be recorded through insertNode() with eleven fields.
    QString text = QLatin1String("  <header") + attributes({{"x", "0"}, {"title", title}, {"y", "0"}, {"type", "proxy"},
                                                             {"id", field(fields, 8)}}) + QLatin1String("/>");
    text += QLatin1String("  <block") + attributes({{"w", field(fields, 6)}, {"x", "0"}, {"title", "Body"}, {"y", "30"},
                                                     {"h", field(fields, 7)}, {"blockid", "0"},
                                                     {"type", "composite"}, {"id", field(fields, 9)}}) + QLatin1Char('>');
    const QStringList inputs = groups.value(0);
    // Input ids start at 4: the first input gets id 4 and loop 1, the second id 5 and loop 2.
    for (int n = 1; n <= inputs.size(); ++n)
        text += port({{"loop", QString::number(n)}, {"kind", "variant"}, {"type", "input"},
                      {"id", QString::number(n + 3)}, {"label", inputs.at(n - 1)}});
    if (groups.size() > 1) {
        const QStringList outputs = groups.at(1);
        // Outputs count their ids from 1, and twin names the input at the same position: output 1
        // points to id 4. The offset of 3 must stay the same as for the inputs above.
        for (int n = 1; n <= outputs.size(); ++n)
            text += port({{"loop", QString::number(n)}, {"kind", "variant"}, {"twin", QString::number(n + 3)},
                          {"type", "output"}, {"id", QString::number(n)}, {"label", outputs.at(n - 1)}});
    }
    // The scope of the body is the loop's title itself, with no suffix as in a while loop.
    text += record.createXmlData(title) + QLatin1String("  </block>");
    text += QLatin1String("  <footer") + attributes({{"x", "0"}, {"title", ""}, {"y", "0"}, {"type", "proxy"},
                                                     {"id", field(fields, 10)}}) + QLatin1String("/>");
    return text;
}
