#include "velorinWindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace velorinWindowPlacement {

namespace {

// wanted, moved into [low, high].
int clampStart(int wanted, int low, int high)
{
    return std::max(low, std::min(wanted, high));
}

// The frame the window manager drew around the window; none before it did.
QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Fits the window on its screen again once the window manager has framed
// it: a window placed before it shows has no frame yet, and the manager
// tells the frame a moment after the window shows, with no event. Looked
// for a few seconds from the show; one at a time, the latest placement's.
// A window resized since it was placed is left as it was put, and a
// full-screen or maximised one is the window manager's to place.
class framePlacement : public QObject
{
public:
    framePlacement(QWidget *window, const QRect &placed) : QObject(window), window(window), placed(placed)
    {
        delete window->findChild<QObject *>(objectNameOf(), Qt::FindDirectChildrenOnly);
        setObjectName(objectNameOf());
        window->installEventFilter(this);
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
        // A window shown already shows no more.
        if (window->isVisible())
            timer.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Show && !timer.isActive())
            timer.start();
        return false;
    }

private:
    static QString objectNameOf() { return QStringLiteral("velorinFramePlacement"); }

    void look()
    {
        const bool framed = !frameOf(window).isNull();
        if (!framed && ++looks < 100)
            return;
        deleteLater();
        timer.stop();
        window->removeEventFilter(this);
        if (framed && window->size() == placed.size()
            && !(window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
            place(window, placed);
    }

    QWidget *window;
    QRect placed;
    QTimer timer;
    int looks = 0;
};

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
    const QMargins frame = window->isVisible() ? frameOf(window) : QMargins();
    const QRect placed = inside(wanted, frame, screen->availableGeometry());
    if (frame.isNull())
        new framePlacement(window, placed);
    window->setGeometry(placed);
}

} // namespace velorinWindowPlacement
