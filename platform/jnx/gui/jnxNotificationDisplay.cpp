/*
 * Spreads a notification to the displays that exist. Each display enters a shared list when built
 * and leaves it when destroyed; jnxNotify() moves to the application's thread if needed, then
 * calls notify() on each listed display. A display's single-shot timer clears its label when the
 * time is up.
 */
#include "jnxNotificationDisplay.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QThread>
#include <QTimer>

namespace {
// The live displays; touched on the GUI thread only.
QList<jnxNotificationDisplay *> &displays()
{
    static QList<jnxNotificationDisplay *> list;
    return list;
}
}

class jnxNotificationDisplayPrivate
{
public:
    QLabel *label = nullptr;
    QTimer timer;
};

jnxNotificationDisplay::jnxNotificationDisplay(QWidget *parent)
    : QWidget(parent), d(new jnxNotificationDisplayPrivate)
{
    setObjectName(QStringLiteral("jnxNotificationDisplay"));
    d->label = new QLabel;
    d->label->setAlignment(Qt::AlignCenter);
    d->label->setMinimumWidth(240);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, d->label, &QLabel::clear);
    displays().append(this);
}

jnxNotificationDisplay::~jnxNotificationDisplay()
{
    // Leaves the list before anything is freed, so a later jnxNotify() cannot reach a dead
    // display.
    displays().removeAll(this);
    delete d;
}

QString jnxNotificationDisplay::text() const
{
    return d->label->text();
}

void jnxNotificationDisplay::notify(const QString &text, int ms)
{
    // Stops the earlier countdown, which would otherwise clear the new text: after notify(a,
    // 3000), a notify(b, 0) one second later stays up.
    d->timer.stop();
    d->label->setText(text);
    if (ms > 0)
        d->timer.start(ms);
}

void jnxNotify(const QString &text, int ms)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() != application->thread()) {
        // The lambda holds copies of text and ms, since the caller's may be gone when it runs.
        QMetaObject::invokeMethod(application, [text, ms] { jnxNotify(text, ms); }, Qt::QueuedConnection);
        return;
    }
    const QList<jnxNotificationDisplay *> live = displays();
    for (jnxNotificationDisplay *display : live)
        display->notify(text, ms);
}
