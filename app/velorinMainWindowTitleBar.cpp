/*
 * Shows the current document's name in the middle of the bar and turns the window actions into
 * signals. The label's text is the only place where the title is kept: the setter composes it and
 * the getter reads it back. The maximize action likewise keeps its state in its own text, without
 * asking the window.
 */
#include "velorinMainWindowTitleBar.h"

#include "jnxSpacer.h"
#include "velorinMainWindowBar.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

class velorinMainWindowTitleBarPrivate
{
public:
    QLabel *label = nullptr;
    QAction *minimizeAction = nullptr;
    QAction *maximizeAction = nullptr;
    QAction *quitAction = nullptr;
};

velorinMainWindowTitleBar::velorinMainWindowTitleBar(QWidget *parent)
    : QToolBar(parent), d(new velorinMainWindowTitleBarPrivate)
{
    // The window actions have no place on the bar; they are triggered by other means.
    d->minimizeAction = new QAction(QIcon(":velorin/pixmaps/minimize.png"), tr("Minimize"), this);
    d->maximizeAction = new QAction(QIcon(":velorin/pixmaps/maximize.png"), tr("Maximize"), this);
    d->quitAction = new QAction(QIcon(":velorin/pixmaps/quit.png"), tr("Quit"), this);

    d->label = new QLabel(tr("untitled"), this);
    // The bar itself gets the same object name below, so a style rule for #titleBar without a type
    // matches both.
    d->label->setObjectName("titleBar");

    addWidget(new jnxSpacer(this, 0, 0));
    addWidget(d->label);
    addWidget(new jnxSpacer(this, 0, 0));

    velorinMainWindowBarSetUp(this, "titleBar", Qt::Horizontal, 25, 25);

    connect(d->minimizeAction, &QAction::triggered, this, &velorinMainWindowTitleBar::switchMinimizedScreen);
    // The signal goes out before the icon flips, so a directly connected slot still finds the old
    // text on the action.
    connect(d->maximizeAction, &QAction::triggered, this, &velorinMainWindowTitleBar::switchMaximizedScreen);
    connect(d->maximizeAction, &QAction::triggered, this, &velorinMainWindowTitleBar::setIconMaximize);
    connect(d->quitAction, &QAction::triggered, this, &velorinMainWindowTitleBar::quitMainWindow);
}

velorinMainWindowTitleBar::~velorinMainWindowTitleBar()
{
    delete d;
    d = nullptr;
}

QString velorinMainWindowTitleBar::title() const
{
    // Returns the text as shown, with the change mark and the composition suffix, so it is no file
    // name.
    return d->label->text();
}

void velorinMainWindowTitleBar::setDocumentTitle(const QString &fileName, bool composition, bool changed)
{
    // A name that is all suffix (".vmq") is shown whole.
    const QFileInfo file(fileName);
    // Only the last suffix is dropped: "/data/plant.a.vmq" gives "plant.a", which becomes
    // "plant.a* (composition)" for a changed composition.
    const QString shown = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    const QString name = (fileName.isEmpty() ? tr("untitled") : shown) + (changed ? QStringLiteral("*") : QString());
    d->label->setText(composition ? tr("%1 (composition)").arg(name) : name);
}

void velorinMainWindowTitleBar::setIconMaximize()
{
    // Flips on each call whatever the window's real state, so it must be called exactly once per
    // change.
    if (d->maximizeAction->text() != tr("Maximize")) {
        d->maximizeAction->setIcon(QIcon(":velorin/pixmaps/maximize.png"));
        d->maximizeAction->setText(tr("Maximize"));
    } else {
        d->maximizeAction->setIcon(QIcon(":velorin/pixmaps/unmaximize.png"));
        d->maximizeAction->setText(tr("Unmaximize"));
    }
}
