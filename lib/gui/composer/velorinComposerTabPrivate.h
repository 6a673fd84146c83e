#pragma once

#include "velorinCompositionRecord.h"

class QPushButton;
class QSplitter;
class jnxComposerFactoryView;
class jnxComposerSceneNodeEditor;
class jnxDistributor;
class jnxLogView;
class velorinComposer;
class velorinHJBTab;
class velorinPDFTab;
class velorinPortfolioTab;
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
    jnxDistributor *distributor = nullptr;
    jnxLogView *logView = nullptr;
    QSplitter *splitter = nullptr;
    bool modified = false;
    QPushButton *compositionButton = nullptr;
    QPushButton *distributionButton = nullptr;
};
