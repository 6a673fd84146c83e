#pragma once

#include "velorinComposerTab.h"

#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class velorinCompositionRecord;
class velorinHJBTab;
class velorinPDFTab;
class velorinPortfolioTab;
class velorinSpotTab;

// The four analysis tabs linked to a composer tab as the tab container links
// them, holding a small HJB case: one week hourly, one plant, a 21 x 21 grid.
class HJBTabs
{
public:
    HJBTabs();
    ~HJBTabs();

    std::unique_ptr<velorinSpotTab> spot;
    std::unique_ptr<velorinPortfolioTab> portfolio;
    std::unique_ptr<velorinPDFTab> pdf;
    std::unique_ptr<velorinHJBTab> hjb;
    std::unique_ptr<velorinComposerTab> composer;

    const velorinCompositionRecord &build(velorinComposerTab::CompositionType type);
    const velorinCompositionRecord &record() const;
};

// One edge as the record keeps it: source id, source port, destination id,
// destination port, source type, destination type (types default filled in).
struct RecordEdge
{
    QString source;
    int sourcePort;
    QString destination;
    int destinationPort;
    QString sourceType;
    QString destinationType;
    bool operator==(const RecordEdge &other) const;
};

// Reads of a record by title, so that checks never depend on order.
class RecordView
{
public:
    explicit RecordView(const velorinCompositionRecord &record);

    QStringList node(const QString &title) const;
    QString field(const QString &title, int index) const;
    // Titles of the nodes whose parent scope is that one.
    QStringList titles(const QString &scope) const;
    QList<RecordEdge> edges(const QString &scope) const;
    int edgeCount() const;
    // Edges of the scope ending at that node id and port.
    QList<RecordEdge> edgesInto(const QString &scope, const QString &id, int port) const;
    QList<RecordEdge> edgesFrom(const QString &scope, const QString &id, int port) const;

private:
    const velorinCompositionRecord &record;
};

// A taxed HJB case on the tabs' plant: an Ornstein-Uhlenbeck price from 40
// at volatility 0.02, no wealth, emission, allocation or OTC share, a tax of
// 2.5 on every tonne (an emission step of 200 then keeps the value function
// and the prices within 5 %) and an elasticity of 1e-4; the implicit scheme over
// emissions 0 to 4000 and prices 0 to 100, ten policy passes.
void setTaxedHJBCase(HJBTabs &tabs);

// The composition document parsed; empty element when it does not parse.
QDomElement parsedDocument(const velorinCompositionRecord &record);
// The node element of that title anywhere below the element.
QDomElement documentNode(const QDomElement &element, const QString &title);
// The labels of the ports of a loop's block ("Conditional" or "Body") of that type.
QStringList blockPortLabels(const QDomElement &loop, const QString &block, const QString &type);
