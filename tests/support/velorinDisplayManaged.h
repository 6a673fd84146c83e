#pragma once

#include <QString>

// Whether a window manager manages the X display of that name (DISPLAY's when
// empty): the root window names the manager's check window, which names
// itself. A check window left named by a manager that ended is gone, and does
// not count.
bool velorinDisplayManaged(const QString &name = QString());
