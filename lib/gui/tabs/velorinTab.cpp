/*
 * Builds the tabbed container in one constructor and afterwards only answers questions about it.
 * The pages are created first, handed pointers to one another, placed in the tab widget, connected
 * by signals, and only then wrapped by the two documents. From there a run request travels from an
 * analysis tab to the composer tab, and changed plot titles travel on to the view list. Opening
 * and saving pass through pageDocument(), which decides by the page current at that moment.
 */
#include "velorinTab.h"

#include "velorinComposerTab.h"
#include "velorinCompositionDocument.h"
#include "velorinHJBTab.h"
#include "velorinHiddenPageFilter.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinProjectDocument.h"
#include "velorinSpotTab.h"

#include <jnxViewLayout.h>
#include <jnxViewList.h>

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>

namespace {
// The list's share of the "Plot" page's width in the sizes given to its
// splitter; any width above both widgets' minimum widths serves.
const int plotShare = 10000;
}

// Holds plain pointers and deletes nothing itself: the pages belong to the tab widget once added,
// and the tab widget belongs to the container through its layout.
class velorinTabPrivate
{
public:
    velorinSpotTab *spotTab = nullptr;
    velorinPortfolioTab *portfolioTab = nullptr;
    velorinPDFTab *pdfTab = nullptr;
    velorinHJBTab *hjbTab = nullptr;
    velorinComposerTab *composerTab = nullptr;
    QTabWidget *tabWidget = nullptr;
    velorinProjectDocument *project = nullptr;
    velorinCompositionDocument *composition = nullptr;
};

