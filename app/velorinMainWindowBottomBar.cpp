/*
 * Builds the bar with the full-screen switch and reports a click on it as a signal, leaving the
 * window itself untouched. The action's text is the only record of the state shown. A full-screen
 * change made by other means therefore has to call the icon slot once to keep the two in step.
 */
#include "velorinMainWindowBottomBar.h"

#include "jnxSpacer.h"
#include "velorinMainWindowBar.h"

#include <QAction>
#include <QSizeGrip>

class velorinMainWindowBottomBarPrivate
{
public:
    QAction *fullScreenAction = nullptr;
};

velorinMainWindowBottomBar::velorinMainWindowBottomBar(QWidget *parent)
    : QToolBar(parent), d(new velorinMainWindowBottomBarPrivate)
{
    auto *sizeGrip = new QSizeGrip(this);

    d->fullScreenAction = new QAction(QIcon(":velorin/pixmaps/fullscreen.png"), tr("Show fullscreen"), this);
    d->fullScreenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    addWidget(new jnxSpacer(this, 0, 0));
    addAction(QIcon(":velorin/icons/velorin.png"), tr("Velorin"));
    addWidget(new jnxSpacer(this, 0, 0));
    addAction(d->fullScreenAction);
    addWidget(sizeGrip);

    velorinMainWindowBarSetUp(this, "bottomBar", Qt::Horizontal, 25, 50);

    // Connected first, so the icon has already flipped when switchFullScreen goes out.
    connect(d->fullScreenAction, &QAction::triggered, this, &velorinMainWindowBottomBar::setIconFullScreen);
    connect(d->fullScreenAction, &QAction::triggered, this, &velorinMainWindowBottomBar::switchFullScreen);
}

velorinMainWindowBottomBar::~velorinMainWindowBottomBar()
{
    delete d;
    d = nullptr;
}

void velorinMainWindowBottomBar::setIconFullScreen()
{
    // The translated text serves as the state: the first call finds "Show fullscreen" and sets
    // "Restore view", the second goes back.
    if (d->fullScreenAction->text() != tr("Show fullscreen")) {
        d->fullScreenAction->setIcon(QIcon(":velorin/pixmaps/fullscreen.png"));
        d->fullScreenAction->setText(tr("Show fullscreen"));
    } else {
        d->fullScreenAction->setIcon(QIcon(":velorin/pixmaps/restore.png"));
        d->fullScreenAction->setText(tr("Restore view"));
    }
}
