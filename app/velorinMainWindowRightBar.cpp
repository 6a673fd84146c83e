/*
 * An empty bar that takes its look and its width of 25 from the shared setup.
 */
#include "velorinMainWindowRightBar.h"

#include "velorinMainWindowBar.h"

class velorinMainWindowRightBarPrivate
{
};

velorinMainWindowRightBar::velorinMainWindowRightBar(QWidget *parent)
    : QToolBar(parent), d(new velorinMainWindowRightBarPrivate)
{
    velorinMainWindowBarSetUp(this, "rightBar", Qt::Vertical, 25, 24);
}

velorinMainWindowRightBar::~velorinMainWindowRightBar()
{
    delete d;
    d = nullptr;
}
