#include "velorinWindowPlacement.h"

#include <QEvent>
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

// The frame the window manager drew around the window; none before it did.
QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Places the window again once the window manager has framed it: a window
// placed before it shows has no frame yet, which must still fit. One at a
// time: the latest placement wins. A full-screen or maximised window is the
// window manager's to place.
class framePlacement : public QObject
{
public:
    framePlacement(QWidget *window, const QRect &wanted) : QObject(window), window(window), wanted(wanted)
    {
        delete window->findChild<QObject *>(objectNameOf(), Qt::FindDirectChildrenOnly);
        setObjectName(objectNameOf());
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (watched != window || !moved || !window->isVisible() || frameOf(window).isNull())
            return false;
        window->removeEventFilter(this);
        deleteLater();
        if (!(window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
            place(window, wanted);
        return false;
    }

private:
    static QString objectNameOf() { return QStringLiteral("velorinFramePlacement"); }

    QWidget *window;
    QRect wanted;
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
    if (frame.isNull())
        new framePlacement(window, wanted);
    window->setGeometry(inside(wanted, frame, screen->availableGeometry()));
}

} // namespace velorinWindowPlacement
