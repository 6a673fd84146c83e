#include "velorinSpinBox.h"

velorinSpinBox::velorinSpinBox(int minimum, int maximum, int value, const QString &suffix, int singleStep,
                               QWidget *parent)
    : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
    setSuffix(suffix);
    setSingleStep(singleStep);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignRight);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

velorinSpinBox::~velorinSpinBox() = default;
