#include "velorinScrollArea.h"

velorinScrollArea::velorinScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    setWidgetResizable(true);
}

velorinScrollArea::~velorinScrollArea() = default;
