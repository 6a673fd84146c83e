#pragma once

#include "velorinComposerTab.h"
#include "velorinCompositionRecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class QSplitter;
class QTimer;
class jnxComposerFactoryView;
class jnxComposerSceneNodeEditor;
class jnxDistributor;
class jnxLogView;
class velorinComposer;
class velorinHJBTab;
class velorinPDFTab;
class velorinPortfolioTab;
class velorinShownViews;
class velorinSpotTab;

// State of the composer tab, shared by its builders.
class velorinComposerTabPrivate
{
public:
    velorinCompositionRecord record;
    bool graphTitles = true;
    velorinSpotTab *spotTab = nullptr;
    velorinPortfolioTab *portfolioTab = nullptr;
    velorinPDFTab *pdfTab = nullptr;
    velorinHJBTab *hjbTab = nullptr;
    velorinComposer *composer = nullptr;
    jnxComposerFactoryView *factoryView = nullptr;
    jnxComposerSceneNodeEditor *nodeEditor = nullptr;
    // Unlocks the node editor once the composition's run has ended.
    QTimer *runEnd = nullptr;
    jnxDistributor *distributor = nullptr;
    jnxLogView *logView = nullptr;
    QSplitter *splitter = nullptr;
    QPushButton *compositionButton = nullptr;
    QPushButton *distributionButton = nullptr;
    // The value-function file an opened project named.
    QString projectValueFunctionFile;
    // The run of the tabs admitted, its composition loaded (-1: none), and
    // what its tab's views showed then.
    int admitted = -1;
    std::unique_ptr<velorinShownViews> keptResults;
    std::function<bool()> mayReplace;
};

// An edge between two top-level nodes named by title.
struct velorinCompositionEdge
{
    QString source;
    int sourcePort;
    QString destination;
    int destinationPort;
};

// The edges that fill the array of the HJB isolines values from its count
// of set nodes: the size into the array, then one set node per value, each
// fed its index, its value and the array the previous one set.
QList<velorinCompositionEdge> hjbIsoValuesEdges(int count);
