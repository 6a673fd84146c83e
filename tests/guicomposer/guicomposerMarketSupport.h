#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

class velorinComposerTab;
class velorinHJBTab;
class velorinPDFTab;
class velorinPortfolioTab;
class velorinSpotTab;

// Readable failure output.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// One node of a parsed composition document.
struct ParsedNode
{
    QString id;
    QString type;
    int x = 0;
    int y = 0;
    QStringList values;
    QString implementation;
};

// One edge, its ends named by the titles of the nodes holding their ids
// (an empty title when no node of the document holds the id).
struct ParsedEdge
{
    QString source;
    int sourcePort;
    QString destination;
    int destinationPort;
    bool operator==(const ParsedEdge &other) const
    {
        return source == other.source && sourcePort == other.sourcePort && destination == other.destination
               && destinationPort == other.destinationPort;
    }
};

// The root scope of a composition document, parsed: node order is free.
class ParsedComposition
{
public:
    explicit ParsedComposition(const QString &document);

    bool valid = false;
    QMap<QString, ParsedNode> nodes;
    QList<ParsedEdge> edges;
    QStringList duplicateIds;

    bool has(const QString &title) const { return nodes.contains(title); }
    ParsedNode node(const QString &title) const { return nodes.value(title); }
    QString value(const QString &title) const { return nodes.value(title).values.value(0); }
    // The source of the edges reaching that input; empty when none.
    QStringList sourcesOf(const QString &destination, int port) const;
    // "title:port" of every edge leaving that node.
    QStringList outputsOf(const QString &source) const;
    bool hasEdge(const QString &source, int sourcePort, const QString &destination, int destinationPort) const;
    // Edges whose ends name no node of the document.
    int danglingEdges() const { return dangling; }

private:
    int dangling = 0;
};

// The four analysis tabs and the composer tab linked as the tab container
// links them, with small settings; a week of hourly spot prices.
class MarketTabs
{
public:
    MarketTabs();
    ~MarketTabs();

    // Two plants, coal and gas.
    void addPlants(const QStringList &names);

    std::unique_ptr<velorinSpotTab> spotTab;
    std::unique_ptr<velorinPortfolioTab> portfolioTab;
    std::unique_ptr<velorinPDFTab> pdfTab;
    std::unique_ptr<velorinHJBTab> hjbTab;
    std::unique_ptr<velorinComposerTab> composerTab;
};
