#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a top-level window stands: wholly inside its screen's available
// area, frame included.
namespace velorinWindowPlacement {

// The window's inside moved, and where it is larger than the area shrunk, so
// that it and its frame lie within the available area.
QRect inside(const QRect &wanted, const QMargins &frame, const QRect &available);

// Gives the window the wanted geometry (its inside) placed inside the
// available area of the screen under the geometry's centre, else of the
// primary screen. The frame counts once the window manager has drawn it: a
// window without one yet (not shown) is placed again once it has one.
void place(QWidget *window, const QRect &wanted);

} // namespace velorinWindowPlacement
