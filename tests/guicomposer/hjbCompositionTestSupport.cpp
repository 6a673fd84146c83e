/*
 * Builds a linked set of tabs holding one small case and reads back what the composer tab recorded
 * for it. A test sets values on the tabs, calls build, then looks up nodes and edges in the
 * record, or parses the record's XML document and walks that. The readers hold references into the
 * composer, so the tabs must outlive them. A failed lookup gives an empty string, list or element,
 * not an error.
 */
#include "hjbCompositionTestSupport.h"

#include "velorinCompositionRecord.h"
#include "velorinHJBTab.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <velorinWallClock.h>

#include <QDate>
#include <QDomDocument>
#include <QTime>

HJBTabs::HJBTabs()
    : spot(new velorinSpotTab), portfolio(new velorinPortfolioTab), pdf(new velorinPDFTab), hjb(new velorinHJBTab),
      composer(new velorinComposerTab)
{
    portfolio->setSpotTab(spot.get());
    hjb->setSpotTab(spot.get());
    hjb->setPortfolioTab(portfolio.get());
    portfolio->setComposerTab(composer.get());
    hjb->setComposerTab(composer.get());
    composer->setSpotTab(spot.get());
    composer->setPortfolioTab(portfolio.get());
    composer->setPDFTab(pdf.get());
    composer->setHJBTab(hjb.get());

    // Midnight on the 4th to midnight on the 11th is 7 days, so 168 hourly steps.
    spot->setStartDate(velorinWallClock::dateText(QDate(2010, 1, 4)));
    spot->setEndDate(velorinWallClock::dateText(QDate(2010, 1, 11)));
    spot->setStartHour(velorinWallClock::hourText(QTime(0, 0)));
    spot->setEndHour(velorinWallClock::hourText(QTime(0, 0)));
    spot->setUnitOfTime("Hour");
    spot->setSimulationTimeStep(1);

    // Index 0 must exist before the setters below; a plant already there is reused.
    if (portfolio->numberOfPowerPlants() == 0)
        portfolio->powerAdded();
    portfolio->setPowerPlantName(0, "Coal");
    portfolio->setPowerPlantCapacity(0, 100);
    portfolio->setPowerPlantCost(0, 30);
    portfolio->setPowerPlantEmission(0, 0.9);

    hjb->setEmissionNumberOfValues(21);
    hjb->setSpotNumberOfValues(21);
}

HJBTabs::~HJBTabs()
{
    // The composer goes while the four tabs it was linked to still exist. Declared last, it would
    // go first anyway; the reset keeps that order if the members are ever reordered.
    composer.reset();
}

const velorinCompositionRecord &HJBTabs::build(velorinComposerTab::CompositionType type)
{
    // The returned reference is the composer's own, so a later build may show through it: copy
    // first what two builds are to be compared on.
    composer->updateComposition(type);
    return composer->record();
}

const velorinCompositionRecord &HJBTabs::record() const
{
    return composer->record();
}

bool RecordEdge::operator==(const RecordEdge &other) const
{
    return source == other.source && sourcePort == other.sourcePort && destination == other.destination
           && destinationPort == other.destinationPort && sourceType == other.sourceType
           && destinationType == other.destinationType;
}

RecordView::RecordView(const velorinCompositionRecord &record) : record(record)
{
}

QStringList RecordView::node(const QString &title) const
{
    return record.compositionNodes().value(title);
}

QString RecordView::field(const QString &title, int index) const
{
    return node(title).value(index);
}

QStringList RecordView::titles(const QString &scope) const
{
    QStringList list;
    const auto &nodes = record.compositionNodes();
    for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it)
        if (it.value().value(1) == scope)
            list << it.key();
    // Hash order is arbitrary, so the titles are sorted to give a stable list.
    list.sort();
    return list;
}

QList<RecordEdge> RecordView::edges(const QString &scope) const
{
    QList<RecordEdge> list;
    // QMultiHash::values gives the latest insertion first, so prepending restores the order in
    // which the edges were added.
    for (const QStringList &e : record.compositionEdges().values(scope))
        list.prepend({e.value(0), e.value(1).toInt(), e.value(2), e.value(3).toInt(),
                      e.size() > 4 ? e.at(4) : QStringLiteral("output"),
                      e.size() > 5 ? e.at(5) : QStringLiteral("input")});
    return list;
}

int RecordView::edgeCount() const
{
    return record.compositionEdges().size();
}

QList<RecordEdge> RecordView::edgesInto(const QString &scope, const QString &id, int port) const
{
    // Port types are not filtered. A loop block's id can match on its input or output side, and
    // only the types in the returned edges tell which.
    QList<RecordEdge> list;
    for (const RecordEdge &edge : edges(scope))
        if (edge.destination == id && edge.destinationPort == port)
            list << edge;
    return list;
}

QList<RecordEdge> RecordView::edgesFrom(const QString &scope, const QString &id, int port) const
{
    QList<RecordEdge> list;
    for (const RecordEdge &edge : edges(scope))
        if (edge.source == id && edge.sourcePort == port)
            list << edge;
    return list;
}

QDomElement parsedDocument(const velorinCompositionRecord &record)
{
    QDomDocument document;
    if (!document.setContent(record.document()))
        return QDomElement();
    // QDom nodes are counted handles, so the root element keeps its subtree after the local
    // document is gone.
    return document.documentElement();
}

QDomElement documentNode(const QDomElement &element, const QString &title)
{
    const QDomNodeList nodes = element.elementsByTagName(QStringLiteral("node"));
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement node = nodes.at(i).toElement();
        if (node.attribute(QStringLiteral("title")) == title)
            return node;
    }
    return QDomElement();
}

QStringList blockPortLabels(const QDomElement &loop, const QString &block, const QString &type)
{
    QStringList labels;
    for (QDomElement b = loop.firstChildElement("block"); !b.isNull(); b = b.nextSiblingElement("block")) {
        if (b.attribute("title") != block)
            continue;
        // Only direct children are walked, so the ports of a loop nested inside the block are not
        // counted with the block's own.
        for (QDomElement p = b.firstChildElement("port"); !p.isNull(); p = p.nextSiblingElement("port"))
            if (p.attribute("type") == type)
                labels << p.attribute("label");
    }
    return labels;
}

void setTaxedHJBCase(HJBTabs &tabs)
{
    tabs.spot->setSpotModel(1);
    tabs.spot->setInitialSpotPrice(40);
    tabs.spot->setVolatility(0.02);
    tabs.portfolio->setWealth(0);
    tabs.portfolio->setUtility(1e-4);
    tabs.portfolio->setEmission(0);
    tabs.portfolio->setTaxState(0);
    tabs.portfolio->setTaxType(0);
    tabs.portfolio->setTaxRate(2.5);
    tabs.portfolio->setAllocation(0);
    tabs.portfolio->setOtcElectricityProduction(0);
    tabs.portfolio->setOtcPrice(0);
    tabs.hjb->setTheta(0);
    // With the 21 values set in the constructor there are 20 intervals: 4000 / 20 = 200 per
    // emission step and 100 / 20 = 5 per price step.
    tabs.hjb->setEmissionMinValue(0);
    tabs.hjb->setEmissionMaxValue(4000);
    tabs.hjb->setSpotMinValue(0);
    tabs.hjb->setSpotMaxValue(100);
    tabs.hjb->setNumberOfPolicyIterations(10);
}
