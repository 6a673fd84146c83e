/*
 * Gives tests a composition document to query and a set of linked tabs to work with.
 * ParsedComposition reads the XML once, in its constructor, into nodes keyed by title and edges
 * whose ends are titles, and its queries then scan those lists. MarketTabs owns the tabs, hands
 * them raw pointers to one another, then fills in the spot and Monte Carlo settings, leaving
 * plants to addPlants.
 */
#include "guicomposerMarketSupport.h"

#include "velorinComposerTab.h"
#include "velorinHJBTab.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <velorinWallClock.h>

#include <QDate>
#include <QDomDocument>
#include <QTime>

ParsedComposition::ParsedComposition(const QString &document)
{
    QDomDocument dom;
    valid = dom.setContent(document);
    const QDomElement root = dom.documentElement();
    // Maps node id to title. Edges refer to ids, so every node has to be read before the first
    // edge is resolved.
    QMap<QString, QString> titles;
    for (QDomElement e = root.firstChildElement("node"); !e.isNull(); e = e.nextSiblingElement("node")) {
        ParsedNode node;
        node.id = e.attribute("id");
        node.type = e.attribute("type");
        node.x = e.attribute("x").toInt();
        node.y = e.attribute("y").toInt();
        for (QDomElement v = e.firstChildElement("value"); !v.isNull(); v = v.nextSiblingElement("value"))
            node.values << v.text();
        node.implementation = e.firstChildElement("implementation").text();
        // An id held by three nodes is listed twice here, and edges using it resolve to the title
        // of the last of them.
        if (titles.contains(node.id))
            duplicateIds << node.id;
        titles.insert(node.id, e.attribute("title"));
        // Nodes sharing a title replace one another, so only the last stays in the map.
        nodes.insert(e.attribute("title"), node);
    }
    for (QDomElement e = root.firstChildElement("edge"); !e.isNull(); e = e.nextSiblingElement("edge")) {
        const QDomElement source = e.firstChildElement("source");
        const QDomElement destination = e.firstChildElement("destination");
        edges << ParsedEdge{titles.value(source.attribute("node")), source.attribute("id").toInt(),
                            titles.value(destination.attribute("node")), destination.attribute("id").toInt()};
        // Counts an edge once even if both its ends are unknown; the edge itself stays in the list
        // with an empty title.
        if (!titles.contains(source.attribute("node")) || !titles.contains(destination.attribute("node")))
            ++dangling;
    }
}

QStringList ParsedComposition::sourcesOf(const QString &destination, int port) const
{
    QStringList sources;
    for (const ParsedEdge &edge : edges)
        if (edge.destination == destination && edge.destinationPort == port)
            sources << edge.source;
    return sources;
}

QStringList ParsedComposition::outputsOf(const QString &source) const
{
    QStringList outputs;
    for (const ParsedEdge &edge : edges)
        if (edge.source == source)
            outputs << edge.destination + ':' + QString::number(edge.destinationPort);
    return outputs;
}

bool ParsedComposition::hasEdge(const QString &source, int sourcePort, const QString &destination,
                                int destinationPort) const
{
    return edges.contains(ParsedEdge{source, sourcePort, destination, destinationPort});
}


// The unique_ptr members keep ownership; the setters below pass on plain pointers, valid only
// while this object lives.
MarketTabs::MarketTabs()
    : spotTab(new velorinSpotTab), portfolioTab(new velorinPortfolioTab), pdfTab(new velorinPDFTab),
      hjbTab(new velorinHJBTab), composerTab(new velorinComposerTab)
{
    portfolioTab->setSpotTab(spotTab.get());
    pdfTab->setSpotTab(spotTab.get());
    pdfTab->setPortfolioTab(portfolioTab.get());
    hjbTab->setSpotTab(spotTab.get());
    spotTab->setComposerTab(composerTab.get());
    portfolioTab->setComposerTab(composerTab.get());
    pdfTab->setComposerTab(composerTab.get());
    composerTab->setSpotTab(spotTab.get());
    composerTab->setPortfolioTab(portfolioTab.get());
    composerTab->setPDFTab(pdfTab.get());
    composerTab->setHJBTab(hjbTab.get());
    // No plant: each test adds its own.
    portfolioTab->clean();

    // A week, hourly, of an exponential Ornstein-Uhlenbeck price.
    spotTab->setStartDate(velorinWallClock::dateText(QDate(2013, 1, 1)));
    spotTab->setStartHour(velorinWallClock::hourText(QTime(0, 0)));
    spotTab->setEndDate(velorinWallClock::dateText(QDate(2013, 1, 7)));
    spotTab->setEndHour(velorinWallClock::hourText(QTime(23, 0)));
    spotTab->setUnitOfTime("Day");
    spotTab->setSimulationTimeStep(1);
    spotTab->setSpotModel(4);
    spotTab->setInitialSpotPrice(40);
    spotTab->setSpotScale(40);
    spotTab->setVolatility(0.5);
    spotTab->setMeanParameter(0);
    spotTab->setMeanReversion(2);
    spotTab->setInitialSpotPriceNight(30);
    spotTab->setSpotScaleNight(30);
    spotTab->setVolatilityNight(0.3);
    spotTab->setMeanParameterNight(0);
    spotTab->setMeanReversionNight(3);

    pdfTab->setNumberOfMonteCarloSimulations(200);
    pdfTab->setNumberOfMonteCarloSimulationsPreStep(20);
    pdfTab->setNumberOfBins(20);
}

// Defined here because the header only forward-declares the tabs, and unique_ptr needs the
// complete types to delete them. The spot tab goes last, after the tabs that were given its
// pointer, and the PDF tab goes before the portfolio tab it was given.
MarketTabs::~MarketTabs()
{
    composerTab.reset();
    hjbTab.reset();
    pdfTab.reset();
    portfolioTab.reset();
    spotTab.reset();
}

// Plant k is added and then addressed by index k, which counts from 0 on each call, so the
// portfolio must hold no plants beforehand. The figures repeat every three names: a fourth plant
// again gets capacity 100, cost 30 and emission 0.9.
void MarketTabs::addPlants(const QStringList &names)
{
    const double capacities[] = {100, 50, 80};
    const double costs[] = {30, 50, 70};
    const double emissions[] = {0.9, 0.4, 0.0};
    for (int k = 0; k < names.size(); ++k) {
        portfolioTab->powerAdded();
        portfolioTab->setPowerPlantName(k, names.at(k));
        portfolioTab->setPowerPlantCapacity(k, capacities[k % 3]);
        portfolioTab->setPowerPlantCost(k, costs[k % 3]);
        portfolioTab->setPowerPlantEmission(k, emissions[k % 3]);
    }
}
