/*
 * Gives the window's bars one common look: a bar fills in its own content and passes only its
 * name, direction and sizes.
 */
#include "velorinMainWindowBar.h"

#include "jnxFile.h"

#include <QToolBar>

void velorinMainWindowBarSetUp(QToolBar *bar, const QString &objectName, Qt::Orientation orientation, int extent,
                               int iconSize)
{
    bar->setObjectName(objectName);
    bar->setOrientation(orientation);
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setFloatable(false);
    bar->setMovable(false);
    // Each call reads the style sheet anew from the Qt resource path.
    bar->setStyleSheet(jnxReadFile(":velorin/velorin.qss"));
    // Last: a new icon size resets the bar's minimum size.
    if (orientation == Qt::Horizontal)
        bar->setFixedHeight(extent);
    else
        bar->setFixedWidth(extent);
}