velorinTab::velorinTab(QWidget *parent) : QFrame(parent), d(new velorinTabPrivate)
{
    d->composerTab = new velorinComposerTab;

    // The order matters: the later tabs take pointers to the spot and portfolio tabs, which would
    // still be null if those were created afterwards.
    d->spotTab = new velorinSpotTab;
    d->portfolioTab = new velorinPortfolioTab;
    d->portfolioTab->setSpotTab(d->spotTab);
    d->pdfTab = new velorinPDFTab;
    d->pdfTab->setSpotTab(d->spotTab);
    d->pdfTab->setPortfolioTab(d->portfolioTab);
    d->hjbTab = new velorinHJBTab;
    d->hjbTab->setSpotTab(d->spotTab);
    d->hjbTab->setPortfolioTab(d->portfolioTab);

    // The composer and the analysis tabs refer to each other, so these links can be set only once
    // both sides exist.
    d->spotTab->setComposerTab(d->composerTab);
    d->portfolioTab->setComposerTab(d->composerTab);
    d->pdfTab->setComposerTab(d->composerTab);
    d->hjbTab->setComposerTab(d->composerTab);

    d->composerTab->setSpotTab(d->spotTab);
    d->composerTab->setPortfolioTab(d->portfolioTab);
    d->composerTab->setPDFTab(d->pdfTab);
    d->composerTab->setHJBTab(d->hjbTab);

    auto *viewList = new jnxViewList;
    auto *viewLayout = new jnxViewLayout;
    auto *plot = new QSplitter;
    plot->addWidget(viewList);
    plot->addWidget(viewLayout);
    // The indices follow the addWidget() calls, 0 the list and 1 the layout. The sizes 10000 and
    // 20000 set below are scaled to the real width, about 300 and 600 in 900 pixels.
    plot->setStretchFactor(0, 1);
    plot->setStretchFactor(1, 2);
    // The splitter weighs each size hint by its stretch factor, and the empty
    // area hints no width: sizes in the ratio of the factors share the width
    // 1 : 2 from the first show on.
    plot->setSizes({plotShare, 2 * plotShare});
    // A double click or Return on a name shows its view, as a drop does.
    connect(viewList, &QListWidget::itemActivated, viewLayout,
            [viewLayout](QListWidgetItem *item) { viewLayout->showView(item->text()); });

    d->tabWidget = new QTabWidget;
    d->tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->tabWidget->setIconSize(QSize(20, 20));
    d->tabWidget->setFocusPolicy(Qt::NoFocus);
    d->tabWidget->addTab(d->spotTab, tr("Electricity market"));
    d->tabWidget->addTab(d->portfolioTab, tr("Producer portfolio"));
    d->tabWidget->addTab(d->pdfTab, tr("Probability density function analyse"));
    d->tabWidget->addTab(d->hjbTab, tr("Hamilton-Jacobi-Bellman analyse"));
    d->tabWidget->addTab(d->composerTab, tr("Composer"));
    d->tabWidget->addTab(plot, tr("Plot"));
    // Must follow the last addTab(): the loop covers just the pages present now, so one added
    // later would go without the filter.
    auto *hiddenPages = new velorinHiddenPageFilter(this);
    for (int page = 0; page < d->tabWidget->count(); ++page)
        d->tabWidget->widget(page)->installEventFilter(hiddenPages);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->tabWidget);

    velorinComposerTab *composer = d->composerTab;
    connect(d->spotTab, &velorinSpotTab::spotClicked, composer, &velorinComposerTab::onSpotClicked);
    connect(d->spotTab, &velorinSpotTab::spotDayNightClicked, composer, &velorinComposerTab::onSpotDayNightClicked);
    connect(d->spotTab, &velorinSpotTab::calibrationClicked, composer, &velorinComposerTab::onCalibrationClicked);
    connect(d->spotTab, &velorinSpotTab::calibrationDayNightClicked, composer,
            &velorinComposerTab::onCalibrationDayNightClicked);
    connect(d->portfolioTab, &velorinPortfolioTab::controlPathClicked, composer,
            &velorinComposerTab::onControlPathClicked);
    connect(d->pdfTab, &velorinPDFTab::pdfClicked, composer, &velorinComposerTab::onPDFClicked);
    connect(d->hjbTab, &velorinHJBTab::hjbClicked, composer, &velorinComposerTab::onHJBClicked);
    connect(d->hjbTab, &velorinHJBTab::hjbIndifferencePriceClicked, composer,
            &velorinComposerTab::onHJBIndifferencePriceClicked);
    connect(d->hjbTab, &velorinHJBTab::hjbIsolinesClicked, composer, &velorinComposerTab::onHJBIsolinesClicked);

    // The list is a local here, kept alive by the splitter that took it over.
    connect(composer, &velorinComposerTab::updatePlotTitles, viewList, &jnxViewList::updateTitles);

    d->project = new velorinProjectDocument(composer, {d->spotTab, d->portfolioTab, d->pdfTab, d->hjbTab}, this);
    d->composition = new velorinCompositionDocument(composer, this);
    // Connected after the pages are added, so the change to page 0 made by the first addTab() is
    // not announced as a user's choice.
    connect(d->tabWidget, &QTabWidget::currentChanged, this, &velorinTab::currentPageChanged);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

velorinTab::~velorinTab()
{
    // Runs before QWidget deletes the child widgets, so nothing called during their destruction
    // may use d.
    delete d;
}

bool velorinTab::compositionSave(const QString &path, jnxComposerWriter::Type type)
{
    return bool(pageDocument()->save(path, type));
}

bool velorinTab::compositionOpen(const QString &path)
{
    return bool(pageDocument()->open(path));
}

velorinProjectDocument *velorinTab::project() const
{
    return d->project;
}

velorinCompositionDocument *velorinTab::composition() const
{
    return d->composition;
}

velorinDocument *velorinTab::pageDocument() const
{
    // The "Plot" page is not the composer page, so it yields the project too.
    if (isComposerPageCurrent())
        return d->composition;
    return d->project;
}

bool velorinTab::isComposerPageCurrent() const
{
    // Compares widgets rather than indices, so reordering the pages keeps this right.
    return d->tabWidget->currentWidget() == d->composerTab;
}

bool velorinTab::isComposerModified() const
{
    return d->composerTab->isComposerModified();
}

// QWidget's own handler would ignore the event and pass it to the parent; the empty body leaves it
// accepted, so don't call the base class here.
void velorinTab::mousePressEvent(QMouseEvent *) {}

void velorinTab::mouseReleaseEvent(QMouseEvent *) {}

void velorinTab::mouseMoveEvent(QMouseEvent *) {}
