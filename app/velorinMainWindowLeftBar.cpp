/*
 * Offers open, save and What's This as icons in a vertical bar. Clicks on the first two are passed
 * on as signals of the bar, so whoever owns the bar decides what is opened or saved.
 */
#include "velorinMainWindowLeftBar.h"

#include "jnxSpacer.h"
#include "velorinMainWindowBar.h"

#include <QAction>
#include <QWhatsThis>

class velorinMainWindowLeftBarPrivate
{
public:
    QAction *openAction = nullptr;
    QAction *saveAction = nullptr;
};

velorinMainWindowLeftBar::velorinMainWindowLeftBar(QWidget *parent)
    : QToolBar(parent), d(new velorinMainWindowLeftBarPrivate)
{
    d->openAction = new QAction(QIcon(":velorin/pixmaps/open.png"), tr("Open project"), this);
    d->saveAction = new QAction(QIcon(":velorin/pixmaps/save.png"), tr("Save project"), this);

    addWidget(new jnxSpacer(this, 0, 20));
    addAction(d->openAction);
    addAction(d->saveAction);
    addWidget(new jnxSpacer(this, 0, 10));
    // Qt's own action enters What's This mode when triggered, so it needs no connection here.
    QAction *whatsThisAction = QWhatsThis::createAction(this);
    whatsThisAction->setIcon(QIcon(":velorin/pixmaps/whatsthis.png"));
    addAction(whatsThisAction);

    connect(d->openAction, &QAction::triggered, this, &velorinMainWindowLeftBar::openProject);
    connect(d->saveAction, &QAction::triggered, this, &velorinMainWindowLeftBar::saveProject);

    velorinMainWindowBarSetUp(this, "leftBar", Qt::Vertical, 25, 24);
}

velorinMainWindowLeftBar::~velorinMainWindowLeftBar()
{
    // Frees only the holder of the pointers; the actions are children of the bar and go with it.
    delete d;
    d = nullptr;
}
