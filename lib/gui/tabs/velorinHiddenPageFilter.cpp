/*
 * Swallows the two window-blocking events for a watched widget that is not visible and lets all
 * other events through.
 */
#include "velorinHiddenPageFilter.h"

#include <QEvent>
#include <QWidget>

velorinHiddenPageFilter::velorinHiddenPageFilter(QObject *parent) : QObject(parent) {}

bool velorinHiddenPageFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowBlocked && event->type() != QEvent::WindowUnblocked)
        return false;
    auto *page = qobject_cast<QWidget *>(watched);
    return page && !page->isVisible();
}
