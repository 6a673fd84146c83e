/*
 * Gives both constructors one shared setup, differing in the vertical size policy of the pop-up
 * list, and keeps the wheel from changing the choice by accident.
 */
#include "velorinComboBox.h"

#include <QAbstractItemView>
#include <QWheelEvent>

namespace {
void setUpComboBox(QComboBox *box, QSizePolicy::Policy popupVerticalPolicy)
{
    box->setFocusPolicy(Qt::NoFocus);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->view()->setSizePolicy(QSizePolicy::Minimum, popupVerticalPolicy);
}
} // namespace

velorinComboBox::velorinComboBox(const QStringList &items, QWidget *parent) : QComboBox(parent)
{
    addItems(items);
    setUpComboBox(this, QSizePolicy::Expanding);
}

velorinComboBox::velorinComboBox(QWidget *parent) : QComboBox(parent)
{
    setUpComboBox(this, QSizePolicy::Minimum);
}

velorinComboBox::~velorinComboBox() = default;

void velorinComboBox::wheelEvent(QWheelEvent *event)
{
    // Clicks and Tab give no focus under the NoFocus policy, so it takes a setFocus() call for
    // this to hold.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
