/*
 * Keeps the button out of focus handling, so clicking it leaves the keyboard focus where it was.
 */
#include "velorinPushButton.h"

velorinPushButton::velorinPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

velorinPushButton::~velorinPushButton() = default;
