#pragma once

#include <Qt>

class QString;
class QToolBar;

// Gives a window bar its object name, orientation, fixed extent (the height
// of a horizontal bar, the width of a vertical one) and square icon size,
// makes it neither floatable nor movable and styles it with ":velorin/velorin.qss".
void velorinMainWindowBarSetUp(QToolBar *bar, const QString &objectName, Qt::Orientation orientation, int extent,
                               int iconSize);
