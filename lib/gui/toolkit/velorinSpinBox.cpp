/*
 * Configures the spin box at construction and decides by focus who gets a wheel turn.
 */
#include "velorinSpinBox.h"

#include <QWheelEvent>

velorinSpinBox::velorinSpinBox(int minimum, int maximum, int value, const QString &suffix, int singleStep,
                               QWidget *parent)
    : QSpinBox(parent)
{
    // The range must come before the value: under Qt's default range of 0 to 99, a value of 200
    // would be cut to 99.
    setRange(minimum, maximum);
    setValue(value);
    setSuffix(suffix);
    setSingleStep(singleStep);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignRight);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

velorinSpinBox::~velorinSpinBox() = default;

void velorinSpinBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QSpinBox::wheelEvent(event);
    else
        event->ignore();
}
