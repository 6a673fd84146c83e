/*
 * Builds a vertical tool bar with three actions and turns their triggers into signals of the pane.
 * The settings and export actions are connected straight to signals, while the full-screen action
 * first passes through setIconFullScreen(), which updates the button and the stored state. The
 * pane resizes no window itself; that is left to whatever receives switchFullScreen().
 */
#include "velorinViewSidePane.h"

#include "jnxSpacer.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

class velorinViewSidePanePrivate
{
public:
    bool fullScreen = false;
    QAction *fullScreenAction = nullptr;
};

velorinViewSidePane::velorinViewSidePane(QWidget *parent) : QToolBar(parent), d(new velorinViewSidePanePrivate)
{
    auto *settingsAction = new QAction("Setting...", this);
    settingsAction->setCheckable(true);
    settingsAction->setChecked(false);
    settingsAction->setToolTip("Plot view settings");
    settingsAction->setIcon(QIcon(QPixmap(":velorinGui/pixmaps/settings_icon.png")));

    auto *exportAction = new QAction("Export...", this);
    exportAction->setToolTip("Export graph");
    exportAction->setIcon(QIcon(QPixmap(":velorinGui/pixmaps/graphexport.png")));

    d->fullScreenAction = new QAction(QIcon(QPixmap(":velorin/pixmaps/fullscreen.png")), "Show fullscreen", this);

    addAction(settingsAction);
    addAction(exportAction);
    addWidget(new jnxSpacer(this, 0, 0));
    addAction(d->fullScreenAction);

    // The action is checkable, so triggered() carries its new checked state, which becomes the
    // show argument. A programmatic setChecked() does not emit triggered() and so would not reach
    // showSettings().
    connect(settingsAction, &QAction::triggered, this, &velorinViewSidePane::showSettings);
    connect(exportAction, &QAction::triggered, this, &velorinViewSidePane::exportView);
    connect(d->fullScreenAction, &QAction::triggered, this, &velorinViewSidePane::setIconFullScreen);

    setFloatable(false);
    setIconSize(QSize(24, 24));
    setMovable(false);
    setOrientation(Qt::Vertical);
    setFixedWidth(25);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

velorinViewSidePane::~velorinViewSidePane()
{
    delete d;
}

bool velorinViewSidePane::fullScreenState() const
{
    return d->fullScreen;
}

QSize velorinViewSidePane::sizeHint() const
{
    return QSize(30, 100);
}

void velorinViewSidePane::setIconFullScreen()
{
    // The action's text decides the direction: "Show fullscreen" gives true and changes to
    // "Restore view", so the next trigger gives false. The text must match the constructor's
    // exactly, so rewording or translating it in one place breaks the toggle.
    const bool full = d->fullScreenAction->text() == QLatin1String("Show fullscreen");
    d->fullScreenAction->setIcon(
        QIcon(QPixmap(full ? ":velorin/pixmaps/restore.png" : ":velorin/pixmaps/fullscreen.png")));
    d->fullScreenAction->setText(full ? "Restore view" : "Show fullscreen");
    // Stored before the emit, so a directly connected slot that calls fullScreenState() already
    // sees the new value.
    d->fullScreen = full;
    emit switchFullScreen(full);
}
