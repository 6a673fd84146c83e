#pragma once

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>

class velorinCompositionRecordPrivate;

// The composition being built: nodes keyed by title, edges keyed by the
// scope that holds both ends, and the composition XML document they make.
//
// A node is the field list id, scope, kind, value, x, y; a "while" loop adds
// w, h, the Conditional block id and the Body block id; a "foreach" loop adds
// w, h, header id, block id and footer id. An edge is source id, source
// port, destination id, destination port and, optionally, source and
// destination port types ("output" and "input" when absent). Titles, values
// and labels are written through jnxXmlEscaped, so any text reads back as it
// was (a character XML cannot hold as U+FFFD).
class velorinCompositionRecord
{
public:
    velorinCompositionRecord();
    ~velorinCompositionRecord();
    velorinCompositionRecord(const velorinCompositionRecord &) = delete;
    velorinCompositionRecord &operator=(const velorinCompositionRecord &) = delete;

    void clear();

    const QHash<QString, QStringList> &compositionNodes() const;
    const QMultiHash<QString, QStringList> &compositionEdges() const;

    // Stores a field list under a title, replacing any node of that title.
    void insertNode(const QString &title, const QStringList &fields);
    // Adds a plain node with the next id.
    void addNode(unsigned int &id, const QString &title, const QString &scope, const QString &kind,
                 const QString &value, int x, int y);
    // Adds a "while" loop: Body block id, Conditional block id, node id, and
    // two more ids for its header and footer.
    void addWhile(unsigned int &id, const QString &title, const QString &scope,
                  const QString &ports, int x, int y, int w, int h);

    // Field 0, 8 or 9 of the node of that title; a null string when there is none.
    QString id(const QString &title) const;
    QString conditionalId(const QString &loopTitle) const;
    QString bodyId(const QString &loopTitle) const;

    // Adds an edge between two nodes named by title, from output port to
    // input port. Returns false, adding nothing, when a title has no node.
    bool addEdge(const QString &scope, const QString &source, int sourcePort,
                 const QString &destination, int destinationPort);
    // Adds an edge between ids (node or block ids). The port types are
    // written only when given. Returns false, adding nothing, on a null id.
    bool addEdgeIds(const QString &scope, const QString &sourceId, int sourcePort,
                    const QString &destinationId, int destinationPort,
                    const QString &sourceType = QString(), const QString &destinationType = QString());

    // The node and edge elements of one scope, loops' blocks nested.
    QString createXmlData(const QString &scope) const;
    // The whole document: "<!DOCTYPE jnx><jnx>", the root scope, "</jnx>".
    QString document() const;

private:
    velorinCompositionRecordPrivate *d;
};
