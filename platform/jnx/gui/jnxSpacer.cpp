/*
 * Fixes the widget's size along each side given a nonzero length and lets a side given 0 expand:
 * (0, 8) stretches sideways, 8 pixels high.
 */
#include "jnxSpacer.h"

jnxSpacer::jnxSpacer(QWidget *parent, int width, int height) : QWidget(parent)
{
    QSizePolicy::Policy horizontal = width ? QSizePolicy::Fixed : QSizePolicy::Expanding;
    QSizePolicy::Policy vertical = height ? QSizePolicy::Fixed : QSizePolicy::Expanding;
    setSizePolicy(horizontal, vertical);
    if (width)
        setFixedWidth(width);
    if (height)
        setFixedHeight(height);
}

jnxSpacer::~jnxSpacer() = default;
