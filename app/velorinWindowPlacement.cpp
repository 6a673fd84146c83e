#include "velorinWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velorinWindowPlacement {

namespace {

// wanted, moved into [low, high].
int clampStart(int wanted, int low, int high)
{
    return std::max(low, std::min(wanted, high));
}

} // namespace

QRect inside(const QRect &wanted, const QMargins &frame, const QRect &available)
{
    const QRect area = available.marginsRemoved(frame);
    if (area.isEmpty())
        return wanted;
    const int width = std::min(wanted.width(), area.width());
    const int height = std::min(wanted.height(), area.height());
    const int x = clampStart(wanted.x(), area.left(), area.left() + area.width() - width);
    const int y = clampStart(wanted.y(), area.top(), area.top() + area.height() - height);
    return QRect(x, y, width, height);
}

void place(QWidget *window, const QRect &wanted)
{
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->setGeometry(wanted);
        return;
    }
    QMargins frame;
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    window->setGeometry(inside(wanted, frame, screen->availableGeometry()));
}

} // namespace velorinWindowPlacement
